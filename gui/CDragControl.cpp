// Dragging controls: the gesture brackets around a drag and the Ctrl+click default.
#include "gui/CDragControl.h"

// Turns pointer events into edit gestures: subclasses pick values in startDrag and follow, and
// moveTo reports them. The dragging flag lets a release or a cancel close the edit once, whichever
// comes first.
void CDragControl::onMouseDown(const CMouseEvent& event) {
    if (event.control) {
        beginEdit();
        setValue(defaultValue);
        reportValue();
        endEdit();
        return;
    }
    dragging = true;
    beginEdit();
    startDrag(event);
}

void CDragControl::onMouseMoved(const CMouseEvent& event) {
    if (dragging) follow(event);
}

void CDragControl::onMouseUp(const CMouseEvent& event) {
    if (!dragging) return;
    // The release position counts too, and must be reported before endEdit.
    follow(event);
    dragging = false;
    endEdit();
}

void CDragControl::onMouseCancel() {
    if (!dragging) return;
    dragging = false;
    endEdit();
}

void CDragControl::moveTo(float next) {
    if (next == getValue()) return;
    setValue(next);
    reportValue();
}
