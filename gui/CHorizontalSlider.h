// A slider whose handle moves left and right over a groove picture.
#pragma once

#include "gui/CDragControl.h"

enum CSliderStyle : int32_t { kLeft = 1 << 0, kRight = 1 << 1 };

class CHorizontalSlider : public CDragControl {
public:
    // The handle's left edge runs from window x = minPos (value 0 with style kLeft) to maxPos.
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                      CBitmap* handle, CBitmap* groove, int32_t style = kLeft);
    ~CHorizontalSlider() override;

    void draw(CDrawContext* context) override;

    // Window x of the handle's left edge for the current value, rounded to the nearest pixel.
    int32_t handleLeft() const;
    int32_t handleWidth() const;

private:
    float valueAt(double handleX) const;
    void startDrag(const CMouseEvent& event) override;
    void follow(const CMouseEvent& event) override;

    int32_t minPos;
    int32_t maxPos;
    CBitmap* handle;
    int32_t style;
    double startX = 0;
    float startValue = 0.0f;
};
