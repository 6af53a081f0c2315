// The shared instance core: set-up, parameter sets, MIDI control changes and learn, and audio blocks.
#include "plugin/KeltoCore.h"

#include <bit>
#include <cstring>

#include "params/ParamDerivation.h"

namespace {

// The float nearest to 1/127: 127 x this is exactly 1.0 in single precision.
constexpr float kControllerScale = std::bit_cast<float>(0x3C010204u);
static_assert(127.0f * kControllerScale == 1.0f);

constexpr uint8_t kControlChange = 0xB0;
constexpr int8_t kFirstBinding = 32;  // map entry 32 + p binds parameter p
constexpr uint8_t kUnbound = 31;

}  // namespace

// User-interface thread. Only what no later step depends on: the shells apply their first values,
// set the rate and read the user data file in their own order.
KeltoCore::KeltoCore() {
    buildTrigTables(tables);
    lfoRandom.state = initialRandomSeed();
    std::memset(midiMap, kUnbound, sizeof midiMap);
    std::memset(leadingBlock, 0, sizeof leadingBlock);
}

// User-interface thread: the delay rings.
KeltoCore::~KeltoCore() { engineRelease(engine); }

void KeltoCore::storeParameter(int32_t index, float value, ProgramRecord* record) {
    setParameterValue(params, lfo, engine.phaseFactor.load(std::memory_order_relaxed), record, index, value);
}

// Constant work, no allocation, no lock: the learn fields are relaxed atomics that the editor
// writes on the user-interface thread.
bool KeltoCore::controlChange(uint8_t status, uint8_t controller, uint8_t data, int32_t& parameter, float& value) {
    // Any of the 16 channels: only the message kind in the high nibble counts.
    if ((status & 0xF0) != kControlChange) return false;
    controller &= 0x7F;

    // Learn binds the controller and keeps learn on. The exchange leaves a target that the editor
    // set meanwhile for the next controller.
    if (learnMode.load(std::memory_order_relaxed) == 1) {
        int32_t target = learnTarget.load(std::memory_order_relaxed);
        if (target >= 0 && target < kNumParams) {
            midiMap[controller] = static_cast<uint8_t>(target + kFirstBinding);
            learnTarget.compare_exchange_strong(target, -1, std::memory_order_relaxed);
        }
    }

    // Entries are signed bytes: 128-255 are negative and bind nothing, like 55-127.
    parameter = static_cast<int8_t>(midiMap[controller]) - kFirstBinding;
    if (parameter < 0 || parameter >= kNumParams) return false;
    value = static_cast<float>(data & 0x7Fu) * kControllerScale;
    return true;
}

void KeltoCore::setRate(float rate) { engineSetSampleRate(engine, rate); }

// A failed ring allocation leaves the engine passing audio through.
bool KeltoCore::switchOn(float rate) { return engineResume(engine, rate, params, lfo); }

void KeltoCore::switchOff() { engineSuspend(engine, lfo); }

void KeltoCore::processBlock(const float* const in[2], float* const out[2], int32_t frames,
                             TransportQuery queryTransport, void* transportContext) {
    const EngineLinks links{&tables, &params, lfo, &lfoRandom, queryTransport, transportContext};
    engineProcess(engine, links, in, out, frames);
}
