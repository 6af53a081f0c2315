// Knob drawing and dragging: linear (up or right raises) or circular (angle around the centre).
#include "gui/CAnimKnob.h"

#include <cmath>
#include <numbers>

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

namespace {

float clampUnit(float v) {
    // The negated test also sends NaN to 0.
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

}  // namespace

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip)
    : CDragControl(size, listener, tag, strip) {}

int32_t CAnimKnob::getFrameCount() const {
    const int32_t frameWidth = size.height();
    if (!background || frameWidth <= 0) return 0;
    // The bitmap's width is in logical pixels, so every density gives the same count: a strip 1280
    // pixels wide at scale 2 is 640 wide here, 16 frames at height 40.
    return background->getWidth() / frameWidth;
}

void CAnimKnob::draw(CDrawContext* context) {
    if (!background || !background->isLoaded() || getFrameCount() <= 0) return;
    const int32_t frameWidth = size.height();
    const int32_t frameIndex = currentFrame();
    // The strip's origin moves left so that the current frame lands in the rectangle: frame 3 of
    // width 40 starts it 120 left of the control.
    context->drawBitmap(*background, CRect{size.left, size.top, size.left + frameWidth, size.bottom},
                        size.left - frameIndex * frameWidth, size.top);
}

void CAnimKnob::startDrag(const CMouseEvent& event) {
    AEffGUIEditor* editor = frame ? frame->getEditor() : nullptr;
    // Read once per drag, so a mode change takes effect at the next press.
    linear = !editor || editor->getKnobMode() == kLinearMode;
    startX = event.x;
    startY = event.y;
    startValue = clampUnit(getValue());
    // In circular mode the press itself already moves the value to the pointer's angle.
    if (!linear) follow(event);
}

void CAnimKnob::follow(const CMouseEvent& event) {
    float next;
    if (linear) {
        // Window y grows downwards, hence the minus: 30 right and 20 up make 50, a rise of 0.25.
        // Measuring from the press, not the last event, lets the pointer retrace its values.
        const float travel = static_cast<float>((event.x - startX) - (event.y - startY));
        next = clampUnit(startValue + travel / kLinearRange);
    } else {
        // Circular: the pointer's angle around the centre, 0 at 135 degrees left of up, 1 at 135 right.
        const double cx = size.left + size.width() / 2.0;
        const double cy = size.top + size.height() / 2.0;
        const double angle = std::atan2(event.x - cx, cy - event.y);  // 0 up, positive clockwise
        const double quarterTurns = 0.75 * std::numbers::pi;
        // Straight up gives 0.5, straight right about 0.83; the quarter below the knob falls
        // outside 0 to 1 and clamps to the end on its side.
        next = clampUnit(static_cast<float>((angle + quarterTurns) / (2.0 * quarterTurns)));
    }
    moveTo(next);
}
