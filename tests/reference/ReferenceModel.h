// A plain, scalar second model of Kelto's whole signal path, written for clarity, not speed:
// parameter derivations, reset, sub-block schedule, LFOs, notches, shifter and feedback delay.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

// What the host answers to a time-information request at a control update.
struct HostTime {
    bool available = false;  // false: no answer at all
    int32_t flags = 0;       // 0x400 tempo valid, 0x200 quarter-note position valid
    double tempo = 0.0;
    double ppqPos = 0.0;
};

// The 15-bit generator the random LFO shapes draw from, one per instance.
struct Random15 {
    uint32_t state = 0;
    int32_t draw() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFFu);
    }
};

struct ModelLfo {
    // settings derived from the parameters
    uint32_t increment = 0;
    double syncRate = 0.0;
    int32_t sync = 0;
    int32_t wave = 0;
    int32_t waveChanged = 1;
    float amountCubed = 0.0f;
    int32_t rootNote = 0;
    uint32_t phaseOffset = 0;
    // clock and shape state
    uint32_t phase = 0;
    uint32_t lastPhase = 0;
    float output = 0.0f;
    float holdFrom = 0.0f;
    float holdTo = 0.0f;
    int32_t scratch[7] = {};
    uint32_t pinkCount = 0;
    int32_t pinkSum = 0;
};

class Model {
public:
    // `seed` is the generator's first state (the module takes it from KELTO_SEED).
    explicit Model(uint32_t seed);

    void setSampleRate(float rate);
    void resume();
    void suspend();
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;

    // One host block; `time` is what the host answers at control updates.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int32_t frames,
                 const HostTime& time);

    // Exposed for tests that look inside.
    const ModelLfo& lfo(int b) const { return lfos[b]; }
    int32_t oscIncrement(int c) const { return lastOscIncrement[c]; }

private:
    void controlUpdate(const HostTime& time);
    float unitSine(uint32_t x) const;
    void evaluateLfo(ModelLfo& l, int32_t n, float firstInput);
    uint32_t freeIncrement(float rateValue) const;

    Random15 random;

    float params[23] = {};
    float sampleRate = 44100.0f;

    // derived from the parameters
    double shiftTarget = 0.0;
    int32_t notchCount = 0;
    double feedbackTarget = 0.0;
    int32_t rangeLow = 0;
    double invertTarget = 1.0;
    int32_t lrLock = 0;
    double delayBeats[2] = {};
    ModelLfo lfos[2];

    // tables
    double sinCoarse[256], cosCoarse[256], sinFine[256], cosFine[256];

    // rate-derived
    double rateHz = 44100.0;
    double phaseFactor = 4294967296.0 / 44100.0;
    double fadeStep = 0.0;
    double hilbertCoef[12] = {};
    int32_t delayBufferLength = 0;

    // ramps
    double shiftSmoothed = 0, shiftStep = 0;
    double mixSmoothed = 0, mixStep = 0;
    double feedbackSmoothed = 0, feedbackStep = 0;
    double invertSmoothed = 0, invertStep = 0;
    double crossfeedSmoothed = 0, crossfeedStep = 0;
    double delayMixSmoothed = 0, delayMixStep = 0;

    // signal state: [channel][path A/B][stage], previous input and previous output
    double hilbertX1[2][2][6] = {}, hilbertY1[2][2][6] = {};
    double notchX1[2][33] = {}, notchY1[2][33] = {};
    double shifted[2] = {};
    uint32_t oscPhase[2] = {};
    int32_t notchActive = 0, notchPrevious = 0;
    double notchFade = 0.0;
    std::vector<double> delayBuffer[2];
    int32_t writeIndex = 0;
    int32_t delayLength[2] = {}, delayLengthTarget[2] = {};
    double delayFade[2] = {};
    double delayOut[2] = {};
    double denormalOffset = 1.0e-18;
    uint32_t controlCounter = 0;

    int32_t lastOscIncrement[2] = {};
};

}  // namespace reference
