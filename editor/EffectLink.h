// What the editor asks of the effect it edits, whichever plug-in format carries the two.
#pragma once

#include <cstdint>

#include "gui/EditorHost.h"
#include "params/ParamIndex.h"

struct ParamState;

// Every call comes from the user-interface thread. Each format's shell implements it over its
// instance or its messages: the VST2 shell on the effect, the LV2 UI over ports and messages, so the
// effect may live in another process. It is also the toolkit's host (CEditorHost): the editor's
// gestures and its wish for another window size reach the shell through it.
class EffectLink : public CEditorHost {
public:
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

    // The toolkit's brackets: a parameter control's tag is its parameter's index, and its gesture
    // is the host's. The special buttons (tags 1000 and above) have nothing for the host to group.
    void beginEdit(int32_t tag) final {
        if (isParameter(tag)) beginGesture(tag);
    }
    void endEdit(int32_t tag) final {
        if (isParameter(tag)) endGesture(tag);
    }

    // requestWindowSize (CEditorHost): the host's window should take the editor's new size; false
    // where the host cannot resize.

private:
    static bool isParameter(int32_t tag) { return static_cast<uint32_t>(tag) < static_cast<uint32_t>(kNumParams); }
};
