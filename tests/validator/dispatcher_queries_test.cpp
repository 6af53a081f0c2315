// Closing with junk arguments, queries with indexes out of range, and the length of every text answer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/ModuleFixture.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const VstInt32 kBadIndexes[] = {0, -1, 23, 32, INT_MAX, INT_MIN};

}  // namespace

TEST(CloseOpcode, CloseWithExtremeArgumentsStillCloses) {
    // A bare host callback: closing through the record directly, as a host does.
    auto callback = [](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
        return opcode == audioMasterVersion ? kVstVersion : 0;
    };
    for (VstInt32 index : kBadIndexes)
        for (VstIntPtr value : {VstIntPtr{0}, VstIntPtr{-1}, std::numeric_limits<VstIntPtr>::max()}) {
            AEffect* e = testing_support::keltoModule()->entry()(callback);
            ASSERT_NE(e, nullptr);
            e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
            e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
            // Under AddressSanitizer an instance that is not deleted shows up as a leak.
            EXPECT_NE(e->dispatcher(e, effClose, index, value, nullptr, kNaN), 0);
        }
}

namespace {

// Queries about one parameter, program or pin, with an index outside the effect's range.
struct BadIndexQuery {
    VstInt32 opcode;
    VstInt32 index;
};

void PrintTo(const BadIndexQuery& q, std::ostream* os) { *os << "opcode " << q.opcode << " index " << q.index; }

class OutOfRangeIndex : public ::testing::TestWithParam<BadIndexQuery> {};

}  // namespace

TEST_P(OutOfRangeIndex, AnswersZeroAndWritesNothing) {
    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    unsigned char buffer[512];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(fx->dispatch(GetParam().opcode, GetParam().index, 0, buffer), 0);
    for (unsigned char b : buffer) ASSERT_EQ(b, 0x5A);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, OutOfRangeIndex,
    ::testing::Values(BadIndexQuery{effGetParamName, -1}, BadIndexQuery{effGetParamName, 23},
                      BadIndexQuery{effGetParamName, INT_MAX}, BadIndexQuery{effGetParamName, INT_MIN},
                      BadIndexQuery{effGetParamLabel, -1}, BadIndexQuery{effGetParamLabel, 23},
                      BadIndexQuery{effGetParamLabel, INT_MIN}, BadIndexQuery{effGetParamDisplay, -1},
                      BadIndexQuery{effGetParamDisplay, 23}, BadIndexQuery{effGetParamDisplay, INT_MAX},
                      BadIndexQuery{effGetProgramNameIndexed, -1}, BadIndexQuery{effGetProgramNameIndexed, 32},
                      BadIndexQuery{effGetProgramNameIndexed, INT_MAX}, BadIndexQuery{effGetInputProperties, 2},
                      BadIndexQuery{effGetInputProperties, -1}, BadIndexQuery{effGetInputProperties, INT_MIN},
                      BadIndexQuery{effGetOutputProperties, 2}, BadIndexQuery{effGetOutputProperties, -1},
                      BadIndexQuery{effGetOutputProperties, INT_MAX}, BadIndexQuery{effCanBeAutomated, -1},
                      BadIndexQuery{effCanBeAutomated, 23}, BadIndexQuery{effCanBeAutomated, INT_MIN}));

namespace {

// A text answer and the longest one the interface allows, without the terminator.
struct TextQuery {
    VstInt32 opcode;
    VstInt32 index;
    size_t limit;
};

void PrintTo(const TextQuery& q, std::ostream* os) { *os << "opcode " << q.opcode << " index " << q.index; }

class TextAnswer : public ::testing::TestWithParam<TextQuery> {};

std::vector<TextQuery> everyTextQuery() {
    std::vector<TextQuery> queries;
    for (VstInt32 i = 0; i < 23; ++i) {
        queries.push_back({effGetParamName, i, kVstMaxParamStrLen});
        queries.push_back({effGetParamLabel, i, kVstMaxLabelLen});
        queries.push_back({effGetParamDisplay, i, kVstMaxLabelLen});
    }
    for (VstInt32 p = 0; p < 32; ++p) queries.push_back({effGetProgramNameIndexed, p, kVstMaxProgNameLen});
    queries.push_back({effGetProgramName, 0, kVstMaxProgNameLen});
    queries.push_back({effGetEffectName, 0, kVstMaxEffectNameLen});
    queries.push_back({effGetVendorString, 0, kVstMaxVendorStrLen});
    queries.push_back({effGetProductString, 0, kVstMaxProductStrLen});
    return queries;
}

}  // namespace

// One terminated text within the interface's limit, and not a byte written after its terminator.
TEST_P(TextAnswer, OneTerminatedTextWithinTheLimit) {
    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    for (float value : {0.0f, 0.04f, 0.25f, 0.3333333f, 0.5f, 0.6666667f, 0.75f, 0.99f, 1.0f}) {
        if (GetParam().opcode == effGetParamDisplay) fx->setParameter(GetParam().index, value);
        char buffer[512];
        std::memset(buffer, 0x7F, sizeof buffer);
        fx->dispatch(GetParam().opcode, GetParam().index, 0, buffer);
        const char* end = static_cast<const char*>(std::memchr(buffer, 0, sizeof buffer));
        ASSERT_NE(end, nullptr) << "no terminator";
        EXPECT_LE(static_cast<size_t>(end - buffer), GetParam().limit) << '"' << buffer << '"';
        for (const char* p = end + 1; p < buffer + sizeof buffer; ++p) ASSERT_EQ(*p, 0x7F) << "written after the text";
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextAnswer, ::testing::ValuesIn(everyTextQuery()));


// A host may hand any text as a program name; reading it back stays within the interface's limit.
TEST(ProgramNames, LongNameIsCutToTheLimit) {
    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    std::string longName(300, 'k');
    fx->dispatch(effSetProgramName, 0, 0, longName.data());
    for (VstInt32 opcode : {effGetProgramName, effGetProgramNameIndexed}) {
        char buffer[512];
        std::memset(buffer, 0x7F, sizeof buffer);
        fx->dispatch(opcode, 0, 0, buffer);
        ASSERT_EQ(std::strlen(buffer), static_cast<size_t>(kVstMaxProgNameLen)) << "opcode " << opcode;
        EXPECT_EQ(std::string(buffer), std::string(kVstMaxProgNameLen, 'k'));
        for (size_t i = kVstMaxProgNameLen + 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x7F);
    }
}

// Whatever program is selected, every value a host reads back is a normalised one.
TEST(ProgramValues, EveryProgramReadsBackInRange) {
    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    for (VstInt32 program = 0; program < 32; ++program) {
        fx->setProgram(program);
        EXPECT_EQ(fx->program(), program);
        for (VstInt32 i = 0; i < 23; ++i) {
            const float v = fx->getParameter(i);
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "program " << program << " parameter " << i << ": " << v;
        }
    }
}
