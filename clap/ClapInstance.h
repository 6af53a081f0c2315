// One Kelto instance as a CLAP host sees it: the plug-in record, the host's extensions, and the core it translates into.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "clap/CoreLink.h"
#include "clap/abi/ClapBase.h"
#include "clap/abi/ClapEvents.h"
#include "clap/abi/ClapExtensions.h"
#include "clap/abi/ClapGui.h"
#include "clap/abi/ClapPresets.h"

namespace kelto_clap {

// The bypass parameter follows the 23 of the table.
inline constexpr clap::Id kBypassId = kNumParams;
inline constexpr uint32_t kParamCount = kNumParams + 1;

extern const clap::PluginDescriptor kDescriptor;

class ClapGui;

// Editor edits the host is still to hear of. The editor writes the counts and marks on the main
// thread; whichever thread sends the host's events (process, flush) drains them, and keeps its own
// record of what the host was told.
struct EditorOutbox {
    std::atomic<uint32_t> begins[kNumParams] = {};
    std::atomic<uint32_t> ends[kNumParams] = {};
    std::atomic<bool> moved[kNumParams] = {};
    uint32_t sentBegins[kNumParams] = {};
    bool hostInGesture[kNumParams] = {};
};

// The editor's extensions (gui, timer-support, posix-fd-support) for `id`; null where there is no
// editor in the build.
const void* guiExtension(const char* id);
// Main thread, at the instance's end: the window closed and the editor gone.
void deleteGui(ClapGui* gui);

class ClapInstance {
public:
    // Host's main thread, from create_plugin.
    ClapInstance(const clap::Host* host);
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap::Plugin* plugin() const { return &record; }
    static ClapInstance* from(const clap::Plugin* plugin);

    // ---- lifecycle (ClapLifecycle.cpp) ----
    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    int32_t process(const clap::Process* process);
    const void* extension(const char* id) const;

    // ---- parameters (ClapParams.cpp) ----
    bool paramInfo(uint32_t index, clap::ParamInfo* info) const;
    bool paramValue(clap::Id id, double* value) const;
    bool valueToText(clap::Id id, double value, char* text, uint32_t capacity) const;
    bool textToValue(clap::Id id, const char* text, double* value) const;
    void flush(const clap::InputEvents* in, const clap::OutputEvents* out);

    // ---- state (ClapState.cpp) ----
    bool saveState(const clap::OutputStream* stream) const;
    bool loadState(const clap::InputStream* stream);

    // ---- presets (ClapPresets.cpp) ----
    bool loadPreset(uint32_t kind, const char* location, const char* loadKey);

    uint32_t tail() const;

    // ---- editor (ClapGui.cpp) ----
    // Main thread: the editor's side of the instance, made at the host's first gui create; null
    // before, and always in a build without an editor.
    ClapGui* gui() const { return guiState; }
    void setGui(ClapGui* made);
    // Main thread: the editor's gestures and sets, for the host to hear of (flush requested).
    void editorBegin(int32_t index);
    void editorMoved(int32_t index);
    void editorEnd(int32_t index);
    const clap::Host* hostRecord() const { return host; }

    // The host's answers: true when it cannot say.
    bool onMainThread() const;
    bool onAudioThread() const;

    ShellCore core;

private:
    // Applies one host parameter value (a table parameter or bypass).
    void applyParam(clap::Id id, double value);
    // Sends the parameters a controller moved to the host, stamped `time`.
    void reportHostChanges(const clap::OutputEvents* out, uint32_t time);
    // Sends the editor's gestures and sets since the last drain, stamped 0: per parameter a
    // gesture's begin, the current value, and the end once the editor's gesture is over.
    void reportEditorEdits(const clap::OutputEvents* out);
    void requestFlush() const;
    // Renders frames [from, to) of the current block.
    void renderSpan(const clap::Process* process, uint32_t from, uint32_t to);
    void takeTransport(const clap::EventTransport* transport);
    static void answerTransport(void* context, HostTransport& transport);
    void tellHostValuesChanged() const;

    clap::Plugin record{};
    const clap::Host* host;
    const clap::HostThreadCheck* threadCheck = nullptr;
    const clap::HostParams* hostParams = nullptr;
    const clap::HostState* hostState = nullptr;
    const clap::HostPresetLoad* hostPresetLoad = nullptr;

    EditorOutbox outbox;
    ClapGui* guiState = nullptr;

    // The bypass parameter's value as the host set it (either thread).
    std::atomic<bool> bypassed{false};

    bool initialised = false;
    bool active = false;
    bool processing = false;
    double sampleRate = 44100.0;
    // Stands in for a missing input: maxFrames of silence per channel, made at activation.
    std::unique_ptr<float[]> silence;
    std::unique_ptr<float[]> discard;
    uint32_t scratchFrames = 0;

    // The block's transport (audio thread), as the engine's control updates read it.
    bool haveTransport = false;
    HostTransport blockTransport{};
    std::optional<double> lastTempo;  // the host's last finite tempo
    double blockQuarters = 0.0;
    uint32_t spanStart = 0;
};

}  // namespace kelto_clap
