// The about-style hot spot and its modal picture.
#include "gui/CSplashScreen.h"

#include <cairo.h>

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap,
                             const CRect& shownArea)
    : CControl(size, listener, tag, bitmap), picture(*this, shownArea) {}

CSplashScreen::~CSplashScreen() {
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

void CSplashScreen::Picture::draw(cairo_t* context) {
    CBitmap* bitmap = owner.getBackground();
    if (!bitmap || !bitmap->isLoaded()) return;
    cairo_rectangle(context, size.left, size.top, size.width(), size.height());
    cairo_clip(context);
    cairo_set_source_surface(context, bitmap->getSurface(), size.left, size.top);
    cairo_paint(context);
}

void CSplashScreen::Picture::onMouseDown(const CMouseEvent& /*event*/) { owner.hide(); }
