// The instance's set-up, parameter sets, program bank and audio blocks.
#include "core/KeltoCore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "params/ParamDerivation.h"
#include "params/ParamTable.h"
#include "params/ProgramBank.h"

namespace {

constexpr uint8_t kUnbound = 31;  // a map entry that binds no parameter
constexpr float kInitialRate = 44100.0f;

bool isProgramIndex(int32_t index) { return static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumPrograms); }

}  // namespace

// User-interface thread. The steps follow the order in which the parts of an instance depend on
// each other: the tables before any audio, the bank before the first program, the first program
// before the factory bank overwrites the records.
KeltoCore::KeltoCore() {
    buildTrigTables(tables_);
    lfoRandom_.state = initialRandomSeed();
    std::memset(midiMap_, kUnbound, sizeof midiMap_);
    std::memset(leadingBlock_, 0, sizeof leadingBlock_);

    programs_ = new (std::nothrow) ProgramRecord[kNumPrograms];
    if (programs_) {
        for (int32_t p = 0; p < kNumPrograms; ++p) makeFreshRecord(programs_[p]);
        selectProgram(0);
    } else {
        // Without a bank the fresh record's values still apply, in the same order.
        for (int32_t k = 0; k < kNumParams; ++k) setParameter(k, paramTable[k].initial);
    }
    setRate(kInitialRate);
    writeFactoryBank(programs_);
}

// User-interface thread: the bank and the delay rings.
KeltoCore::~KeltoCore() {
    engineRelease(engine_);
    delete[] programs_;
}

ProgramRecord* KeltoCore::currentRecord() {
    const int32_t program = currentProgram_.load(std::memory_order_relaxed);
    return programs_ && isProgramIndex(program) ? &programs_[program] : nullptr;
}

// Either thread (host automation, program selection, MIDI, the editor). The engine picks the new
// targets up at its next control update.
void KeltoCore::setParameter(int32_t index, float value) {
    setParameterValue(params_, lfo_, engine_.phaseFactor.load(std::memory_order_relaxed), currentRecord(), index,
                      value);
    if (!isParamIndex(index)) return;
    if (ParameterObserver* observer = observer_.load(std::memory_order_relaxed)) observer->parameterChanged(index, value);
}

float KeltoCore::parameter(int32_t index) const {
    return isParamIndex(index) ? params_.paramValues[index].load(std::memory_order_relaxed) : 0.0f;
}

const ParamState& KeltoCore::parameterState() const { return params_; }

ParamState& KeltoCore::parameterState() { return params_; }

int32_t KeltoCore::currentProgram() const { return currentProgram_.load(std::memory_order_relaxed); }

// The record's values go through setParameter in index order, so each is stored back into the
// record (a bank value quantised) and WAVE is known when BANK forms the combined wave index.
void KeltoCore::selectProgram(int32_t index) {
    if (!programs_ || !isProgramIndex(index)) return;
    // Whole-value accesses: an audio-thread set may read the index and write the record meanwhile.
    currentProgram_.store(index, std::memory_order_relaxed);
    for (int32_t k = 0; k < kNumParams; ++k)
        setParameter(k, std::atomic_ref<float>(programs_[index].values[k]).load(std::memory_order_relaxed));
}

void KeltoCore::renameProgram(const char* name) {
    if (ProgramRecord* record = currentRecord(); record && name) storeProgramName(*record, name);
}

bool KeltoCore::programName(int32_t index, char* text) const {
    if (!programs_ || !text || !isProgramIndex(index)) return false;
    copyProgramName(programs_[index], text);
    return true;
}

bool KeltoCore::programRecord(int32_t index, ProgramRecord& record) const {
    if (!programs_ || !isProgramIndex(index)) return false;
    for (int32_t k = 0; k < kNumParams; ++k)
        record.values[k] = std::atomic_ref<float>(programs_[index].values[k]).load(std::memory_order_relaxed);
    std::memcpy(record.name, programs_[index].name, sizeof record.name);
    return true;
}

void KeltoCore::setObserver(ParameterObserver* observer) { observer_.store(observer, std::memory_order_relaxed); }

void KeltoCore::setRate(float rate) {
    rate_ = rate;
    engineSetSampleRate(engine_, rate);
}

float KeltoCore::rate() const { return rate_; }

// A failed ring allocation leaves the engine passing audio through. The engine starts afresh, so
// no fade carries over: bypass stands where its switch is.
bool KeltoCore::switchOn() {
    const bool ready = engineResume(engine_, rate_, params_, lfo_);
    bypassLength_ = std::max<int32_t>(1, static_cast<int32_t>(engine_.rateHz / 100.0));
    bypassPosition_ = bypassOn_.load(std::memory_order_relaxed) ? bypassLength_ : 0;
    loopAudible_.store(false, std::memory_order_relaxed);  // the ramps start from zero
    return ready;
}

void KeltoCore::switchOff() { engineSuspend(engine_, lfo_); }
