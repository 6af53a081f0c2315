// The editor's window: a child of the host's window, its views, mouse gestures and redraws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/CView.h"

class AEffGUIEditor;
class CBitmap;
class CFrameWindow;

// Everything here runs on the host's user-interface thread; only the views' values and dirty
// marks may be written from other threads.
class CFrame : public CView {
public:
    // Creates, shows and fills a child window of `parentWindow` (an X11 Window id, or an HWND on
    // Windows). isOpen() tells whether that worked.
    CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor);
    // Deletes every view, then destroys the window.
    ~CFrame() override;

    bool isOpen() const;
    AEffGUIEditor* getEditor() const { return editor; }
    // The window's handle as a number (X11 Window id or HWND); 0 when there is none.
    uintptr_t getWindow() const;

    // The frame remembers the background; null clears it.
    void setBackground(CBitmap* bitmap);
    // The frame owns the view from now on (also when false is returned, for a null view);
    // later views lie on top and get the mouse first.
    bool addView(CView* view);
    // A view over everything that takes every click while it is set; the frame does not own it.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    // Handles the window's pending events, then redraws every view that changed.
    void idle();
    // Redraws a part of the window at the next idle.
    void invalidate(const CRect& area);

    // Black, then the background picture.
    void draw(CDrawContext* context) override;

    // From the platform window. The view under a left press (or the modal view) takes the press
    // and gets the moves and the release.
    void mouseDown(const CMouseEvent& event);
    void mouseMoved(const CMouseEvent& event);
    void mouseUp(const CMouseEvent& event);
    // The gesture ends without a release: the window went away or lost the pointer.
    void mouseCancel();
    // The area to repaint, with every view changed since the last redraw; cleared by the call.
    CRect takeInvalid();
    // Paints the area: the frame, every view over it in order, then the modal view.
    void paint(CDrawContext* context, const CRect& area);

private:
    CView* viewAt(int x, int y) const;

    AEffGUIEditor* editor;
    std::unique_ptr<CFrameWindow> window;
    CBitmap* background = nullptr;
    std::vector<CView*> views;
    CView* mouseView = nullptr;
    CView* modalView = nullptr;
    CRect invalid;
};
