// State through the host's streams: round trips, streams that move a few bytes per call, and
// damaged states refused with nothing changed.
#include <gtest/gtest.h>

#include "tests/vst3/RenderCompare.h"

using namespace vst3test;

namespace {

// Moves an instance away from its fresh state: a program, some values, a renamed... value set.
void changeThings(vst3host::Instance& instance) {
    vst3host::ParamChanges changes;
    // Program indices are normalized over 31 steps, so 6/31 selects index 6 of the 32.
    changes.add(kProgramId, 0, 6 / 31.0);
    changes.add(0, 0, 0.31);
    changes.add(3, 0, 0.42);
    changes.add(12, 0, 0.5);
    vst3host::BlockInput flush;
    flush.changes = &changes;
    // With zero frames and null buffers the call delivers the changes without rendering, so it
    // also serves the tests that have not called start().
    instance.process(nullptr, nullptr, 0, flush);
}

// Reads ids 0 to 24 through the controller, so a value's position in the result is its id. Two
// instances can then be compared with one vector equality, exact to the last bit.
std::vector<double> allValues(vst3host::Instance& instance) {
    std::vector<double> values;
    for (v3::ParamID id = 0; id < 25; ++id) values.push_back(instance.controller()->getParamNormalized(id));
    return values;
}

TEST(Vst3State, RoundTripRestoresValuesProgramsAndSound) {
    auto source = newInstance();
    ASSERT_NE(source, nullptr);
    source->start();
    changeThings(*source);
    const std::vector<uint8_t> state = source->componentState();
    ASSERT_FALSE(state.empty());

    auto target = newInstance();
    ASSERT_NE(target, nullptr);
    target->start();
    ASSERT_EQ(target->setComponentState(state), v3::kResultOk);
    EXPECT_EQ(allValues(*target), allValues(*source));
    for (v3::int32 p = 0; p < 32; ++p) EXPECT_EQ(target->programName(p), source->programName(p)) << p;
    // Saving again must give the same bytes, which also covers whatever the state holds beyond the
    // values and names compared above.
    EXPECT_EQ(target->componentState(), state);

    // Both render alike from here (same values, same state of the bank).
    const Signal in(6000);
    Stereo a(6000), b(6000);
    // A third instance reaches the settings through parameter changes while the target got them
    // from the blob. Neither has rendered yet, so both start the 12 blocks of 500 frames from the
    // same point and any difference comes from the restore.
    auto fresh = newInstance();
    fresh->start();
    changeThings(*fresh);
    fresh->processBlocks(in.left.data(), in.right.data(), a.left.data(), a.right.data(), 6000, 500);
    target->processBlocks(in.left.data(), in.right.data(), b.left.data(), b.right.data(), 6000, 500);
    EXPECT_EQ(firstDifference(a, b), -1);
}

// Streams that move only a few bytes per call (as some hosts' do) still carry the whole state.
TEST(Vst3State, ShortReadsAndWritesAreLoopedOver) {
    auto source = newInstance();
    ASSERT_NE(source, nullptr);
    changeThings(*source);
    vst3host::MemoryStream out;
    // Each call moves at most 7 bytes, so a getState that ignored the count actually written would
    // leave gaps in the stream.
    out.limit = 7;
    ASSERT_EQ(source->component()->getState(&out), v3::kResultOk);
    EXPECT_EQ(out.bytes(), source->componentState());

    auto target = newInstance();
    ASSERT_NE(target, nullptr);
    vst3host::MemoryStream in(out.bytes());
    // A limit of 5 splits four-byte fields: the first read can end after byte 4, inside the field
    // at bytes 4 to 7, and the reader has to carry on from there.
    in.limit = 5;
    ASSERT_EQ(target->component()->setState(&in), v3::kResultOk);
    EXPECT_EQ(allValues(*target), allValues(*source));
}

// One way to spoil a good state: apply edits the bytes in place, and name labels the failure
// message.
struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
};

TEST(Vst3State, DamagedStatesAreRefusedAndChangeNothing) {
    auto source = newInstance();
    ASSERT_NE(source, nullptr);
    changeThings(*source);
    const std::vector<uint8_t> good = source->componentState();
    ASSERT_GT(good.size(), 100u);
    // The offsets used here imply the layout: the magic from byte 0, the version at byte 4, 23
    // four-byte floats from byte 8, the program at byte 100, then records of 4 * 23 + 24 = 116
    // bytes from byte 104. A change to the state's format has to be followed here, or a case may
    // damage something other than its name says.
    const Damage damages[] = {
        {"empty", [](std::vector<uint8_t>& s) { s.clear(); }},
        {"one byte", [](std::vector<uint8_t>& s) { s.resize(1); }},
        {"cut short by one", [](std::vector<uint8_t>& s) { s.pop_back(); }},
        {"half", [](std::vector<uint8_t>& s) { s.resize(s.size() / 2); }},
        {"one byte too many", [](std::vector<uint8_t>& s) { s.push_back(0); }},
        {"foreign magic", [](std::vector<uint8_t>& s) { s[0] ^= 0x20; }},
        {"newer version", [](std::vector<uint8_t>& s) { s[4] = 2; }},
        {"version zero", [](std::vector<uint8_t>& s) { s[4] = 0; }},
        {"program out of range", [](std::vector<uint8_t>& s) { s[8 + 4 * 23] = 32; }},
        {"a value not a number", [](std::vector<uint8_t>& s) { s[8 + 3] = 0x7F, s[8 + 2] = 0xC0; }},
        {"a record value infinite", [](std::vector<uint8_t>& s) {
             // Value 7 of record 5: 104 + 5 * 116 + 28 = 712. The bytes 00 00 80 7F are positive
             // infinity as a little-endian float, so the check must reach into the records and not
             // stop at the current values.
             const size_t at = 8 + 4 * 23 + 4 + 5 * (4 * 23 + 24) + 4 * 7;
             s[at] = 0, s[at + 1] = 0, s[at + 2] = 0x80, s[at + 3] = 0x7F;
         }},
    };
    // One target serves all cases, because each refusal has to leave it as it was. A case that did
    // change it would show in the comparisons of the later cases too.
    auto target = newInstance();
    ASSERT_NE(target, nullptr);
    target->start();
    const std::vector<uint8_t> before = target->componentState();
    const std::vector<double> valuesBefore = allValues(*target);
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        d.apply(bad);
        vst3host::MemoryStream stream(bad);
        EXPECT_EQ(target->component()->setState(&stream), v3::kResultFalse) << d.name;
        // The first stream's read position may have moved, so the controller gets a stream of its
        // own over the same bytes.
        vst3host::MemoryStream again(bad);
        EXPECT_EQ(target->controller()->setComponentState(&again), v3::kResultFalse) << d.name;
        EXPECT_EQ(target->componentState(), before) << d.name;
        EXPECT_EQ(allValues(*target), valuesBefore) << d.name;
    }
    // A missing stream is a caller's error and has its own result code, distinct from the
    // kResultFalse for bad contents.
    EXPECT_EQ(target->component()->setState(nullptr), v3::kInvalidArgument);
    EXPECT_EQ(target->component()->getState(nullptr), v3::kInvalidArgument);
}

// The same blob given to the component and then to the controller (the host's usual order) is
// taken once: the second changes nothing, not even the sound.
TEST(Vst3State, TheSameBlobTwiceChangesNothingTheSecondTime) {
    auto source = newInstance();
    changeThings(*source);
    const std::vector<uint8_t> state = source->componentState();
    const Signal in(8192);
    Stereo a(8192), b(8192);
    auto once = newInstance();
    auto twice = newInstance();
    once->start();
    twice->start();
    ASSERT_EQ(once->setComponentState(state), v3::kResultOk);
    ASSERT_EQ(twice->setComponentState(state), v3::kResultOk);
    once->processBlocks(in.left.data(), in.right.data(), a.left.data(), a.right.data(), 4096, 512);
    twice->processBlocks(in.left.data(), in.right.data(), b.left.data(), b.right.data(), 4096, 512);
    // The second delivery comes after 8 blocks of 512 frames, when the sound is under way. A reset
    // or reload caused by it would then be audible in the second half.
    vst3host::MemoryStream stream(state);
    EXPECT_EQ(twice->controller()->setState(&stream), v3::kResultOk);
    // Both go on at frame 4096 of the same input, so one comparison covers the sound before and
    // after the second delivery.
    once->processBlocks(in.left.data() + 4096, in.right.data() + 4096, a.left.data() + 4096, a.right.data() + 4096,
                        4096, 512);
    twice->processBlocks(in.left.data() + 4096, in.right.data() + 4096, b.left.data() + 4096, b.right.data() + 4096,
                         4096, 512);
    // The value -1 stands for no differing frame.
    EXPECT_EQ(firstDifference(a, b), -1);
}

}  // namespace
