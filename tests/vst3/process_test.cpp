// The process call: every block size up to the maximum, parameter points at every frame, several
// points in one block, the flush call, with and without a ProcessContext, programs and bypass;
// each render compared bit for bit with the VST2 module given the same host actions.
#include <gtest/gtest.h>

#include "tests/vst3/RenderCompare.h"

using namespace vst3test;

namespace {

void expectSameRender(const Script& script, size_t frames, const char* what) {
    const Signal in(frames);
    const Stereo a = renderVst2(script, in);
    const Stereo b = renderVst3(script, in);
    EXPECT_EQ(firstDifference(a, b), -1) << what;
    EXPECT_TRUE(audible(b)) << what;
}

Script steadyBlocks(int32_t block, size_t frames) {
    Script s;
    for (size_t done = 0; done < frames; done += static_cast<size_t>(block))
        s.blocks.push_back(static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), frames - done)));
    return s;
}

class BlockSize : public ::testing::TestWithParam<int32_t> {};

// Program 7 runs both LFOs and the delay, so sub-block and control-update timing show in the bits.
TEST_P(BlockSize, RendersAsTheVst2Module) {
    const size_t frames = 3 * 4096 + 777;
    Script s = steadyBlocks(GetParam(), frames);
    s.program = 7;
    s.transport = true;
    expectSameRender(s, frames, "steady blocks");
}

INSTANTIATE_TEST_SUITE_P(Vst3Process, BlockSize, ::testing::Values(1, 2, 15, 16, 17, 100, 255, 256, 512, 1000, 4096, 8192));

TEST(Vst3Process, ChangingBlockSizesRenderAsTheVst2Module) {
    Script s;
    s.blocks = {1, 8192, 3, 64, 700, 16, 4095, 4097, 5, 256};
    s.program = 12;
    s.transport = true;
    size_t frames = 0;
    for (int32_t b : s.blocks) frames += static_cast<size_t>(b);
    expectSameRender(s, frames, "changing blocks");
}

struct Moved {
    const char* name;
    v3::ParamID id;
    double value;
};

// A continuous value, a switch the engine reads every frame, a stepped value, a delay time and a
// program: each moved at every frame of a block in turn.
const Moved kMoved[] = {
    {"FREQ", 0, 0.93}, {"L/R-LOCK", 18, 1.0}, {"NOTCHES", 2, 0.5}, {"D-TIME L", 19, 0.7}, {"Program", kProgramId, 9 / 31.0},
};

TEST(Vst3Process, APointAppliesAtItsFrame) {
    constexpr int32_t kBlock = 64;
    for (const Moved& m : kMoved) {
        for (int32_t offset = 0; offset < kBlock; ++offset) {
            Script s = steadyBlocks(kBlock, 4096 + 3 * kBlock);
            s.program = 3;
            // In the block that holds the first control update after 4096 frames.
            s.points = {{4096 / kBlock - 1, offset, m.id, m.value}};
            const size_t frames = 4096 + 3 * kBlock;
            const Signal in(frames);
            const Stereo a = renderVst2(s, in), b = renderVst3(s, in);
            EXPECT_EQ(firstDifference(a, b), -1) << m.name << " at " << offset;
        }
    }
}

TEST(Vst3Process, SeveralPointsApplyInTimeThenIndexOrder) {
    Script s = steadyBlocks(512, 6 * 512);
    s.program = 1;
    // One block with points of several parameters, some at one frame (listed out of index order),
    // one parameter with three points; the next block with a program and values after it.
    s.points = {
        {1, 300, 21, 0.8}, {1, 10, 3, 0.6},  {1, 300, 4, 0.2},  {1, 300, 0, 0.1}, {1, 0, 18, 1.0},
        {1, 10, 0, 0.7},   {1, 400, 0, 0.2}, {1, 511, 0, 0.55}, {2, 5, kProgramId, 17 / 31.0}, {2, 5, 1, 0.25},
        {2, 6, 9, 0.0},
    };
    expectSameRender(s, 6 * 512, "several points");
}

// Hosts may send two queues for one parameter: the points still apply in frame order.
TEST(Vst3Process, TwoQueuesOfOneParameterMerge) {
    const Signal in(4 * 512);
    Script s = steadyBlocks(512, 4 * 512);
    s.points = {{1, 100, 0, 0.2}, {1, 200, 0, 0.9}};
    const Stereo expected = renderVst2(s, in);

    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    instance->start(44100.0, 8192);
    Stereo out(in.frames());
    vst3host::ParamChanges changes;
    for (int b = 0; b < 4; ++b) {
        changes.clear();
        if (b == 1) {
            changes.addSeparateQueue(0, 200, 0.9);
            changes.addSeparateQueue(0, 100, 0.2);
        }
        const float* ins[2] = {in.left.data() + b * 512, in.right.data() + b * 512};
        float* outs[2] = {out.left.data() + b * 512, out.right.data() + b * 512};
        vst3host::BlockInput input;
        input.changes = &changes;
        instance->process(ins, outs, 512, input);
    }
    EXPECT_EQ(firstDifference(expected, out), -1);
}

// A flush (no buffers, no frames) applies its points, as the VST2 module's setParameter between
// blocks does, and leaves the audio alone.
TEST(Vst3Process, FlushAppliesPointsWithoutAudio) {
    const Signal in(8192);
    Script s = steadyBlocks(512, 8192);
    s.points = {{8, 0, 0, 0.8}, {8, 0, 3, 0.5}};
    const Stereo expected = renderVst2(s, in);

    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    instance->start(44100.0, 8192);
    Stereo out(in.frames());
    vst3host::ParamChanges changes;
    for (int b = 0; b < 16; ++b) {
        if (b == 8) {
            changes.clear();
            changes.add(0, 0, 0.8);
            changes.add(3, 0, 0.5);
            vst3host::BlockInput flush;
            flush.changes = &changes;
            EXPECT_EQ(instance->process(nullptr, nullptr, 0, flush), v3::kResultOk);
            EXPECT_FLOAT_EQ(static_cast<float>(instance->controller()->getParamNormalized(0)), 0.8f);
        }
        const float* ins[2] = {in.left.data() + b * 512, in.right.data() + b * 512};
        float* outs[2] = {out.left.data() + b * 512, out.right.data() + b * 512};
        instance->process(ins, outs, 512);
    }
    EXPECT_EQ(firstDifference(expected, out), -1);
}

// Without a ProcessContext the engine has no tempo: a tempo-locked program runs as in the VST2
// module whose host reports no time; a context whose fields are all flagged invalid is the same.
TEST(Vst3Process, MissingContextMeansNoTime) {
    const size_t frames = 5 * 4096;
    Script s = steadyBlocks(1024, frames);
    s.program = 7;
    s.transport = false;
    const Signal in(frames);
    const Stereo expected = renderVst2(s, in);
    EXPECT_EQ(firstDifference(expected, renderVst3(s, in)), -1);

    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    instance->start(44100.0, 8192);
    vst3host::ParamChanges changes;
    changes.add(kProgramId, 0, 7 / 31.0);
    vst3host::BlockInput flush;
    flush.changes = &changes;
    instance->process(nullptr, nullptr, 0, flush);
    v3::ProcessContext invalid{};
    invalid.tempo = 200.0;              // not flagged: must not count
    invalid.projectTimeMusic = 1000.0;  // likewise
    Stereo out(frames);
    instance->processBlocks(in.left.data(), in.right.data(), out.left.data(), out.right.data(), frames, 1024, &invalid);
    EXPECT_EQ(firstDifference(expected, out), -1);

    // And a tempo does change a tempo-locked program (the comparison above can fail).
    Script timed = s;
    timed.transport = true;
    EXPECT_NE(firstDifference(expected, renderVst3(timed, in)), -1);
}

// Output over the input (in place) renders as into separate buffers.
TEST(Vst3Process, InPlaceRendersAsSeparateBuffers) {
    const size_t frames = 9000;
    Script s = steadyBlocks(512, frames);
    s.program = 4;
    const Signal in(frames);
    const Stereo expected = renderVst3(s, in);
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    instance->start(44100.0, 8192);
    vst3host::ParamChanges changes;
    changes.add(kProgramId, 0, 4 / 31.0);
    vst3host::BlockInput flush;
    flush.changes = &changes;
    instance->process(nullptr, nullptr, 0, flush);
    Stereo buffer(frames);
    buffer.left = in.left;
    buffer.right = in.right;
    instance->processBlocks(buffer.left.data(), buffer.right.data(), buffer.left.data(), buffer.right.data(), frames, 512);
    EXPECT_EQ(firstDifference(expected, buffer), -1);
}

// A program change reports the program's values to the host at its frame, in the output changes.
TEST(Vst3Process, ProgramChangeReportsItsValues) {
    Script s = steadyBlocks(256, 4 * 256);
    s.points = {{2, 77, kProgramId, 20 / 31.0}};
    const Signal in(4 * 256);
    std::vector<Point> reported;
    renderVst3(s, in, &reported);
    auto fx = testing_support::newInstance();
    ASSERT_NE(fx, nullptr);
    fx->setProgram(20);
    int found = 0;
    for (const Point& p : reported) {
        if (p.id >= 23) continue;
        EXPECT_EQ(p.block, 2);
        EXPECT_EQ(p.offset, 77);
        EXPECT_EQ(static_cast<float>(p.value), fx->getParameter(static_cast<VstInt32>(p.id))) << p.id;
        ++found;
    }
    EXPECT_EQ(found, 23);
}

// Bypass fades to the dry input over 10 ms and back; the engine runs on meanwhile.
TEST(Vst3Process, BypassFadesToTheDryInputAndBack) {
    const size_t frames = 44100;
    Script s = steadyBlocks(441, frames);
    s.program = 2;
    s.points = {{10, 0, kBypassId, 1.0}, {60, 0, kBypassId, 0.0}};
    const Signal in(frames);
    const Stereo wet = renderVst2(s, in);  // the VST2 module has no bypass: the effect all along
    const Stereo out = renderVst3(s, in);
    const size_t on = 10 * 441, off = 60 * 441, fade = 441;
    for (size_t i = 0; i < on; ++i) ASSERT_EQ(out.left[i], wet.left[i]) << i;
    // Faded fully: the input itself.
    for (size_t i = on + fade; i < off; ++i) {
        ASSERT_EQ(out.left[i], in.left[i]) << i;
        ASSERT_EQ(out.right[i], in.right[i]) << i;
    }
    // During the fades the output lies between the two sides.
    for (size_t i = on; i < on + fade; ++i) {
        const float lo = std::min(wet.left[i], in.left[i]), hi = std::max(wet.left[i], in.left[i]);
        ASSERT_GE(out.left[i], lo - 1e-6f) << i;
        ASSERT_LE(out.left[i], hi + 1e-6f) << i;
    }
    // Back from bypass, the effect exactly as it ran on underneath (blocks go through the engine
    // whole, bypassed or not).
    for (size_t i = off + fade; i < frames; ++i) {
        ASSERT_EQ(out.left[i], wet.left[i]) << i;
        ASSERT_EQ(out.right[i], wet.right[i]) << i;
    }
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->controller()->getParamNormalized(kBypassId), 0.0);
}

}  // namespace
