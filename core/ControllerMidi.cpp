// MIDI control of the parameters: control changes through the controller map, learning new
// bindings, and the record of the sets the host is still to hear of.
#include <bit>

#include "core/KeltoCore.h"

namespace {

// The float nearest to 1/127: 127 x this is exactly 1.0 in single precision.
constexpr float kControllerScale = std::bit_cast<float>(0x3C010204u);
static_assert(127.0f * kControllerScale == 1.0f);

constexpr uint8_t kControlChange = 0xB0;
constexpr int8_t kFirstBinding = 32;  // map entry 32 + p binds parameter p

}  // namespace

// Constant work, no allocation, no lock: the learn fields are relaxed atomics that the editor
// writes on the user-interface thread.
bool KeltoCore::midiMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    // Any of the 16 channels: only the message kind in the high nibble counts.
    if ((status & 0xF0) != kControlChange) return false;
    const uint8_t controller = data1 & 0x7F;

    // Learn binds the controller and keeps learn on. The exchange leaves a target that the editor
    // set meanwhile for the next controller.
    if (learnMode_.load(std::memory_order_relaxed) == 1) {
        int32_t target = learnTarget_.load(std::memory_order_relaxed);
        if (target >= 0 && target < kNumParams) {
            midiMap_[controller] = static_cast<uint8_t>(target + kFirstBinding);
            learnTarget_.compare_exchange_strong(target, -1, std::memory_order_relaxed);
        }
    }

    // Entries are signed bytes: 128-255 are negative and bind nothing, like 55-127.
    const int32_t parameter = static_cast<int8_t>(midiMap_[controller]) - kFirstBinding;
    if (parameter < 0 || parameter >= kNumParams) return false;
    const float value = static_cast<float>(data2 & 0x7Fu) * kControllerScale;
    setParameter(parameter, value);
    hostChangeValues_[parameter].store(value, std::memory_order_relaxed);
    hostChanges_.fetch_or(1u << parameter, std::memory_order_relaxed);
    return true;
}

void KeltoCore::setLearnMode(bool on) { learnMode_.store(on ? 1 : 0, std::memory_order_relaxed); }

bool KeltoCore::learnMode() const { return learnMode_.load(std::memory_order_relaxed) == 1; }

// The host is not told: the value only shows which parameter the next learned controller drives.
// The target is kept as given; midiMessage ignores one outside the table.
void KeltoCore::aimLearn(int32_t index, float value) {
    learnTarget_.store(index, std::memory_order_relaxed);
    setParameter(index, value);
}

bool KeltoCore::nextHostChange(int32_t& index, float& value) {
    const uint32_t pending = hostChanges_.load(std::memory_order_relaxed);
    if (pending == 0) return false;
    const int32_t first = std::countr_zero(pending);
    hostChanges_.fetch_and(~(1u << first), std::memory_order_relaxed);
    index = first;
    value = hostChangeValues_[first].load(std::memory_order_relaxed);
    return true;
}
