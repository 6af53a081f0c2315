// A picture that shows one frame of a vertical strip for its value; it ignores the mouse.
#pragma once

#include "gui/CControl.h"

class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t frameCount, int32_t frameHeight,
                 CBitmap* strip);

    void draw(CDrawContext* context) override;
    // trunc((count - 1) * value + 0.5), kept inside the strip.
    int32_t currentFrame() const { return stripFrame(getValue(), frameCount); }

private:
    int32_t frameCount;
    int32_t frameHeight;
};
