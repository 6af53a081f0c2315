// Our VST 3 test host, on our interface layer: loads a bundle's module, creates its component and
// controller, and drives them through the calls and records a DAW uses (setup, activation, process
// calls with parameter points, events and transport, state streams, the editor's run loop).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vst3/Controller.h"
#include "vst3/Object.h"
#include "vst3/View.h"

namespace vst3host {

// The module file inside a bundle folder, for this platform.
std::string moduleInBundle(const std::string& bundle);

// A loaded module: its factory, with the load and unload hooks called. Instances keep it alive.
class Module {
public:
    // Null on failure, with the reason in `error`.
    static std::shared_ptr<Module> load(const std::string& path, std::string* error = nullptr);
    // A factory linked into the program itself (tests of the shell's insides); nothing is loaded.
    static std::shared_ptr<Module> linked(v3::IPluginFactory* factory);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    v3::IPluginFactory* factory() const { return factory_; }
    // The hook symbols the module exports (for tests of the exports).
    bool hasSymbol(const char* name) const;

private:
    Module() = default;
    void* handle_ = nullptr;
    v3::IPluginFactory* factory_ = nullptr;
};

// A growing byte stream in memory, as hosts give for state. `limit` caps the bytes a call moves
// (streams may read and write less than asked).
class MemoryStream final : public v3::IBStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override { return refs_.add(); }
    v3::uint32 KELTO_VST3_CALL release() override { return refs_.drop(); }  // owned by the test
    v3::tresult KELTO_VST3_CALL read(void* buffer, v3::int32 numBytes, v3::int32* numBytesRead) override;
    v3::tresult KELTO_VST3_CALL write(void* buffer, v3::int32 numBytes, v3::int32* numBytesWritten) override;
    v3::tresult KELTO_VST3_CALL seek(v3::int64 pos, v3::int32 mode, v3::int64* result) override;
    v3::tresult KELTO_VST3_CALL tell(v3::int64* pos) override;

    std::vector<uint8_t>& bytes() { return bytes_; }
    void rewind() { position_ = 0; }
    size_t limit = SIZE_MAX;

private:
    v3::RefCount refs_;
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// A queue of one parameter's points; preallocated so the plug-in's addPoint never allocates.
class ParamQueue final : public v3::IParamValueQueue {
public:
    ParamQueue() { points_.reserve(kCapacity); }
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override { return 1; }
    v3::uint32 KELTO_VST3_CALL release() override { return 1; }
    v3::ParamID KELTO_VST3_CALL getParameterId() override { return id_; }
    v3::int32 KELTO_VST3_CALL getPointCount() override { return static_cast<v3::int32>(points_.size()); }
    v3::tresult KELTO_VST3_CALL getPoint(v3::int32 index, v3::int32& sampleOffset, v3::ParamValue& value) override;
    v3::tresult KELTO_VST3_CALL addPoint(v3::int32 sampleOffset, v3::ParamValue value, v3::int32& index) override;

    void reset(v3::ParamID id) {
        id_ = id;
        points_.clear();
    }
    struct Point {
        v3::int32 offset;
        v3::ParamValue value;
    };
    const std::vector<Point>& points() const { return points_; }
    static constexpr size_t kCapacity = 8192;

private:
    v3::ParamID id_ = 0;
    std::vector<Point> points_;
};

// The parameter changes of one block, in or out; the queues are made once (no allocation while a
// block runs). addParameterData gives the existing queue of an id, as hosts do.
class ParamChanges final : public v3::IParameterChanges {
public:
    ParamChanges() : queues_(kCapacity) {}
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override { return 1; }
    v3::uint32 KELTO_VST3_CALL release() override { return 1; }
    v3::int32 KELTO_VST3_CALL getParameterCount() override { return used_; }
    v3::IParamValueQueue* KELTO_VST3_CALL getParameterData(v3::int32 index) override;
    v3::IParamValueQueue* KELTO_VST3_CALL addParameterData(const v3::ParamID& id, v3::int32& index) override;

    void clear() { used_ = 0; }
    // Adds a point (test side); a new queue for an id not yet present.
    void add(v3::ParamID id, v3::int32 offset, v3::ParamValue value);
    // A queue for `id` even when one exists (hosts that send two queues for one id).
    void addSeparateQueue(v3::ParamID id, v3::int32 offset, v3::ParamValue value);
    // Every point of `id`, in queue order; empty when none.
    std::vector<ParamQueue::Point> pointsOf(v3::ParamID id) const;
    static constexpr size_t kCapacity = 512;

private:
    std::vector<ParamQueue> queues_;
    v3::int32 used_ = 0;
};

class EventList final : public v3::IEventList {
public:
    EventList() { events_.reserve(1024); }
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override { return 1; }
    v3::uint32 KELTO_VST3_CALL release() override { return 1; }
    v3::int32 KELTO_VST3_CALL getEventCount() override { return static_cast<v3::int32>(events_.size()); }
    v3::tresult KELTO_VST3_CALL getEvent(v3::int32 index, v3::Event& e) override;
    v3::tresult KELTO_VST3_CALL addEvent(v3::Event& e) override;
    std::vector<v3::Event> events_;
};

// The host's component handler: records every call (any thread).
class ComponentHandler final : public v3::IComponentHandler {
public:
    struct Call {
        enum Kind { begin, perform, end, restart } kind;
        v3::ParamID id;
        v3::ParamValue value;
        v3::int32 flags;
    };
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override { return refs_.add(); }
    v3::uint32 KELTO_VST3_CALL release() override { return refs_.drop(); }
    v3::tresult KELTO_VST3_CALL beginEdit(v3::ParamID id) override;
    v3::tresult KELTO_VST3_CALL performEdit(v3::ParamID id, v3::ParamValue valueNormalized) override;
    v3::tresult KELTO_VST3_CALL endEdit(v3::ParamID id) override;
    v3::tresult KELTO_VST3_CALL restartComponent(v3::int32 flags) override;
    std::vector<Call> calls() const;
    void clear();
    v3::uint32 references() const { return refs_.value(); }

private:
    void record(Call call);
    v3::RefCount refs_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

class HostApplication final : public v3::IHostApplication {
public:
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override { return refs_.add(); }
    v3::uint32 KELTO_VST3_CALL release() override { return refs_.drop(); }
    v3::tresult KELTO_VST3_CALL getName(v3::String128 name) override;
    v3::tresult KELTO_VST3_CALL createInstance(v3::TUID cid, v3::TUID iid, void** obj) override;
    v3::uint32 references() const { return refs_.value(); }

private:
    v3::RefCount refs_;
};

// The plug-in frame the editor is attached in, with Linux's run loop: handlers run when the test
// calls runOnce (the "host's user-interface thread" is the test's).
class PlugFrame final : public v3::IPlugFrame, public v3::IRunLoop {
public:
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override { return refs_.add(); }
    v3::uint32 KELTO_VST3_CALL release() override { return refs_.drop(); }
    v3::tresult KELTO_VST3_CALL resizeView(v3::IPlugView* view, v3::ViewRect* newSize) override;
    v3::tresult KELTO_VST3_CALL registerEventHandler(v3::IEventHandler* handler, v3::FileDescriptor fd) override;
    v3::tresult KELTO_VST3_CALL unregisterEventHandler(v3::IEventHandler* handler) override;
    v3::tresult KELTO_VST3_CALL registerTimer(v3::ITimerHandler* handler, v3::TimerInterval milliseconds) override;
    v3::tresult KELTO_VST3_CALL unregisterTimer(v3::ITimerHandler* handler) override;

    // One round: every handler whose descriptor is readable (waiting at most `waitMs`), then every
    // timer. Handlers may unregister themselves or others inside their call.
    void runOnce(int waitMs);
    size_t eventHandlerCount() const { return fds_.size(); }
    size_t timerCount() const { return timers_.size(); }
    std::vector<v3::ViewRect> resizes;
    bool acceptResize = true;
    v3::uint32 references() const { return refs_.value(); }

private:
    v3::RefCount refs_;
    struct Fd {
        v3::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        v3::ITimerHandler* handler;
        v3::TimerInterval ms;
    };
    std::vector<Fd> fds_;
    std::vector<Timer> timers_;
};

// What one process call carries besides the audio.
struct BlockInput {
    ParamChanges* changes = nullptr;     // null: no input changes
    ParamChanges* outChanges = nullptr;  // null: no output list
    EventList* events = nullptr;
    const v3::ProcessContext* context = nullptr;  // null: no transport
};

// One instance: component and controller (the same object or two connected ones).
class Instance {
public:
    // Creates the module's first audio-effect class; null (with `error`) on failure.
    static std::unique_ptr<Instance> create(std::shared_ptr<Module> module, std::string* error = nullptr);
    ~Instance();  // the orderly shutdown: processing off, inactive, terminated, released
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    v3::IComponent* component() const { return component_.get(); }
    v3::IAudioProcessor* processor() const { return processor_.get(); }
    v3::IEditController* controller() const { return controller_.get(); }
    bool singleObject() const { return single_; }
    ComponentHandler& handler() { return handler_; }
    HostApplication& hostApplication() { return host_; }

    // setupProcessing with 32-bit samples, activate and start processing.
    v3::tresult setup(double rate, v3::int32 maxBlock, v3::int32 mode = v3::kRealtime);
    void start(double rate = 44100.0, v3::int32 maxBlock = 8192);
    void stop();  // processing off and inactive

    // One process call over stereo buffers (out may equal in); null in or out leaves that bus out.
    v3::tresult process(const float* const* in, float* const* out, v3::int32 frames, const BlockInput& input = {});
    // One process call of `frames` frames of silence whose first frame sets parameter `id`.
    v3::tresult processPoint(v3::ParamID id, v3::ParamValue value, v3::int32 frames = 64);
    // A whole signal in blocks of `block` frames, with no parameter changes.
    void processBlocks(const float* inL, const float* inR, float* outL, float* outR, size_t frames, v3::int32 block,
                       const v3::ProcessContext* context = nullptr);

    std::vector<uint8_t> componentState();
    v3::tresult setComponentState(const std::vector<uint8_t>& bytes);

    // The controller's text of a value, and the value of a text.
    std::string valueText(v3::ParamID id, double value);
    bool textValue(v3::ParamID id, const std::string& text, double& value);
    std::string programName(v3::int32 index);

private:
    Instance() = default;
    std::shared_ptr<Module> module_;
    HostApplication host_;
    ComponentHandler handler_;
    v3::Ptr<v3::IComponent> component_;
    v3::Ptr<v3::IAudioProcessor> processor_;
    v3::Ptr<v3::IEditController> controller_;
    v3::Ptr<v3::IConnectionPoint> componentPoint_;
    v3::Ptr<v3::IConnectionPoint> controllerPoint_;
    bool single_ = true;
    bool active_ = false;
    bool processing_ = false;
};

// Text helpers for 16-bit strings.
std::string narrow(const v3::char16* text, size_t capacity = 128);
std::u16string widen(const std::string& text);

}  // namespace vst3host
