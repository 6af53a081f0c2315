// The user's gestures through real X pointer events, and what the effect and the host receive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mod/Rand15.h"
#include "tests/editor/EditorWindow.h"

namespace editor_test {
namespace {

// Drives the editor of a hosted effect with pointer presses, drags and clicks at window
// coordinates, then compares two results: the value the effect holds and the calls the host
// recorded. The usual order is to open the editor, clear the recording so that setup leaves no
// trace in it, make the gesture, and then read values and calls. Parameterised fixtures run one
// test body over rows of points and expected values. The RND tests recompute the expected writes
// from a generator with the same seed, so they depend on the exact order of its draws.
constexpr VstIntPtr kCircularModeForTest = 0;  // the interface's circular knob mode

class Interaction : public EditorWindowTest {
protected:
    // Positions of calls of one opcode (and index) in the recorded order.
    std::vector<size_t> positions(const std::vector<host::HostCall>& calls, VstInt32 opcode, VstInt32 index) {
        std::vector<size_t> found;
        // The index counts through the whole recording, not through the matches, so results for
        // different opcodes can be compared for order as long as they come from the same vector.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].opcode == opcode && calls[i].index == index) found.push_back(i);
        return found;
    }
};

struct DragCase {
    const char* name;
    // Pixels from the press; y grows downwards, so -40 is a drag up.
    int dx, dy;
    bool raises;
};

class KnobDrag : public Interaction, public testing::WithParamInterface<DragCase> {};

TEST_P(KnobDrag, MovesFreqInsideEditBracketsWithTagZero) {
    const DragCase& c = GetParam();
    openEditor();
    // The start in the middle of the range leaves room to move either way, and the comparisons
    // below rely on it being exactly 0.5.
    ASSERT_EQ(fx->getParameter(0), 0.5f);
    fx->clearCalls();
    drag(276, 84, c.dx, c.dy);
    const float after = fx->getParameter(0);
    if (c.raises)
        EXPECT_GT(after, 0.5f);
    else
        EXPECT_LT(after, 0.5f);

    // One snapshot serves all three searches; positions from separate snapshots could not be
    // compared.
    const auto calls = fx->calls();
    const auto begins = positions(calls, audioMasterBeginEdit, 0);
    const auto automates = positions(calls, audioMasterAutomate, 0);
    const auto ends = positions(calls, audioMasterEndEdit, 0);
    ASSERT_EQ(begins.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_FALSE(automates.empty());
    // The first report must follow the begin and the last must precede the end, which puts every
    // report inside the bracket: begin at 0, reports at 1 to 4 and end at 5 would pass.
    EXPECT_LT(begins.front(), automates.front());
    EXPECT_GT(ends.front(), automates.back());
    // Compared exactly: the last value told to the host is the one the effect keeps, with no
    // rounding between them.
    EXPECT_EQ(calls[automates.back()].opt, after);
    // No other parameter moved.
    for (const host::HostCall& call : calls) {
        if (call.opcode == audioMasterAutomate) {
            EXPECT_EQ(call.index, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, KnobDrag,
                         testing::Values(DragCase{"up", 0, -40, true}, DragCase{"right", 40, 0, true},
                                         DragCase{"down", 0, 40, false}, DragCase{"left", -40, 0, false}),
                         [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

struct CircularCase {
    const char* name;
    int dx, dy;  // the press, from the FREQ knob's centre (276, 84)
    float expected;  // the pointer's angle from straight up, -135 to +135 degrees, as 0 to 1
};

class CircularKnob : public Interaction, public testing::WithParamInterface<CircularCase> {};

// A host may ask for circular knobs; a press then sets the value of the pointer's angle.
TEST_P(CircularKnob, PressSetsTheValueOfThePointersAngle) {
    const CircularCase& c = GetParam();
    // 0.1 is none of the expected values, so a press that changes nothing fails each case.
    openEditor([](host::HostedEffect& effect) { effect.setParameter(0, 0.1f); });
    ASSERT_EQ(fx->dispatch(effSetEditKnobMode, 0, kCircularModeForTest), 1);
    movePointer(276 + c.dx, 84 + c.dy);
    press();
    // Read while the button is still down, because the press alone must set the value. The
    // tolerance of 0.002 is about half a degree of the 270-degree range.
    EXPECT_NEAR(fx->getParameter(0), c.expected, 0.002f);
    release();
}

// Up is negative y. The offset (20, -20) points 45 degrees right of straight up, which gives 180 /
// 270, or about 0.667; left is -90 degrees and gives 45 / 270, or about 0.167.
INSTANTIATE_TEST_SUITE_P(
    Angles, CircularKnob,
    testing::Values(CircularCase{"straight_up", 0, -30, 0.5f}, CircularCase{"right", 30, 0, (90.0f + 135.0f) / 270.0f},
                    CircularCase{"left", -30, 0, (135.0f - 90.0f) / 270.0f},
                    CircularCase{"up_right", 20, -20, (45.0f + 135.0f) / 270.0f}),
    [](const testing::TestParamInfo<CircularCase>& info) { return std::string(info.param.name); });

struct DefaultCase {
    const char* name;
    VstInt32 index;
    int x, y;  // a point on the control
    // Must differ from defaultValue, or a click that does nothing would pass.
    float moved;  // the value before the click
    float defaultValue;
};

class DefaultClick : public Interaction, public testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultClick, CtrlClickRestoresTheDefaultAndReportsIt) {
    const DefaultCase& c = GetParam();
    openEditor([&c](host::HostedEffect& effect) { effect.setParameter(c.index, c.moved); });
    fx->clearCalls();
    controlClick(c.x, c.y);
    EXPECT_EQ(fx->getParameter(c.index), c.defaultValue);
    const auto reported = automation(c.index);
    ASSERT_FALSE(reported.empty());
    // The last report has to carry the default; how many reports come before it is left open.
    EXPECT_EQ(reported.back().opt, c.defaultValue);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, DefaultClick,
    testing::Values(DefaultCase{"mix_knob", 1, 204, 204, 0.3f, 1.0f}, DefaultCase{"freq_knob", 0, 276, 84, 0.9f, 0.5f},
                    DefaultCase{"lfo1_rate_slider", 4, 130, 108, 0.9f, 0.4f},
                    DefaultCase{"lfo2_amount_slider", 11, 420, 156, 0.1f, 0.5f},
                    DefaultCase{"delay_mix_knob", 21, 348, 324, 0.6f, 0.0f}),
    [](const testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

TEST_F(Interaction, SliderDragRightRaisesTheValueByTheHandlesTravel) {
    openEditor([](host::HostedEffect& effect) { effect.setParameter(8, 0.0f); });
    fx->clearCalls();
    // LFO1PHSE's handle sits at 24-48; 48 pixels of its 96-pixel travel is half the range.
    drag(36, 204, 48, 0);
    // The drag starts at x 36, the middle of the handle, and 48 / 96 gives 0.5 from a start of 0.
    EXPECT_NEAR(fx->getParameter(8), 0.5f, 1e-6f);
    // However many moves the drag is made of, the host sees one edit.
    EXPECT_EQ(positions(fx->calls(), audioMasterBeginEdit, 8).size(), 1u);
    EXPECT_EQ(positions(fx->calls(), audioMasterEndEdit, 8).size(), 1u);
}

TEST_F(Interaction, TogglePressFlipsTheParameter) {
    openEditor();
    ASSERT_EQ(fx->getParameter(17), 0.0f);
    click(348, 84);
    EXPECT_EQ(fx->getParameter(17), 1.0f);
    click(348, 84);
    EXPECT_EQ(fx->getParameter(17), 0.0f);
    const auto reported = automation(17);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].opt, 1.0f);
    EXPECT_EQ(reported[1].opt, 0.0f);
}

struct LfoButtonCase {
    const char* name;
    VstInt32 index;  // the parameter the button steps
    int x, y;        // the middle of the picture or display it lies over
    float start;
    std::vector<float> steps;  // the value after each click
};

class LfoButton : public Interaction, public testing::WithParamInterface<LfoButtonCase> {};

// The invisible buttons lie over the wave pictures and the rate displays, and get their clicks.
TEST_P(LfoButton, EachClickStepsTheParameterThroughAutomation) {
    const LfoButtonCase& c = GetParam();
    openEditor([&c](host::HostedEffect& effect) { effect.setParameter(c.index, c.start); });
    fx->clearCalls();
    // The value is checked after each click, so a failure names the click that went wrong; the
    // reports are compared afterwards as one sequence.
    for (size_t i = 0; i < c.steps.size(); ++i) {
        click(c.x, c.y);
        EXPECT_EQ(fx->getParameter(c.index), c.steps[i]) << "click " << i + 1;
    }
    const auto reported = automation(c.index);
    // One report for each click, neither more nor fewer. It must hold before the loop below
    // indexes the reports.
    ASSERT_EQ(reported.size(), c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(reported[i].opt, c.steps[i]);
}

// A bank steps 0, 0.5, 1 and wraps to 0. A sync click gives 0 from 0.5 or above and 1 from below,
// so 0.3 goes to 1 while 0.5 goes to 0.
INSTANTIATE_TEST_SUITE_P(
    Buttons, LfoButton,
    testing::Values(LfoButtonCase{"lfo1_bank", 7, 204, 132, 0.0f, {0.5f, 1.0f, 0.0f, 0.5f}},
                    LfoButtonCase{"lfo2_bank", 13, 348, 132, 0.0f, {0.5f, 1.0f, 0.0f}},
                    // 0.4 is stored as 0.5, so the first click gives 1.
                    LfoButtonCase{"lfo1_bank_from_between", 7, 204, 132, 0.4f, {1.0f, 0.0f}},
                    LfoButtonCase{"lfo1_sync", 9, 84, 84, 1.0f, {0.0f, 1.0f, 0.0f}},
                    LfoButtonCase{"lfo2_sync", 15, 468, 84, 1.0f, {0.0f, 1.0f}},
                    LfoButtonCase{"lfo1_sync_from_low", 9, 84, 84, 0.3f, {1.0f}},
                    // Exactly 0.5 runs synchronised, so the click switches sync off.
                    LfoButtonCase{"lfo1_sync_from_half", 9, 84, 84, 0.5f, {0.0f}}),
    [](const testing::TestParamInfo<LfoButtonCase>& info) { return std::string(info.param.name); });

TEST_F(Interaction, ReleasingAButtonElsewhereDoesNothing) {
    openEditor();
    fx->clearCalls();
    // The press lands on the first LFO's bank button, which a full click would step from 0 to 0.5;
    // the release at (300, 300) is off it.
    movePointer(204, 132);
    press();
    movePointer(300, 300);
    release();
    EXPECT_EQ(fx->getParameter(7), 0.0f);
    EXPECT_TRUE(fx->calls(audioMasterAutomate).empty());
}

// An independent statement of what RND must write, drawn from the same generator.
std::vector<std::pair<VstInt32, float>> expectedRandomWrites(uint32_t seed) {
    Rand15 generator;
    generator.state = seed;
    // A draw of 32767 becomes 1. The results are compared exactly, so the float arithmetic here
    // has to round as the editor's does.
    auto draw = [&generator] { return static_cast<float>(generator.next()) * (1.0f / 32767.0f); };
    // Splits the range in thirds: 0.2 gives 0, 0.5 gives 0.5 and 0.9 gives 1.
    auto bank = [](float r) { return r < 0.3333333f ? 0.0f : (r < 0.6666667f ? 0.5f : 1.0f); };
    std::vector<std::pair<VstInt32, float>> writes;
    for (VstInt32 i = 0; i < 23; ++i) {
        // Both draws are taken for each index, even where one or both go unused. Indexes 9 and 15
        // write nothing but still advance the generator, so skipping their draws would shift all
        // later values.
        const float r1 = draw();
        const float r2 = draw();
        if (i == 0) writes.push_back({0, (r1 + r2) * 0.5f});
        // Compared as double on purpose of exactness: the float nearest 0.8 is slightly above the
        // double 0.8, so it counts as greater here but would not against 0.8f.
        if (i == 1) writes.push_back({1, double(r1) > 0.8 ? r2 : 1.0f});
        if (i == 2) writes.push_back({2, double(r1) > 0.8 ? r2 : 0.0f});
        if (i == 3) writes.push_back({3, r1});
        if (i == 4) {
            // Over 0.75 the rate is r1 itself, over 0.25 it is half of r1, and otherwise 0.4. With
            // r1 = 0.6 and r2 = 0.5 the rate is 0.3.
            const float rate = r2 > 0.75f ? r1 : r2 > 0.25f ? r1 * 0.5f : 0.4f;
            writes.push_back({4, rate});
            // Indexes 4 to 7 write the second LFO's parameter along with the first's, so both
            // start out equal. Indexes 10 to 13 may then overwrite the second one's, and the later
            // write wins.
            writes.push_back({10, rate});
        }
        if (i == 5) {
            writes.push_back({5, r1 * r1});
            writes.push_back({11, r1 * r1});
        }
        if (i == 6) {
            writes.push_back({6, r1});
            writes.push_back({12, r1});
        }
        if (i == 7) {
            writes.push_back({7, bank(r1)});
            writes.push_back({13, bank(r1)});
        }
        // A third draw, taken after r1 and r2. Its low four bits give sixteenths from 0 to 0.9375.
        if (i == 8 || i == 14) writes.push_back({i, float(generator.next() & 15) / 16.0f});
        // Happens when r2 is above 0.9, and adds a second write of the same parameter. With the
        // three lines below, the table holds 21 to 25 writes depending on the seed.
        if (i == 10 && r2 > 0.9f) writes.push_back({10, r1 * r1});
        if (i == 11 && r2 > 0.9f) writes.push_back({11, r1});
        if (i == 12 && r2 > 0.9f) writes.push_back({12, r1});
        if (i == 13 && r2 > 0.9f) writes.push_back({13, bank(r1)});
        if (i == 16) writes.push_back({16, r1 > 0.85f ? 1.0f : 0.0f});
        if (i == 17 || i == 18) writes.push_back({i, r1 > 0.66f ? 1.0f : 0.0f});
        if (i == 19 || i == 20) writes.push_back({i, r1});
        // The cube keeps the result near 1: r1 = 0.5 gives 0.875.
        if (i == 21) writes.push_back({21, 1.0f - r1 * r1 * r1});
        // r1 picks the end of the range and the cube of r2 the distance from it, so r2 = 0.5 gives
        // 0.875 or 0.125.
        if (i == 22) writes.push_back({22, r1 > 0.5f ? 1.0f - r2 * r2 * r2 : r2 * r2 * r2});
    }
    return writes;
}

TEST_F(Interaction, RandomButtonWritesTheRandomTableThroughAutomation) {
    for (uint32_t seed : {12345u, 987654321u}) {
        // The seed has to be in the environment while the editor opens. It is removed before the
        // click, so the click cannot be what reads it.
        setenv("KELTO_SEED", std::to_string(seed).c_str(), 1);
        openEditor([](host::HostedEffect& effect) {
            // Unusual values for the two sync parameters, so that any write to them by RND would
            // show at the end.
            effect.setParameter(9, 0.3f);
            effect.setParameter(15, 0.7f);
        });
        unsetenv("KELTO_SEED");
        fx->clearCalls();
        click(516, 24);

        const auto expected = expectedRandomWrites(seed);
        const auto written = fx->calls(audioMasterAutomate);
        // Stops here on a different count, since the loop indexes both lists together.
        ASSERT_EQ(written.size(), expected.size()) << "seed " << seed;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(written[i].index, expected[i].first) << "write " << i;
            EXPECT_EQ(written[i].opt, expected[i].second) << "write " << i << " of parameter " << expected[i].first;
        }
        EXPECT_EQ(fx->getParameter(9), 0.3f);
        EXPECT_EQ(fx->getParameter(15), 0.7f);
        for (VstInt32 phase : {8, 14}) {
            const float steps = fx->getParameter(phase) * 16.0f;
            // A phase must be a whole number of sixteenths: 0.4375 * 16 is 7, which floor leaves
            // unchanged.
            EXPECT_EQ(steps, std::floor(steps));
        }
        // The window closes before its effect is destroyed, and the next seed gets a new effect.
        fx->dispatch(effEditClose);
        fx.reset();
    }
}

TEST_F(Interaction, SecondRandomClickGoesOnWithTheSameGenerator) {
    setenv("KELTO_SEED", "4242", 1);
    openEditor();
    unsetenv("KELTO_SEED");
    click(516, 24);
    fx->clearCalls();
    click(516, 24);
    // The second click continues the sequence: skip the draws of the first.
    Rand15 generator;
    generator.state = 4242;
    // 48 draws: two for each of the 23 indexes and one more for each of the phases, 8 and 14. A
    // change to the draws in expectedRandomWrites changes this number too.
    const size_t firstDraws = 23 * 2 + 2;
    for (size_t i = 0; i < firstDraws; ++i) generator.next();
    const auto written = fx->calls(audioMasterAutomate);
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(written.front().index, 0);
    const float r1 = static_cast<float>(generator.next()) * (1.0f / 32767.0f);
    const float r2 = static_cast<float>(generator.next()) * (1.0f / 32767.0f);
    // Had the second click started again from the seed, its first write would repeat that of the
    // first click.
    EXPECT_EQ(written.front().opt, (r1 + r2) * 0.5f);
}

TEST_F(Interaction, LearnBindsTheTouchedParameterWithoutAutomation) {
    openEditor();
    click(492, 324);  // MIDI LEARN on
    fx->clearCalls();
    drag(204, 204, 0, 20);  // touch MIX (it starts at 1.0: down lowers it)
    const float touched = fx->getParameter(1);
    EXPECT_NE(touched, 1.0f);
    EXPECT_TRUE(automation(1).empty()) << "a touch in learn mode must not reach the host as automation";

    // The low four bits of the status byte are the channel counted from 0, so 0xB3 is channel 4.
    // The next message uses 0xB0, channel 1, and must still drive MIX: the binding goes by
    // controller number.
    fx->sendMidi(0xB3, 20, 100);  // controller 20 on channel 4 binds to MIX and drives it
    EXPECT_EQ(fx->getParameter(1), 100.0f * (1.0f / 127.0f));
    fx->sendMidi(0xB0, 20, 0);
    EXPECT_EQ(fx->getParameter(1), 0.0f);
    const auto driven = automation(1);
    // Two messages, two reports: the message that makes the binding also sets the value and
    // reports it.
    ASSERT_EQ(driven.size(), 2u);
    EXPECT_EQ(driven[1].opt, 0.0f);

    // Learn off: the same gesture automates again.
    click(492, 324);
    fx->clearCalls();
    drag(204, 204, 0, -20);  // MIX is 0 now: up raises it
    EXPECT_FALSE(automation(1).empty());
}

// Learning outlives the window; a window opened while learning shows the button lit, and one
// click then switches learning off.
TEST_F(Interaction, ReopenedWindowShowsLearnStillOn) {
    openEditor();
    click(492, 324);  // MIDI LEARN on
    // Closes the window but keeps the effect, which is where the learn state must survive.
    fx->dispatch(effEditClose);
    ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    settle();

    const Picture background = decodePicture(128);
    const Picture button = decodePicture(139);
    std::string first;
    // The button's picture holds two frames of 24 rows, so source row 24 starts the lit one, laid
    // over the background at (480, 312).
    EXPECT_EQ(countDifferences(screenshot(), 480, 312, 24, 24,
                               {{&background, 0, 0, 0, 0, kWidth, kHeight}, {&button, 0, 24, 480, 312, 24, 24}}, &first),
              0)
        << "the MIDI LEARN button should show its lit frame: " << first;

    fx->clearCalls();
    drag(204, 204, 0, 20);  // still learning: no automation
    EXPECT_TRUE(automation(1).empty());
    // Were the button merely drawn lit with its own value still off, this click would switch
    // learning on again and the last drag would report nothing.
    click(492, 324);  // one click: learning off
    fx->clearCalls();
    drag(204, 204, 0, 20);
    EXPECT_FALSE(automation(1).empty());
}

TEST_F(Interaction, WithoutLearnAControllerBindsNothing) {
    openEditor();
    drag(204, 204, 0, 20);
    fx->clearCalls();
    // Taken after the drag: a touch made while learning is off must not leave MIX waiting for a
    // controller.
    const float before = fx->getParameter(1);
    fx->sendMidi(0xB0, 21, 64);
    EXPECT_EQ(fx->getParameter(1), before);
    EXPECT_TRUE(fx->calls(audioMasterAutomate).empty());
}

TEST_F(Interaction, AboutPictureShowsUntilTheNextClick) {
    openEditor();
    const Screenshot before = screenshot();
    click(84, 240);
    const Screenshot shown = screenshot();
    const Picture about = decodePicture(137);
    ASSERT_EQ(about.width, 240);
    ASSERT_EQ(about.height, 120);
    // The panel as it was becomes an opaque bottom layer, so where the about picture is
    // translucent the comparison expects the real controls showing through.
    Picture under;
    under.width = kWidth;
    under.height = kHeight;
    for (uint32_t p : before.pixels)
        under.pixels.push_back(Rgba{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
    std::vector<Layer> layers = {{&under, 0, 0, 0, 0, kWidth, kHeight}, {&about, 0, 0, 156, 72, 240, 120}};
    std::string first;
    EXPECT_EQ(countDifferences(shown, 156, 72, 240, 120, layers, &first), 0) << first;
    // Nothing under the picture takes the click meant to close it.
    fx->clearCalls();
    // The centre of the FREQ knob, which lies under the picture's area of 156 to 396 across and 72
    // to 192 down.
    click(276, 84);
    EXPECT_TRUE(fx->calls(audioMasterAutomate).empty());
    const Screenshot after = screenshot();
    // The whole window is compared, so closing the picture must leave no trace outside its area
    // either.
    EXPECT_EQ(after.pixels, before.pixels);
}

}  // namespace
}  // namespace editor_test
