// A hot spot that shows a picture over the window until the next click.
#pragma once

#include "gui/CControl.h"

class CSplashScreen : public CControl {
public:
    // `shownArea` is where the picture appears, in window coordinates.
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* picture, const CRect& shownArea);
    ~CSplashScreen() override;

    bool wantsMouse() const override { return true; }
    // Shows the picture as the frame's modal view and reports value 1.
    void onMouseDown(const CMouseEvent& event) override;
    bool isShown() const;

private:
    // The modal view: draws the picture; any click hides it again and reports value 0.
    class Picture : public CView {
    public:
        Picture(CSplashScreen& owner, const CRect& area) : CView(area), owner(owner) {}
        void draw(CDrawContext* context) override;
        bool wantsMouse() const override { return true; }
        void onMouseDown(const CMouseEvent& event) override;

    private:
        CSplashScreen& owner;
    };

    void hide();

    Picture picture;
};
