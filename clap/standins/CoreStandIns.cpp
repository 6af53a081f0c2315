// Until the core's own arrive: the core members the CLAP shell calls that its branch does not define yet, each built only while missing.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/KeltoCore.h"
#include "params/ProgramBank.h"

#if KELTO_STANDIN_RINGS_ON
// Any thread.
bool KeltoCore::ringsOn() const { return parameter(kFeedback) > 0.0f || parameter(kDelayMix) > 0.0f; }
#endif

#if KELTO_STANDIN_BYPASS
// Either thread. Without the core's cross-fade the engine's output stays as it is.
void KeltoCore::setBypass(bool) {}
bool KeltoCore::bypass() const { return false; }
#endif

#if KELTO_STANDIN_STATE
namespace {

// The last byte differs from the magic in core/CoreState.cpp, so each loader answers foreign to a
// blob the other one wrote.
constexpr uint8_t kMagic[4] = {'K', 'e', 'l', 'S'};
constexpr uint32_t kVersion = 1;

void putWord(uint8_t*& at, uint32_t word) {
    for (int b = 0; b < 4; ++b) *at++ = static_cast<uint8_t>(word >> (8 * b));
}

// Reads the low byte first on any machine and moves the caller's cursor on by 4. It checks no
// bounds, so the blob's size must be known beforehand. The cast precedes the shift because a
// promoted byte shifted by 24 could reach the sign bit of an int.
uint32_t getWord(const uint8_t*& at) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= static_cast<uint32_t>(*at++) << (8 * b);
    return word;
}

}  // namespace

// Writes 104 bytes of header, current values and program index, then 32 records of 116 bytes, 3816
// in all. It writes nothing and returns 0 for a null buffer, a short one or an instance without a
// bank.
size_t KeltoCore::saveState(uint8_t* out, size_t capacity) const {
    if (!out || capacity < kStateSize || !programs_) return 0;
    uint8_t* at = out;
    std::memcpy(at, kMagic, 4);
    at += 4;
    putWord(at, kVersion);
    for (int32_t k = 0; k < kNumParams; ++k) putWord(at, std::bit_cast<uint32_t>(parameter(k)));
    putWord(at, static_cast<uint32_t>(currentProgram()));
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        for (int32_t k = 0; k < kNumParams; ++k)
            putWord(at, std::bit_cast<uint32_t>(
                            std::atomic_ref<float>(programs_[p].values[k]).load(std::memory_order_relaxed)));
        std::memcpy(at, programs_[p].name, sizeof programs_[p].name);
        at += sizeof programs_[p].name;
    }
    return kStateSize;
}

StateResult KeltoCore::loadState(const uint8_t* data, size_t size) {
    if (!data || size < 8) return StateResult::tooShort;
    if (std::memcmp(data, kMagic, 4) != 0) return StateResult::foreign;
    const uint8_t* at = data + 4;
    const uint32_t version = getWord(at);
    // The version is judged before the full size, since a newer layout may have another length and
    // should be reported as newer, not as too short.
    if (version > kVersion) return StateResult::newerVersion;
    if (size < kStateSize) return StateResult::tooShort;
    if (version != kVersion || size != kStateSize || !programs_) return StateResult::damaged;
    float values[kNumParams];
    for (float& v : values) {
        v = std::bit_cast<float>(getWord(at));
        if (!std::isfinite(v)) return StateResult::damaged;
    }
    const uint32_t current = getWord(at);
    // The unsigned comparison also rejects a negative index, which reads back as a very large
    // number.
    if (current >= static_cast<uint32_t>(kNumPrograms)) return StateResult::damaged;
    // The records are decoded into a local array first, so a value that is not finite in the last
    // one still leaves the bank untouched.
    ProgramRecord records[kNumPrograms];
    for (ProgramRecord& record : records) {
        for (float& v : record.values) {
            v = std::bit_cast<float>(getWord(at));
            if (!std::isfinite(v)) return StateResult::damaged;
        }
        std::memcpy(record.name, at, sizeof record.name);
        at += sizeof record.name;
    }
    for (int32_t p = 0; p < kNumPrograms; ++p)
        for (int32_t k = 0; k < kNumParams; ++k)
            std::atomic_ref<float>(programs_[p].values[k]).store(records[p].values[k], std::memory_order_relaxed);
    for (int32_t p = 0; p < kNumPrograms; ++p) std::memcpy(programs_[p].name, records[p].name, sizeof records[p].name);
    // The index is stored before the sets because setParameter also writes each value into the
    // current program's record; in the other order the values would land in the program selected
    // before the load.
    currentProgram_.store(static_cast<int32_t>(current), std::memory_order_relaxed);
    for (int32_t k = 0; k < kNumParams; ++k) setParameter(k, values[k]);
    return StateResult::loaded;
}
#endif
