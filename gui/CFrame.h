// The editor's window: an X11 child of the host's window, its views, its events and its redraws.
#pragma once

#include <vector>

#include "gui/CView.h"

class AEffGUIEditor;
class CBitmap;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _XDisplay Display;

// Everything here runs on the host's user-interface thread; only the views' values and dirty
// marks may be written from other threads.
class CFrame : public CView {
public:
    // Opens a Display connection of its own and creates, maps and fills a child window of
    // `parentWindow` (an X11 Window id). isOpen() tells whether that worked.
    CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor);
    // Deletes every view, then destroys the window and closes the connection.
    ~CFrame() override;

    bool isOpen() const { return window != 0; }
    AEffGUIEditor* getEditor() const { return editor; }
    unsigned long getWindow() const { return window; }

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

    void draw(cairo_t* context) override;

private:
    void idleWork();
    void windowGone();
    void handleEvents();
    void redraw(const CRect& area);
    void copyToWindow(const CRect& area);
    CView* viewAt(int x, int y) const;

    AEffGUIEditor* editor;
    Display* display = nullptr;
    unsigned long window = 0;
    void* visual = nullptr;  // the window's Visual
    int depth = 0;
    void* gc = nullptr;      // the window's GC
    cairo_surface_t* backBuffer = nullptr;
    CBitmap* background = nullptr;
    std::vector<CView*> views;
    CView* mouseView = nullptr;
    CView* modalView = nullptr;
    CRect invalid;
};
