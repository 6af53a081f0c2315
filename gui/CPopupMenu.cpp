// The background menu: placement inside the frame, the item hit by a click, drawing with the context.
#include "gui/CPopupMenu.h"

#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

namespace {

// The menu is open exactly while it is the frame's modal view, so no flag of its own can disagree.
// One press handler serves both states: closed, it places and opens the menu; open, it picks an
// item or dismisses it. The picked index reaches the listener as the control's value, while the
// marked item changes only through setMarked.
constexpr CFontDesc kItemFont{"Arial", 11.0, kNormalFace};
constexpr CColor kBorder{252, 204, 50, 255};
constexpr CColor kFace{40, 42, 46, 255};
constexpr CColor kText{217, 220, 224, 255};
constexpr CColor kMarkedFace{252, 204, 50, 255};
constexpr CColor kMarkedText{31, 31, 31, 255};

}  // namespace

// The 2 extra pixels are the border rows above and below the items.
CPopupMenu::CPopupMenu(CControlListener* listener, int32_t tag, std::vector<std::string> texts)
    : CControl(CRect{0, 0, kWidth, 2 + kItemHeight * static_cast<int32_t>(texts.size())}, listener, tag, nullptr),
      items(std::move(texts)) {}

CPopupMenu::~CPopupMenu() {
    // Keeps the frame from holding a pointer to a deleted menu.
    if (isShown()) frame->setModalView(nullptr);
}

void CPopupMenu::setMarked(int32_t index) {
    marked = index >= 0 && index < itemCount() ? index : -1;
    setDirty();
}

bool CPopupMenu::isShown() const { return frame && frame->getModalView() == this; }

void CPopupMenu::popUp(double x, double y) {
    if (!frame || items.empty()) return;
    const CRect& window = frame->getViewSize();
    const int32_t width = size.width();
    const int32_t height = size.height();
    auto placed = [](double at, int32_t extent, int32_t limit) {
        int32_t v = static_cast<int32_t>(at);
        // In a window 400 wide, a 120-wide menu asked for at 350 moves to 280; one larger than the
        // window starts at 0.
        if (v + extent > limit) v = limit - extent;
        return v < 0 ? 0 : v;
    };
    const int32_t left = placed(x, width, window.width());
    const int32_t top = placed(y, height, window.height());
    // Must precede setModalView, which invalidates the rectangle the menu has at that moment.
    size = CRect{left, top, left + width, top + height};
    frame->setModalView(this);
}

void CPopupMenu::hide() {
    if (isShown()) frame->setModalView(nullptr);
}

int32_t CPopupMenu::itemAt(double x, double y) const {
    if (!size.pointInside(x, y)) return -1;
    // The cast truncates toward zero, so the top border row counts as item 0, while the bottom one
    // yields itemCount() and is refused.
    const int32_t index = static_cast<int32_t>((y - size.top - 1) / kItemHeight);
    return index >= 0 && index < itemCount() ? index : -1;
}

void CPopupMenu::onMouseDown(const CMouseEvent& event) {
    if (!isShown()) {
        popUp(event.x, event.y);
        return;
    }
    const int32_t chosen = itemAt(event.x, event.y);
    // Closed before the report, so the listener runs with the modal view already cleared.
    hide();
    if (chosen < 0) return;
    setValue(static_cast<float>(chosen));
    reportValue();
}

void CPopupMenu::draw(CDrawContext* context) {
    // Fills everything; the items, inset by one pixel, leave the border visible.
    context->fillRect(size, kBorder);
    for (int32_t i = 0; i < itemCount(); ++i) {
        const CRect item{size.left + 1, size.top + 1 + i * kItemHeight, size.right - 1,
                         size.top + 1 + (i + 1) * kItemHeight};
        const bool current = i == marked;
        context->fillRect(item, current ? kMarkedFace : kFace);
        context->drawText(items[static_cast<size_t>(i)].c_str(), item, kItemFont, current ? kMarkedText : kText);
    }
}
