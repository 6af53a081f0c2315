// Bad input from a host: null buffers, unknown opcodes and out-of-range indexes get 0 and no writes.
#include <gtest/gtest.h>

#include "tests/support/ModuleFixture.h"

using testing_support::newInstance;

// Each test makes its own instance, hands it calls with a missing buffer or a number out of range,
// and then checks that the answer is 0 or that state and memory are as before. The calls go
// through the dispatcher, the program setter and the effect record's audio function.
class NullPointer : public ::testing::TestWithParam<VstInt32> {};

TEST_P(NullPointer, AnswersZero) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->dispatch(GetParam(), 0, 0, nullptr), 0) << "opcode " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(TextAndRecordOpcodes, NullPointer,
                         ::testing::Values(effGetProgramName, effSetProgramName, effGetParamLabel, effGetParamDisplay,
                                           effGetParamName, effEditGetRect, effGetChunk, effSetChunk,
                                           effGetProgramNameIndexed, effGetInputProperties, effGetOutputProperties,
                                           effGetEffectName, effGetVendorString, effGetProductString, effCanDo));

TEST(DispatcherInput, UnknownOpcodesAnswerZero) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    char buffer[256] = {};
    for (VstInt32 opcode : {9, 16, 17, 18, 20, 21, 30, 100, 1000, -1, 0x7FFFFFFF})
        EXPECT_EQ(fx->dispatch(opcode, 3, 5, buffer), 0) << opcode;
    // The buffer starts zeroed, so a text written to it by one of the opcodes would show in its
    // first byte.
    EXPECT_EQ(buffer[0], 0);
}

TEST(DispatcherInput, NullAudioBuffersDoNotCrash) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->start();
    AEffect* e = fx->effect();
    float inLeft[16], inRight[16], outLeft[16], outRight[16];
    for (int i = 0; i < 16; ++i) {
        inLeft[i] = inRight[i] = 0.5f;
        // The marker differs both from the input of 0.5 and from silence, so copied audio and
        // cleared output would each be noticed.
        outLeft[i] = outRight[i] = -7.0f;
    }
    float* in[2] = {inLeft, inRight};
    float* out[2] = {outLeft, outRight};
    float* halfIn[2] = {inLeft, nullptr};
    // The left channel is valid here, yet it must stay unwritten too: a block is processed for
    // both channels or not at all.
    float* halfOut[2] = {outLeft, nullptr};
    e->processReplacing(e, nullptr, nullptr, 16);
    e->processReplacing(e, in, nullptr, 16);
    e->processReplacing(e, nullptr, out, 16);
    e->processReplacing(e, halfIn, out, 16);
    e->processReplacing(e, in, halfOut, 16);
    e->processReplacing(e, in, out, 0);
    e->processReplacing(e, in, out, -5);
    // None of these calls had a complete set of buffers and frames: nothing was written.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(outLeft[i], -7.0f);
        EXPECT_EQ(outRight[i], -7.0f);
    }
}

TEST(DispatcherInput, ProgramIndexOutOfRangeIsIgnored) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    // 32 is the first number past the last program, 31. The low 32 bits of 1 << 40 are zero, so
    // the cast below turns it into program 0, while the dispatcher receives the full value.
    for (VstIntPtr program : {VstIntPtr{32}, VstIntPtr{-1}, VstIntPtr{1} << 40}) {
        fx->setProgram(static_cast<VstInt32>(program));
        fx->dispatch(effSetProgram, 0, program);
        EXPECT_EQ(fx->program(), 0);
    }
}
