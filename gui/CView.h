// The base of everything a frame shows: a rectangle that draws itself and may take the mouse.
#pragma once

#include <atomic>

#include "gui/GuiTypes.h"

class CDrawContext;
class CFrame;

class CView {
public:
    explicit CView(const CRect& size) : size(size) {}
    virtual ~CView() = default;

    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    const CRect& getViewSize() const { return size; }

    // User-interface thread, from the frame's idle or exposure handling; the context is clipped to
    // the part being redrawn and uses window coordinates. Never null.
    virtual void draw(CDrawContext* /*context*/) {}

    // Views that ignore the mouse let clicks through to the views beneath.
    virtual bool wantsMouse() const { return false; }
    // User-interface thread. The view that took the press gets the moves and the release.
    virtual void onMouseDown(const CMouseEvent& /*event*/) {}
    virtual void onMouseMoved(const CMouseEvent& /*event*/) {}
    virtual void onMouseUp(const CMouseEvent& /*event*/) {}
    // The window goes away in the middle of a gesture.
    virtual void onMouseCancel() {}

    // Any thread: asks for a redraw at the next idle.
    void setDirty(bool value = true) { dirty.store(value, std::memory_order_relaxed); }
    bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    // User-interface thread: true once for each change since the last redraw.
    virtual bool takeRedraw() { return dirty.exchange(false, std::memory_order_relaxed); }

    void setFrame(CFrame* owner) { frame = owner; }
    CFrame* getFrame() const { return frame; }

protected:
    CRect size;
    CFrame* frame = nullptr;
    std::atomic<bool> dirty{true};
};
