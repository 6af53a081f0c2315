// Our host: loads a plug-in module (dlopen, or LoadLibraryA on Windows) and drives its instances
// through the dispatcher, exactly as a DAW does. Tests and command-line tools use it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vst2/abi/VstConstants.h"
#include "vst2/abi/VstTypes.h"

namespace host {

// A loaded module file. Instances keep it alive; it is unloaded when the last one is gone.
class PluginModule {
public:
    using Entry = AEffect* (*)(audioMasterCallback);

    // Null on failure, with the reason in `error`.
    static std::shared_ptr<PluginModule> load(const std::string& path, std::string* error = nullptr);
    ~PluginModule();

    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    Entry entry() const { return entry_; }
    const std::string& path() const { return path_; }

private:
    PluginModule(void* handle, Entry entry, std::string path) : handle_(handle), entry_(entry), path_(std::move(path)) {}
    void* handle_;
    Entry entry_;
    std::string path_;
};

// The transport that audioMasterGetTime reports. The quarter-note position advances with the
// frames processed while the tempo is valid.
struct Transport {
    bool available = true;  // false: audioMasterGetTime answers null
    bool tempoValid = false;
    bool ppqValid = false;
    bool playing = false;
    double tempo = 120.0;
    double ppqPos = 0.0;
    double samplePos = 0.0;
    double sampleRate = 44100.0;
};

// One call the plug-in made to the host callback.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    std::thread::id thread;
};

struct HostOptions {
    VstIntPtr version = kVstVersion;  // the answer to audioMasterVersion
    VstIntPtr vendorSpecificAnswer = 0;
};

class HostedEffect {
public:
    // Calls the module's entry point; null when the entry point returns null.
    static std::unique_ptr<HostedEffect> create(std::shared_ptr<PluginModule> module, HostOptions options = {});
    ~HostedEffect();  // closes the instance when still open

    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    AEffect* effect() const { return effect_; }
    bool isOpen() const { return effect_ != nullptr; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    // effClose: the plug-in deletes itself; later calls do nothing.
    void close();

    // The usual start-up: effOpen, sample rate, block size, resume.
    void start(float sampleRate = 44100.0f, VstInt32 blockSize = 512);
    void setSampleRate(float rate);
    void setBlockSize(VstInt32 frames);
    void resume() { dispatch(effMainsChanged, 0, 1); }
    void suspend() { dispatch(effMainsChanged, 0, 0); }

    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);

    // Text queries; each passes a generously sized, pre-filled buffer.
    std::string parameterName(VstInt32 index);
    std::string parameterLabel(VstInt32 index);
    std::string parameterDisplay(VstInt32 index);
    std::string programName();
    std::string programNameIndexed(VstInt32 index, bool* found = nullptr);
    std::string effectName();
    std::string vendorString();
    std::string productString();
    VstIntPtr canDo(const std::string& text);

    void setProgram(VstInt32 program) { dispatch(effSetProgram, 0, program); }
    VstInt32 program() { return static_cast<VstInt32>(dispatch(effGetProgram)); }

    // processReplacing over one host block; the transport then advances by `frames`.
    void process(float** inputs, float** outputs, VstInt32 frames);
    // Processes a whole stereo signal in host blocks of `blockSize` frames (out may equal in).
    void processBlocks(const float* inLeft, const float* inRight, float* outLeft, float* outRight, size_t frames,
                       VstInt32 blockSize);
    VstIntPtr sendEvents(VstEvents* events) { return dispatch(effProcessEvents, 0, 0, events); }
    // Sends one three-byte MIDI message as a one-event list.
    VstIntPtr sendMidi(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames = 0);

    Transport& transport() { return transport_; }
    void setVendorSpecificAnswer(VstIntPtr answer) { options_.vendorSpecificAnswer = answer; }

    // Every host callback the instance made, in order (thread-safe).
    std::vector<HostCall> calls() const;
    std::vector<HostCall> calls(VstInt32 opcode) const;
    void clearCalls();

private:
    HostedEffect(std::shared_ptr<PluginModule> module, HostOptions options);
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    std::string text(VstInt32 opcode, VstInt32 index);

    std::shared_ptr<PluginModule> module_;
    HostOptions options_;
    AEffect* effect_ = nullptr;
    Transport transport_;
    VstTimeInfo timeInfo_{};
    mutable std::mutex callsMutex_;
    std::vector<HostCall> calls_;
};

}  // namespace host
