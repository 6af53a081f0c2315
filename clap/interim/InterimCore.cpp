// Until the format-neutral core lands: the core's calls for the CLAP shell, built from the instance core the VST2 shell uses.
#include "clap/interim/InterimCore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "params/ProgramBank.h"

namespace {

// Keeps live parameters, a program bank and a bypass fade on top of the inherited engine, and
// turns them into a state blob and back. Parameter changes from the host, a controller, a program
// switch or a loaded state all pass through setParameter, which also tells the observer.
// Controller moves additionally leave a bit in a shared mask that nextHostChange drains. Audio
// goes straight to the engine unless a bypass fade is running or held. The rate must be set before
// switchOn, which hands the stored rate to the engine and places the fade.
constexpr uint8_t kMagic[4] = {'K', 'e', 'l', 'S'};
constexpr uint32_t kVersion = 1;

// Writes the low byte first whatever the machine's byte order, and moves the caller's pointer on
// by four: version 1 becomes 1, 0, 0, 0.
void putWord(uint8_t*& at, uint32_t word) {
    for (int b = 0; b < 4; ++b) *at++ = static_cast<uint8_t>(word >> (8 * b));
}

// The byte is widened before the shift, as a byte of 128 or more shifted by 24 would not fit a
// signed int. Nothing checks bounds here; loadState checks the size first.
uint32_t getWord(const uint8_t*& at) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= static_cast<uint32_t>(*at++) << (8 * b);
    return word;
}

}  // namespace

// User-interface thread: the order of the VST2 effect's constructor.
InterimCore::InterimCore() {
    // Records are filled before selectProgram reads them. The factory bank is written last, so the
    // live values set here come from the fresh record of program 0.
    for (ProgramRecord& record : bank) makeFreshRecord(record);
    selectProgram(0);
    setRate(44100.0f);
    writeFactoryBank(bank);
}

InterimCore::~InterimCore() = default;

// Either thread.
void InterimCore::setParameter(int32_t index, float value) {
    // The current program's record goes along with the value, so callers switching programs must
    // store the new number first.
    const int32_t p = program.load(std::memory_order_relaxed);
    storeParameter(index, value, &bank[p]);
    // Runs on the calling thread, which is the audio thread when midiMessage is the caller, so the
    // observer must not block.
    if (observer && index >= 0 && index < kNumParams) observer->parameterChanged(index, value);
}

float InterimCore::parameter(int32_t index) const {
    return index >= 0 && index < kNumParams ? params.paramValues[index].load(std::memory_order_relaxed) : 0.0f;
}

void InterimCore::selectProgram(int32_t index) {
    if (index < 0 || index >= kNumPrograms) return;
    // Stored before the loop, because setParameter looks up the current program; the other order
    // would pair the new values with the old program's record.
    program.store(index, std::memory_order_relaxed);
    for (int32_t k = 0; k < kNumParams; ++k)
        setParameter(k, std::atomic_ref<float>(bank[index].values[k]).load(std::memory_order_relaxed));
}

void InterimCore::renameProgram(const char* name) { storeProgramName(bank[currentProgram()], name); }

bool InterimCore::programName(int32_t index, char* text) const {
    if (index < 0 || index >= kNumPrograms || !text) return false;
    copyProgramName(bank[index], text);
    return true;
}

bool InterimCore::programRecord(int32_t index, ProgramRecord& record) const {
    if (index < 0 || index >= kNumPrograms) return false;
    record = bank[index];
    return true;
}

// Audio thread.
bool InterimCore::midiMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    int32_t index = -1;
    float value = 0.0f;
    if (!controlChange(status, data1, data2, index, value)) return false;
    setParameter(index, value);
    // Marked after the value is stored. Several moves before the next nextHostChange share one
    // bit, so the host gets the latest value, not each step.
    changed.fetch_or(1u << index, std::memory_order_relaxed);
    return true;
}

void InterimCore::aimLearn(int32_t index, float value) {
    if (index < 0 || index >= kNumParams) return;
    // Sets the value without marking a change, so nextHostChange does not report it.
    learnTarget.store(index, std::memory_order_relaxed);
    setParameter(index, value);
}

bool InterimCore::nextHostChange(int32_t& index, float& value) {
    uint32_t marks = changed.load(std::memory_order_relaxed);
    if (marks == 0) return false;
    // Takes the lowest marked parameter: with bits 2 and 4 set, this call answers 2 and the next
    // one 4.
    index = std::countr_zero(marks);
    // Cleared before the value is read, so a controller move arriving in between sets the bit
    // again and is reported by a later call. Clearing one bit atomically keeps marks made
    // meanwhile for other parameters.
    changed.fetch_and(~(1u << index), std::memory_order_relaxed);
    value = parameter(index);
    return true;
}

void InterimCore::setRate(float rate) {
    hostRate = rate;
    KeltoCore::setRate(rate);
    // Ten milliseconds in frames: 441 at 44100, 480 at 48000. At least 1, because process divides
    // by it.
    fadeFrames = std::max(1, static_cast<int32_t>(std::lround(rate * 0.01f)));
}

bool InterimCore::switchOn() {
    // Starts at the settled end of the fade, so switching on with bypass set gives dry sound at
    // once instead of fading into it.
    fadePosition = bypass() ? fadeFrames : 0;
    return KeltoCore::switchOn(hostRate);
}

void InterimCore::switchOff() { KeltoCore::switchOff(); }

void InterimCore::askHost(void* context, TransportInfo& info) {
    // The context is the InterimCore that process passed, not the host's own context, which is
    // kept in hostContext.
    auto* self = static_cast<InterimCore*>(context);
    info = TransportInfo{};
    if (!self->hostQuery) return;
    HostTransport transport;
    self->hostQuery(self->hostContext, transport);
    // A field the host left out gets no valid flag, so its default is not mistaken for a real
    // position or tempo.
    if (transport.tempo) {
        info.flags |= kTransportTempoValid;
        info.tempo = *transport.tempo;
    }
    if (transport.quarters) {
        info.flags |= kTransportPpqPosValid;
        info.ppqPos = *transport.quarters;
    }
}

// Audio thread. The dry input is kept per frame only while a bypass fade runs or holds.
void InterimCore::process(const float* const in[2], float* const out[2], int32_t frames, HostTransportQuery query,
                          void* context) {
    // Kept in members because the engine's callback has room for just one context; askHost reads
    // them during processBlock.
    hostQuery = query;
    hostContext = context;
    // Read once, so a bypass switched during this call takes effect at the next one and the fade
    // keeps one direction throughout.
    const bool wantBypass = bypass();
    if (fadePosition == 0 && !wantBypass) {
        processBlock(in, out, frames, query ? &askHost : nullptr, this);
        return;
    }
    // In place or not, the dry input must survive the engine: go in small pieces.
    constexpr int32_t kPiece = 64;
    float dry[2][kPiece];
    for (int32_t done = 0; done < frames;) {
        // 100 frames run as 64 and then 36.
        const int32_t n = std::min(kPiece, frames - done);
        for (int c = 0; c < 2; ++c) std::memcpy(dry[c], in[c] + done, sizeof(float) * static_cast<size_t>(n));
        const float* pieceIn[2] = {dry[0], dry[1]};
        float* pieceOut[2] = {out[0] + done, out[1] + done};
        // The engine keeps running even when fully bypassed, so its state moves on with the input
        // and is current when bypass ends.
        processBlock(pieceIn, pieceOut, n, query ? &askHost : nullptr, this);
        for (int32_t i = 0; i < n; ++i) {
            // Moves one step per frame and stops at the end; a reversed switch continues from the
            // present position, so the mix does not jump.
            if (wantBypass && fadePosition < fadeFrames) ++fadePosition;
            if (!wantBypass && fadePosition > 0) --fadePosition;
            // Linear: with 441 fade frames, position 147 gives one third dry and two thirds engine
            // output.
            const float dryShare = static_cast<float>(fadePosition) / static_cast<float>(fadeFrames);
            for (int c = 0; c < 2; ++c) pieceOut[c][i] = pieceOut[c][i] * (1.0f - dryShare) + dry[c][i] * dryShare;
        }
        done += n;
    }
}

bool InterimCore::ringsOn() const {
    return parameter(kFeedback) > 0.0f || parameter(kDelayMix) > 0.0f;
}

size_t InterimCore::saveState(uint8_t* out, size_t capacity) const {
    // Either the whole blob is written or nothing; 0 means failure.
    if (!out || capacity < kStateSize) return 0;
    uint8_t* at = out;
    std::memcpy(at, kMagic, 4);
    at += 4;
    putWord(at, kVersion);
    // Floats are stored as their exact bits, so a reload restores them without rounding. The total
    // is 4 + 4 + 92 + 4 + 32 * 116 = 3816 bytes, and adding a field here means changing kStateSize
    // and loadState too.
    for (int32_t k = 0; k < kNumParams; ++k) putWord(at, std::bit_cast<uint32_t>(parameter(k)));
    putWord(at, static_cast<uint32_t>(currentProgram()));
    for (const ProgramRecord& record : bank) {
        // Stored values are read atomically since another thread may be setting them; atomic_ref
        // needs a non-const float, hence the cast, and nothing is written.
        for (int32_t k = 0; k < kNumParams; ++k)
            putWord(at, std::bit_cast<uint32_t>(std::atomic_ref<float>(const_cast<float&>(record.values[k])).load(
                            std::memory_order_relaxed)));
        std::memcpy(at, record.name, sizeof record.name);
        at += sizeof record.name;
    }
    return kStateSize;
}

StateResult InterimCore::loadState(const uint8_t* data, size_t size) {
    // Eight bytes cover the mark and the version, enough to tell a foreign or newer blob before
    // the full size is demanded.
    if (!data || size < 8) return StateResult::tooShort;
    if (std::memcmp(data, kMagic, 4) != 0) return StateResult::foreign;
    const uint8_t* at = data + 4;
    const uint32_t version = getWord(at);
    // Comes before the size checks, so a newer blob of another length is reported as newer, not as
    // too short or damaged.
    if (version > kVersion) return StateResult::newerVersion;
    if (size < kStateSize) return StateResult::tooShort;
    if (version != kVersion || size != kStateSize) return StateResult::damaged;
    // Everything is decoded into locals first; a refusal at any later check leaves the bank and
    // live values untouched.
    float values[kNumParams];
    for (float& v : values) {
        v = std::bit_cast<float>(getWord(at));
        if (!std::isfinite(v)) return StateResult::damaged;
    }
    const uint32_t current = getWord(at);
    // The unsigned comparison also refuses a stored negative number: -1 reads as 4294967295.
    if (current >= static_cast<uint32_t>(kNumPrograms)) return StateResult::damaged;
    ProgramRecord records[kNumPrograms];
    for (ProgramRecord& record : records) {
        for (float& v : record.values) {
            v = std::bit_cast<float>(getWord(at));
            if (!std::isfinite(v)) return StateResult::damaged;
        }
        std::memcpy(record.name, at, sizeof record.name);
        at += sizeof record.name;
    }
    // From here on nothing can fail. Bank and program number are replaced before the live values,
    // so setParameter works with the restored program's record; the live values are applied last
    // because they are saved apart from the bank.
    for (int32_t p = 0; p < kNumPrograms; ++p) bank[p] = records[p];
    program.store(static_cast<int32_t>(current), std::memory_order_relaxed);
    for (int32_t k = 0; k < kNumParams; ++k) setParameter(k, values[k]);
    return StateResult::loaded;
}
