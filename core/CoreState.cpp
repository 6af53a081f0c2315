// The instance's state as one versioned little-endian blob.
#include <cmath>
#include <cstring>

#include "core/KeltoCore.h"
#include "params/ParamIndex.h"

namespace {

constexpr uint8_t kMagic[4] = {'K', 'e', 'l', 't'};
constexpr uint32_t kVersion = 1;
// A record is 23 floats and a 24-byte name, 116 bytes, so record 2 starts 232 bytes after the
// first one.
constexpr size_t kRecordSize = 4 * kNumParams + 24;

void putWord(uint8_t*& at, uint32_t word) {
    for (int i = 0; i < 4; ++i) *at++ = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t getWord(const uint8_t*& at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(*at++) << (8 * i);
    return word;
}

// Stores the bit pattern, not a converted number, so the value comes back exactly: 1.0 is
// 0x3F800000 and is written as 00 00 80 3F.
void putFloat(uint8_t*& at, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    putWord(at, bits);
}

float getFloat(const uint8_t*& at) {
    const uint32_t bits = getWord(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

}  // namespace

size_t KeltoCore::saveState(uint8_t* out, size_t capacity) const {
    if (!out || capacity < kStateSize) return 0;
    uint8_t* at = out;
    std::memcpy(at, kMagic, 4);
    at += 4;
    putWord(at, kVersion);
    for (int32_t k = 0; k < kNumParams; ++k) putFloat(at, parameter(k));
    putWord(at, static_cast<uint32_t>(currentProgram()));
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        // The record starts zeroed because programRecord leaves it alone when there is no bank;
        // the blob then carries zeros and empty names and keeps its full size.
        ProgramRecord record{};
        programRecord(p, record);
        for (int32_t k = 0; k < kNumParams; ++k) putFloat(at, record.values[k]);
        std::memcpy(at, record.name, 24);
        at += 24;
    }
    return static_cast<size_t>(at - out);
}

// Everything is checked before anything is changed. The records are written first, then the
// current values go through setParameter (which also stores them in the current record), then the
// current record is written again, as it may have held other values than the current ones.
StateResult KeltoCore::loadState(const uint8_t* data, size_t size) {
    if (!data || size < 8) return StateResult::tooShort;
    if (std::memcmp(data, kMagic, 4) != 0) return StateResult::foreign;
    const uint8_t* at = data + 4;
    const uint32_t version = getWord(at);
    if (version > kVersion) return StateResult::newerVersion;
    if (version == 0) return StateResult::damaged;
    if (size < kStateSize) return StateResult::tooShort;
    if (size > kStateSize) return StateResult::damaged;
    if (!programs_) return StateResult::damaged;

    float values[kNumParams];
    for (float& v : values) v = getFloat(at);
    const uint32_t program = getWord(at);
    // Marks the start of the records so that they can be read twice, once to check them and once
    // to write them, without a decoded copy of the bank.
    const uint8_t* records = at;
    bool finite = program < static_cast<uint32_t>(kNumPrograms);
    for (float v : values) finite = finite && std::isfinite(v);
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        const uint8_t* r = records + p * kRecordSize;
        // Once finite is false, getFloat is skipped and r stops moving. That does no harm, as r is
        // set anew for each record and finite cannot become true again.
        for (int32_t k = 0; k < kNumParams; ++k) finite = finite && std::isfinite(getFloat(r));
    }
    if (!finite) return StateResult::damaged;

    // Copies one record from the blob into the bank. The float stores are atomic because a
    // parameter set on the audio thread may touch the same record; after the 23 reads r stands at
    // the name.
    auto writeRecord = [&](int32_t p) {
        const uint8_t* r = records + p * kRecordSize;
        for (int32_t k = 0; k < kNumParams; ++k)
            std::atomic_ref<float>(programs_[p].values[k]).store(getFloat(r), std::memory_order_relaxed);
        std::memcpy(programs_[p].name, r, 24);
    };
    for (int32_t p = 0; p < kNumPrograms; ++p) writeRecord(p);
    // The new index must be in place before the sets below, which also write into the record it
    // selects. Otherwise they would overwrite the record of the program that was current before.
    currentProgram_.store(static_cast<int32_t>(program), std::memory_order_relaxed);
    for (int32_t k = 0; k < kNumParams; ++k) setParameter(k, values[k]);
    writeRecord(static_cast<int32_t>(program));
    return StateResult::loaded;
}
