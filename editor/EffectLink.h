// What the editor asks of the effect it edits, whichever plug-in format carries the two.
#pragma once

#include <cstdint>

struct ParamState;

// Every call comes from the user-interface thread. The VST2 effect implements it directly on its
// instance; an LV2 UI implements it over ports and messages, so the effect may live in another process.
class EffectLink {
public:
    virtual ~EffectLink() = default;

    // The parameter's current normalised value, as the effect stores it.
    virtual float parameterValue(int32_t index) = 0;
    // The parameter state whose display members the value texts read; it outlives the editor.
    virtual ParamState& parameterState() = 0;

    // A gesture on one parameter: begin, any number of sets, end. A set reaches the effect and the
    // host's automation. Sets outside a gesture (RND, the bank and sync buttons) are single edits.
    virtual void beginGesture(int32_t index) = 0;
    virtual void setFromEditor(int32_t index, float value) = 0;
    virtual void endGesture(int32_t index) = 0;

    // MIDI learn: the editor's button switches learning; while it is on, a control that moves aims
    // the next learned controller at its parameter and sets the value without telling the host.
    virtual void setLearnMode(bool on) = 0;
    virtual void aimLearn(int32_t index, float value) = 0;

    // The host's scale for the editor (0 where the host gives none) and a request to resize the
    // host's window around it; false when the host cannot.
    virtual float hostScale() { return 0.0f; }
    virtual bool requestWindowSize(int32_t /*width*/, int32_t /*height*/) { return false; }
};
