// Value bookkeeping, reporting and edit brackets shared by every control.
#include "gui/CControl.h"

#include <cstring>

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"

// Shared ground for the controls: it holds a counted reference to the background for the control's
// lifetime, notices value changes by polling, and passes user changes on.
CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag), background(background) {
    if (background) background->remember();
}

CControl::~CControl() {
    if (background) background->forget();
}

bool CControl::takeRedraw() {
    float v = getValue();
    uint32_t bits;
    // Bits are compared because a NaN differs from itself as a float and would ask for a redraw on
    // every poll.
    std::memcpy(&bits, &v, sizeof bits);
    bool changed = bits != drawnBits;
    drawnBits = bits;
    // Called even when the value changed, so the base class's mark is taken in the same pass.
    bool marked = CView::takeRedraw();
    return changed || marked;
}

void CControl::reportValue() {
    if (listener) listener->valueChanged(this);
}

void CControl::beginEdit() {
    if (frame && frame->getEditor()) frame->getEditor()->beginEdit(tag);
    if (listener) listener->controlBeginEdit(this);
}

void CControl::endEdit() {
    // Reverse of beginEdit: the listener's hook runs inside the editor's bracket.
    if (listener) listener->controlEndEdit(this);
    if (frame && frame->getEditor()) frame->getEditor()->endEdit(tag);
}

float CControl::shownValue() const {
    float v = getValue();
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v < 1.0f ? v : 1.0f;
}

int32_t stripFrame(float v, int32_t count) {
    if (count <= 1) return 0;
    // With 5 frames, 0.4 gives 0.4 * 4 + 0.5 = 2.1, frame 2.
    float position = v * static_cast<float>(count - 1) + 0.5f;
    if (!(position >= 0.0f)) return 0;  // negative or NaN
    if (position >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int32_t>(position);
}
