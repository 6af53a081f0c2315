// The CLAP format host: build/Kelto.clap loaded through its clap_entry by our own host
// (tools/clap-host) and driven as a DAW drives it: activation, events in the process call's list,
// the transport with every block, programs through preset-load.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "clap/abi/ClapPresets.h"
#include "tests/clap/ClapFixture.h"
#include "tests/harness/FormatHost.h"
#include "tools/clap-host/ClapHost.h"

namespace {

// The largest run the host will ask for, announced at activation.
constexpr uint32_t kMaxBlock = 8192;

class ClapFormatHost : public harness::FormatHost {
public:
    bool open(double rate) override {
        rate_ = rate;
        plugin_ = clap_test::newPlugin();
        if (!plugin_) ADD_FAILURE() << "no CLAP instance";
        return plugin_ != nullptr;
    }
    // Only while deactivated: the rate comes with the next activation.
    void setRate(double rate) override { rate_ = rate; }
    void switchOn() override {
        EXPECT_TRUE(plugin_->activate(rate_, 1, kMaxBlock));
        EXPECT_TRUE(plugin_->startProcessing());
    }
    void switchOff() override {
        plugin_->stopProcessing();
        plugin_->deactivate();
    }

    // As in VST2, learn is reached only through the editor window.
    bool performsLearn() const override { return false; }
    void learnMode(bool) override { ADD_FAILURE() << "CLAP has no learn message"; }
    void learnAim(int32_t, float) override { ADD_FAILURE() << "CLAP has no learn message"; }

    // MIDI on the note port and parameter values go into the coming block's list at its first
    // frame, the MIDI first, as the runner orders them.
    void controlChange(uint8_t controller, uint8_t data) override { events_.midi(0, 0xB0, controller, data); }
    void setParameter(int32_t index, float value) override {
        events_.paramValue(0, static_cast<clap::Id>(index), static_cast<double>(value));
    }

    // A program is a preset of the plug-in's own, loaded on the main thread between blocks.
    void selectProgram(int32_t program) override {
        const auto* presets = plugin_->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
        ASSERT_TRUE(presets);
        EXPECT_TRUE(presets->fromLocation(plugin_->plugin(), clap::kPresetLocationPlugin, nullptr,
                                          std::to_string(program).c_str()));
    }

    // Song positions are fixed point, 2^-31 quarter notes.
    bool positionsOnGrid() const override { return true; }

    // A CLAP host sends its transport with every block, whatever changed; none when it has none.
    void transport(const std::optional<harness::TransportState>& state, bool) override {
        transport_.reset();
        if (!state) return;
        const std::optional<double> tempo =
            state->tempo ? std::optional<double>(static_cast<double>(*state->tempo)) : std::nullopt;
        transport_ = clap_host::transportEvent(tempo, state->quarters, state->playing);
    }

    void process(const float* const in[2], float* const out[2], uint32_t frames) override {
        EXPECT_EQ(plugin_->process(in, out, frames, &events_, nullptr, transport_ ? &*transport_ : nullptr),
                  clap::kProcessContinue);
        events_.clear();
    }

private:
    std::unique_ptr<clap_host::HostedPlugin> plugin_;
    double rate_ = 44100.0;
    clap_host::EventList events_;
    std::optional<clap::EventTransport> transport_;
};

const harness::FormatHostRegistration registration{"CLAP", [] {
    return std::unique_ptr<harness::FormatHost>(new ClapFormatHost);
}};

}  // namespace
