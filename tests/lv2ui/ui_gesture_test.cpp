// The user's gestures on the embedded LV2 editor through real X pointer events, and what the host
// receives: touch brackets around port writes, learn messages on the control port, RND's writes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/lv2ui/UiFixture.h"

namespace lv2ui_test {
namespace {

class UiGesture : public Lv2UiTest {
protected:
    void openQuietUi() {
        openUi();
        host->events.clear();  // the resize and the state request of instantiate
    }
};

struct DragCase {
    const char* name;
    int dx, dy;
    bool raises;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class FreqDrag : public UiGesture, public testing::WithParamInterface<DragCase> {};

// touch(begin), writes of the moving value on FREQ's port only, touch(end): in that order.
TEST_P(FreqDrag, WritesFreqsPortInsideTouch) {
    const DragCase& c = GetParam();
    openQuietUi();
    drag(276, 84, c.dx, c.dy);
    const std::vector<HostEvent>& events = host->events;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, HostEvent::kTouch);
    EXPECT_EQ(events.front().port, parameterPort(kFreq));
    EXPECT_TRUE(events.front().grabbed);
    EXPECT_EQ(events.back().kind, HostEvent::kTouch);
    EXPECT_EQ(events.back().port, parameterPort(kFreq));
    EXPECT_FALSE(events.back().grabbed);
    float previous = 0.5f;  // a fresh program's FREQ
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        const HostEvent& e = events[i];
        ASSERT_EQ(e.kind, HostEvent::kWrite) << "event " << i;
        EXPECT_EQ(e.port, parameterPort(kFreq));
        EXPECT_EQ(e.format, 0u);
        ASSERT_EQ(e.bytes.size(), sizeof(float));
        if (c.raises)
            EXPECT_GE(e.floatValue(), previous) << "event " << i;
        else
            EXPECT_LE(e.floatValue(), previous) << "event " << i;
        previous = e.floatValue();
    }
    if (c.raises)
        EXPECT_GT(previous, 0.5f);
    else
        EXPECT_LT(previous, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Directions, FreqDrag,
                         testing::Values(DragCase{"up", 0, -40, true}, DragCase{"right", 40, 0, true},
                                         DragCase{"down", 0, 40, false}),
                         [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// The knob shows what the drag wrote, as the VST2 editor shows the same value.
TEST_F(UiGesture, DraggedKnobLooksAsTheVst2EditorAtTheWrittenValue) {
    openQuietUi();
    drag(276, 84, 0, -40);
    const std::vector<HostEvent> writes = host->writesTo(parameterPort(kFreq));
    ASSERT_FALSE(writes.empty());
    const float written = writes.back().floatValue();
    movePointer(kEditorWidth + 50, kEditorHeight + 50);
    const Screenshot lv2 = screenshot();
    host->cleanup();
    EXPECT_EQ(childCount(), 0u);
    const Screenshot vst = vstScreenshot([written](host::HostedEffect& effect) { effect.setParameter(kFreq, written); });
    expectSameWindow(vst, lv2, "after the drag");
}

TEST_F(UiGesture, MidiLearnSendsLearnModeAndAimsInsteadOfWriting) {
    openQuietUi();
    click(492, 324);
    std::vector<SentMessage> sent = host->messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, KELTO__LearnMode);
    ASSERT_TRUE(sent[0].has(KELTO__on));
    EXPECT_EQ(sent[0].properties[KELTO__on].first, LV2_ATOM__Bool);
    EXPECT_EQ(sent[0].intValue(KELTO__on), 1);

    // While learning, a moved knob aims the next controller and leaves the port alone.
    host->events.clear();
    drag(204, 204, 0, 30);  // MIX, from 1.0 down
    EXPECT_TRUE(host->writesTo(parameterPort(kMix)).empty());
    sent = host->messages();
    ASSERT_FALSE(sent.empty());
    for (const SentMessage& m : sent) {
        EXPECT_EQ(m.type, KELTO__LearnAim);
        ASSERT_TRUE(m.has(KELTO__index) && m.has(KELTO__value));
        EXPECT_EQ(m.properties.at(KELTO__index).first, LV2_ATOM__Int);
        EXPECT_EQ(m.properties.at(KELTO__value).first, LV2_ATOM__Float);
        EXPECT_EQ(m.intValue(KELTO__index), kMix);
    }
    EXPECT_LT(sent.back().floatValue(KELTO__value), 1.0f);

    host->events.clear();
    click(492, 324);
    sent = host->messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, KELTO__LearnMode);
    EXPECT_EQ(sent[0].intValue(KELTO__on), 0);
    drag(204, 204, 0, 10);
    EXPECT_FALSE(host->writesTo(parameterPort(kMix)).empty());
}

// The plug-in reports learning to a UI opened while it learns: a touch then aims, and one click on
// the lit button switches learning off.
TEST_F(UiGesture, ReportedLearnStateGovernsTheNextTouch) {
    openQuietUi();
    MessageForge forge(host->urids);
    const std::vector<uint8_t> on = forge.learnState(true);
    host->notify(on.data(), static_cast<uint32_t>(on.size()));
    EXPECT_TRUE(host->events.empty());  // the UI does not echo the state back
    drag(204, 204, 0, 30);
    EXPECT_TRUE(host->writesTo(parameterPort(kMix)).empty());
    ASSERT_FALSE(host->messages().empty());
    EXPECT_EQ(host->messages().back().type, KELTO__LearnAim);
    host->events.clear();
    click(492, 324);
    const std::vector<SentMessage> sent = host->messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].intValue(KELTO__on), 0);
}

// RND writes single edits (no touch) on every parameter port but the two SYNC switches.
TEST_F(UiGesture, RandomButtonWritesEveryParameterButSync) {
    openQuietUi();
    click(516, 24);
    bool written[kNumParams] = {};
    for (const HostEvent& e : host->events) {
        EXPECT_EQ(e.kind, HostEvent::kWrite);
        ASSERT_GE(e.port, static_cast<uint32_t>(kPortFirstParameter));
        ASSERT_LT(e.port, static_cast<uint32_t>(kPortControl));
        written[e.port - kPortFirstParameter] = true;
    }
    for (int32_t index : {kFreq, kMix, kNotches, kFeedback, kLfo1Rate, kLfo2Rate, kLfo1Amount, kLfo2Amount,
                          kLfo1Wave, kLfo2Wave, kLfo1Bank, kLfo2Bank, kLfo1Phase, kLfo2Phase, kRange, kRInvert,
                          kLrLock, kDelayTimeL, kDelayTimeR, kDelayMix, kDelayCrossfade})
        EXPECT_TRUE(written[index]) << "parameter " << index;
    EXPECT_FALSE(written[kLfo1Sync]);
    EXPECT_FALSE(written[kLfo2Sync]);
}

// The LFO 1 sync button writes its switch, and the rate display follows at once (the UI does not
// wait for the host to echo the port).
TEST_F(UiGesture, SyncButtonWritesTheSwitchAndRedrawsTheRateText) {
    openQuietUi();
    const Screenshot before = screenshot();
    click(84, 84);
    const std::vector<HostEvent> writes = host->writesTo(parameterPort(kLfo1Sync));
    ASSERT_EQ(writes.size(), 1u);
    const float sync = writes[0].floatValue();
    EXPECT_TRUE(sync == 0.0f || sync == 1.0f);
    const Screenshot after = screenshot();
    EXPECT_GT(differing(before, after, CRect{60, 78, 108, 90}), 0);
    host->cleanup();
    const Screenshot vst = vstScreenshot([sync](host::HostedEffect& effect) { effect.setParameter(kLfo1Sync, sync); });
    expectSameWindow(vst, after, "after the sync click");
}

}  // namespace
}  // namespace lv2ui_test
