// The format-neutral instance: parameters, programs, MIDI control and learn, state, and audio blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "dsp/Engine.h"
#include "dsp/Transport.h"
#include "mod/LfoState.h"
#include "mod/Rand15.h"
#include "params/ParamIndex.h"
#include "params/ParamState.h"
#include "params/ProgramRecord.h"
#include "trig/TrigTables.h"

// Told of every parameter set, on the thread of the set (the audio thread for automation and
// controllers): it may only store values and marks. The editor implements it.
class ParameterObserver {
public:
    virtual ~ParameterObserver() = default;
    virtual void parameterChanged(int32_t index, float value) = 0;
};

// The host's transport as a shell reports it at a control update (dsp/Transport.h: HostTransport
// and TransportQuery, which the engine reads); absent fields are unknown.

// What loading a state blob did. Every result but `loaded` left the instance as it was.
enum class StateResult : int32_t { loaded, tooShort, foreign, newerVersion, damaged };

// One plug-in instance for every format. Each shell holds one and only translates its host's calls
// into these; for equal calls every format gives the same bits.
class KeltoCore {
public:
    // User-interface thread: the fresh bank with program 0 applied, the tables, the rate 44100,
    // then the factory bank written into the records (not applied). The controller file is read
    // by the shell (readControllerFile), so tests can start without it.
    KeltoCore();
    ~KeltoCore();
    KeltoCore(const KeltoCore&) = delete;
    KeltoCore& operator=(const KeltoCore&) = delete;

    // ---- parameters (normalised values) ----
    // Either thread. Stored (an LFO bank quantised) here and in the current program's record,
    // derived at once, and the observer told. An index outside 0-22 changes nothing.
    void setParameter(int32_t index, float value);
    // Any thread; 0 outside 0-22.
    float parameter(int32_t index) const;
    // The values and display context the value texts read (formatParameterDisplay and the editor).
    const ParamState& parameterState() const;
    ParamState& parameterState();

    // ---- programs (user-interface thread) ----
    int32_t currentProgram() const;
    // Applies the record's values through setParameter in index order; ignored out of range.
    void selectProgram(int32_t index);
    // The current program's name: at most 24 characters kept.
    void renameProgram(const char* name);
    // Writes at most 24 characters and a zero (25 bytes); false out of range.
    bool programName(int32_t index, char* text) const;
    // A copy of record `index` (false out of range).
    bool programRecord(int32_t index, ProgramRecord& record) const;

    // ---- MIDI control and learn ----
    // Audio thread: one MIDI message. A control change on any channel learns (learn on, a target
    // aimed), then sets the parameter its controller is bound to, which is recorded as a change
    // the host must hear of. True when a parameter was set.
    bool midiMessage(uint8_t status, uint8_t data1, uint8_t data2);
    // User-interface thread (the editor's MIDI LEARN button and controls).
    void setLearnMode(bool on);
    bool learnMode() const;
    // The next learned controller drives `index`; the value is set without telling the host.
    void aimLearn(int32_t index, float value);
    // User-interface thread, at the shell's construction and destruction: the per-user controller
    // file shared by every format. True when read, or written in full.
    bool readControllerFile();
    bool writeControllerFile();

    // ---- parameter changes the host must hear of ----
    // Audio thread: the next parameter a controller moved since the last drain, with its current
    // value, in index order; false when none is left. Lock-free, no allocation.
    bool nextHostChange(int32_t& index, float& value);

    // ---- switching and audio ----
    // Not while audio runs.
    void setRate(float rate);
    float rate() const;
    // False when a delay ring could not be had (the engine then passes audio through).
    bool switchOn();
    void switchOff();
    // Audio thread: one block; `query` answers the engine's control updates (null: no time).
    void process(const float* const in[2], float* const out[2], int32_t frames, TransportQuery query,
                 void* context);
    // Any thread: true while the feedback loop (FEEDBACK, through which alone the delays and D-MIX
    // reach the output) can still make the output ring on after the input stops: its target or
    // the engine's ramped gain is above -180 dB. A NaN target, which the engine does not take up,
    // counts as what the engine holds.
    bool ringsOn() const;

    // ---- bypass (formats with a bypass parameter) ----
    // Either thread. The output cross-fades to the dry input over 10 ms while the engine runs on;
    // with bypass off and no fade under way the output is the engine's, bit for bit.
    void setBypass(bool on);
    bool bypass() const;

    // ---- instance state (user-interface thread; safe while audio runs) ----
    // One versioned little-endian blob: magic, version, current values, current program, the 32
    // records with their names.
    static constexpr size_t kStateSize = 4 + 4 + 4 * 23 + 4 + 32 * (4 * 23 + 24);
    // Writes kStateSize bytes; returns the count written (0 when capacity is short).
    size_t saveState(uint8_t* out, size_t capacity) const;
    // Rejects a short, foreign, damaged or newer blob and changes nothing then.
    StateResult loadState(const uint8_t* data, size_t size);

    // User-interface thread: who hears of parameter sets (null: nobody).
    void setObserver(ParameterObserver* observer);

private:
    // Tests reach the fields through it (tests/support/CoreProbe.h).
    friend struct KeltoCoreProbe;

    // The current program's record, or null without a bank or with an index out of range. Any
    // thread: the index is read whole.
    ProgramRecord* currentRecord();

    ParamState params_;
    TrigTables tables_;
    EngineState engine_;
    LfoState lfo_[2];   // LFO 1 drives the left channel, LFO 2 the right
    Rand15 lfoRandom_;  // the audio thread's own generator for the random shapes
    float rate_ = 44100.0f;  // as the host gave it; the engine takes only a usable one

    // The bank of 32, owned; null only when it could not be allocated (every program call is then
    // ignored and names read as empty). The current index changes on the user-interface thread
    // while the audio thread's sets read it.
    ProgramRecord* programs_ = nullptr;
    std::atomic<int32_t> currentProgram_{0};

    uint8_t midiMap_[128];       // 32 + parameter index binds a controller; below 32 (or 128 and up) unbound
    uint8_t leadingBlock_[64];   // head of the controller file, written back as read
    std::atomic<int32_t> learnMode_{0};     // 1: on; written by the editor, read by midiMessage
    std::atomic<int32_t> learnTarget_{-1};  // parameter for the next learned controller, -1 for none

    // Controller sets the host is still to hear of: one bit per parameter and the value the
    // controller set (the audio thread writes and drains both).
    std::atomic<uint32_t> hostChanges_{0};
    std::atomic<float> hostChangeValues_[kNumParams] = {};

    std::atomic<ParameterObserver*> observer_{nullptr};

    // The audio path once bypass is on or fading: the engine's output blended with the dry input,
    // which is copied first since the output may be the input (audio thread).
    void processBypassed(const float* const in[2], float* const out[2], int32_t frames, bool on,
                         const EngineLinks& links);

    static constexpr int32_t kDryFrames = 256;  // a multiple of the engine's sub-block: slicing changes no bit
    std::atomic<bool> bypassOn_{false};
    int32_t bypassLength_ = 441;  // frames of the 10 ms fade, from the engine's rate at switchOn
    int32_t bypassPosition_ = 0;  // audio thread: 0 the engine's output, bypassLength_ the dry input
    float dry_[2][kDryFrames] = {};

    // -180 dB: a loop gain below it (a ramp's rounding remainder) leaves nothing to hear.
    static constexpr double kInaudibleGain = 1e-9;
    // Written by the audio thread after each block: the engine's ramped loop gain is above it.
    std::atomic<bool> loopAudible_{false};
};
