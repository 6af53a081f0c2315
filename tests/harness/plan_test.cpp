// The harness's own rules: where runs are cut, how the transport moves on, which scripts cannot
// mean the same to every format, and the learn stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/ScriptRunner.h"

namespace {

using namespace harness;

// The shared starting point: 300 frames in blocks of 100, which plans to three runs at 0, 100 and
// 200 when nothing cuts them. Each test changes its own copy, so cuts can be counted by hand and
// no change leaks into another test.
Script small() {
    Script s;
    s.name = "small";
    s.blocks = {100};
    s.frames = 300;
    return s;
}

struct Span {
    uint32_t start, frames;
    bool operator==(const Span&) const = default;
};

// Reduces a plan to where its runs start and how long they are, in plan order, so one comparison
// checks every cut, gap and overlap.
std::vector<Span> spans(const Plan& plan) {
    std::vector<Span> list;
    for (const harness::Run& r : plan.runs) list.push_back({r.start, r.frames});
    return list;
}

// Three blocks and four cuts give seven runs: 50, 150, 250 and 270 fall inside blocks. The event
// at 200 sits on a block boundary and adds no cut, and the two at 270 share one.
TEST(HarnessPlan, EveryEventInsideABlockCutsIt) {
    Script s = small();
    s.events = {parameterAt(50, kMix, 0.5f), controllerAt(150, 1, 64), parameterAt(200, kFreq, 0.6f),
                switchOffAt(250), switchOnAt(270), learnAt(270, true)};
    const Plan plan = planScript(s, true);
    ASSERT_EQ(plan.problem, "");
    const std::vector<Span> expected = {{0, 50}, {50, 50}, {100, 50}, {150, 50}, {200, 50}, {250, 20}, {270, 30}};
    // Fatal on mismatch, because the checks below index runs 0 to 6.
    ASSERT_EQ(spans(plan), expected);
    // The first run switches on and selects the program before anything else.
    ASSERT_EQ(plan.runs[0].lifecycle.size(), 1u);
    EXPECT_EQ(plan.runs[0].lifecycle[0].kind, Event::Kind::switchOn);
    ASSERT_EQ(plan.runs[0].settings.size(), 1u);
    EXPECT_EQ(plan.runs[0].settings[0].kind, Event::Kind::program);
    // Parameters arrive as settings and controllers as messages: run 1 starts at the parameter of
    // frame 50, run 3 at the controller of 150, run 4 at the parameter of 200.
    EXPECT_EQ(plan.runs[1].settings.size(), 1u);
    EXPECT_EQ(plan.runs[3].messages.size(), 1u);
    EXPECT_EQ(plan.runs[4].settings.size(), 1u);
    // Frames 250 to 269 stay in the plan as a run marked off, so the spans still cover the whole
    // script.
    EXPECT_FALSE(plan.runs[5].switchedOn);
    EXPECT_TRUE(plan.runs[6].switchedOn);
    EXPECT_EQ(plan.runs[6].lifecycle.size(), 1u);
    EXPECT_EQ(plan.runs[6].messages.size(), 1u);
    for (size_t i : {1u, 2u, 3u, 4u}) EXPECT_TRUE(plan.runs[i].lifecycle.empty()) << i;
}

TEST(HarnessPlan, BlockSizesTakeTurns) {
    Script s = small();
    s.blocks = {7, 100};
    s.frames = 230;
    // The sizes alternate across the whole script. The last run would be 100 long, but only 230 -
    // 221 = 9 frames are left.
    const std::vector<Span> expected = {{0, 7}, {7, 100}, {107, 7}, {114, 100}, {214, 7}, {221, 9}};
    EXPECT_EQ(spans(planScript(s, true)), expected);
}

TEST(HarnessPlan, TheTransportRollsOnWhilePlayingAndIsAnnouncedAsTheScriptSays) {
    for (bool repeat : {false, true}) {
        Script s = small();
        s.rate = 48000.0;
        s.transport = TransportState{120.0f, 1.0, true};
        s.repeatPosition = repeat;
        s.events = {transportAt(200, {120.0f, 8.0, false})};
        const Plan plan = planScript(s, true);
        ASSERT_EQ(plan.runs.size(), 3u);
        EXPECT_EQ(*plan.runs[0].transport->quarters, 1.0);
        // The second run starts 100 frames on: 100 * 120 / (60 * 48000) is about 0.0042 quarters.
        // The comparison is exact, so rounding in a differently ordered formula could fail it.
        EXPECT_EQ(*plan.runs[1].transport->quarters, 1.0 + 100.0 * 120.0 / (60.0 * 48000.0));
        EXPECT_EQ(*plan.runs[2].transport->quarters, 8.0);
        EXPECT_FALSE(plan.runs[2].transport->playing);
        EXPECT_TRUE(plan.runs[0].announce);
        // Only this run starts without a transport event, so it alone depends on repeatPosition;
        // the first run and the change at 200 are announced either way.
        EXPECT_EQ(plan.runs[1].announce, repeat);
        EXPECT_TRUE(plan.runs[2].announce);
    }
    // Stopped, or without a tempo, the position stands.
    for (TransportState t : {TransportState{120.0f, 2.0, false}, TransportState{std::nullopt, 2.0, true}}) {
        Script s = small();
        s.transport = t;
        const Plan plan = planScript(s, true);
        EXPECT_EQ(*plan.runs.back().transport->quarters, 2.0);
    }
}

struct BadScript {
    const char* what;
    Script script;
};

std::vector<BadScript> badScripts() {
    std::vector<BadScript> list;
    // Every case starts from a fresh small(), so the one change is what gets the script refused.
    // The text names the case when the test fails.
    auto add = [&](const char* what, auto change) {
        Script s = small();
        change(s);
        list.push_back({what, s});
    };
    add("events out of order", [](Script& s) { s.events = {parameterAt(80, kMix, 0.1f), parameterAt(20, kMix, 0.2f)}; });
    // Frames run from 0 to 299, so 300 is the first one past the end.
    add("an event after the end", [](Script& s) { s.events = {parameterAt(300, kMix, 0.1f)}; });
    add("a rate change while on", [](Script& s) { s.events = {rateAt(50, 48000.0)}; });
    add("a transport forgetting its tempo", [](Script& s) {
        s.transport = TransportState{120.0f, 0.0, true};
        s.events = {transportAt(50, {std::nullopt, 1.0, true})};
    });
    add("a transport forgetting its position", [](Script& s) {
        s.transport = TransportState{120.0f, 0.0, true};
        s.events = {transportAt(50, {120.0f, std::nullopt, true})};
    });
    // The edit at 10 belongs to program 4, which is left at 50 and selected again at 90. Leaving
    // an edited program is not what is tested here; coming back to it is.
    add("an edited program selected again", [](Script& s) {
        s.program = 4;
        s.events = {parameterAt(10, kMix, 0.3f), programAt(50, 9), programAt(90, 4)};
    });
    add("a program moved by a controller selected again", [](Script& s) {
        s.events = {controllerAt(10, 7, 3), programAt(50, 9), programAt(90, 0)};
    });
    add("a program outside the bank", [](Script& s) { s.events = {programAt(10, 32)}; });
    add("a first program outside the bank", [](Script& s) { s.program = -1; });
    add("a controller at the first program's frame", [](Script& s) { s.events = {controllerAt(0, 7, 3)}; });
    // This case and the next swap the order of the same two events, so the refusal must not depend
    // on which is listed first.
    add("a controller at a program's frame", [](Script& s) { s.events = {programAt(40, 9), controllerAt(40, 7, 3)}; });
    add("a program at a controller's frame", [](Script& s) { s.events = {controllerAt(40, 7, 3), programAt(40, 9)}; });
    // Controller 20 is sent at 10, before the message at 40 binds it. With the binding in the file
    // from the start, the earlier message would already move the parameter.
    add("a controller learned after it was sent", [](Script& s) {
        s.events = {controllerAt(10, 20, 5), learnAt(20, true), aimAt(30, kMix, 0.2f), controllerAt(40, 20, 9)};
    });
    add("no blocks", [](Script& s) { s.blocks = {}; });
    add("a block of no frames", [](Script& s) { s.blocks = {64, 0}; });
    return list;
}

TEST(HarnessPlan, ScriptsThatFormatsCannotShareAreRefused) {
    for (const BadScript& bad : badScripts()) {
        for (bool withLearn : {false, true}) EXPECT_NE(planScript(bad.script, withLearn).problem, "") << bad.what;
    }
    // Reselecting a program that was never edited is fine.
    Script s = small();
    // The edit at 95 comes after the return to program 0, so no edited program is selected again.
    s.events = {programAt(50, 9), programAt(90, 0), parameterAt(95, kMix, 0.3f)};
    EXPECT_EQ(planScript(s, true).problem, "");
}

TEST(HarnessPlan, WithoutLearnMessagesTheLearnedBindingIsInTheFileFromTheStart) {
    Script s = small();
    s.bindings = {{20, kFreq}, {7, kMix}};
    // The aim at 20 is taken by controller 20 at 30, leaving none for 21 at 40. The aim at 60
    // comes after learning was switched off, so 22 binds nothing.
    s.events = {learnAt(10, true), aimAt(20, kLfo2Rate, 0.3f), controllerAt(30, 20, 100), controllerAt(40, 21, 1),
                learnAt(50, false), aimAt(60, kDelayMix, 0.5f), controllerAt(70, 22, 5)};

    const Plan with = planScript(s, true);
    ASSERT_EQ(with.problem, "");
    EXPECT_EQ(with.bindings.size(), 2u);
    size_t learnMessages = 0;
    for (const harness::Run& r : with.runs)
        for (const Event& e : r.messages) learnMessages += e.kind != Event::Kind::controller;
    // Two learn switches and two aims travel as messages, while the bindings stay the two the
    // script began with.
    EXPECT_EQ(learnMessages, 4u);

    const Plan without = planScript(s, false);
    ASSERT_EQ(without.problem, "");
    // Controller 20 now drives LFO2RATE instead of FREQ; 21 and 22 came with no aim to bind them.
    ASSERT_EQ(without.bindings.size(), 2u);
    EXPECT_EQ(without.bindings[0].controller, 7);
    EXPECT_EQ(without.bindings[1].controller, 20);
    EXPECT_EQ(without.bindings[1].parameter, kLfo2Rate);
    // Without learn messages, an aim must still set its parameter to its value. Both aims are
    // expected here in script order, including the one at 60 that binds nothing.
    std::vector<std::pair<int32_t, float>> sets;
    for (const harness::Run& r : without.runs) {
        for (const Event& e : r.messages) EXPECT_EQ(e.kind, Event::Kind::controller);
        for (const Event& e : r.settings)
            if (e.kind == Event::Kind::parameter) sets.push_back({e.number, e.value});
    }
    const std::vector<std::pair<int32_t, float>> expected = {{kLfo2Rate, 0.3f}, {kDelayMix, 0.5f}};
    EXPECT_EQ(sets, expected);
}

}  // namespace
