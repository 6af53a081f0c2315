// The VST2 format host: build/Kelto.so loaded with dlopen and driven through its dispatcher by our
// own host (tools/host), as a DAW drives it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/harness/FormatHost.h"
#include "tests/support/ModuleFixture.h"

namespace {

// The block size the host announces: the largest run it will ask for.
constexpr VstInt32 kMaxBlock = 8192;

class Vst2FormatHost : public harness::FormatHost {
public:
    bool open(double rate) override {
        fx_ = testing_support::newInstance();
        if (!fx_) {
            ADD_FAILURE() << "no VST2 instance";
            return false;
        }
        fx_->setSampleRate(static_cast<float>(rate));
        fx_->setBlockSize(kMaxBlock);
        return true;
    }
    void setRate(double rate) override { fx_->setSampleRate(static_cast<float>(rate)); }
    void switchOn() override { fx_->resume(); }
    void switchOff() override { fx_->suspend(); }

    // Learn is reached only through the editor window, which a host cannot drive.
    bool performsLearn() const override { return false; }
    void learnMode(bool) override { ADD_FAILURE() << "VST2 has no learn message"; }
    void learnAim(int32_t, float) override { ADD_FAILURE() << "VST2 has no learn message"; }

    // processEvents right away: the runner calls this before the run's settings, in the order an
    // LV2 plug-in takes its input too.
    void controlChange(uint8_t controller, uint8_t data) override { fx_->sendMidi(0xB0, controller, data, 0); }

    void selectProgram(int32_t program) override { fx_->setProgram(program); }
    void setParameter(int32_t index, float value) override { fx_->setParameter(index, value); }

    // processReplacing hands the host's tempo and position to the engine unchecked.
    bool holdsOverNonFiniteTime() const override { return false; }

    // The module asks with audioMasterGetTime at its control updates: the answer is the state at
    // the start of the coming processReplacing, however the script announces it.
    void transport(const std::optional<harness::TransportState>& state, bool) override {
        host::Transport& t = fx_->transport();
        t.available = state.has_value();
        if (!state) return;
        t.tempoValid = state->tempo.has_value();
        t.ppqValid = state->quarters.has_value();
        t.playing = state->playing;
        t.tempo = state->tempo.value_or(0.0f);
        t.ppqPos = state->quarters.value_or(0.0);
    }

    void process(const float* const in[2], float* const out[2], uint32_t frames) override {
        float* inputs[2] = {const_cast<float*>(in[0]), const_cast<float*>(in[1])};
        float* outputs[2] = {out[0], out[1]};
        fx_->process(inputs, outputs, static_cast<VstInt32>(frames));
    }

private:
    std::unique_ptr<host::HostedEffect> fx_;
};

const harness::FormatHostRegistration registration{"VST2", [] {
    return std::unique_ptr<harness::FormatHost>(new Vst2FormatHost);
}};

}  // namespace
