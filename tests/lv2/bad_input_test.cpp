// Bad input from a host gets a defined answer: a missing feature, unconnected ports, empty runs, damaged atoms.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "params/ParamTable.h"
#include "tests/lv2/DualRender.h"

namespace {

using namespace lv2_test;

class BadInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("KELTO_SEED", "5", 1); }
    void SetUp() override { bindControllers(folder); }
    midi_test::ConfigFolder folder;
};

Script plain(int program = 7) {
    Script s;
    s.program = program;
    s.blockSize = 300;
    return s;
}

// Without a URID map the atom ports are left alone: the audio and the control ports work as ever.
TEST_F(BadInput, AHostWithoutTheUridMapGetsAudioAndControls) {
    const Script script = plain();
    auto reference = started(script);
    ASSERT_TRUE(reference->ok());
    const Stereo expected = renderWith(*reference, script);

    Instance fx(script.rate, false);
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.applyPreset(presetUri(script.program));
    const Stereo out = renderWith(fx, script, [](Instance& i, uint32_t) {
        i.midi(0xB0, 1, 127);  // a bound controller, in a sequence the plug-in cannot read
        i.stateRequest();
    });
    EXPECT_EQ(firstDifference(expected, out), -1);
    const auto* notify = reinterpret_cast<const LV2_Atom*>(fx.notifyBuffer());
    EXPECT_EQ(notify->type, 0u) << "the notify port is not written";
}

TEST_F(BadInput, RunsWithNothingConnectedTouchNoMemory) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    for (uint32_t port = 0; port < kNumPorts; ++port) fx.connect(port, nullptr);
    fx.connect(kNumPorts + 7, nullptr);  // an index the description does not have
    fx.activate();
    for (uint32_t frames : {0u, 1u, 16u, 1000u, 70000u}) fx.runAsConnected(frames);
    fx.deactivate();
    fx.runAsConnected(64);  // outside activation too

    // Connected again, it answers as a fresh instance does: the fresh record's values.
    fx.activate();
    for (int32_t k = 0; k < kNumParams; ++k) fx.connect(parameterPort(k), &fx.control(k));
    fx.connect(kPortControl, fx.controlBuffer());
    fx.connect(kPortNotify, const_cast<uint8_t*>(fx.notifyBuffer()));
    fx.stateRequest();
    std::vector<float> in(256, 0.5f), outL(256), outR(256);
    fx.run(in.data(), in.data(), outL.data(), outR.data(), 256);
    const auto values = fx.notifications();
    ASSERT_EQ(values.size(), static_cast<size_t>(kNumParams) + 1);
    for (const Notification& n : values) {
        if (n.type == KELTO__ParameterValue) {
            EXPECT_EQ(n.value, paramTable[n.index].initial) << n.index;
        }
    }
    for (float v : outL) ASSERT_TRUE(std::isfinite(v));
}

// Missing inputs are silence: the output equals a run on zeros.
TEST_F(BadInput, UnconnectedInputsAreSilence) {
    Script script = plain();
    auto reference = started(script);
    auto fx = started(script);
    ASSERT_TRUE(reference->ok() && fx->ok());
    const std::vector<float> zeros(script.frames, 0.0f);
    Stereo expected{std::vector<float>(script.frames), std::vector<float>(script.frames)};
    Stereo out = expected;
    for (uint32_t done = 0; done < script.frames;) {
        const uint32_t n = std::min(script.blockSize, script.frames - done);
        reference->run(zeros.data(), zeros.data(), expected.left.data() + done, expected.right.data() + done, n);
        fx->run(nullptr, nullptr, out.left.data() + done, out.right.data() + done, n);
        done += n;
    }
    EXPECT_EQ(firstDifference(expected, out), -1);
    EXPECT_NE(firstDifference(expected, Stereo{zeros, zeros}), -1) << "the program adds something to silence";
}

// Missing outputs: the block is processed all the same, so what follows equals a run that was
// heard throughout.
TEST_F(BadInput, UnconnectedOutputsStillAdvanceTheEffect) {
    const Script script = plain();
    auto reference = started(script);
    auto fx = started(script);
    ASSERT_TRUE(reference->ok() && fx->ok());
    const Stereo expected = renderWith(*reference, script);
    const Stereo out = renderWith(*fx, script, {}, 0, 5);
    for (uint32_t i = 5 * script.blockSize; i < script.frames; ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(out.left[i]), std::bit_cast<uint32_t>(expected.left[i])) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(out.right[i]), std::bit_cast<uint32_t>(expected.right[i])) << i;
    }
}

// An unconnected control port leaves its parameter as it was, whatever its old buffer holds.
TEST_F(BadInput, AnUnconnectedControlPortLeavesItsParameter) {
    const Script script = plain();
    auto reference = started(script);
    auto fx = started(script);
    ASSERT_TRUE(reference->ok() && fx->ok());
    const Stereo expected = renderWith(*reference, script);
    fx->connect(parameterPort(kFreq), nullptr);
    const Stereo out = renderWith(*fx, script, [](Instance& i, uint32_t block) { i.control(kFreq) = 0.1f * block; });
    EXPECT_EQ(firstDifference(expected, out), -1);
}

// A run of 0 frames takes the events and the ports; the next run processes them as if they had
// come with it.
TEST_F(BadInput, ARunOfNoFramesHandlesEventsAndPortsOnly) {
    Script script = plain();
    auto reference = started(script);
    auto fx = started(script);
    ASSERT_TRUE(reference->ok() && fx->ok());
    const auto changes = [](Instance& i) {
        i.midi(0xB0, 1, 20);      // FREQ by controller
        i.control(kMix) = 0.4f;   // a port change
        i.position(100.0, 2.0, 1.0f);
    };
    const Stereo expected = renderWith(*reference, script, [&](Instance& i, uint32_t block) {
        if (block == 0) changes(i);
    });
    changes(*fx);
    std::vector<float> untouched(8, 1234.0f);
    fx->run(untouched.data(), untouched.data(), untouched.data(), untouched.data(), 0);
    EXPECT_EQ(fx->notifications().size(), 1u) << "the controller's value for the UI";
    for (float v : untouched) EXPECT_EQ(v, 1234.0f);
    const Stereo out = renderWith(*fx, script);
    EXPECT_EQ(firstDifference(expected, out), -1);
}

// Raw bytes of a control sequence, built by hand so they can be damaged.
class RawSequence {
public:
    RawSequence(Instance& fx, uint32_t unit = 0) : fx_(fx), bytes_(fx.controlBuffer()) {
        std::memset(bytes_, 0, Instance::kAtomCapacity);
        put32(4, fx.urid(LV2_ATOM__Sequence));
        put32(8, unit);
        at_ = 16;
        setSize();
    }
    // One event: time, then an atom of `type` with `body`, padded to 8 bytes.
    RawSequence& event(int64_t frames, uint32_t type, const std::vector<uint8_t>& body, uint32_t claimedSize = ~0u) {
        std::memcpy(bytes_ + at_, &frames, 8);
        put32(at_ + 8, claimedSize == ~0u ? static_cast<uint32_t>(body.size()) : claimedSize);
        put32(at_ + 12, type);
        std::memcpy(bytes_ + at_ + 16, body.data(), body.size());
        at_ += 16 + ((body.size() + 7) & ~size_t{7});
        setSize();
        return *this;
    }
    RawSequence& claim(uint32_t size) {
        put32(0, size);
        return *this;
    }
    std::vector<uint8_t> midi(uint8_t s, uint8_t a, uint8_t b) { return {s, a, b}; }
    // An object body: id, otype, then (key, context, size, type, value) properties.
    std::vector<uint8_t> object(uint32_t otype, const std::vector<std::vector<uint32_t>>& properties) {
        std::vector<uint32_t> words = {0, otype};
        for (const auto& p : properties) words.insert(words.end(), p.begin(), p.end());
        std::vector<uint8_t> out(words.size() * 4);
        std::memcpy(out.data(), words.data(), out.size());
        return out;
    }

private:
    void put32(size_t offset, uint32_t v) { std::memcpy(bytes_ + offset, &v, 4); }
    void setSize() { put32(0, static_cast<uint32_t>(at_ - 8)); }
    Instance& fx_;
    uint8_t* bytes_;
    size_t at_;
};

// Damaged and unknown atoms change nothing: the render equals one without them, and the state
// the plug-in reports afterwards is the preset's.
TEST_F(BadInput, DamagedUnknownAndLateAtomsChangeNothing) {
    const Script script = plain(20);
    auto reference = started(script);
    ASSERT_TRUE(reference->ok());
    const Stereo expected = renderWith(*reference, script);

    auto fx = started(script);
    ASSERT_TRUE(fx->ok());
    const uint32_t midi = fx->urid(LV2_MIDI__MidiEvent);
    const uint32_t intType = fx->urid(LV2_ATOM__Int), floatType = fx->urid(LV2_ATOM__Float);
    const uint32_t objectType = fx->urid(LV2_ATOM__Object);
    const uint32_t aim = fx->urid(KELTO__LearnAim), mode = fx->urid(KELTO__LearnMode);
    const uint32_t index = fx->urid(KELTO__index), value = fx->urid(KELTO__value), on = fx->urid(KELTO__on);
    const uint32_t unknown = fx->urid("urn:example:nothing");
    const uint32_t half = std::bit_cast<uint32_t>(0.5f);
    const std::vector<std::function<void(RawSequence&)>> damages = {
        // a bound controller stamped past the block, or before it
        [&](RawSequence& s) { s.event(script.blockSize + 1, midi, s.midi(0xB0, 1, 127)); },
        [&](RawSequence& s) { s.event(-1, midi, s.midi(0xB0, 1, 127)); },
        // a MIDI event too short to be a control change
        [&](RawSequence& s) { s.event(0, midi, {0xB0, 1}); },
        // an event whose atom claims more than the sequence holds
        [&](RawSequence& s) { s.event(0, midi, s.midi(0xB0, 1, 127), 5000); },
        // the sequence claiming less than its first event
        [&](RawSequence& s) { s.event(0, midi, s.midi(0xB0, 1, 127)).claim(20); },
        // unknown atom and object types
        [&](RawSequence& s) { s.event(0, unknown, s.midi(0xB0, 1, 127)); },
        [&](RawSequence& s) { s.event(0, objectType, s.object(unknown, {{index, 0, 4, intType, 0}})); },
        // learn messages with keys missing, of the wrong type, or with values cut short
        [&](RawSequence& s) { s.event(0, objectType, s.object(aim, {{index, 0, 4, intType, 0}})); },
        [&](RawSequence& s) { s.event(0, objectType, s.object(aim, {{index, 0, 4, unknown, 0}, {value, 0, 4, floatType, half}})); },
        [&](RawSequence& s) { s.event(0, objectType, s.object(aim, {{index, 0, 2, intType, 0}, {value, 0, 4, floatType, half}})); },
        [&](RawSequence& s) { s.event(0, objectType, s.object(aim, {{index, 0, 400, intType, 0}})); },
        [&](RawSequence& s) { s.event(0, objectType, s.object(mode, {{on, 0, 4, floatType}})); },
        // an object too short for its own header
        [&](RawSequence& s) { s.event(0, objectType, {1, 2, 3}); },
    };
    const Stereo out = renderWith(*fx, script, [&](Instance& i, uint32_t block) {
        if (block < damages.size()) {
            RawSequence sequence(i);
            damages[block](sequence);
        }
    });
    EXPECT_EQ(firstDifference(expected, out), -1);

    // A sequence whose own type is wrong is not read at all.
    RawSequence bad(*fx);
    bad.event(0, midi, bad.midi(0xB0, 1, 127));
    std::memset(fx->controlBuffer() + 4, 0xFF, 4);
    std::vector<float> o(64);
    std::vector<float> z(64, 0.0f);
    fx->run(z.data(), z.data(), o.data(), o.data(), 64);
    EXPECT_TRUE(fx->notifications().empty());
}

// Events stamped in beats are taken at the block's start.
TEST_F(BadInput, EventsStampedInBeatsCountAtTheBlockStart) {
    auto fx = started(plain());
    ASSERT_TRUE(fx->ok());
    RawSequence s(*fx, fx->urid(LV2_ATOM__beatTime));
    s.event(1LL << 60, fx->urid(LV2_MIDI__MidiEvent), s.midi(0xB0, 7, 127));
    std::vector<float> o(64);
    std::vector<float> z(64, 0.0f);
    fx->run(z.data(), z.data(), o.data(), o.data(), 64);
    const auto all = fx->notifications();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].index, kMix);
    EXPECT_EQ(all[0].value, 1.0f);
}

}  // namespace
