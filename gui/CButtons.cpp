// Toggle and momentary buttons.
#include "gui/CButtons.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

// Both buttons keep their state in the control's value, and painting derives the frame from it: a
// 20-pixel-high button at top 100 draws its strip at y 100 for off and y 80 for on, clipped to the
// button. The toggle finishes its edit within the press. The kick button spreads its work over
// press, move and release, linked by the pressed flag.
void drawTwoStateFrame(CDrawContext* context, const CRect& size, CBitmap* strip, bool on) {
    if (!strip || !strip->isLoaded()) return;
    context->drawBitmap(*strip, size, size.left, size.top - (on ? size.height() : 0));
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip)
    : CControl(size, listener, tag, strip) {}

void CMovieButton::draw(CDrawContext* context) { drawTwoStateFrame(context, size, background, isOn()); }

void CMovieButton::onMouseDown(const CMouseEvent& /*event*/) {
    beginEdit();
    setValue(isOn() ? 0.0f : 1.0f);
    reportValue();
    endEdit();
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip)
    : CControl(size, listener, tag, strip) {}

void CKickButton::draw(CDrawContext* context) { drawTwoStateFrame(context, size, background, getValue() > 0.5f); }

void CKickButton::onMouseDown(const CMouseEvent& /*event*/) {
    pressed = true;
    setValue(1.0f);  // shown only; reported on release
}

void CKickButton::onMouseMoved(const CMouseEvent& event) {
    if (pressed) setValue(size.pointInside(event.x, event.y) ? 1.0f : 0.0f);
}

void CKickButton::onMouseUp(const CMouseEvent& event) {
    if (!pressed) return;
    pressed = false;
    if (size.pointInside(event.x, event.y)) {
        setValue(1.0f);
        reportValue();
    }
    // The value is 1 only during the report above, so a listener has to read it inside
    // valueChanged.
    setValue(0.0f);
    reportValue();
}
