// What a host's time:Position may carry that is no usable transport: non-finite fields, a tempo not
// above zero, stamps past the block, a speed other than 0 or 1; each rendered through the bundle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/lv2/DualRender.h"

namespace {

using namespace lv2_test;

class HostInputGuards : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("KELTO_SEED", "77", 1); }
    void SetUp() override { bindControllers(folder); }
    midi_test::ConfigFolder folder;
};

// One field of a time:Position and the atom type it travels as.
struct Field {
    const char* key;
    enum Type { floating, doubling, longInt } type;
    double value;
};

// The forge holds the frame's address only until the pop at the end; g++ cannot see that through
// the forge's inline functions and warns of a dangling pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
void forgePosition(Instance& fx, LV2_Atom_Forge& forge, int64_t frame, const std::vector<Field>& fields) {
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge, frame);
    lv2_atom_forge_object(&forge, &object, 0, fx.urid(LV2_TIME__Position));
    for (const Field& f : fields) {
        lv2_atom_forge_key(&forge, fx.urid(f.key));
        if (f.type == Field::floating)
            lv2_atom_forge_float(&forge, static_cast<float>(f.value));
        else if (f.type == Field::doubling)
            lv2_atom_forge_double(&forge, f.value);
        else
            lv2_atom_forge_long(&forge, static_cast<int64_t>(f.value));
    }
    lv2_atom_forge_pop(&forge, &object);
}
#pragma GCC diagnostic pop

// Program 19 ("Black Light"): both LFOs tempo-locked and short feedback delays in beats, so tempo,
// position and speed all reach the output.
Script delayProgram() {
    Script s;
    s.program = 18;
    s.blockSize = 256;
    s.frames = 100 * 256;
    return s;
}

// The host at block 0, rolling, in bars of 4 quarter notes.
const std::vector<Field> kStart = {
    {LV2_TIME__bar, Field::longInt, 1},          {LV2_TIME__barBeat, Field::floating, 1.5},
    {LV2_TIME__beatsPerBar, Field::floating, 4}, {LV2_TIME__beatUnit, Field::floating, 4},
    {LV2_TIME__beatsPerMinute, Field::floating, 120}, {LV2_TIME__speed, Field::floating, 1},
};

// What the host says at block 9: relocated, in another tempo and beat unit, stopped.
const std::vector<Field> kLater = {
    {LV2_TIME__bar, Field::longInt, 7},         {LV2_TIME__barBeat, Field::floating, 2.25},
    {LV2_TIME__beatsPerBar, Field::floating, 3}, {LV2_TIME__beatUnit, Field::floating, 8},
    {LV2_TIME__beatsPerMinute, Field::floating, 97}, {LV2_TIME__speed, Field::floating, 0},
};
// The same moment as time:beat.
const std::vector<Field> kLaterAsBeat = {
    {LV2_TIME__beat, Field::doubling, 23.25},
    {LV2_TIME__beatUnit, Field::floating, 8},
    {LV2_TIME__beatsPerMinute, Field::floating, 97},
};
constexpr uint32_t kLaterBlock = 9;

// kStart at block 0 on the time input and `later` at kLaterBlock (nothing when empty).
Stereo renderPositions(const Script& script, const std::vector<Field>& later) {
    auto fx = started(script);
    if (!fx->ok()) {
        ADD_FAILURE() << "no LV2 instance";
        return {};
    }
    return renderWith(*fx, script, [&](Instance& i, uint32_t block) {
        if (block == 0) forgePosition(i, i.timeForge(), 0, kStart);
        if (block == kLaterBlock && !later.empty()) forgePosition(i, i.timeForge(), 0, later);
    });
}

std::vector<Field> without(std::vector<Field> fields, const char* key) {
    std::erase_if(fields, [key](const Field& f) { return std::string(f.key) == key; });
    return fields;
}
std::vector<Field> replaced(std::vector<Field> fields, const char* key, double value) {
    for (Field& f : fields)
        if (std::string(f.key) == key) f.value = value;
    return fields;
}

struct NonFiniteCase {
    const char* name;
    const char* key;
    bool asBeat;  // in the time:beat form of the later position, else in the bar form
};

void PrintTo(const NonFiniteCase& c, std::ostream* os) { *os << c.name; }

class NonFiniteFields : public HostInputGuards, public ::testing::WithParamInterface<NonFiniteCase> {};

// A non-finite field is as if it had not been sent: what an earlier position said stays in force,
// the other fields of the same position are taken. Float fields get NaN and both infinities; the
// bar, a 64-bit integer, has none.
TEST_P(NonFiniteFields, AreAsIfNotSent) {
    Script script = delayProgram();
    // "Seascape": its tempo-locked LFOs follow the song position at every control update, so a
    // position that is not a number (its phase 0) renders unlike the one carried on.
    script.program = 24;
    const std::vector<Field>& later = GetParam().asBeat ? kLaterAsBeat : kLater;
    const Stereo expected = renderPositions(script, without(later, GetParam().key));
    ASSERT_NE(firstDifference(expected, renderPositions(script, later)), -1) << "the field must matter";
    ASSERT_NE(firstDifference(expected, renderPositions(script, {})), -1) << "the rest of the position must matter";
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(firstDifference(expected, renderPositions(script, replaced(later, GetParam().key, bad))), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(TimePositionFields, NonFiniteFields,
                         ::testing::Values(NonFiniteCase{"BarBeat", LV2_TIME__barBeat, false},
                                           NonFiniteCase{"BeatsPerBar", LV2_TIME__beatsPerBar, false},
                                           NonFiniteCase{"BeatUnit", LV2_TIME__beatUnit, false},
                                           NonFiniteCase{"BeatsPerMinute", LV2_TIME__beatsPerMinute, false},
                                           NonFiniteCase{"Speed", LV2_TIME__speed, false},
                                           NonFiniteCase{"Beat", LV2_TIME__beat, true}),
                         [](const ::testing::TestParamInfo<NonFiniteCase>& info) { return info.param.name; });

// A tempo not above zero gives the delays no length: they keep the one the last usable tempo gave.
// Program 1 ("Rodudi Rovar") runs its LFOs free, so the tempo reaches the output through the delays
// alone.
TEST_F(HostInputGuards, ATempoNotAboveZeroLeavesTheDelayLengths) {
    Script script = delayProgram();
    script.program = 0;
    script.frames = 400 * 256;  // past the delays' first repeats
    const auto render = [&](double laterTempo) {
        auto fx = started(script);
        if (!fx->ok()) {
            ADD_FAILURE() << "no LV2 instance";
            return Stereo{};
        }
        return renderWith(*fx, script, [&](Instance& i, uint32_t block) {
            const double tempo = block < kLaterBlock ? 120.0 : laterTempo;
            forgePosition(i, i.timeForge(), 0,
                          {{LV2_TIME__beatsPerMinute, Field::floating, tempo}, {LV2_TIME__speed, Field::floating, 1}});
        });
    };
    const Stereo expected = render(120.0);
    ASSERT_NE(firstDifference(expected, render(90.0)), -1) << "the tempo must reach the delays";
    for (double tempo : {0.0, -0.0, -120.0, -1e-30, -static_cast<double>(std::numeric_limits<float>::max())}) {
        SCOPED_TRACE(tempo);
        EXPECT_EQ(firstDifference(expected, render(tempo)), -1);
    }
}

// A position stamped past the block is no position of this block, whatever its stamp's high bits.
TEST_F(HostInputGuards, PositionsStampedOutsideTheBlockAreNotTaken) {
    const Script script = delayProgram();
    const Stereo expected = renderPositions(script, {});
    ASSERT_NE(firstDifference(expected, renderPositions(script, kLater)), -1) << "the position must matter";
    const int64_t block = script.blockSize;
    for (int64_t stamp : {block + 1, (int64_t{1} << 32) + 5, (int64_t{1} << 32), std::numeric_limits<int64_t>::max(),
                          int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
        for (bool timeInput : {true, false}) {
            SCOPED_TRACE(std::to_string(stamp) + (timeInput ? " on the time input" : " on the control input"));
            auto fx = started(script);
            ASSERT_TRUE(fx->ok());
            const Stereo out = renderWith(*fx, script, [&](Instance& i, uint32_t b) {
                if (b == 0) forgePosition(i, i.timeForge(), 0, kStart);
                if (b == kLaterBlock) forgePosition(i, timeInput ? i.timeForge() : i.forge(), stamp, kLater);
            });
            EXPECT_EQ(firstDifference(expected, out), -1);
        }
    }
}

struct SpeedCase {
    const char* name;
    double speed;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class TransportSpeeds : public HostInputGuards, public ::testing::WithParamInterface<SpeedCase> {};

// At a speed other than 1 the position is carried on at that many times the tempo (backwards when
// negative), as a host that reports its position every block would report it.
TEST_P(TransportSpeeds, CarryThePositionOnAtThatRate) {
    Script script = delayProgram();
    script.program = 5;  // "32-Bar Sweep": a slow tempo-locked LFO, the position its phase
    script.tempo = 120.0;
    const double speed = GetParam().speed;
    // Each block's position as the host counts it on, in the order of the plug-in's own arithmetic.
    const auto counted = [&](double s) {
        std::vector<double> at{6.0};
        while (at.size() * script.blockSize < script.frames)
            at.push_back(at.back() + static_cast<double>(script.blockSize) * script.tempo * s / (60.0 * script.rate));
        return at;
    };
    const std::vector<double> atSpeed = counted(speed), atOne = counted(1.0);
    const Stereo vst = renderVst(script, [&](uint32_t block) { return atSpeed[block]; });
    ASSERT_NE(firstDifference(vst, renderVst(script, [&](uint32_t block) { return atOne[block]; })), -1)
        << "the speed must matter";
    auto fx = started(script);
    ASSERT_TRUE(fx->ok());
    const Stereo lv2 = renderWith(*fx, script, [&](Instance& i, uint32_t block) {
        if (block == 0) i.position(script.tempo, 6.0, static_cast<float>(speed), 0, Instance::Input::time);
    });
    EXPECT_EQ(firstDifference(vst, lv2), -1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TransportSpeeds,
                         ::testing::Values(SpeedCase{"Double", 2.0}, SpeedCase{"Half", 0.5},
                                           SpeedCase{"Backwards", -1.0}, SpeedCase{"SlightlyFast", 1.0009765625}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

}  // namespace
