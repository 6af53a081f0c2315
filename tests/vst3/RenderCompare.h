// The same host actions rendered through Kelto.vst3 (points in the process call) and through the
// VST2 module (setParameter, setProgram and MIDI between processReplacing calls at the same frames).
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "tests/support/ModuleFixture.h"
#include "tests/vst3/Vst3Fixture.h"

namespace vst3test {

constexpr v3::ParamID kProgramId = 23;
constexpr v3::ParamID kBypassId = 24;
constexpr v3::ParamID kControllerBase = 0x1000;

struct Point {
    int32_t block;   // which host block
    int32_t offset;  // frame within it
    v3::ParamID id;
    double value;
};

struct Script {
    std::vector<int32_t> blocks;  // host block sizes, in order
    std::vector<Point> points;
    int32_t program = -1;         // selected before the first block (-1: none)
    float rate = 44100.0f;
    bool transport = false;       // a playing transport at 130 BPM from quarter 8.5
};

// VST2 side of one point.
inline void applyVst2(host::HostedEffect& fx, const Point& p) {
    if (p.id < 23) {
        fx.setParameter(static_cast<VstInt32>(p.id), static_cast<float>(p.value));
    } else if (p.id == kProgramId) {
        fx.setProgram(static_cast<VstInt32>(static_cast<float>(p.value) * 31.0f + 0.5f));
    } else if (p.id >= kControllerBase) {
        fx.sendMidi(0xB0, static_cast<uint8_t>(p.id - kControllerBase),
                    static_cast<uint8_t>(static_cast<float>(p.value) * 127.0f + 0.5f));
    }
}

inline Stereo renderVst2(const Script& script, const Signal& in) {
    Stereo out(in.frames());
    auto fx = testing_support::newInstance();
    EXPECT_NE(fx, nullptr);
    if (!fx) return out;
    fx->start(script.rate, 8192);
    auto& t = fx->transport();
    t.tempoValid = t.ppqValid = t.playing = script.transport;
    t.tempo = 130.0;
    t.ppqPos = 8.5;
    if (script.program >= 0) fx->setProgram(script.program);
    size_t at = 0;
    for (size_t b = 0; b < script.blocks.size(); ++b) {
        std::vector<Point> points;
        for (const Point& p : script.points)
            if (p.block == static_cast<int32_t>(b)) points.push_back(p);
        std::stable_sort(points.begin(), points.end(), [](const Point& x, const Point& y) {
            return x.offset != y.offset ? x.offset < y.offset : x.id < y.id;
        });
        int32_t done = 0;
        const int32_t n = script.blocks[b];
        auto render = [&](int32_t to) {
            if (to <= done) return;
            float* ins[2] = {const_cast<float*>(in.left.data()) + at + done, const_cast<float*>(in.right.data()) + at + done};
            float* outs[2] = {out.left.data() + at + done, out.right.data() + at + done};
            fx->process(ins, outs, to - done);
            done = to;
        };
        for (const Point& p : points) {
            render(std::min(p.offset, n));
            applyVst2(*fx, p);
        }
        render(n);
        at += static_cast<size_t>(n);
    }
    return out;
}

// `outChanges` (when given) collects the output parameter changes of every block.
inline Stereo renderVst3(const Script& script, const Signal& in, std::vector<Point>* outChanges = nullptr) {
    Stereo out(in.frames());
    auto instance = newInstance();
    if (!instance) return out;
    instance->start(script.rate, 8192);
    // The program is chosen as hosts do with the program-change parameter, before audio starts.
    vst3host::ParamChanges changes, output;
    if (script.program >= 0) {
        changes.add(kProgramId, 0, script.program / 31.0);
        vst3host::BlockInput flush;
        flush.changes = &changes;
        instance->process(nullptr, nullptr, 0, flush);
    }
    v3::ProcessContext context{};
    double ppq = 8.5;
    size_t at = 0;
    for (size_t b = 0; b < script.blocks.size(); ++b) {
        changes.clear();
        output.clear();
        for (const Point& p : script.points)
            if (p.block == static_cast<int32_t>(b)) changes.add(p.id, p.offset, p.value);
        const int32_t n = script.blocks[b];
        const float* ins[2] = {in.left.data() + at, in.right.data() + at};
        float* outs[2] = {out.left.data() + at, out.right.data() + at};
        vst3host::BlockInput input;
        input.changes = &changes;
        input.outChanges = &output;
        if (script.transport) {
            context.state = v3::ProcessContext::kPlaying | v3::ProcessContext::kTempoValid |
                            v3::ProcessContext::kProjectTimeMusicValid;
            context.tempo = 130.0;
            context.sampleRate = script.rate;
            context.projectTimeMusic = ppq;
            input.context = &context;
        }
        EXPECT_EQ(instance->process(ins, outs, n, input), v3::kResultOk);
        if (outChanges) {
            for (v3::int32 q = 0; q < output.getParameterCount(); ++q) {
                v3::IParamValueQueue* queue = output.getParameterData(q);
                for (v3::int32 i = 0; i < queue->getPointCount(); ++i) {
                    Point p{static_cast<int32_t>(b), 0, queue->getParameterId(), 0.0};
                    queue->getPoint(i, p.offset, p.value);
                    outChanges->push_back(p);
                }
            }
        }
        // The VST2 host's position after the block: the same sum in the same order as it forms it
        // over the block's pieces.
        int32_t last = 0;
        std::vector<int32_t> cuts;
        for (const Point& p : script.points)
            if (p.block == static_cast<int32_t>(b) && p.offset > 0 && p.offset < n) cuts.push_back(p.offset);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        cuts.push_back(n);
        for (int32_t cut : cuts) {
            ppq += (cut - last) * 130.0 / (60.0 * script.rate);
            last = cut;
        }
        at += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace vst3test
