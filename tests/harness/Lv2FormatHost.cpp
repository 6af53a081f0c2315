// The LV2 format host: Kelto.lv2 found and instantiated by Debian's lilv, its control ports set as
// a host sets them and its MIDI, learn and time messages forged into the control port's sequence.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/harness/FormatHost.h"
#include "tests/lv2/Lv2Host.h"

namespace {

class Lv2FormatHost : public harness::FormatHost {
public:
    bool open(double rate) override {
        fx_ = std::make_unique<lv2_test::Instance>(rate);
        if (!fx_->ok()) {
            ADD_FAILURE() << "no LV2 instance";
            fx_.reset();
            return false;
        }
        return true;
    }

    // A plug-in's rate is fixed at instantiation: a host makes a new instance and gives it the
    // port values the old one had. The old one goes first, so that the new one reads the
    // controller file with what the old one learned.
    void setRate(double rate) override {
        float ports[kNumParams];
        for (int32_t k = 0; k < kNumParams; ++k) ports[k] = fx_->control(k);
        fx_.reset();
        if (!open(rate)) return;
        for (int32_t k = 0; k < kNumParams; ++k) fx_->control(k) = ports[k];
        positionLost_ = true;
    }
    void switchOn() override { fx_->activate(); }
    void switchOff() override { fx_->deactivate(); }

    bool performsLearn() const override { return true; }
    void learnMode(bool on) override {
        messages_.push_back([on](lv2_test::Instance& fx) { fx.learnMode(on); });
    }
    void learnAim(int32_t index, float value) override {
        messages_.push_back([index, value](lv2_test::Instance& fx) { fx.learnAim(index, value); });
    }
    void controlChange(uint8_t controller, uint8_t data) override {
        messages_.push_back([=](lv2_test::Instance& fx) { fx.midi(0xB0, controller, data, 0); });
    }

    void selectProgram(int32_t program) override { fx_->applyPreset(lv2_test::presetUri(program)); }
    void setParameter(int32_t index, float value) override { fx_->control(index) = value; }

    void transport(const std::optional<harness::TransportState>& state, bool announce) override {
        if (!state) return;
        position_ = *state;
        if (announce || positionLost_) sendPosition_ = true;
    }

    // The sequence: the position first, then the messages as they came, all at frame 0.
    void process(const float* const in[2], float* const out[2], uint32_t frames) override {
        if (sendPosition_) {
            forgePosition();
            positionLost_ = sendPosition_ = false;
        }
        for (const auto& message : messages_) message(*fx_);
        messages_.clear();
        fx_->run(in[0], in[1], out[0], out[1], frames);
    }

private:
    // A time:Position with the fields the host knows: tempo as beatsPerMinute, position as beat
    // (quarter notes: no beatUnit is sent), speed 1 while playing and 0 when stopped.
    void forgePosition() {
        LV2_Atom_Forge& forge = fx_->forge();
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, fx_->urid(LV2_TIME__Position));
        if (position_.tempo) {
            lv2_atom_forge_key(&forge, fx_->urid(LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float(&forge, *position_.tempo);
        }
        if (position_.quarters) {
            lv2_atom_forge_key(&forge, fx_->urid(LV2_TIME__beat));
            lv2_atom_forge_double(&forge, *position_.quarters);
        }
        lv2_atom_forge_key(&forge, fx_->urid(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, position_.playing ? 1.0f : 0.0f);
        lv2_atom_forge_pop(&forge, &object);
    }

    std::unique_ptr<lv2_test::Instance> fx_;
    std::vector<std::function<void(lv2_test::Instance&)>> messages_;
    harness::TransportState position_;
    bool sendPosition_ = false;
    bool positionLost_ = false;  // a new instance knows no position yet
};

const harness::FormatHostRegistration registration{"LV2", [] {
    return std::unique_ptr<harness::FormatHost>(new Lv2FormatHost);
}};

}  // namespace
