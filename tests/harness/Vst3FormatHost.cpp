// The VST 3 format host: the bundle's Kelto.so loaded with dlopen and driven through our own VST 3
// host (tools/vst3-host), as a DAW drives it: settings and controllers as parameter points of the
// process call, the transport as its ProcessContext.
#include <gtest/gtest.h>

#include "tests/harness/FormatHost.h"
#include "tools/vst3-host/Vst3Host.h"

namespace {

constexpr v3::int32 kMaxBlock = 8192;
constexpr v3::ParamID kProgramId = 23;
constexpr v3::ParamID kControllerBase = 0x1000;

class Vst3FormatHost : public harness::FormatHost {
public:
    bool open(double rate) override {
        std::string error;
        instance_ = vst3host::Instance::create(vst3host::Module::load(vst3host::moduleInBundle(KELTO_VST3_BUNDLE), &error), &error);
        if (!instance_) {
            ADD_FAILURE() << "no VST 3 instance: " << error;
            return false;
        }
        setRate(rate);
        return true;
    }
    void setRate(double rate) override {
        rate_ = rate;
        EXPECT_EQ(instance_->setup(rate, kMaxBlock), v3::kResultOk);
    }
    void switchOn() override {
        instance_->component()->setActive(1);
        instance_->processor()->setProcessing(1);
    }
    void switchOff() override {
        instance_->processor()->setProcessing(0);
        instance_->component()->setActive(0);
    }

    // Learn is reached only through the editor, as in the VST2 module.
    bool performsLearn() const override { return false; }
    void learnMode(bool) override { ADD_FAILURE() << "VST 3 has no learn message"; }
    void learnAim(int32_t, float) override { ADD_FAILURE() << "VST 3 has no learn message"; }

    // The host's MIDI mapping: the controller's hidden parameter, its data byte as value / 127.
    void controlChange(uint8_t controller, uint8_t data) override {
        add(kControllerBase + controller, data / 127.0);
    }
    void selectProgram(int32_t program) override { add(kProgramId, program / 31.0); }
    void setParameter(int32_t index, float value) override { add(static_cast<v3::ParamID>(index), value); }

    void transport(const std::optional<harness::TransportState>& state, bool) override {
        hasContext_ = state.has_value();
        context_ = v3::ProcessContext{};
        if (!state) return;
        context_.sampleRate = rate_;
        if (state->playing) context_.state |= v3::ProcessContext::kPlaying;
        if (state->tempo) {
            context_.state |= v3::ProcessContext::kTempoValid;
            context_.tempo = *state->tempo;
        }
        if (state->quarters) {
            context_.state |= v3::ProcessContext::kProjectTimeMusicValid;
            context_.projectTimeMusic = *state->quarters;
        }
    }

    void process(const float* const in[2], float* const out[2], uint32_t frames) override {
        vst3host::BlockInput input;
        input.changes = &pending_;
        input.outChanges = &output_;
        input.context = hasContext_ ? &context_ : nullptr;
        output_.clear();
        EXPECT_EQ(instance_->process(in, out, static_cast<v3::int32>(frames), input), v3::kResultOk);
        pending_.clear();
        lastId_ = -1;
    }

private:
    // Points of one frame apply in parameter order; a point that would come before one already
    // pending is sent after it in a flush call first, so the script's order holds.
    void add(v3::ParamID id, double value) {
        if (static_cast<int64_t>(id) <= lastId_) flush();
        pending_.add(id, 0, value);
        lastId_ = id;
    }
    void flush() {
        vst3host::BlockInput input;
        input.changes = &pending_;
        input.outChanges = &output_;
        output_.clear();
        instance_->process(nullptr, nullptr, 0, input);
        pending_.clear();
        lastId_ = -1;
    }

    std::unique_ptr<vst3host::Instance> instance_;
    vst3host::ParamChanges pending_, output_;
    int64_t lastId_ = -1;
    double rate_ = 44100.0;
    v3::ProcessContext context_{};
    bool hasContext_ = false;
};

const harness::FormatHostRegistration registration{"VST3", [] {
    return std::unique_ptr<harness::FormatHost>(new Vst3FormatHost);
}};

}  // namespace
