// The frame's views: ownership, the mouse gesture's target, invalid areas and painting in order.
#include "gui/CFrame.h"

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrameWindow.h"

CFrame::CFrame(const CRect& area, void* parentWindow, AEffGUIEditor* owner, double wanted)
    // A scale the toolkit has no pictures for (zero, negative, NaN) draws at 1.
    : CView(area), editor(owner), scale(isToolkitScale(wanted) ? wanted : 1.0) {
    if (size.isEmpty()) return;
    invalidate(CRect{0, 0, size.width(), size.height()});
    window = CFrameWindow::create(*this, parentWindow, getPixelSize(), editor ? editor->getConnection() : nullptr);
}

CFrame::~CFrame() {
    mouseCancel();
    modalView = nullptr;
    delete backgroundMenu;
    backgroundMenu = nullptr;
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

void CFrame::setBackgroundMenu(CView* view) {
    if (backgroundMenu == view) return;
    if (mouseView == backgroundMenu) mouseCancel();
    if (modalView == backgroundMenu) setModalView(nullptr);
    delete backgroundMenu;
    backgroundMenu = view;
    if (backgroundMenu) backgroundMenu->setFrame(this);
}

void CFrame::invalidate(const CRect& area) { invalidatePixels(toPixels(area, scale)); }

void CFrame::invalidatePixels(const CRect& pixels) { invalid = invalid.united(pixels.clipped(getPixelSize())); }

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

CView* CFrame::viewAt(double x, double y) const {
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->wantsMouse() && (*it)->getViewSize().pointInside(x, y)) return *it;
    return nullptr;
}

CMouseEvent CFrame::toLogical(const CMouseEvent& event) const {
    CMouseEvent logical = event;
    logical.x = event.x / scale;
    logical.y = event.y / scale;
    return logical;
}

void CFrame::mouseDown(const CMouseEvent& pixelEvent) {
    const CMouseEvent event = toLogical(pixelEvent);
    if (event.secondary) {
        // Controls never see the right button: it opens the background's menu, or answers a modal
        // view. A drag under way goes on.
        if (mouseView) return;
        CView* target = modalView ? modalView : (viewAt(event.x, event.y) ? nullptr : backgroundMenu);
        if (target) target->onMouseDown(event);
        return;
    }
    // A second press while a gesture runs (another button's release was lost) starts anew.
    if (mouseView) mouseCancel();
    mouseView = modalView ? modalView : viewAt(event.x, event.y);
    if (mouseView) mouseView->onMouseDown(event);
}

void CFrame::mouseMoved(const CMouseEvent& pixelEvent) {
    if (mouseView) mouseView->onMouseMoved(toLogical(pixelEvent));
}

void CFrame::mouseUp(const CMouseEvent& pixelEvent) {
    if (!mouseView || pixelEvent.secondary) return;
    CView* target = mouseView;
    mouseView = nullptr;
    target->onMouseUp(toLogical(pixelEvent));
}

void CFrame::mouseCancel() {
    if (!mouseView) return;
    CView* target = mouseView;
    mouseView = nullptr;
    target->onMouseCancel();
}

void CFrame::densityChanged() {
    if (editor) editor->densityChanged();
}

void CFrame::draw(CDrawContext* context) {
    const CRect whole{0, 0, size.width(), size.height()};
    context->fillRect(whole, CColor{0, 0, 0, 255});
    if (background && background->isLoaded()) context->drawBitmap(*background, whole, 0, 0);
}

// A view draws exactly its rectangle's pixels (toPixels), so it is redrawn when those meet the area.
bool CFrame::covers(const CView* view, const CRect& pixels) const {
    return toPixels(view->getViewSize(), scale).intersects(pixels);
}

void CFrame::paint(CDrawContext* context, const CRect& pixels) {
    if (!context || pixels.isEmpty()) return;
    draw(context);
    for (CView* view : views)
        if (covers(view, pixels)) view->draw(context);
    if (modalView && covers(modalView, pixels)) modalView->draw(context);
}
