// The platform's side of a frame: its child window on the host's window, events and screen copies.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/GuiTypes.h"

class CFrame;

// One implementation a platform (X11 with cairo, Win32 with GDI+). It passes the window's mouse
// events to the frame, asks the frame to paint into a back buffer and shows that buffer.
// User-interface thread only.
class CFrameWindow {
public:
    // Creates, shows and fills a child window of `parentWindow` (an X11 Window id or an HWND),
    // `size` in window pixels; null when there is no such parent or no window could be made.
    static std::unique_ptr<CFrameWindow> create(CFrame& frame, void* parentWindow, const CRect& size);
    virtual ~CFrameWindow() = default;

    // The window's handle as a number; 0 once the window has gone with the host's parent.
    virtual uintptr_t getHandle() const = 0;
    // Handles what the window has been sent, then repaints the frame's invalid area.
    virtual void idle() = 0;
};
