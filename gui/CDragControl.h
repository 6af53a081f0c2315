// The base of the controls moved by dragging the pointer (knobs and sliders): the gesture's
// brackets, the drag's life and Ctrl+click for the default.
#pragma once

#include "gui/CControl.h"

class CDragControl : public CControl {
public:
    using CControl::CControl;

    bool wantsMouse() const override { return true; }
    // Ctrl+click: back to the default, reported as one short gesture. Any other press starts a
    // drag, bracketed by beginEdit and endEdit.
    void onMouseDown(const CMouseEvent& event) final;
    void onMouseMoved(const CMouseEvent& event) final;
    void onMouseUp(const CMouseEvent& event) final;
    void onMouseCancel() final;

protected:
    // The press that starts a drag, after its beginEdit.
    virtual void startDrag(const CMouseEvent& event) = 0;
    // Every pointer position of the drag, including the release.
    virtual void follow(const CMouseEvent& event) = 0;
    // Sets and reports a value the drag reached, unless it is the current one.
    void moveTo(float next);

private:
    bool dragging = false;
};
