// A knob drawn as one frame of a horizontal strip of square frames.
#pragma once

#include "gui/CDragControl.h"

class CAnimKnob : public CDragControl {
public:
    // Frame width = the rectangle's height; frame count = bitmap width / frame width.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip);

    void draw(CDrawContext* context) override;

    int32_t getFrameCount() const;
    // The frame shown for the current value.
    int32_t currentFrame() const { return stripFrame(getValue(), getFrameCount()); }

    // Logical pixels of pointer travel for the whole range in linear mode.
    static constexpr float kLinearRange = 200.0f;

private:
    void startDrag(const CMouseEvent& event) override;
    void follow(const CMouseEvent& event) override;

    bool linear = true;
    double startX = 0;
    double startY = 0;
    float startValue = 0.0f;
};
