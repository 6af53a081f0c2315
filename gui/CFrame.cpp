// The frame's views: ownership, the mouse gesture's target, invalid areas and painting in order.
#include "gui/CFrame.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrameWindow.h"

CFrame::CFrame(const CRect& area, void* parentWindow, AEffGUIEditor* owner) : CView(area), editor(owner) {
    if (size.isEmpty()) return;
    invalidate(CRect{0, 0, size.width(), size.height()});
    window = CFrameWindow::create(*this, parentWindow, size);
}

CFrame::~CFrame() {
    mouseCancel();
    modalView = nullptr;
    for (auto it = views.rbegin(); it != views.rend(); ++it) delete *it;
    views.clear();
    if (background) background->forget();
    background = nullptr;
    // Last: destroying the window may still send it messages, which then find no views.
    window.reset();
}

bool CFrame::isOpen() const { return window && window->getHandle() != 0; }

uintptr_t CFrame::getWindow() const { return window ? window->getHandle() : 0; }

void CFrame::setBackground(CBitmap* bitmap) {
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    invalidate(CRect{0, 0, size.width(), size.height()});
}

bool CFrame::addView(CView* view) {
    if (!view) return false;
    view->setFrame(this);
    views.push_back(view);
    invalidate(view->getViewSize());
    return true;
}

void CFrame::setModalView(CView* view) {
    if (modalView) invalidate(modalView->getViewSize());
    modalView = view;
    if (modalView) {
        modalView->setFrame(this);
        invalidate(modalView->getViewSize());
    }
}

void CFrame::invalidate(const CRect& area) { invalid = invalid.united(area.clipped({0, 0, size.width(), size.height()})); }

void CFrame::idle() {
    if (isOpen()) window->idle();
}

CRect CFrame::takeInvalid() {
    for (CView* view : views)
        if (view->takeRedraw()) invalidate(view->getViewSize());
    if (modalView && modalView->takeRedraw()) invalidate(modalView->getViewSize());
    const CRect area = invalid;
    invalid = CRect{};
    return area;
}

CView* CFrame::viewAt(int x, int y) const {
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->wantsMouse() && (*it)->getViewSize().pointInside(x, y)) return *it;
    return nullptr;
}

void CFrame::mouseDown(const CMouseEvent& event) {
    // A second press while a gesture runs (another button's release was lost) starts anew.
    if (mouseView) mouseCancel();
    mouseView = modalView ? modalView : viewAt(event.x, event.y);
    if (mouseView) mouseView->onMouseDown(event);
}

void CFrame::mouseMoved(const CMouseEvent& event) {
    if (mouseView) mouseView->onMouseMoved(event);
}

void CFrame::mouseUp(const CMouseEvent& event) {
    if (!mouseView) return;
    CView* target = mouseView;
    mouseView = nullptr;
    target->onMouseUp(event);
}

void CFrame::mouseCancel() {
    if (!mouseView) return;
    CView* target = mouseView;
    mouseView = nullptr;
    target->onMouseCancel();
}

void CFrame::draw(CDrawContext* context) {
    const CRect whole{0, 0, size.width(), size.height()};
    context->fillRect(whole, CColor{0, 0, 0, 255});
    if (background && background->isLoaded()) context->drawBitmap(*background, whole, 0, 0);
}

void CFrame::paint(CDrawContext* context, const CRect& area) {
    if (!context || area.isEmpty()) return;
    draw(context);
    for (CView* view : views)
        if (view->getViewSize().intersects(area)) view->draw(context);
    if (modalView && modalView->getViewSize().intersects(area)) modalView->draw(context);
}
