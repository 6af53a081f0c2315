// Until the format-neutral core lands: the core's interface for the CLAP shell, over the VST2 and LV2 shells' shared instance core.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "plugin/KeltoCore.h"

// The host's transport at a control update, as the format-neutral core will take it; absent
// fields are unknown.
struct HostTransport {
    std::optional<double> tempo;     // quarter notes per minute
    std::optional<double> quarters;  // song position in quarter notes
    bool playing = false;
};
using HostTransportQuery = void (*)(void* context, HostTransport& transport);

class ParameterObserver {
public:
    virtual ~ParameterObserver() = default;
    virtual void parameterChanged(int32_t index, float value) = 0;
};

enum class StateResult : int32_t { loaded, tooShort, foreign, newerVersion, damaged };

// Same calls and thread rules as the format-neutral core; the bank, learn marks, state blob and
// bypass fade live here until then.
class InterimCore : private KeltoCore {
public:
    InterimCore();
    ~InterimCore();

    void setParameter(int32_t index, float value);
    float parameter(int32_t index) const;
    const ParamState& parameterState() const { return params; }
    ParamState& parameterState() { return params; }

    int32_t currentProgram() const { return program.load(std::memory_order_relaxed); }
    void selectProgram(int32_t index);
    void renameProgram(const char* name);
    bool programName(int32_t index, char* text) const;
    bool programRecord(int32_t index, ProgramRecord& record) const;

    bool midiMessage(uint8_t status, uint8_t data1, uint8_t data2);
    void setLearnMode(bool on) { KeltoCore::learnMode.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool learnMode() const { return KeltoCore::learnMode.load(std::memory_order_relaxed) == 1; }
    void aimLearn(int32_t index, float value);
    bool readControllerFile() { return readUserData(); }
    bool writeControllerFile() { return writeUserData(); }

    bool nextHostChange(int32_t& index, float& value);

    void setRate(float rate);
    float rate() const { return hostRate; }
    bool switchOn();
    void switchOff();
    void process(const float* const in[2], float* const out[2], int32_t frames, HostTransportQuery query,
                 void* context);
    bool ringsOn() const;

    void setBypass(bool on) { bypassOn.store(on, std::memory_order_relaxed); }
    bool bypass() const { return bypassOn.load(std::memory_order_relaxed); }

    static constexpr size_t kStateSize = 4 + 4 + 4 * 23 + 4 + 32 * (4 * 23 + 24);
    size_t saveState(uint8_t* out, size_t capacity) const;
    StateResult loadState(const uint8_t* data, size_t size);

    void setObserver(ParameterObserver* o) { observer = o; }

private:
    static void askHost(void* context, TransportInfo& info);

    ProgramRecord bank[kNumPrograms];
    std::atomic<int32_t> program{0};
    float hostRate = 44100.0f;
    std::atomic<uint32_t> changed{0};  // bit p: a controller moved parameter p
    std::atomic<bool> bypassOn{false};
    int32_t fadeFrames = 441;  // 10 ms at the rate
    int32_t fadePosition = 0;  // 0: engine output; fadeFrames: dry input
    ParameterObserver* observer = nullptr;
    HostTransportQuery hostQuery = nullptr;
    void* hostContext = nullptr;
};
