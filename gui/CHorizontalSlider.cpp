// Slider drawing and dragging: grab the handle, or click the groove to bring the handle there.
#include "gui/CHorizontalSlider.h"

#include <cmath>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                                     int32_t maxPos, CBitmap* handle, CBitmap* groove, int32_t style)
    : CDragControl(size, listener, tag, groove), minPos(minPos), maxPos(maxPos), handle(handle), style(style) {
    if (handle) handle->remember();
}

CHorizontalSlider::~CHorizontalSlider() {
    if (handle) handle->forget();
}

int32_t CHorizontalSlider::handleWidth() const { return handle && handle->isLoaded() ? handle->getWidth() : 0; }

int32_t CHorizontalSlider::handleLeft() const {
    float v = shownValue();
    if (style & kRight) v = 1.0f - v;
    return minPos + static_cast<int32_t>(std::lround(static_cast<double>(v) * (maxPos - minPos)));
}

float CHorizontalSlider::valueAt(double handleX) const {
    if (maxPos == minPos) return 0.0f;
    float v = static_cast<float>(handleX - minPos) / static_cast<float>(maxPos - minPos);
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return (style & kRight) ? 1.0f - v : v;
}

void CHorizontalSlider::draw(CDrawContext* context) {
    if (background && background->isLoaded()) context->drawBitmap(*background, size, size.left, size.top);
    if (handle && handle->isLoaded()) {
        const int32_t top = size.top + (size.height() - handle->getHeight()) / 2;
        context->drawBitmap(*handle, size, handleLeft(), top);
    }
}

void CHorizontalSlider::startDrag(const CMouseEvent& event) {
    const int32_t left = handleLeft();
    const int32_t width = handleWidth();
    // On the handle the value stays until the pointer moves; on the groove the handle jumps to
    // centre on the pointer. Either way the drag then moves the value by the pointer's travel.
    if (!(event.x >= left && event.x < left + width)) moveTo(valueAt(event.x - width / 2));
    startX = event.x;
    startValue = shownValue();
}

void CHorizontalSlider::follow(const CMouseEvent& event) {
    if (maxPos == minPos) return;
    float travel = static_cast<float>(event.x - startX) / static_cast<float>(maxPos - minPos);
    if (style & kRight) travel = -travel;
    float next = startValue + travel;
    next = next < 0.0f ? 0.0f : (next > 1.0f ? 1.0f : next);
    moveTo(next);
}
