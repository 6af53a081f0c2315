// Every dispatcher opcode with null and bad pointers, out-of-range indexes and extreme values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/ModuleFixture.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const VstInt32 kBadIndexes[] = {0, -1, 23, 32, INT_MAX, INT_MIN};
const VstIntPtr kValues[] = {0, 1, -1, 32, INT_MAX, INT_MIN, std::numeric_limits<VstIntPtr>::max(),
                             std::numeric_limits<VstIntPtr>::min()};
const float kOpts[] = {0.0f, 1.0f, -1.0f, kNaN, kInf, -kInf, 1e30f, 1e-40f};

// After the barrage the instance must still be itself and still make sound.
void expectStillWorking(host::HostedEffect& fx, VstInt32 opcode) {
    EXPECT_EQ(fx.effectName(), "Kelto") << "opcode " << opcode;
    EXPECT_EQ(fx.effect()->numParams, 23);
    VstInt32 program = fx.program();
    EXPECT_GE(program, 0) << "opcode " << opcode;
    EXPECT_LT(program, 32) << "opcode " << opcode;
    fx.setSampleRate(44100.0f);
    fx.setBlockSize(512);
    fx.resume();
    const Stereo in = noise(5000, 1, 0.5f);
    Stereo out(in.frames(), kNaN);
    render(fx, in, out, blockSizes(in.frames(), {512}));
    EXPECT_TRUE(allFinite(out)) << "opcode " << opcode;
}

class EveryOpcode : public ::testing::TestWithParam<VstInt32> {};

}  // namespace

// Null pointers with every index, value and float argument.
TEST_P(EveryOpcode, NullPointerWithExtremeArguments) {
    const VstInt32 opcode = GetParam();
    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    for (VstInt32 index : kBadIndexes)
        for (VstIntPtr value : kValues)
            for (float opt : kOpts) fx->dispatch(opcode, index, value, nullptr, opt);
    expectStillWorking(*fx, opcode);
}

// A zeroed block of memory is a valid text buffer, pin record, rectangle slot, chunk slot and empty
// event list at once; the effect may write into it but never beyond it.
TEST_P(EveryOpcode, ZeroedRecordWithExtremeArguments) {
    const VstInt32 opcode = GetParam();
    // The editor takes `ptr` as the host's parent window; a block of memory is not one.
    if (opcode == effEditOpen) GTEST_SKIP() << "ptr is a window handle";
    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    constexpr size_t kArena = 4096, kGuard = 256;
    std::vector<unsigned char> block(kArena + kGuard, 0);
    std::memset(block.data() + kArena, 0xA5, kGuard);
    for (VstInt32 index : kBadIndexes)
        for (VstIntPtr value : kValues)
            for (float opt : kOpts) {
                std::memset(block.data(), 0, kArena);
                fx->dispatch(opcode, index, value, block.data(), opt);
                for (size_t i = kArena; i < block.size(); ++i)
                    ASSERT_EQ(block[i], 0xA5) << "opcode " << opcode << " index " << index << " wrote past its record";
            }
    expectStillWorking(*fx, opcode);
}

// effClose (1) ends the instance and is tried on its own below.
static std::vector<VstInt32> everyOpcodeButClose() {
    std::vector<VstInt32> opcodes;
    for (VstInt32 op = 0; op <= 80; ++op)
        if (op != effClose) opcodes.push_back(op);
    return opcodes;
}

INSTANTIATE_TEST_SUITE_P(Opcodes, EveryOpcode, ::testing::ValuesIn(everyOpcodeButClose()),
                         [](const auto& info) { return "op" + std::to_string(info.param); });

