// The about-style hot spot and its modal picture.
#include "gui/CSplashScreen.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

// Whether the picture shows is kept nowhere but in the frame's modal view: a press on the hot spot
// puts the picture there and reports 1, and a press on the picture goes back through its owner to
// hide(), which clears it and reports 0.
CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap,
                             const CRect& shownArea)
    : CControl(size, listener, tag, bitmap), picture(*this, shownArea) {}

CSplashScreen::~CSplashScreen() {
    // The picture is a member and dies with this control, so the frame must not keep pointing at
    // it.
    if (frame && frame->getModalView() == &picture) frame->setModalView(nullptr);
}

bool CSplashScreen::isShown() const { return frame && frame->getModalView() == &picture; }

void CSplashScreen::onMouseDown(const CMouseEvent& /*event*/) {
    if (!frame || isShown()) return;
    frame->setModalView(&picture);
    setValue(1.0f);
    reportValue();
}

void CSplashScreen::hide() {
    if (!isShown()) return;
    frame->setModalView(nullptr);
    setValue(0.0f);
    reportValue();
}

void CSplashScreen::Picture::draw(CDrawContext* context) {
    CBitmap* bitmap = owner.getBackground();
    if (bitmap && bitmap->isLoaded()) context->drawBitmap(*bitmap, size, size.left, size.top);
}

void CSplashScreen::Picture::onMouseDown(const CMouseEvent& /*event*/) { owner.hide(); }
