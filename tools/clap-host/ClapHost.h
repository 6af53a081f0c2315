// Our CLAP host: loads a .clap module (dlopen, or LoadLibraryA on Windows), counts its init and deinit, and drives plug-ins as a DAW does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clap/abi/ClapBase.h"
#include "clap/abi/ClapEvents.h"
#include "clap/abi/ClapExtensions.h"
#include "clap/abi/ClapGui.h"
#include "clap/abi/ClapPresets.h"
#include "clap/abi/ClapStreams.h"

namespace clap_host {

// A loaded module; clap_entry's init on load and deinit on unload, once each.
class ClapModule {
public:
    static std::shared_ptr<ClapModule> load(const std::string& path, std::string* error = nullptr);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap::PluginEntry* entry() const { return entry_; }
    const void* factory(const char* id) const { return entry_->getFactory(id); }
    const clap::PluginFactory* pluginFactory() const;
    // A symbol of the module other than clap_entry (for the export checks).
    void* symbol(const char* name) const;

private:
    ClapModule(void* handle, const clap::PluginEntry* entry) : handle_(handle), entry_(entry) {}
    void* handle_;
    const clap::PluginEntry* entry_;
};

// Events the host hands to process or flush, kept in one byte store in the order added.
class EventList {
public:
    void paramValue(uint32_t time, clap::Id id, double value);
    void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    void gesture(uint32_t time, clap::Id id, bool begin);
    void transport(uint32_t time, const clap::EventTransport& event);
    void raw(const void* event, uint32_t size);  // any bytes, header first
    void clear();
    size_t size() const { return offsets_.size(); }
    const clap::InputEvents* input() const { return &input_; }

private:
    static uint32_t count(const clap::InputEvents* list);
    static const clap::EventHeader* get(const clap::InputEvents* list, uint32_t index);
    std::vector<uint64_t> store_;  // 8-byte aligned events
    std::vector<size_t> offsets_;
    clap::InputEvents input_{this, &EventList::count, &EventList::get};
};

// What the plug-in sent back: the events, copied whole.
class EventSink {
public:
    EventSink();
    const clap::OutputEvents* output() const { return &output_; }
    std::vector<clap::EventParamValue> paramValues() const;
    std::vector<clap::EventParamGesture> gestures() const;  // begin and end in order (header.type)
    size_t size() const { return events_.size(); }
    void clear() { events_.clear(); }
    bool refuse = false;  // tryPush answers false

private:
    static bool push(const clap::OutputEvents* list, const clap::EventHeader* event);
    std::vector<std::vector<uint8_t>> events_;
    clap::OutputEvents output_{};
};

// A stream over memory that moves at most `chunk` bytes per call; -1 from call `failAt` on.
struct MemoryStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t chunk = SIZE_MAX;
    size_t calls = 0;
    size_t failAt = SIZE_MAX;
    clap::InputStream input{this, &MemoryStream::read};
    clap::OutputStream output{this, &MemoryStream::write};

    MemoryStream() = default;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

private:
    static int64_t read(const clap::InputStream* stream, void* buffer, uint64_t size);
    static int64_t write(const clap::OutputStream* stream, const void* buffer, uint64_t size);
};

// The host's record of what the plug-in asked of it.
struct HostLog {
    int rescans = 0;
    uint32_t lastRescanFlags = 0;
    int flushRequests = 0;
    int dirtyMarks = 0;
    int presetsLoaded = 0;
    int presetErrors = 0;
    int callbacksRequested = 0;
    int restartsRequested = 0;
    int processRequested = 0;
    std::vector<uint32_t> timerPeriods;       // registered, by id (0: unregistered)
    std::vector<std::pair<int, uint32_t>> fds;  // registered descriptors and flags
    int resizeRequests = 0;
    std::pair<uint32_t, uint32_t> lastResize{0, 0};  // the size last asked for
    int guiClosings = 0;                              // gui closed() calls
    bool lastClosingDestroyed = false;
};

struct HostOptions {
    bool threadCheck = true;  // offer clap.thread-check
    bool timers = true;       // offer clap.timer-support
    bool fds = true;          // offer clap.posix-fd-support
};

// One plug-in instance created through the module's factory, with the host record it holds.
class HostedPlugin {
public:
    static std::unique_ptr<HostedPlugin> create(std::shared_ptr<ClapModule> module, const char* id,
                                                HostOptions options = {});
    ~HostedPlugin();  // deactivates when active, then destroys
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    const clap::Plugin* plugin() const { return plugin_; }
    template <typename T>
    const T* extension(const char* id) const {
        return static_cast<const T*>(plugin_->getExtension(plugin_, id));
    }
    const clap::PluginParams* params() const { return extension<clap::PluginParams>(clap::kExtParams); }
    const clap::PluginState* state() const { return extension<clap::PluginState>(clap::kExtState); }
    const clap::PluginGui* gui() const { return extension<clap::PluginGui>(clap::kExtGui); }

    bool init();
    bool activate(double rate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();

    // One block on the audio thread's side; in may equal out (in place). `transport` null: none.
    int32_t process(const float* const in[2], float* const out[2], uint32_t frames, const EventList* events = nullptr,
                    EventSink* sink = nullptr, const clap::EventTransport* transport = nullptr);
    double value(clap::Id id) const;
    std::string text(clap::Id id, double value) const;
    std::optional<double> parse(clap::Id id, const std::string& text) const;
    bool save(MemoryStream& stream) const;
    bool load(MemoryStream& stream);

    HostLog log;
    std::thread::id mainThread() const { return mainThread_; }
    bool inAudioCall() const { return inAudio_; }
    // Timers and descriptors the plug-in registered: fire them as the host's loop would.
    void fireTimers();
    void fireFds(uint32_t flags);
#ifndef _WIN32
    // The run loop's wait: the registered descriptors polled for what each was registered for, up
    // to `timeoutMs`; each that is ready gets on_fd with what it is ready for. True when one was.
    bool pollFds(int timeoutMs);
#endif

private:
    HostedPlugin(std::shared_ptr<ClapModule> module, HostOptions options);
    static const void* hostExtension(const clap::Host* host, const char* id);
    static HostedPlugin& of(const clap::Host* host) { return *static_cast<HostedPlugin*>(host->hostData); }

    std::shared_ptr<ClapModule> module_;
    HostOptions options_;
    clap::Host host_{};
    const clap::Plugin* plugin_ = nullptr;
    bool active_ = false;
    std::thread::id mainThread_;
    bool inAudio_ = false;
};

// The song position a CLAP host gives for `quarters`: the nearest point of the 2^-31 grid.
clap::BeatTime beatTimeOf(double quarters);
// A transport event as hosts send it: tempo, beats and playing as asked.
clap::EventTransport transportEvent(std::optional<double> tempo, std::optional<double> quarters, bool playing);

}  // namespace clap_host
