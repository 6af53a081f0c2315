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
    // `size` in window pixels, on the editor's `connection` (CGuiSession::connection: an X11
    // Display that outlives the window; unused on Windows). Null when there is no such parent, no
    // connection on X11, or no window could be made.
    static std::unique_ptr<CFrameWindow> create(CFrame& frame, void* parentWindow, const CRect& size,
                                                void* connection);
    virtual ~CFrameWindow() = default;

    // The window's handle as a number; 0 once the window has gone with the host's parent.
    virtual uintptr_t getHandle() const = 0;
    // Handles what the window has been sent, then repaints the frame's invalid area.
    virtual void idle() = 0;
};
