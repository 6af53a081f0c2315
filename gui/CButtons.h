// Buttons with a two-frame vertical strip: the toggle CMovieButton and the momentary CKickButton.
#pragma once

#include "gui/CControl.h"

// Draws the upper frame for off and the lower one for on; the frame height is the rectangle's.
void drawTwoStateFrame(CDrawContext* context, const CRect& size, CBitmap* strip, bool on);

// Toggle: a press flips the value between 0 and 1 and reports it at once, as one gesture.
class CMovieButton : public CControl {
public:
    CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip);

    void draw(CDrawContext* context) override;
    bool wantsMouse() const override { return true; }
    void onMouseDown(const CMouseEvent& event) override;
    bool isOn() const { return getValue() > 0.5f; }
};

// Momentary: shows the lower frame while pressed with the pointer over it; released over the
// button it reports 1 and then 0, released elsewhere only 0.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* strip);

    void draw(CDrawContext* context) override;
    bool wantsMouse() const override { return true; }
    void onMouseDown(const CMouseEvent& event) override;
    void onMouseMoved(const CMouseEvent& event) override;
    void onMouseUp(const CMouseEvent& event) override;

private:
    bool pressed = false;
};
