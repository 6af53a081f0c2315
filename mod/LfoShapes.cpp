// The 64 LFO waveforms and the 32 note patterns, evaluated once per sub-block.
#include "mod/LfoShapes.h"

#include <bit>
#include <cmath>

// Rows as the pattern names count them: OCTAVE 1-16, FIFTH 1-4, MAJOR 1-4, MINOR 1-4, DRONE 1-4.
const int8_t patternTable[kNumPatterns][kPatternSteps] = {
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

namespace {

constexpr uint32_t kQuarter = 0x40000000u;
constexpr uint32_t kHalf = 0x80000000u;
constexpr uint32_t kThreeQuarters = 0xC0000000u;
constexpr uint32_t kEighth = 0x20000000u;
constexpr uint32_t kSevenEighths = 0xE0000000u;

constexpr float k2pow29 = 1.0f / 536870912.0f;   // 2^-29
constexpr float k2pow30 = 1.0f / 1073741824.0f;  // 2^-30
constexpr float k2pow31 = 1.0f / 2147483648.0f;  // 2^-31
constexpr float k2pow32 = 1.0f / 4294967296.0f;  // 2^-32

constexpr float kThird = 0.3333333432674408f;
constexpr float kSeventh = 0.1428571343421936f;
constexpr float kFifteenth = 0.06666666269302368f;
constexpr float kEightSevenths = 1.1428571939468384f;
constexpr float kFourThirds = 1.3333333730697632f;
constexpr float kRandomScale = 3.0518509447574615e-05f;  // 1/32767: levels span [0, 1] inclusive
constexpr float kPinkScale = 3.814813680946827e-06f;     // 1/262136: eight 15-bit values span [0, 1]
constexpr float kTwelfth = 0.0833333283662796f;

// A phase word as a float: through double, so the rounding to float happens once.
inline float phaseToFloat(uint32_t x) { return static_cast<float>(static_cast<double>(x)); }

inline float randomLevel(Rand15& random) { return static_cast<float>(random.next()) * kRandomScale; }

inline float bit(uint32_t mask, uint32_t index) { return static_cast<float>((mask >> index) & 1u); }

// Rises over the first half, falls over the second: 0 .. 2^31 - 1 .. 0.
inline uint32_t triangleWord(uint32_t p) { return p < kHalf ? p : ~p; }

inline float fourthPower(float x) { return ((x * x) * x) * x; }

// The shifted value of a 32-bit word: shifting by 32 or more places leaves nothing, as it would
// for a wider word (a stale scratch value never makes an undefined shift).
inline uint32_t shiftLeft(uint32_t x, int32_t places) {
    return static_cast<uint32_t>(places) < 32u ? x << places : 0u;
}

// The seven-row pink noise: row z (lowest set bit of the cycle count, 6 when the low six bits are
// clear) is renewed every 2^(z+1) cycles. Sums wrap as 32-bit words, so stale rows stay defined.
void renewPinkRow(LfoState& lfo, Rand15& random) {
    lfo.pinkCount += 1;
    lfo.holdFrom = lfo.holdTo;
    const uint32_t low = lfo.pinkCount & 63u;
    const int z = low ? std::countr_zero(low) : 6;
    uint32_t sum = static_cast<uint32_t>(lfo.pinkSum) - static_cast<uint32_t>(lfo.scratch[z]);
    lfo.scratch[z] = random.next();
    sum += static_cast<uint32_t>(lfo.scratch[z]);
    lfo.pinkSum = static_cast<int32_t>(sum);
    const int32_t white = random.next();
    lfo.holdTo = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(white) + sum)) * kPinkScale;
}

void seedPink(LfoState& lfo, Rand15& random) {
    lfo.pinkCount = 0;
    uint32_t sum = 0;
    for (int row = 0; row < 7; ++row) {
        lfo.scratch[row] = random.next();
        sum += static_cast<uint32_t>(lfo.scratch[row]);
    }
    lfo.pinkSum = static_cast<int32_t>(sum);
    lfo.holdTo = static_cast<float>(lfo.pinkSum) * kPinkScale;
    lfo.holdFrom = static_cast<float>(random.next()) * kPinkScale + lfo.holdTo;
}

// A random walk on the levels 0-15 that turns back at the ends: 15 steps to 14, 0 to 1.
inline int32_t walkSixteen(int32_t level, Rand15& random) {
    if (level == 0) return 1;
    if (level == 15) return 14;
    return level + (random.next() & 2) - 1;
}

float evaluatePattern(const LfoState& lfo, uint32_t p, int32_t wave, int32_t rootNote) {
    const uint32_t step = p >> 28;
    if (step == lfo.lastPhase >> 28) return lfo.output;
    const int64_t note = static_cast<int64_t>(patternTable[wave & 31][step]) + rootNote;
    const float e = static_cast<float>(note) * kTwelfth;
    return 440.0f * std::pow(2.0f, e);
}

}  // namespace

float unitSine(const TrigTables& tables, uint32_t x) {
    const uint32_t c = x >> 24;
    const uint32_t f = (x >> 16) & 0xFFu;
    const double s = tables.cosFine[f] * tables.sinCoarse[c] + tables.cosCoarse[c] * tables.sinFine[f];
    return (static_cast<float>(s) + 1.0f) * 0.5f;
}

void evaluateLfo(LfoState& lfo, const TrigTables& tables, Rand15& random, uint32_t p, int32_t n, float firstInput,
                 int32_t wave, bool waveChanged, uint32_t increment, int32_t rootNote) {
    if (wave >= kFirstPatternWave) {
        lfo.output = evaluatePattern(lfo, p, wave, rootNote);
        return;
    }

    const uint32_t np = ~p;
    const float t = phaseToFloat(p) * k2pow32;
    const float u = phaseToFloat(np) * k2pow32;
    const bool reseed = waveChanged || p < lfo.lastPhase;
    int32_t& s0 = lfo.scratch[0];
    int32_t& s1 = lfo.scratch[1];
    float out = lfo.output;

    switch (wave) {
    case 0:  // SINE
        out = unitSine(tables, p);
        break;
    case 1:  // 2SINE1
        out = (unitSine(tables, p * 4u) + unitSine(tables, p)) * 0.5f;
        break;
    case 2:  // 2SINE2
        out = unitSine(tables, p * 8u) * 0.25f + unitSine(tables, p) * 0.75f;
        break;
    case 3:  // 2SINE3
        out = unitSine(tables, p * 16u) * 0.125f + unitSine(tables, p) * 0.875f;
        break;
    case 4:  // TRI
        out = phaseToFloat(triangleWord(p)) * k2pow31;
        break;
    case 5:  // TRAPEZ
        if (p < kQuarter) out = phaseToFloat(p) * k2pow30;
        else if (p < kHalf) out = 1.0f;
        else if (p < kThreeQuarters) out = 3.0f - phaseToFloat(p) * k2pow30;
        else out = 0.0f;
        break;
    case 6:  // PULSE1
        out = p < kEighth ? 1.0f : 0.0f;
        break;
    case 7:  // PULSE2
        out = p < kQuarter ? 1.0f : 0.0f;
        break;
    case 8:  // SQUARE
        out = p < kHalf ? 1.0f : 0.0f;
        break;
    case 9:  // PULSE3
        out = p < kThreeQuarters ? 1.0f : 0.0f;
        break;
    case 10:  // PULSE4
        out = p < kSevenEighths ? 1.0f : 0.0f;
        break;
    case 11:  // S&H-1: a new level per cycle
        if (reseed) out = randomLevel(random);
        break;
    case 12:  // S&H-2: a walk over sixteen levels, one step per cycle
        if (waveChanged) s0 = random.next() & 15;
        if (p < lfo.lastPhase) s0 = walkSixteen(s0, random);
        out = static_cast<float>(s0) * kFifteenth;
        break;
    case 13:  // RAMP1U
        out = t;
        break;
    case 14:  // RAMP2U
        out = p < kHalf ? phaseToFloat(p) * k2pow31 : 1.0f;
        break;
    case 15:  // RAMP3U
        out = p < kHalf ? 0.0f : phaseToFloat(p * 2u) * k2pow32;
        break;
    case 16:  // RAMP3D
        out = p < kHalf ? phaseToFloat(np * 2u) * k2pow32 : 0.0f;
        break;
    case 17:  // RAMP2D
        out = p < kHalf ? 1.0f : phaseToFloat(np) * k2pow31;
        break;
    case 18:  // RAMP1D
        out = u;
        break;
    case 19:  // 4SAWS1
        out = static_cast<float>((np >> 30) + 1u) * 0.25f * (phaseToFloat(np * 4u) * k2pow32);
        break;
    case 20:  // 4SAWS2
        out = static_cast<float>((p >> 30) + 1u) * 0.25f * (phaseToFloat(p * 4u) * k2pow32);
        break;
    case 21:  // STEP1U
        out = static_cast<float>(p >> 30) * kThird;
        break;
    case 22:  // STEP2U
        out = static_cast<float>(p >> 29) * kSeventh;
        break;
    case 23:  // STEP3U
        out = static_cast<float>(p >> 28) * kFifteenth;
        break;
    case 24:  // STEP3D
        out = static_cast<float>(np >> 28) * kFifteenth;
        break;
    case 25:  // STEP2D
        out = static_cast<float>(np >> 29) * kSeventh;
        break;
    case 26:  // STEP1D
        out = static_cast<float>(np >> 30) * kThird;
        break;
    case 27:  // PTRN-1
        out = bit(0x33FFu, p >> 28);
        break;
    case 28:  // PTRN-2
        out = bit(0x55FFu, p >> 28);
        break;
    case 29:  // PTRN-3
        out = bit(0x6F6Fu, p >> 28);
        break;
    case 30:  // PTRN-4
        out = bit(0x56DBu, p >> 28);
        break;
    case 31: {  // ENV: attack over one LFO cycle, release 32 times slower
        const float x = std::fabs(firstInput);
        const uint32_t d = increment * static_cast<uint32_t>(n);
        if (x > out) out += phaseToFloat(d) * k2pow32;
        else out += phaseToFloat(d >> 5) * -k2pow32;
        if (out < 0.0f) out = 0.0f;
        if (out > 1.0f) out = 1.0f;
        break;
    }
    case 32:  // RECT-1
        out = unitSine(tables, p >> 1) * 2.0f - 1.0f;
        break;
    case 33:  // RECT-2
        out = 2.0f - unitSine(tables, p >> 1) * 2.0f;
        break;
    case 34:  // 16SIN1
        out = (unitSine(tables, p * 16u) - 0.5f) * t + 0.5f;
        break;
    case 35:  // 16SIN2
        out = (unitSine(tables, p * 16u) - 0.5f) * u + 0.5f;
        break;
    case 36:  // SQRTRI
        if (p < kQuarter) out = t + 0.75f;
        else if (p < kHalf) out = u + 0.25f;
        else if (p < kThreeQuarters) out = u - 0.25f;
        else out = t - 0.75f;
        break;
    case 37:  // TRAP-2
        if (p < kQuarter) out = unitSine(tables, np * 2u - kQuarter);
        else if (p < kHalf) out = 1.0f;
        else if (p < kThreeQuarters) out = unitSine(tables, p * 2u + kQuarter);
        else out = 0.0f;
        break;
    case 38: {  // STEPS1: 0, 0.5, 1, 0.5 by quarter
        const uint32_t k = p >> 30;
        out = static_cast<float>(((14u >> k) & 1u) + ((4u >> k) & 1u)) * 0.5f;
        break;
    }
    case 39:  // STEPS2
        out = static_cast<float>(triangleWord(p) >> 29) * kThird;
        break;
    case 40:  // STEPS3
        out = static_cast<float>(triangleWord(p) >> 28) * kSeventh;
        break;
    case 41:  // VCS3-1
        out = p < kHalf ? phaseToFloat(p) * k2pow31 : u;
        break;
    case 42:  // VCS3-2
        out = p < kHalf ? t : phaseToFloat(np) * k2pow31;
        break;
    case 43:  // LINEAR: glides between random levels, each cycle starting where the last ended
        if (reseed) {
            lfo.holdFrom = waveChanged ? randomLevel(random) : lfo.holdTo;
            lfo.holdTo = randomLevel(random);
        }
        out = (lfo.holdTo - lfo.holdFrom) * t + lfo.holdFrom;
        break;
    case 44:  // LIN16: glides one sixteenth per cycle, up or down by a random walk
        if (reseed) {
            s1 = s0;
            if (waveChanged) {
                s0 = random.next() & 15;
                s1 = (s0 - 1 + (random.next() & 2)) & 15;
            } else if (s0 > 14) {
                s0 = 14;
            } else if (s0 == 0) {
                s0 = 1;
            } else {
                s0 += (random.next() & 2) - 1;
            }
        }
        if (static_cast<uint32_t>(s0) > static_cast<uint32_t>(s1))
            out = (static_cast<float>(s1) + t) * 0.0625f;
        else
            out = (static_cast<float>(s1) - t) * 0.0625f;
        break;
    case 45:  // SLOPE: a fresh ramp between two random levels per cycle
        if (reseed) {
            lfo.holdFrom = randomLevel(random);
            lfo.holdTo = randomLevel(random);
        }
        out = (lfo.holdTo - lfo.holdFrom) * t + lfo.holdFrom;
        break;
    case 46: {  // SINXFD: fades from harmonic s0 to harmonic s1 over each cycle
        if (reseed) {
            if (waveChanged) {
                s0 = (random.next() + 1) & 15;
                s1 = (random.next() + 1) & 15;
            } else {
                s0 = s1;
            }
            while (s1 == s0) s1 = (random.next() + 1) & 15;
        }
        const float a = unitSine(tables, static_cast<uint32_t>(s0) * p);
        const float b = unitSine(tables, static_cast<uint32_t>(s1) * p);
        out = (b - a) * t + a;
        break;
    }
    case 47:  // SQR124: a square at 1, 2, 4, 8 or 16 times the rate, chosen per cycle
        if (reseed) s0 = random.next() % 5;
        out = shiftLeft(p, s0) < kHalf ? 1.0f : 0.0f;
        break;
    case 48:  // ON/OFF: on or off for a whole cycle
        if (reseed) s0 = random.next() & 1;
        out = static_cast<float>(s0);
        break;
    case 49:  // ASSYM1
        out = p < kSevenEighths ? t * kEightSevenths : phaseToFloat(np) * k2pow29;
        break;
    case 50:  // ASSYM2
        out = p < kThreeQuarters ? t * kFourThirds : phaseToFloat(np) * k2pow30;
        break;
    case 51:  // ASSYM3
        out = p < kQuarter ? phaseToFloat(p) * k2pow30 : u * kFourThirds;
        break;
    case 52:  // ASSYM4
        out = p < kEighth ? phaseToFloat(p) * k2pow29 : u * kEightSevenths;
        break;
    case 53:  // EXP1UP
        out = fourthPower(t);
        break;
    case 54:  // EXP2UP
        out = 1.0f - fourthPower(u);
        break;
    case 55:  // EXP2DN
        out = 1.0f - fourthPower(t);
        break;
    case 56:  // EXP1DN
        out = fourthPower(u);
        break;
    case 57:  // SAW4UP
        out = phaseToFloat(p ^ 0x3FFFFFFFu) * k2pow32;
        break;
    case 58:  // SAW8UP
        out = phaseToFloat(p ^ 0x1FFFFFFFu) * k2pow32;
        break;
    case 59:  // SAW16U
        out = phaseToFloat(p ^ 0x0FFFFFFFu) * k2pow32;
        break;
    case 60:  // SAW16D
        out = phaseToFloat(p ^ 0xF0000000u) * k2pow32;
        break;
    case 61:  // SAW8DN
        out = phaseToFloat(p ^ 0xE0000000u) * k2pow32;
        break;
    case 62:  // SAW4DN
        out = phaseToFloat(p ^ 0xC0000000u) * k2pow32;
        break;
    case 63:  // 1/F: pink noise with linear glide
        if (waveChanged) seedPink(lfo, random);
        if (p < lfo.lastPhase) renewPinkRow(lfo, random);
        out = (lfo.holdTo - lfo.holdFrom) * t + lfo.holdFrom;
        break;
    default:  // no such wave: the output stays
        break;
    }
    lfo.output = out;
}
