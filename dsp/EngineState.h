// The state of the audio engine: rate-derived values, ramped controls, filter memories, delay lines.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// The engine processes host blocks in sub-blocks of at most this many frames.
constexpr int32_t kSubBlockFrames = 16;

// Number of allpass stages in each path of the phase splitter and in each notch chain.
constexpr int kHilbertStages = 6;
constexpr int kNotchStages = 33;

// The phase splitter's first-order allpass constants, path A (entries 0-5) then path B (6-11).
// hilbertCoef[k] = -((1 - p/rate) / (p/rate + 1)). Path B leads path A by 90 degrees within
// +-0.2 degrees from about 16 Hz to about 11 kHz at 44.1 kHz (about 13 kHz at 96 kHz).
constexpr double kHilbertPoleTable[12] = {
    17.0070118324,   129.176006747,   525.775375777,   2109.1757725,   8464.59100801,  37626.4373851,
    59.017959598,    262.343406961,   1052.8560833,    4223.57758439,  17190.3897372,  130538.424375,
};

// Every notch stage uses the coefficient of path B's third stage (a break near 335 Hz at 44.1 kHz).
constexpr int kNotchCoefIndex = 8;

struct EngineState {
    // 2^32 / sample rate: the phase increment per hertz. Written by resume while no audio runs,
    // read by setParameter on any thread.
    std::atomic<double> phaseFactor{4294967296.0 / 44100.0};

    // Rate-derived values. rateHz follows setSampleRate; the rest is derived by resume.
    double rateHz = 44100.0;
    double fadeStep = 100.0 / 44100.0;  // per-sample step of the 10 ms tap and length fades
    double hilbertCoef[12] = {};
    int32_t delayBufferLength = 0;

    // Ramped controls: current value and per-sub-block step. The sub-block planner runs them ahead of
    // the frames, which read the values in force from its SubBlockControls.
    double shiftSmoothed = 0.0, shiftStep = 0.0;
    double mixSmoothed = 0.0, mixStep = 0.0;
    double feedbackSmoothed = 0.0, feedbackStep = 0.0;
    double invertSmoothed = 0.0, invertStep = 0.0;
    double crossfeedSmoothed = 0.0, crossfeedStep = 0.0;
    double delayMixSmoothed = 0.0, delayMixStep = 0.0;

    // Filter memories. The innermost indexes run over the chains that are computed side by side:
    // hilbertState[stage][0 = previous input, 1 = previous output][path A, path B][left, right] and
    // notchState[stage][0 = previous input, 1 = previous output][left, right].
    double hilbertState[kHilbertStages][2][2][2] = {};
    double notchState[kNotchStages][2][2] = {};

    double shifted[2] = {};   // last shifter output per channel: the wet signal and the delay input
    uint32_t oscPhase[2] = {};

    int32_t notchActive = 0;    // tap in force, 0 = off
    int32_t notchPrevious = 0;  // tap being faded out
    double notchFade = 0.0;

    std::unique_ptr<double[]> delayBuffer[2];  // owned rings of delayBufferLength entries
    int32_t writeIndex = 0;
    int32_t delayLength[2] = {};
    int32_t delayLengthTarget[2] = {};
    double delayFade[2] = {};
    double delayOut[2] = {};

    // Added to both feedback sums, its sign flipped after every sub-block, so that a decaying loop
    // settles on this level instead of sinking into the denormal range (about -360 dB).
    double denormalOffset = 1.0e-18;
    uint32_t controlCounter = 0;

    // False once a sub-block has run with a loop gain above what FEEDBACK reaches in its range
    // (0.7), true again when the signal state is cleared. Only a loop within range is known to keep
    // its values far from the double range, which the zero-feedback form of the fast loop relies on.
    bool loopInRange = true;

    // Both rings present: resume has run and succeeded. Without them the engine passes audio through.
    bool ready() const { return delayBuffer[0] && delayBuffer[1]; }
};
