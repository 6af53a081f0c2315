// The VST2 effect's side of the editor link: the editor's calls turned into the effect's own.
#pragma once

#include "core/KeltoCore.h"
#include "editor/EffectLink.h"

class Kelto;

// Lives inside the effect, as long as it. The editor's calls come on the user-interface thread;
// parameterChanged comes on the thread of the set and only passes the value on to the editor.
class KeltoEditorLink final : public EffectLink, public ParameterObserver {
public:
    explicit KeltoEditorLink(Kelto& effect) : kelto(effect) {}

    void parameterChanged(int32_t index, float value) override;

    float parameterValue(int32_t index) override;
    ParamState& parameterState() override;
    void beginGesture(int32_t index) override;
    void setFromEditor(int32_t index, float value) override;
    void endGesture(int32_t index) override;
    void setLearnMode(bool on) override;
    void aimLearn(int32_t index, float value) override;
    // audioMasterSizeWindow; hostScale stays 0: VST2 has no standard call for it.
    bool requestWindowSize(int32_t width, int32_t height) override;

private:
    Kelto& kelto;
};
