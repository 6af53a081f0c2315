// The second model of Kelto's signal path, step by step in the order the effect performs them.
#include "tests/reference/ReferenceModel.h"

#include <algorithm>
#include <cmath>

namespace reference {
namespace {

// Computes a stereo frequency shifter with feedback, one sample at a time in double precision.
// setParameter turns host values into targets and LFO settings; controlUpdate derives ramp steps,
// tempo-bound rates and delay lengths from them once every 256 blocks; process then runs blocks of
// up to 16 samples. In each block two LFOs set the oscillator increments, and each sample passes
// through feedback, notch stages, a phase-splitting filter pair, rotation by the oscillator and a
// delay ring that feeds the next sample. resume must run before process, because it sizes the
// rings and computes the rate-dependent factors.
constexpr double kPoles[12] = {
    17.0070118324,  129.176006747,  525.775375777,  2109.1757725,  8464.59100801,  37626.4373851,
    59.017959598,   262.343406961,  1052.8560833,   4223.57758439, 17190.3897372,  130538.424375,
};

// LFO cycles per beat and delay beats, one entry per 24-step position.
const double kSyncRates[24] = {
    1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 7, 1.0 / 6,
    1.0 / 5,   1.0 / 4,  1.0 / 3,  1.0 / 2,  1.0,      2.0,     3.0,     4.0,
    6.0,       8.0,      12.0,     16.0,     24.0,     32.0,    48.0,    64.0,
};
const double kDelayBeats[24] = {
    1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 3.0 / 4,
    1.0,      5.0 / 4,  4.0 / 3,  3.0 / 2, 7.0 / 4, 2.0,     9.0 / 4, 7.0 / 3,
    5.0 / 2,  11.0 / 4, 3.0,      13.0 / 4, 10.0 / 3, 7.0 / 2, 15.0 / 4, 4.0,
};

// MIDI note numbers, one row for each wave from 64 to 95 and one column per sixteenth of the LFO
// cycle. The largest entry, 120, still fits in int8_t.
const int8_t kPatterns[32][16] = {
    {48, 36, 48, 36, 48, 36, 48, 36, 48, 36, 48, 36, 48, 60, 72, 84},
    {96, 91, 84, 96, 91, 84, 96, 91, 84, 96, 91, 84, 96, 84, 96, 84},
    {96, 91, 84, 96, 91, 84, 96, 91, 84, 96, 91, 84, 96, 84, 96, 84},
    {24, 24, 48, 36, 24, 24, 48, 36, 24, 24, 48, 36, 48, 36, 48, 36},
    {48, 24, 48, 24, 48, 36, 48, 60, 48, 24, 48, 24, 48, 36, 48, 60},
    {60, 60, 60, 60, 60, 60, 60, 60, 48, 60, 48, 60, 48, 60, 48, 60},
    {60, 24, 60, 36, 60, 48, 60, 60, 60, 72, 60, 84, 60, 96, 60, 108},
    {120, 96, 72, 48, 120, 96, 72, 48, 120, 96, 72, 48, 120, 108, 96, 108},
    {48, 48, 36, 48, 60, 60, 48, 60, 48, 48, 36, 48, 60, 60, 48, 60},
    {36, 36, 24, 36, 36, 24, 36, 36, 24, 36, 36, 24, 36, 24, 48, 24},
    {72, 60, 48, 36, 48, 60, 72, 60, 48, 36, 48, 60, 72, 72, 60, 60},
    {96, 84, 72, 72, 84, 72, 60, 60, 96, 84, 72, 72, 108, 96, 84, 84},
    {72, 60, 72, 60, 72, 60, 72, 60, 72, 72, 72, 72, 72, 72, 72, 72},
    {24, 24, 24, 24, 36, 24, 24, 48, 24, 24, 24, 24, 36, 24, 36, 24},
    {36, 24, 24, 24, 24, 24, 36, 24, 48, 24, 24, 24, 24, 48, 24, 24},
    {120, 108, 120, 108, 120, 108, 120, 108, 120, 108, 120, 108, 120, 108, 120, 108},
    {60, 60, 55, 67, 60, 60, 67, 55, 60, 60, 55, 67, 60, 60, 67, 55},
    {55, 55, 55, 55, 48, 60, 55, 55, 55, 55, 48, 60, 55, 55, 55, 55},
    {0, 7, 12, 19, 24, 31, 36, 43, 48, 55, 60, 67, 72, 79, 84, 91},
    {91, 84, 79, 72, 67, 60, 55, 48, 43, 36, 31, 24, 19, 12, 7, 0},
    {60, 64, 67, 72, 76, 72, 67, 64, 60, 64, 67, 72, 76, 72, 67, 64},
    {96, 99, 103, 108, 99, 103, 108, 112, 103, 108, 112, 115, 108, 112, 115, 120},
    {60, 64, 67, 72, 60, 60, 60, 60, 60, 64, 67, 72, 60, 60, 60, 60},
    {96, 91, 87, 84, 96, 91, 87, 84, 96, 91, 87, 84, 79, 84, 87, 91},
    {36, 36, 36, 36, 36, 36, 24, 24, 39, 39, 39, 39, 39, 39, 48, 48},
    {60, 63, 67, 72, 75, 72, 67, 63, 60, 63, 67, 72, 75, 72, 67, 63},
    {60, 63, 67, 72, 60, 60, 60, 60, 60, 63, 67, 72, 60, 60, 60, 60},
    {120, 115, 111, 108, 115, 111, 108, 120, 111, 108, 120, 115, 108, 120, 115, 111},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24},
    {48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48},
    {72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 72},
};

const float kInitialValues[23] = {0.5f, 1.0f, 0, 0, 0.4f, 0, 0, 0, 0, 1.0f, 0.4f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0};

constexpr float kTwoM29 = 1.0f / 536870912.0f;
constexpr float kTwoM30 = 1.0f / 1073741824.0f;
constexpr float kTwoM31 = 1.0f / 2147483648.0f;
constexpr float kTwoM32 = 1.0f / 4294967296.0f;
constexpr float kThird = 0.3333333432674408f;
constexpr float kSeventh = 0.1428571343421936f;
constexpr float kFifteenth = 0.06666666269302368f;
constexpr float kEightSevenths = 1.1428571939468384f;
constexpr float kFourThirds = 1.3333333730697632f;
constexpr float kLevel = 3.0518509447574615e-05f;
// An eighth of kLevel, because the pink shape sums eight draws: seven rows and one extra.
constexpr float kPinkScale = 3.814813680946827e-06f;
// A full cycle is 2^32, so phases wrap by unsigned overflow and these two are half and a quarter
// of it.
constexpr uint32_t kHalf = 0x80000000u;
constexpr uint32_t kQuarter = 0x40000000u;

// A phase word as a float: to double first, then to float.
float phaseToFloat(uint32_t p) { return static_cast<float>(static_cast<double>(p)); }

// trunc(v) modulo 2^32; 0 for NaN and infinities.
uint32_t wrapToUint32(double v) {
    // Casting a double outside the range of uint32_t is undefined, so the value is reduced before
    // the cast.
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    double r = std::fmod(t, 4294967296.0);
    // fmod keeps the sign of its input: -1 becomes 4294967295, which as a phase step is one unit
    // backwards.
    if (r < 0.0) r += 4294967296.0;
    return static_cast<uint32_t>(r);
}

// Values from 2^31 upwards come out negative: 3000000000 becomes -1294967296. Casting back to
// uint32_t restores the same phase step.
int32_t wrapToInt32(double v) { return static_cast<int32_t>(wrapToUint32(v)); }

// The stepped reading trunc(v * (steps - 1) + 0.5) in single precision.
int32_t stepOf(float v, float stepsMinusOne) { return static_cast<int32_t>(v * stepsMinusOne + 0.5f); }

// A step outside the table counts as one beat or one cycle per beat.
double tableEntry(const double* table, int32_t i) { return (i >= 0 && i < 24) ? table[i] : 1.0; }

}  // namespace

Model::Model(uint32_t seed) {
    random.state = seed;
    for (int i = 0; i < 256; ++i) {
        // The coarse tables divide the circle into 256 steps and the fine ones divide one coarse
        // step into 256 more. Joined by the angle addition formulas they give 65536 positions from
        // 1024 stored values.
        const double x = static_cast<double>(i) * 6.283185307179586 * 0.00390625;
        sinCoarse[i] = std::sin(x);
        cosCoarse[i] = std::cos(x);
        const double y = x * 0.00390625;
        sinFine[i] = std::sin(y);
        cosFine[i] = std::cos(y);
    }
    // The wave number depends on two parameters. It is computed at the wave index and again at the
    // bank index that follows, when both halves are in place.
    for (int i = 0; i < 23; ++i) setParameter(i, kInitialValues[i]);
}

// Squaring gives finer control over slow rates: 0 gives 0.01 Hz, 0.5 gives 2.5075 Hz and 1 gives
// 10 Hz. At 48000 samples per second, 2.5075 Hz is an increment of about 224367. The result
// depends on phaseFactor, so resume has to compute it again for a new rate.
uint32_t Model::freeIncrement(float x) const {
    const float hz = x * x * 9.99f + 0.01f;
    return wrapToUint32(static_cast<double>(hz) * phaseFactor);
}

// Only stores the rate. Filter coefficients, phase factor and ring size follow at the next resume.
void Model::setSampleRate(float rate) {
    sampleRate = rate;
    rateHz = static_cast<double>(rate);
}

void Model::resume() {
    const double rate = static_cast<double>(sampleRate);
    const double c = 1.0 / rate;
    rateHz = rate;
    // Converts Hz to a phase step per sample. It must be set before the two increments below,
    // which use it.
    phaseFactor = c * 4294967296.0;
    lfos[0].increment = freeIncrement(params[4]);
    lfos[1].increment = freeIncrement(params[10]);
    // First-order allpass coefficients. At 48000 the pole 8464.591 gives p * c = 0.17635 and a
    // coefficient of -0.7002. Entries 0 to 5 serve the first filter path and 6 to 11 the second;
    // entry 8 also drives the notch stages.
    for (int k = 0; k < 12; ++k) {
        const double p = kPoles[k];
        hilbertCoef[k] = -((1.0 - p * c) / (p * c + 1.0));
    }
    notchActive = notchPrevious = 0;
    delayLengthTarget[0] = delayLengthTarget[1] = 0;
    delayLength[0] = delayLength[1] = 0;
    writeIndex = 0;
    // Four seconds of samples. Four beats, the longest table entry, fit down to 60 beats per
    // minute; at slower tempos the length is limited in controlUpdate.
    delayBufferLength = 4 * static_cast<int32_t>(rateHz);
    notchFade = 0.0;
    // A crossfade takes a hundredth of a second, 480 samples at 48000.
    fadeStep = c * 100.0;
    delayFade[0] = delayFade[1] = 0.0;
    for (auto& b : delayBuffer) b.assign(static_cast<size_t>(delayBufferLength), 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        for (int path = 0; path < 2; ++path)
            for (int s = 0; s < 6; ++s) hilbertX1[ch][path][s] = hilbertY1[ch][path][s] = 0.0;
        for (int s = 0; s < 33; ++s) notchX1[ch][s] = notchY1[ch][s] = 0.0;
    }
    delayOut[0] = delayOut[1] = 0.0;
    // All smoothed values start at zero and stay there until controlUpdate provides steps. The
    // control counter is not reset, so that happens at its next multiple of 256.
    invertSmoothed = delayMixSmoothed = crossfeedSmoothed = mixSmoothed = feedbackSmoothed = shiftSmoothed = 0.0;
    shifted[0] = shifted[1] = 0.0;
    shiftStep = mixStep = feedbackStep = invertStep = crossfeedStep = delayMixStep = 0.0;
}

// Restarts only the oscillators and the LFO cycles. Filters, rings and ramps are cleared by
// resume.
void Model::suspend() {
    oscPhase[0] = oscPhase[1] = 0;
    for (auto& l : lfos) {
        l.phase = 0;
        l.lastPhase = 0;
        l.output = 0.0f;
        l.holdFrom = 0.0f;
    }
}

float Model::getParameter(int32_t index) const { return (index >= 0 && index < 23) ? params[index] : 0.0f; }

void Model::setParameter(int32_t index, float value) {
    if (index < 0 || index >= 23) return;
    // The rounded value is what gets stored, so getParameter returns 0, 0.5 or 1. These levels
    // select the wave blocks starting at 0, 32 and 64.
    if (index == 7 || index == 13) value = value < 0.3333333f ? 0.0f : (value < 0.6666667f ? 0.5f : 1.0f);
    params[index] = value;
    const float x = value;
    switch (index) {
    // The cube keeps the sign and gives finer control near the centre: 0.75 becomes 0.5 and then
    // 0.125.
    case 0: {
        const double c = static_cast<double>(2.0f * x - 1.0f);
        shiftTarget = c * c * c;
        break;
    }
    // Values from 0 to 1 give 0 to 32, which are the valid indices of the 33 notch taps in
    // process.
    case 2: notchCount = stepOf(x, 32.0f); break;
    case 3: feedbackTarget = 0.7 * static_cast<double>(x); break;
    case 16: rangeLow = x >= 0.5f ? 1 : 0; break;
    case 17: invertTarget = x > 0.5f ? -1.0 : 1.0; break;
    // Exactly 0.5 still counts as off here, unlike the switches at 16 and 18, where 0.5 is on.
    case 18: lrLock = x >= 0.5f ? 1 : 0; break;
    case 19: delayBeats[0] = tableEntry(kDelayBeats, stepOf(x, 23.0f)); break;
    case 20: delayBeats[1] = tableEntry(kDelayBeats, stepOf(x, 23.0f)); break;
    default: break;
    }
    if (index >= 4 && index <= 15) {
        ModelLfo& l = lfos[index < 10 ? 0 : 1];
        const int32_t base = index < 10 ? 4 : 10;
        switch (index - base) {
        // Both readings of the rate are kept. With sync on, the next control update that has a
        // tempo replaces the free increment.
        case 0:
            l.syncRate = tableEntry(kSyncRates, stepOf(x, 23.0f));
            l.increment = freeIncrement(x);
            break;
        // The same value has two uses: a cubed modulation depth for waves below 64, and a
        // transposition of 0 to 12 semitones for the note patterns. Subtracting 69 makes note 69
        // land on 440 Hz when nothing is transposed.
        case 1:
            l.amountCubed = x * x * x;
            l.rootNote = static_cast<int32_t>(12.0f * x + 0.5f) - 69;
            break;
        // Bank 0.5 and wave 0.5 give 32 + 15.5 + 0.5 = 48. The bank case below forms the same sum
        // from its own side, so the two must stay alike or the result would depend on which was
        // set last.
        case 2: {
            const float bank = getParameter(base + 3);
            l.waveChanged = 1;
            l.wave = static_cast<int32_t>(bank * 64.0f + x * 31.0f + 0.5f);
            break;
        }
        case 3: {
            const float wave = getParameter(base + 2);
            l.waveChanged = 1;
            l.wave = static_cast<int32_t>(x * 64.0f + wave * 31.0f + 0.5f);
            break;
        }
        // 0.25 becomes 0x40000000, a quarter cycle. 1.0 wraps to 0, the same as no offset.
        case 4: l.phaseOffset = wrapToUint32(static_cast<double>(x) * 4294967296.0); break;
        case 5:
            // Switching sync off restores the free rate at once. Switching it on keeps the current
            // increment until a control update brings a tempo.
            l.sync = x >= 0.5f ? 1 : 0;
            if (x < 0.5f) l.increment = freeIncrement(params[base]);
            break;
        }
    }
}

// The top 8 bits pick the coarse entry and the next 8 the fine one; the low 16 are ignored. The
// sine is moved into 0 to 1, so phase 0 gives 0.5 and a quarter cycle gives 1.
float Model::unitSine(uint32_t x) const {
    const uint32_t c = x >> 24, f = (x >> 16) & 0xFFu;
    const float s = static_cast<float>(cosFine[f] * sinCoarse[c] + cosCoarse[c] * sinFine[f]);
    return (s + 1.0f) * 0.5f;
}

void Model::controlUpdate(const HostTime& time) {
    // A target that is not a number leaves its ramp standing.
    auto step = [](double target, double current) {
        return std::isfinite(target) ? (target - current) * 0.00390625 : 0.0;
    };
    // Each step is 1/256 of the remaining distance, so a ramp arrives just as the next update is
    // due. Measuring from the current value each time keeps rounding errors from adding up.
    shiftStep = step(shiftTarget, shiftSmoothed);
    invertStep = step(invertTarget, invertSmoothed);
    mixStep = step(static_cast<double>(params[1]), mixSmoothed);
    feedbackStep = step(feedbackTarget, feedbackSmoothed);
    crossfeedStep = step(static_cast<double>(params[22]), crossfeedSmoothed);
    delayMixStep = step(static_cast<double>(params[21]), delayMixSmoothed);
    // Without host time both flag tests below fail, and synced LFOs and delay lengths keep their
    // previous settings.
    const int32_t flags = time.available ? time.flags : 0;
    if (flags & 0x400) {
        const double beatsPerSecond = time.tempo * 0.0166666666666666;
        for (auto& l : lfos)
            if (l.sync == 1) l.increment = wrapToUint32(phaseFactor * beatsPerSecond * l.syncRate);
        // Keeps a zero tempo out of the division below.
        if (time.tempo > 0.0) {
            for (int c = 0; c < 2; ++c) {
                // A new target during a crossfade would make the read position jump, so it waits
                // for a later control update.
                if (delayFade[c] != 0.0) continue;
                // At 48000 and 120 beats per minute, 0.75 beats is 24000 * 0.75 = 18000 samples.
                const double frames = (rateHz / beatsPerSecond) * delayBeats[c];
                // A delay of the full ring length would land on the sample just written and act as
                // no delay, so one less is the maximum. The comparison is made in double, before a
                // large value could overflow the cast.
                const double limit = static_cast<double>(delayBufferLength - 1);
                delayLengthTarget[c] = frames >= limit ? delayBufferLength - 1 : static_cast<int32_t>(frames);
            }
        }
    }
    if (flags & 0x200) {
        for (auto& l : lfos) {
            if (l.sync != 1) continue;
            const double x = l.syncRate * time.ppqPos;
            // trunc32 where it is defined; beyond the int32 range the whole part in double.
            const double whole = std::fabs(x) < 2147483648.0 ? static_cast<double>(static_cast<int32_t>(x)) : std::trunc(x);
            // Only the fraction of a cycle counts: 0.25 cycles per beat at position 10.5 is 2.625,
            // so the phase becomes 0.625 * 2^32 = 0xA0000000. A negative position wraps backwards,
            // -0.25 giving 0xC0000000.
            l.phase = wrapToUint32((x - whole) * 4294967296.0);
        }
    }
    // process fades from notchPrevious to notchActive, so changing the target halfway would cause
    // a jump.
    if (notchFade == 0.0) notchActive = notchCount;
}

void Model::evaluateLfo(ModelLfo& l, int32_t n, float firstInput) {
    const uint32_t p = l.phase + l.phaseOffset;
    // The complement is the phase mirrored in time, 2^32 - 1 - p, which cannot overflow.
    const uint32_t np = ~p;
    const float t = phaseToFloat(p) * kTwoM32;
    const float u = phaseToFloat(np) * kTwoM32;
    const bool changed = l.waveChanged != 0;
    // The phase moves forward, so a smaller value than last time means a new cycle has begun.
    // Random shapes draw new values at this point.
    const bool wrapped = p < l.lastPhase;
    const bool reseed = changed || wrapped;
    // Scratch integers survive between calls and their meaning depends on the wave. The changed
    // flag makes the shapes that use them set them afresh.
    int32_t& s0 = l.scratch[0];
    int32_t& s1 = l.scratch[1];
    const uint32_t a = p < kHalf ? p : np;  // the triangle's rise and fall
    float out = l.output;
    const int32_t w = l.wave;
    if (w >= 64) {
        const int32_t row = w & 31;
        const uint32_t step = p >> 28;
        // The note changes only when the top four phase bits do. Between steps the earlier output
        // is held and the power is not computed again.
        if (step != (l.lastPhase >> 28)) {
            const float e = static_cast<float>(kPatterns[row][step] + l.rootNote) * 0.0833333283662796f;
            // Note 48 with rootNote -69 is 21 semitones below 440 Hz, about 130.8 Hz. The output
            // of a pattern is thus a frequency, not a level from 0 to 1, and process treats it as
            // one.
            out = 440.0f * std::pow(2.0f, e);
        }
        l.output = out;
        return;
    }
    switch (w) {
    case 0: out = unitSine(p); break;
    // Multiplying the phase wraps modulo 2^32, which gives four sine cycles within one LFO cycle.
    case 1: out = (unitSine(4u * p) + unitSine(p)) * 0.5f; break;
    case 2: out = unitSine(8u * p) * 0.25f + unitSine(p) * 0.75f; break;
    case 3: out = unitSine(16u * p) * 0.125f + unitSine(p) * 0.875f; break;
    case 4: out = phaseToFloat(a) * kTwoM31; break;
    case 5:
        if (p < kQuarter) out = phaseToFloat(p) * kTwoM30;
        else if (p < kHalf) out = 1.0f;
        else if (p < 3u * kQuarter) out = 3.0f - phaseToFloat(p) * kTwoM30;
        else out = 0.0f;
        break;
    case 6: out = p < (1u << 29) ? 1.0f : 0.0f; break;
    case 7: out = p < kQuarter ? 1.0f : 0.0f; break;
    case 8: out = p < kHalf ? 1.0f : 0.0f; break;
    case 9: out = p < 3u * kQuarter ? 1.0f : 0.0f; break;
    case 10: out = p < 7u * (1u << 29) ? 1.0f : 0.0f; break;
    case 11:
        if (reseed) out = static_cast<float>(random.draw()) * kLevel;
        break;
    // A random walk over 16 levels. Bit 1 of a draw turns into a step of -1 or +1, while level 0
    // can only go to 1 and level 15 only to 14, so it never leaves the range.
    case 12:
        if (changed) s0 = random.draw() & 15;
        if (wrapped) {
            if (s0 == 0) s0 = 1;
            else if (s0 == 15) s0 = 14;
            else s0 += (random.draw() & 2) - 1;
        }
        out = static_cast<float>(s0) * kFifteenth;
        break;
    case 13: out = t; break;
    case 14: out = p < kHalf ? phaseToFloat(p) * kTwoM31 : 1.0f; break;
    case 15: out = p < kHalf ? 0.0f : phaseToFloat(2u * p) * kTwoM32; break;
    case 16: out = p < kHalf ? phaseToFloat(2u * np) * kTwoM32 : 0.0f; break;
    case 17: out = p < kHalf ? 1.0f : phaseToFloat(np) * kTwoM31; break;
    case 18: out = u; break;
    case 19:
    // Placeholder
    case 20: {
        const uint32_t c = w == 19 ? np : p;
        out = static_cast<float>((c >> 30) + 1u) * 0.25f * (phaseToFloat(4u * c) * kTwoM32);
        break;
    }
    case 21: out = static_cast<float>(p >> 30) * kThird; break;
    case 22: out = static_cast<float>(p >> 29) * kSeventh; break;
    case 23: out = static_cast<float>(p >> 28) * kFifteenth; break;
    case 24: out = static_cast<float>(np >> 28) * kFifteenth; break;
    case 25: out = static_cast<float>(np >> 29) * kSeventh; break;
    case 26: out = static_cast<float>(np >> 30) * kThird; break;
    // The mask is read from its lowest bit, one bit per sixteenth of the cycle. 0x33FF is on for
    // steps 0 to 9, off for 10 and 11, on for 12 and 13, then off.
    case 27: out = static_cast<float>((0x33FFu >> (p >> 28)) & 1u); break;
    case 28: out = static_cast<float>((0x55FFu >> (p >> 28)) & 1u); break;
    case 29: out = static_cast<float>((0x6F6Fu >> (p >> 28)) & 1u); break;
    case 30: out = static_cast<float>((0x56DBu >> (p >> 28)) & 1u); break;
    // An envelope follower that looks only at the first input sample of the block. It rises by the
    // phase covered in the block and falls 32 times slower, so the LFO rate sets its speed.
    case 31: {
        const float x = std::fabs(firstInput);
        const uint32_t d = l.increment * static_cast<uint32_t>(n);
        if (x > out) out = out + phaseToFloat(d) * kTwoM32;
        else out = out + phaseToFloat(d >> 5) * (-kTwoM32);
        if (out < 0.0f) out = 0.0f;
        if (out > 1.0f) out = 1.0f;
        break;
    }
    // Halving the phase covers only the positive half of the sine, which rescaled gives one arch
    // from 0 to 1 and back per cycle.
    case 32: out = unitSine(p >> 1) * 2.0f - 1.0f; break;
    case 33: out = 2.0f - unitSine(p >> 1) * 2.0f; break;
    case 34: out = (unitSine(16u * p) - 0.5f) * t + 0.5f; break;
    case 35: out = (unitSine(16u * p) - 0.5f) * u + 0.5f; break;
    case 36:
        if (p < kQuarter) out = t + 0.75f;
        else if (p < kHalf) out = u + 0.25f;
        else if (p < 3u * kQuarter) out = u - 0.25f;
        else out = t - 0.75f;
        break;
    case 37:
        if (p < kQuarter) out = unitSine(2u * np - kQuarter);
        else if (p < kHalf) out = 1.0f;
        else if (p < 3u * kQuarter) out = unitSine(2u * p + kQuarter);
        else out = 0.0f;
        break;
    // The two masks add up to 0, 1, 2, 1 over the four quarters, so the output steps through 0,
    // 0.5, 1, 0.5.
    case 38: {
        const uint32_t k = p >> 30;
        out = static_cast<float>(((14u >> k) & 1u) + ((4u >> k) & 1u)) * 0.5f;
        break;
    }
    case 39: out = static_cast<float>(a >> 29) * kThird; break;
    case 40: out = static_cast<float>(a >> 28) * kSeventh; break;
    case 41: out = p < kHalf ? phaseToFloat(p) * kTwoM31 : u; break;
    case 42: out = p < kHalf ? t : phaseToFloat(np) * kTwoM31; break;
    // Glides between random levels. At a wrap the old end becomes the new start, so the line stays
    // unbroken; only a wave change draws both ends.
    case 43:
        if (reseed) {
            l.holdFrom = changed ? static_cast<float>(random.draw()) * kLevel : l.holdTo;
            l.holdTo = static_cast<float>(random.draw()) * kLevel;
        }
        out = (l.holdTo - l.holdFrom) * t + l.holdFrom;
        break;
    // s1 is the level the glide starts from and s0 the one it heads for. From 7 to 8 the output
    // runs from 7/16 to 8/16 over the cycle.
    case 44:
        if (reseed) {
            s1 = s0;
            if (changed) {
                s0 = random.draw() & 15;
                s1 = (s0 - 1 + (random.draw() & 2)) & 15;
            } else {
                if (static_cast<uint32_t>(s0) > 14u) s0 = 14;
                else if (s0 == 0) s0 = 1;
                else s0 += (random.draw() & 2) - 1;
            }
        }
        if (static_cast<uint32_t>(s0) > static_cast<uint32_t>(s1)) out = (static_cast<float>(s1) + t) * 0.0625f;
        else out = (static_cast<float>(s1) - t) * 0.0625f;
        break;
    // Draws both ends for every cycle, so unlike wave 43 it may jump where cycles meet.
    case 45:
        if (reseed) {
            l.holdFrom = static_cast<float>(random.draw()) * kLevel;
            l.holdTo = static_cast<float>(random.draw()) * kLevel;
        }
        out = (l.holdTo - l.holdFrom) * t + l.holdFrom;
        break;
    // Fades from one sine multiple to another. Without a wave change s0 takes over s1, so the loop
    // below draws at least once and repeats until the two differ.
    case 46: {
        if (reseed) {
            if (changed) {
                s0 = (random.draw() + 1) & 15;
                s1 = (random.draw() + 1) & 15;
            } else {
                s0 = s1;
            }
            while (s1 == s0) s1 = (random.draw() + 1) & 15;
        }
        const float sa = unitSine(static_cast<uint32_t>(s0) * p);
        const float sb = unitSine(static_cast<uint32_t>(s1) * p);
        out = (sb - sa) * t + sa;
        break;
    }
    // A draw from 0 to 4 gives 1, 2, 4, 8 or 16 square pulses, fixed until the cycle ends.
    case 47:
        if (reseed) s0 = random.draw() % 5;
        out = (p << s0) < kHalf ? 1.0f : 0.0f;
        break;
    case 48:
        if (reseed) s0 = random.draw() & 1;
        out = static_cast<float>(s0);
        break;
    // Rises over seven eighths of the cycle and falls over the last. Both branches reach 1 where
    // they meet: 7/8 * 8/7 on one side and 1/8 * 8 on the other.
    case 49: out = p < 7u * (1u << 29) ? t * kEightSevenths : phaseToFloat(np) * kTwoM29; break;
    case 50: out = p < 3u * kQuarter ? t * kFourThirds : phaseToFloat(np) * kTwoM30; break;
    case 51: out = p < kQuarter ? phaseToFloat(p) * kTwoM30 : u * kFourThirds; break;
    case 52: out = p < (1u << 29) ? phaseToFloat(p) * kTwoM29 : u * kEightSevenths; break;
    case 53: out = t * t * t * t; break;
    case 54: out = 1.0f - u * u * u * u; break;
    case 55: out = 1.0f - t * t * t * t; break;
    case 56: out = u * u * u * u; break;
    // Flipping the low bits reverses the ramp inside each quarter but leaves the quarters in
    // order. Waves 60 to 62 flip the high bits, so the sections descend while each still rises.
    case 57: out = phaseToFloat(p ^ 0x3FFFFFFFu) * kTwoM32; break;
    case 58: out = phaseToFloat(p ^ 0x1FFFFFFFu) * kTwoM32; break;
    case 59: out = phaseToFloat(p ^ 0x0FFFFFFFu) * kTwoM32; break;
    case 60: out = phaseToFloat(p ^ 0xF0000000u) * kTwoM32; break;
    case 61: out = phaseToFloat(p ^ 0xE0000000u) * kTwoM32; break;
    case 62: out = phaseToFloat(p ^ 0xC0000000u) * kTwoM32; break;
    case 63: {
        // Fills all seven rows and their sum, which later cycles update one row at a time.
        if (changed) {
            l.pinkCount = 0;
            l.pinkSum = 0;
            for (int row = 0; row < 7; ++row) {
                l.scratch[row] = random.draw();
                l.pinkSum += l.scratch[row];
            }
            l.holdTo = static_cast<float>(l.pinkSum) * kPinkScale;
            l.holdFrom = static_cast<float>(random.draw()) * kPinkScale + l.holdTo;
        }
        if (wrapped) {
            l.pinkCount += 1;
            l.holdFrom = l.holdTo;
            int z = 6;
            // The lowest set bit of the count picks the row to renew: 12 is binary 1100 and gives
            // row 2. Row 0 changes every second cycle, row 1 every fourth, and row 6 when the low
            // six bits are all zero.
            for (int bit = 0; bit < 6; ++bit)
                if (l.pinkCount & (1u << bit)) {
                    z = bit;
                    break;
                }
            // The old value has to leave the sum before it is overwritten; otherwise pinkSum would
            // no longer equal the seven rows.
            l.pinkSum -= l.scratch[z];
            l.scratch[z] = random.draw();
            l.pinkSum += l.scratch[z];
            l.holdTo = static_cast<float>(random.draw() + l.pinkSum) * kPinkScale;
        }
        out = (l.holdTo - l.holdFrom) * t + l.holdFrom;
        break;
    }
    default: break;
    }
    l.output = out;
}

void Model::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t frames,
                    const HostTime& time) {
    if (frames <= 0) return;
    int32_t remaining = frames;
    int32_t pos = 0;
    auto clean = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    while (remaining > 0) {
        // A call of 40 frames runs as 16, 16 and 8. A short block still counts as one for the
        // ramps and the control counter, so the way a host splits its buffers affects their
        // timing.
        const int32_t n = remaining < 16 ? remaining : 16;
        remaining -= n;
        if ((controlCounter & 0xFFu) == 0) controlUpdate(time);
        shiftSmoothed += shiftStep;
        controlCounter += 1;
        mixSmoothed += mixStep;
        feedbackSmoothed += feedbackStep;
        crossfeedSmoothed += crossfeedStep;
        delayMixSmoothed += delayMixStep;
        invertSmoothed += invertStep;
        // Comes after controlUpdate, which may set a new increment or place the phase, so the LFOs
        // already see the new values.
        for (auto& l : lfos) l.phase += l.increment * static_cast<uint32_t>(n);

        int32_t osc[2];
        for (int b = 0; b < 2; ++b) {
            ModelLfo& l = lfos[b];
            const float first = clean(b == 0 ? inLeft[pos] : inRight[pos]);
            evaluateLfo(l, n, first);
            // The offset is included because evaluateLfo compares this with a phase that has it
            // too.
            l.lastPhase = l.phase + l.phaseOffset;
            l.waveChanged = 0;
            // Amount 0 leaves the plain shift and amount 1 the LFO alone. With no shift, a cubed
            // amount of 0.125 and the LFO at its top, the wide range gives 0.125 * 5000 = 625 Hz.
            // Negative results turn the oscillator backwards.
            if (l.wave < 64) {
                const double scale = rangeLow == 1 ? 10.0 : 5000.0;
                const double v = static_cast<double>(2.0f * l.output - 1.0f);
                osc[b] = wrapToInt32(((v - shiftSmoothed) * static_cast<double>(l.amountCubed) + shiftSmoothed) *
                                     phaseFactor * scale);
            } else {
                // Patterns already deliver Hz, so shift, amount and range have no part here.
                osc[b] = wrapToInt32(static_cast<double>(l.output) * phaseFactor);
            }
            lastOscIncrement[b] = osc[b];
        }

        for (int32_t i = 0; i < n; ++i, ++pos) {
            while (writeIndex >= delayBufferLength) writeIndex -= delayBufferLength;
            oscPhase[0] += static_cast<uint32_t>(osc[0]);
            // Copies the phase and not only the speed, so the channels stay exactly together and
            // separate from the same point when the lock is released.
            if (lrLock == 1) oscPhase[1] = oscPhase[0];
            else oscPhase[1] += static_cast<uint32_t>(osc[1]);

            double v[2];
            // shifted and delayOut still hold the previous sample here. This closes the feedback
            // loop with one sample of latency, and the wet part of the output is late by the same
            // sample.
            for (int c = 0; c < 2; ++c) {
                const double x = static_cast<double>(clean(c == 0 ? inLeft[pos] : inRight[pos]));
                const double own = delayOut[c], other = delayOut[1 - c];
                const double crossed = (other - own) * crossfeedSmoothed + own;
                const double blend = (crossed - shifted[c]) * delayMixSmoothed + shifted[c];
                v[c] = blend * feedbackSmoothed + x;
                v[c] = v[c] + denormalOffset;
                const float out = static_cast<float>((shifted[c] - x) * mixSmoothed + x);
                (c == 0 ? outLeft : outRight)[pos] = out;
            }

            double uIn[2];
            // Without notches the input passes unchanged and the notch stages keep their old
            // history.
            if (notchActive == 0 && notchPrevious == 0) {
                uIn[0] = (v[0] + v[0]) * 0.5;
                uIn[1] = (v[1] + v[1]) * 0.5;
            } else {
                double taps[2][33];
                for (int c = 0; c < 2; ++c) {
                    double x = v[c];
                    // All 33 stages run whichever tap is in use, so a newly chosen tap has current
                    // history to fade to. Tap s is the signal after s + 1 stages.
                    for (int s = 0; s < 33; ++s) {
                        const double y = (x - notchY1[c][s]) * hilbertCoef[8] + notchX1[c][s];
                        notchX1[c][s] = x;
                        notchY1[c][s] = y;
                        taps[c][s] = y;
                        x = y;
                    }
                }
                // Runs once per sample for both channels. At the end the previous tap becomes the
                // active one as the fade returns to 0, so the blend below continues without a
                // jump.
                if (notchActive != notchPrevious) {
                    if (notchFade < 1.0) notchFade += fadeStep;
                    else {
                        notchFade = 0.0;
                        notchPrevious = notchActive;
                    }
                }
                for (int c = 0; c < 2; ++c) {
                    const double tap =
                        taps[c][notchPrevious] + (taps[c][notchActive] - taps[c][notchPrevious]) * notchFade;
                    // Averaging with the input cancels the frequencies that the allpass stages
                    // have turned by half a cycle, which makes the notches.
                    uIn[c] = (tap + v[c]) * 0.5;
                }
            }

            for (int c = 0; c < 2; ++c) {
                double ab[2];
                // Both chains pass all frequencies at equal level but with different phase. The
                // rotation below relies on their outputs being about a quarter cycle apart.
                for (int path = 0; path < 2; ++path) {
                    double x = uIn[c];
                    for (int s = 0; s < 6; ++s) {
                        const double k = hilbertCoef[path * 6 + s];
                        const double y = (x - hilbertY1[c][path][s]) * k + hilbertX1[c][path][s];
                        hilbertX1[c][path][s] = x;
                        hilbertY1[c][path][s] = y;
                        x = y;
                    }
                    ab[path] = x;
                }
                const uint32_t ph = oscPhase[c];
                const uint32_t ci = ph >> 24, fi = (ph >> 16) & 255u;
                const double cosT = cosCoarse[ci] * cosFine[fi] - sinCoarse[ci] * sinFine[fi];
                const double sinT = sinCoarse[ci] * cosFine[fi] + cosCoarse[ci] * sinFine[fi];
                // Adding the two products keeps one sideband, so the spectrum moves instead of
                // being mirrored. The right channel scales its second product, and at -1 that
                // selects the other sideband and shifts the opposite way.
                if (c == 0) shifted[0] = cosT * ab[0] + sinT * ab[1];
                else shifted[1] = cosT * ab[0] + (sinT * ab[1]) * invertSmoothed;

                const int32_t wi = writeIndex;
                // Written before it is read, so a delay of 0 returns the current sample.
                delayBuffer[c][static_cast<size_t>(wi)] = shifted[c];
                if (delayLengthTarget[c] != delayLength[c]) {
                    if (delayFade[c] < 1.0) delayFade[c] += fadeStep;
                    else {
                        delayFade[c] = 0.0;
                        delayLength[c] = delayLengthTarget[c];
                    }
                }
                // One correction is enough because a delay is always shorter than the ring. With
                // 192000 samples, position 100 and delay 18000, the index is -17900 and becomes
                // 174100.
                int32_t iOld = wi - delayLength[c];
                if (iOld < 0) iOld += delayBufferLength;
                int32_t iNew = wi - delayLengthTarget[c];
                if (iNew < 0) iNew += delayBufferLength;
                const double old = delayBuffer[c][static_cast<size_t>(iOld)];
                // Both read positions run during a length change and the fade moves from the old
                // one to the new. Outside a change they are the same sample.
                delayOut[c] = (delayBuffer[c][static_cast<size_t>(iNew)] - old) * delayFade[c] + old;
            }
            writeIndex += 1;
        }
        // Changing the sign after each block keeps the small offset from building up as a constant
        // level.
        denormalOffset = -denormalOffset;
        // A loop driven past the double range (a loop gain far above 1) starts again from silence
        // rather than keeping NaN in its filters and rings.
        if (!std::isfinite(shifted[0]) || !std::isfinite(shifted[1]) || !std::isfinite(delayOut[0]) ||
            !std::isfinite(delayOut[1])) {
            // Only signal history is cleared. Oscillators, LFOs, ramps and delay lengths carry on
            // from where they are.
            for (auto& b : delayBuffer) std::fill(b.begin(), b.end(), 0.0);
            for (int ch = 0; ch < 2; ++ch) {
                for (int path = 0; path < 2; ++path)
                    for (int st = 0; st < 6; ++st) hilbertX1[ch][path][st] = hilbertY1[ch][path][st] = 0.0;
                for (int st = 0; st < 33; ++st) notchX1[ch][st] = notchY1[ch][st] = 0.0;
            }
            delayOut[0] = delayOut[1] = 0.0;
            shifted[0] = shifted[1] = 0.0;
        }
    }
}

}  // namespace reference
