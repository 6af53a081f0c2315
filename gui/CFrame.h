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
// marks may be written from other threads. The frame and its views keep the logical layout; the
// window is that layout times the scale, in pixels.
class CFrame : public CView {
public:
    // Creates, shows and fills a child window of `parentWindow` (an X11 Window id, or an HWND on
    // Windows), `size` times `scale` in pixels, on the editor's connection (without an editor there
    // is none on X11, and no window). isOpen() tells whether that worked.
    CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor, double scale = 1.0);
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
    // The view told of a right-click on the background (where no control takes the mouse), as a
    // press at that point; the frame owns it from now on and deletes it with the others.
    void setBackgroundMenu(CView* view);

    double getScale() const { return scale; }
    // The window's size in pixels.
    CRect getPixelSize() const { return toPixels(CRect{0, 0, size.width(), size.height()}, scale); }

    // Handles the window's pending events, then redraws every view that changed.
    void idle();
    // Redraws a part of the window at the next idle: a logical area, or window pixels (exposures).
    void invalidate(const CRect& area);
    void invalidatePixels(const CRect& pixels);

    // Black, then the background picture.
    void draw(CDrawContext* context) override;

    // From the platform window, in window pixels; the views get logical units. The view under a
    // left press (or the modal view) takes the press and gets the moves and the release.
    void mouseDown(const CMouseEvent& event);
    void mouseMoved(const CMouseEvent& event);
    void mouseUp(const CMouseEvent& event);
    // The gesture ends without a release: the window went away or lost the pointer.
    void mouseCancel();
    // The window's density changed: passed on to the editor.
    void densityChanged();
    // The area to repaint in window pixels, with every view changed since the last redraw;
    // cleared by the call.
    CRect takeInvalid();
    // Paints the area of window pixels: the frame, every view over it in order, then the modal view.
    void paint(CDrawContext* context, const CRect& pixels);

private:
    CView* viewAt(double x, double y) const;
    CMouseEvent toLogical(const CMouseEvent& event) const;
    bool covers(const CView* view, const CRect& pixels) const;

    AEffGUIEditor* editor;
    std::unique_ptr<CFrameWindow> window;
    CBitmap* background = nullptr;
    std::vector<CView*> views;
    CView* mouseView = nullptr;
    CView* modalView = nullptr;
    CView* backgroundMenu = nullptr;
    double scale;
    CRect invalid;  // window pixels
};
