// A complete engine for the benchmarks: state, parameters, LFOs, tables, a steady 120 bpm transport,
// and the check that the fast loop and the plain reference loop agree bit for bit.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "dsp/Engine.h"
#include "params/ParamDerivation.h"
#include "params/ProgramBank.h"

namespace enginebench {

constexpr double kRate = 44100.0;

inline void steadyTransport(void*, HostTransport& transport) {
    transport.tempo = 120.0;
    transport.quarters = 0.0;
}

// Parameter values: the fresh record with some values replaced.
using Values = std::vector<float>;

inline Values freshWith(std::initializer_list<std::pair<int32_t, float>> changes) {
    ProgramRecord record;
    makeFreshRecord(record);
    Values v(record.values, record.values + kNumParams);
    for (const auto& [index, value] : changes) v[static_cast<size_t>(index)] = value;
    return v;
}

// The factory program that keeps most of the engine busy: notches, feedback, both LFOs.
inline Values heaviestFactoryProgram() {
    int best = 0, bestScore = -1;
    for (int p = 0; p < kNumPrograms; ++p) {
        const float* v = factoryBank[p].values;
        const int score = (v[kNotches] * 32.0f + 0.5f >= 1.0f) * 8 + (v[kFeedback] > 0.0f) * 4 +
                          (v[kLfo1Amount] > 0.0f) + (v[kLfo2Amount] > 0.0f) + (v[kDelayMix] > 0.0f);
        if (score > bestScore) best = p, bestScore = score;
    }
    return Values(factoryBank[best].values, factoryBank[best].values + kNumParams);
}

struct Engine {
    TrigTables tables;
    EngineState state;
    ParamState params;
    LfoState lfo[2];
    Rand15 random{20061};
    EngineLinks links;

    explicit Engine(const Values& values) {
        buildTrigTables(tables);
        const double phaseFactor = state.phaseFactor.load();
        for (int32_t i = 0; i < kNumParams; ++i) setParameterValue(params, lfo, phaseFactor, nullptr, i, values[i]);
        engineResume(state, static_cast<float>(kRate), params, lfo);
        links = EngineLinks{&tables, &params, lfo, &random, &steadyTransport, nullptr};
    }

    // kernel: a fast loop kernel (engineFastKernelName), or -1 for the plain reference loop.
    void process(int32_t kernel, const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
        const float* in[2] = {inL, inR};
        float* out[2] = {outL, outR};
        if (kernel >= 0)
            engineProcessWithKernel(kernel, state, links, in, out, frames);
        else
            engineProcessReference(state, links, in, out, frames);
    }
    void process(bool fast, const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
        process(fast ? engineChosenFastKernel() : -1, inL, inR, outL, outR, frames);
    }
};

// A loud test signal: two detuned saw-like waves and noise, about -6 dBFS.
inline std::vector<float> loudSignal(size_t frames, uint32_t seed) {
    std::vector<float> s(frames);
    double a = 0.0, b = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        a += 110.0 / kRate;
        b += 277.0 / kRate;
        a -= static_cast<int>(a);
        b -= static_cast<int>(b);
        s[i] = static_cast<float>(0.2 * (a - 0.5) + 0.2 * (b - 0.5) + 0.1 * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5));
    }
    return s;
}

// Runs the fast and the reference loop over the same signal in host blocks of `block` frames;
// empty when every output sample agrees bit for bit, else a description of the first difference.
inline std::string compareFastWithReference(const Values& values, int32_t block, size_t frames = 30000,
                                            int32_t kernel = engineChosenFastKernel()) {
    Engine fast(values), reference(values);
    const std::vector<float> inL = loudSignal(frames, 1), inR = loudSignal(frames, 2);
    std::vector<float> fL(frames), fR(frames), rL(frames), rR(frames);
    for (size_t done = 0; done < frames;) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), frames - done));
        fast.process(kernel, &inL[done], &inR[done], &fL[done], &fR[done], n);
        reference.process(-1, &inL[done], &inR[done], &rL[done], &rR[done], n);
        done += static_cast<size_t>(n);
    }
    for (size_t i = 0; i < frames; ++i)
        if (std::memcmp(&fL[i], &rL[i], sizeof(float)) != 0 || std::memcmp(&fR[i], &rR[i], sizeof(float)) != 0)
            return "fast and reference loops differ at frame " + std::to_string(i);
    return {};
}

}  // namespace enginebench
