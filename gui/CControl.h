// The base of all controls: a tag, a normalised value, a default, a listener and a face.
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/CView.h"

class CBitmap;
class CControl;

// Receives the user's changes. All calls run on the user-interface thread.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
};

class CControl : public CView {
public:
    // The control remembers `background` for its lifetime; null gives a control without a face.
    CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background);
    ~CControl() override;

    // Any thread: only stores; the redraw follows at the frame's next idle.
    virtual void setValue(float newValue) { value.store(newValue, std::memory_order_relaxed); }
    float getValue() const { return value.load(std::memory_order_relaxed); }
    void setDefaultValue(float newValue) { defaultValue = newValue; }
    float getDefaultValue() const { return defaultValue; }
    int32_t getTag() const { return tag; }
    CControlListener* getListener() const { return listener; }
    CBitmap* getBackground() const { return background; }

    bool takeRedraw() override;

protected:
    // Tells the listener of a change made by the user.
    void reportValue();
    // A gesture on a parameter: the editor's begin/end edit with the tag, then the listener's hooks.
    void beginEdit();
    void endEdit();
    // Value limited to [0, 1], NaN read as 0: what a face can show.
    float shownValue() const;

    CControlListener* listener;
    int32_t tag;
    CBitmap* background;
    std::atomic<float> value{0.0f};
    float defaultValue = 0.0f;

private:
    uint32_t drawnBits = 0xFFFFFFFFu;  // bits of the value last drawn (a NaN pattern: draw once at first)
};

// Frame k of a strip of `count` frames for value v: trunc(v * (count - 1) + 0.5) in single
// precision, kept inside the strip.
int32_t stripFrame(float v, int32_t count);
