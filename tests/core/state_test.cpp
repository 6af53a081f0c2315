// Instance state: the blob's layout, a round trip that restores the same output bits and the same
// bank (edited records and names among it), and blobs that are refused without changing anything.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/core/CoreRender.h"

using namespace core_test;

namespace {

constexpr size_t kValuesAt = 8;
constexpr size_t kProgramAt = kValuesAt + 4 * kNumParams;
constexpr size_t kRecordsAt = kProgramAt + 4;
constexpr size_t kRecordSize = 4 * kNumParams + 24;

std::vector<uint8_t> saved(const KeltoCore& core) {
    std::vector<uint8_t> blob(KeltoCore::kStateSize + 16, 0xA5);
    const size_t n = core.saveState(blob.data(), blob.size());
    EXPECT_EQ(n, KeltoCore::kStateSize);
    blob.resize(n);
    return blob;
}

uint32_t wordAt(const std::vector<uint8_t>& blob, size_t at) {
    return static_cast<uint32_t>(blob[at]) | static_cast<uint32_t>(blob[at + 1]) << 8 |
           static_cast<uint32_t>(blob[at + 2]) << 16 | static_cast<uint32_t>(blob[at + 3]) << 24;
}

void putWord(std::vector<uint8_t>& blob, size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) blob[at + static_cast<size_t>(i)] = static_cast<uint8_t>(word >> (8 * i));
}

void putFloat(std::vector<uint8_t>& blob, size_t at, float value) { putWord(blob, at, std::bit_cast<uint32_t>(value)); }

// A core with a fixed random seed at 44100, not yet switched on.
std::unique_ptr<KeltoCore> seededCore() {
    auto core = std::make_unique<KeltoCore>();
    KeltoCoreProbe::lfoRandom(*core).state = 4242;
    core->setRate(44100.0f);
    return core;
}

// Edits as a user makes them: program 5 changed (a stepped value among them) and renamed, then
// program 9 selected and changed in turn, so the current values, the current program and two
// records all differ from the factory bank.
void editLikeAUser(KeltoCore& core) {
    core.selectProgram(5);
    core.setParameter(kFeedback, 0.61f);
    core.setParameter(kDelayMix, 0.37f);
    core.setParameter(kNotches, 0.8f);
    core.renameProgram("My Springy Thing");
    core.selectProgram(9);
    core.setParameter(kMix, 0.42f);
    core.setParameter(kFeedback, 0.33f);
    core.setParameter(kDelayTimeL, 0.25f);
    core.renameProgram("Twenty-four characters!!");
}

Stereo renderOn(KeltoCore& core, size_t frames = 12000) {
    core.switchOn();
    const Stereo in = testSignal(frames);
    SteadyHost host;
    Stereo out;
    render(core, host, in, out, 333);
    return out;
}

class CountingObserver : public ParameterObserver {
public:
    int calls = 0;
    void parameterChanged(int32_t, float) override { ++calls; }
};

}  // namespace

// The form other programs store: magic, version 1, then every value, the program and the records
// as little-endian words, whatever the compiler's layout of the records.
TEST(State, LayoutIsLittleEndianWordsInTheDocumentedOrder) {
    auto core = seededCore();
    editLikeAUser(*core);
    const std::vector<uint8_t> blob = saved(*core);
    EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "Kelt");
    EXPECT_EQ(wordAt(blob, 4), 1u);
    for (int32_t k = 0; k < kNumParams; ++k)
        EXPECT_EQ(wordAt(blob, kValuesAt + 4 * static_cast<size_t>(k)), std::bit_cast<uint32_t>(core->parameter(k))) << k;
    EXPECT_EQ(wordAt(blob, kProgramAt), 9u);
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        ProgramRecord record{};
        ASSERT_TRUE(core->programRecord(p, record));
        const size_t at = kRecordsAt + static_cast<size_t>(p) * kRecordSize;
        for (int32_t k = 0; k < kNumParams; ++k)
            EXPECT_EQ(wordAt(blob, at + 4 * static_cast<size_t>(k)), std::bit_cast<uint32_t>(record.values[k])) << p;
        EXPECT_EQ(std::memcmp(&blob[at + 4 * kNumParams], record.name, 24), 0) << p;
    }
}

TEST(State, SaveNeedsTheWholeSizeAndWritesNothingOtherwise) {
    auto core = seededCore();
    std::vector<uint8_t> blob(KeltoCore::kStateSize, 0x5A);
    EXPECT_EQ(core->saveState(blob.data(), KeltoCore::kStateSize - 1), 0u);
    EXPECT_EQ(core->saveState(nullptr, KeltoCore::kStateSize), 0u);
    for (uint8_t b : blob) ASSERT_EQ(b, 0x5A);
}

// An instance in another state (another program, its own edits) loads the blob and from then on
// is the saved one: the same blob when saved again, the same names, and the same output bits,
// also after selecting the edited program that was not current.
TEST(State, RoundTripRestoresTheSameOutputBitsAndBank) {
    auto original = seededCore();
    editLikeAUser(*original);
    const std::vector<uint8_t> blob = saved(*original);

    auto restored = seededCore();
    restored->selectProgram(20);
    restored->setParameter(kFeedback, 0.9f);
    restored->renameProgram("Something else");
    restored->selectProgram(5);
    restored->renameProgram("Overwritten by the load");
    ASSERT_EQ(restored->loadState(blob.data(), blob.size()), StateResult::loaded);

    EXPECT_EQ(saved(*restored), blob);
    EXPECT_EQ(restored->currentProgram(), 9);
    char name[25];
    ASSERT_TRUE(restored->programName(5, name));
    EXPECT_STREQ(name, "My Springy Thing");
    ASSERT_TRUE(restored->programName(9, name));
    EXPECT_STREQ(name, "Twenty-four characters!!");
    ASSERT_TRUE(restored->programName(20, name));
    char factory[25];
    ASSERT_TRUE(original->programName(20, factory));
    EXPECT_STREQ(name, factory);

    const Stereo a = renderOn(*original);
    const Stereo b = renderOn(*restored);
    EXPECT_EQ(firstDifference(a, b), -1);

    original->selectProgram(5);
    restored->selectProgram(5);
    EXPECT_FLOAT_EQ(restored->parameter(kFeedback), 0.61f);
    SteadyHost hostA, hostB;
    const Stereo in = testSignal(9000);
    Stereo outA, outB;
    render(*original, hostA, in, outA, 128);
    render(*restored, hostB, in, outB, 128);
    EXPECT_EQ(firstDifference(outA, outB), -1);
}

// Loading while the instance runs changes the sound at once, as a program change does: the
// loaded values are the ones the engine ramps to.
TEST(State, LoadWhileRunningTakesEffect) {
    auto source = seededCore();
    source->setParameter(kFeedback, 0.77f);
    source->setParameter(kMix, 0.2f);
    const std::vector<uint8_t> blob = saved(*source);
    auto running = seededCore();
    running->switchOn();
    ASSERT_EQ(running->loadState(blob.data(), blob.size()), StateResult::loaded);
    EXPECT_FLOAT_EQ(running->parameter(kFeedback), 0.77f);
    EXPECT_TRUE(running->ringsOn());
}

namespace {

struct Rejected {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    StateResult expected;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const size_t kLastRecordEnd = kRecordsAt + (kNumPrograms - 1) * kRecordSize + 4 * kNumParams;

const Rejected kRejected[] = {
    {"empty", [](auto& b) { b.clear(); }, StateResult::tooShort},
    {"three bytes", [](auto& b) { b.resize(3); }, StateResult::tooShort},
    {"seven bytes", [](auto& b) { b.resize(7); }, StateResult::tooShort},
    {"header only", [](auto& b) { b.resize(8); }, StateResult::tooShort},
    {"values only", [](auto& b) { b.resize(kProgramAt); }, StateResult::tooShort},
    {"one byte short", [](auto& b) { b.pop_back(); }, StateResult::tooShort},
    {"one byte long", [](auto& b) { b.push_back(0); }, StateResult::damaged},
    {"twice the size", [](auto& b) { b.insert(b.end(), b.begin(), b.end()); }, StateResult::damaged},
    {"foreign magic", [](auto& b) { std::memcpy(b.data(), "RIFF", 4); }, StateResult::foreign},
    {"magic in lower case", [](auto& b) { b[0] = 'k'; }, StateResult::foreign},
    {"magic only, short", [](auto& b) { b.resize(4); }, StateResult::tooShort},
    {"version 0", [](auto& b) { putWord(b, 4, 0); }, StateResult::damaged},
    {"version 2", [](auto& b) { putWord(b, 4, 2); }, StateResult::newerVersion},
    {"version 2 of another size", [](auto& b) { putWord(b, 4, 2); b.resize(40); }, StateResult::newerVersion},
    {"version in the high byte", [](auto& b) { putWord(b, 4, 0x01000000); }, StateResult::newerVersion},
    {"NaN current value", [](auto& b) { putFloat(b, kValuesAt + 4 * kFeedback, kNaN); }, StateResult::damaged},
    {"infinite last current value", [](auto& b) { putFloat(b, kProgramAt - 4, kInf); }, StateResult::damaged},
    {"signalling NaN bits", [](auto& b) { putWord(b, kValuesAt, 0x7F800001u); }, StateResult::damaged},
    {"NaN in the first record", [](auto& b) { putFloat(b, kRecordsAt, kNaN); }, StateResult::damaged},
    {"-inf in the last record", [](auto& b) { putFloat(b, kLastRecordEnd - 4, -kInf); }, StateResult::damaged},
    {"program 32", [](auto& b) { putWord(b, kProgramAt, 32); }, StateResult::damaged},
    {"program -1", [](auto& b) { putWord(b, kProgramAt, 0xFFFFFFFFu); }, StateResult::damaged},
    {"program 0 in the high byte", [](auto& b) { putWord(b, kProgramAt, 0x01000000u); }, StateResult::damaged},
};

}  // namespace

class StateRejected : public testing::TestWithParam<Rejected> {};

// The blob would change everything (another program, other values and names); damaged, it is
// refused with its reason and the instance, its editor and its sound stay as they were.
TEST_P(StateRejected, LeavesTheInstanceUnchanged) {
    auto other = seededCore();
    other->selectProgram(17);
    other->setParameter(kFeedback, 0.12f);
    other->renameProgram("From elsewhere");
    std::vector<uint8_t> blob = saved(*other);
    GetParam().damage(blob);

    auto core = seededCore();
    editLikeAUser(*core);
    auto twin = seededCore();
    editLikeAUser(*twin);
    const std::vector<uint8_t> before = saved(*core);
    CountingObserver observer;
    core->setObserver(&observer);
    EXPECT_EQ(core->loadState(blob.empty() ? nullptr : blob.data(), blob.size()), GetParam().expected);
    core->setObserver(nullptr);
    EXPECT_EQ(observer.calls, 0);
    EXPECT_EQ(saved(*core), before);
    EXPECT_EQ(firstDifference(renderOn(*core, 6000), renderOn(*twin, 6000)), -1);
}

INSTANTIATE_TEST_SUITE_P(Blobs, StateRejected, testing::ValuesIn(kRejected), RowName());

TEST(StateRejectedNull, NullDataWithASizeIsTooShort) {
    auto core = seededCore();
    const std::vector<uint8_t> before = saved(*core);
    EXPECT_EQ(core->loadState(nullptr, KeltoCore::kStateSize), StateResult::tooShort);
    EXPECT_EQ(saved(*core), before);
}
