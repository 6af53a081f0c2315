// Our CLAP host: module loading, the host record and its extensions, event lists, memory streams and instance calls.
#include "tools/clap-host/ClapHost.h"

#ifndef _WIN32
#include <poll.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/loader/ModuleLoader.h"

namespace clap_host {

// ---- module ----

std::shared_ptr<ClapModule> ClapModule::load(const std::string& path, std::string* error) {
    void* handle = module_loader::open(path, error);
    if (!handle) return nullptr;
    // The entry is a record inside the loaded library, so its pointer is good only while the
    // handle stays open.
    const auto* entry = static_cast<const clap::PluginEntry*>(module_loader::find(handle, clap::kEntrySymbol));
    // The order matters: the version is checked before init is called, and init has to succeed
    // before anything else is asked of the module. When it fails, the library is closed without
    // deinit, which belongs only to a successful init.
    if (!entry || !clap::versionIsCompatible(entry->version) || !entry->init(path.c_str())) {
        if (error) *error = entry ? "clap_entry refused to start" : "no clap_entry in " + path;
        module_loader::close(handle);
        return nullptr;
    }
    return std::shared_ptr<ClapModule>(new ClapModule(handle, entry));
}

ClapModule::~ClapModule() {
    // deinit is code inside the library, so it has to run before the library is closed.
    entry_->deinit();
    module_loader::close(handle_);
}

const clap::PluginFactory* ClapModule::pluginFactory() const {
    return static_cast<const clap::PluginFactory*>(factory(clap::kPluginFactoryId));
}

void* ClapModule::symbol(const char* name) const { return module_loader::find(handle_, name); }

// ---- events in ----

void EventList::raw(const void* event, uint32_t size) {
    // Sizes are rounded up to whole 8-byte words, so that each event starts on a word boundary and
    // can be read in place as a header: 20 bytes take 3 words, the last 4 bytes staying zero.
    const size_t words = (size + 7) / 8;
    // Positions are kept as word offsets, not pointers, because the resize below may move the
    // storage. The offset is taken before growing, when the old size is where the new event
    // begins.
    offsets_.push_back(store_.size());
    store_.resize(store_.size() + words, 0);
    std::memcpy(store_.data() + offsets_.back(), event, size);
}

// Events stay in the order they were added; nothing sorts them. CLAP expects ascending times
// within a block, so callers add them that way.
void EventList::paramValue(uint32_t time, clap::Id id, double value) {
    const clap::EventParamValue event = clap::globalParamValue(time, id, value);
    raw(&event, sizeof event);
}

void EventList::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
    clap::EventMidi event{};
    event.header = {sizeof event, time, clap::kCoreEventSpace, clap::kEventMidi, 0};
    event.portIndex = 0;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    raw(&event, sizeof event);
}

void EventList::gesture(uint32_t time, clap::Id id, bool begin) {
    clap::EventParamGesture event{};
    event.header = {sizeof event, time, clap::kCoreEventSpace,
                    begin ? clap::kEventParamGestureBegin : clap::kEventParamGestureEnd, 0};
    event.paramId = id;
    raw(&event, sizeof event);
}

void EventList::transport(uint32_t time, const clap::EventTransport& event) {
    // The time goes into a copy, so one transport event can be added at several times without
    // changing the caller's.
    clap::EventTransport copy = event;
    copy.header.time = time;
    raw(&copy, sizeof copy);
}

// Both vectors are emptied together, since the offsets mean nothing without the words they point
// into.
void EventList::clear() {
    store_.clear();
    offsets_.clear();
}

uint32_t EventList::count(const clap::InputEvents* list) {
    return static_cast<uint32_t>(static_cast<const EventList*>(list->context)->offsets_.size());
}

// The pointer leads into the list's own storage and holds until the next event is added or the
// list is cleared. An index past the end gives null.
const clap::EventHeader* EventList::get(const clap::InputEvents* list, uint32_t index) {
    const auto* self = static_cast<const EventList*>(list->context);
    if (index >= self->offsets_.size()) return nullptr;
    return reinterpret_cast<const clap::EventHeader*>(self->store_.data() + self->offsets_[index]);
}

// ---- events out ----

EventSink::EventSink() { output_ = {this, &EventSink::push}; }

bool EventSink::push(const clap::OutputEvents* list, const clap::EventHeader* event) {
    auto* self = static_cast<EventSink*>(list->context);
    // Setting refuse makes the sink answer like a full list, to see how a plugin copes. The size
    // check guarantees that each stored event has a complete header, which the readers below rely
    // on.
    if (self->refuse || !event || event->size < sizeof(clap::EventHeader)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(event);
    // The whole event is copied by its declared size, because the plugin's pointer need not
    // outlive this call.
    self->events_.emplace_back(bytes, bytes + event->size);
    return true;
}

std::vector<clap::EventParamValue> EventSink::paramValues() const {
    std::vector<clap::EventParamValue> found;
    for (const auto& bytes : events_) {
        clap::EventHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        // The type alone is not enough: an event that declares this type but is too short is
        // skipped, so the copy below never reads past its bytes.
        if (header.type != clap::kEventParamValue || bytes.size() < sizeof(clap::EventParamValue)) continue;
        clap::EventParamValue event;
        std::memcpy(&event, bytes.data(), sizeof event);
        found.push_back(event);
    }
    return found;
}

// Begins and ends come back in one list in the order they were pushed, so a caller can check their
// pairing through the header's type.
std::vector<clap::EventParamGesture> EventSink::gestures() const {
    std::vector<clap::EventParamGesture> found;
    for (const auto& bytes : events_) {
        clap::EventHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        if ((header.type != clap::kEventParamGestureBegin && header.type != clap::kEventParamGestureEnd) ||
            bytes.size() < sizeof(clap::EventParamGesture))
            continue;
        clap::EventParamGesture event;
        std::memcpy(&event, bytes.data(), sizeof event);
        found.push_back(event);
    }
    return found;
}

// ---- streams ----

int64_t MemoryStream::read(const clap::InputStream* stream, void* buffer, uint64_t size) {
    auto* self = static_cast<MemoryStream*>(stream->context);
    // failAt is the number of calls that succeed first: with 2, the third call and all later ones
    // return -1. Reads and writes on the same stream share the counter.
    if (self->calls++ >= self->failAt) return -1;
    const size_t left = self->bytes.size() - self->position;
    // The chunk limit forces short reads. With 10 bytes stored, a chunk of 4 and a large buffer,
    // successive calls return 4, 4, 2 and then 0, which means the end of the stream.
    const size_t n = static_cast<size_t>(std::min<uint64_t>({size, static_cast<uint64_t>(left), static_cast<uint64_t>(self->chunk)}));
    std::memcpy(buffer, self->bytes.data() + self->position, n);
    self->position += n;
    return static_cast<int64_t>(n);
}

int64_t MemoryStream::write(const clap::OutputStream* stream, const void* buffer, uint64_t size) {
    auto* self = static_cast<MemoryStream*>(stream->context);
    if (self->calls++ >= self->failAt) return -1;
    // A write may take less than it was offered; the plugin has to look at the returned count and
    // send the rest in further calls.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, static_cast<uint64_t>(self->chunk)));
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), bytes, bytes + n);
    return static_cast<int64_t>(n);
}

// ---- the host record's extensions ----

namespace {

// Declared early because the thread-check table below needs their addresses before their
// definitions appear.
bool isMain(const clap::Host* host);
bool isAudio(const clap::Host* host);

}  // namespace

namespace {

// The constructor stores the instance in hostData, so each callback finds the log of the plugin
// that called it, even with several instances alive.
HostedPlugin& hosted(const clap::Host* host) { return *static_cast<HostedPlugin*>(host->hostData); }

// Only counted and noted, not acted on: the flags of the latest call replace those of the one
// before.
void rescan(const clap::Host* host, uint32_t flags) {
    hosted(host).log.rescans++;
    hosted(host).log.lastRescanFlags = flags;
}
void clearParam(const clap::Host*, clap::Id, uint32_t) {}
void requestFlush(const clap::Host* host) { hosted(host).log.flushRequests++; }
void markDirty(const clap::Host* host) { hosted(host).log.dirtyMarks++; }
void presetError(const clap::Host* host, uint32_t, const char*, const char*, int32_t, const char*) {
    hosted(host).log.presetErrors++;
}
void presetLoaded(const clap::Host* host, uint32_t, const char*, const char*) { hosted(host).log.presetsLoaded++; }

bool registerTimer(const clap::Host* host, uint32_t period, clap::Id* id) {
    if (!id) return false;
    auto& timers = hosted(host).log.timerPeriods;
    // A timer's id is its index in this list. Periods 30 and 50 get ids 0 and 1, and slots are not
    // reused, so an id stays tied to one registration.
    timers.push_back(period);
    *id = static_cast<clap::Id>(timers.size() - 1);
    return true;
}
bool unregisterTimer(const clap::Host* host, clap::Id id) {
    auto& timers = hosted(host).log.timerPeriods;
    if (id >= timers.size() || timers[id] == 0) return false;
    // Zero marks the slot as free. Erasing it would shift the later entries and change the ids the
    // plugin already holds.
    timers[id] = 0;
    return true;
}

bool registerFd(const clap::Host* host, int fd, uint32_t flags) {
    auto& fds = hosted(host).log.fds;
    // One entry per descriptor: a second registration is refused, and its flags can be changed
    // only through modifyFd.
    for (const auto& entry : fds)
        if (entry.first == fd) return false;
    fds.emplace_back(fd, flags);
    return true;
}
bool modifyFd(const clap::Host* host, int fd, uint32_t flags) {
    for (auto& entry : hosted(host).log.fds)
        if (entry.first == fd) {
            entry.second = flags;
            return true;
        }
    return false;
}
bool unregisterFd(const clap::Host* host, int fd) {
    auto& fds = hosted(host).log.fds;
    for (auto it = fds.begin(); it != fds.end(); ++it)
        if (it->first == fd) {
            // The erase invalidates the iterator, so the loop is left at once; one match is enough
            // because duplicates are refused on registering.
            fds.erase(it);
            return true;
        }
    return false;
}

void hintsChanged(const clap::Host*) {}
bool requestResize(const clap::Host* host, uint32_t width, uint32_t height) {
    // The wish is logged before it is refused, so a caller can see the size asked for although no
    // window is resized.
    hosted(host).log.resizeRequests++;
    hosted(host).log.lastResize = {width, height};
    return false;
}
bool requestShow(const clap::Host*) { return false; }
bool requestHide(const clap::Host*) { return false; }
void guiClosed(const clap::Host* host, bool destroyed) {
    hosted(host).log.guiClosings++;
    hosted(host).log.lastClosingDestroyed = destroyed;
}

// These three only count. Restarting, processing or calling the plugin back is left to the code
// that drives the instance.
void requestRestart(const clap::Host* host) { hosted(host).log.restartsRequested++; }
void requestProcess(const clap::Host* host) { hosted(host).log.processRequested++; }
void requestCallback(const clap::Host* host) { hosted(host).log.callbacksRequested++; }

// The tables have static storage, so the pointers handed to plugins stay valid after an instance
// is gone. They are shared by all instances; what differs is found through the host argument.
constexpr clap::HostThreadCheck kThreadCheck{&isMain, &isAudio};
constexpr clap::HostParams kParams{&rescan, &clearParam, &requestFlush};
constexpr clap::HostState kState{&markDirty};
constexpr clap::HostPresetLoad kPresetLoad{&presetError, &presetLoaded};
constexpr clap::HostTimerSupport kTimers{&registerTimer, &unregisterTimer};
constexpr clap::HostPosixFdSupport kFds{&registerFd, &modifyFd, &unregisterFd};
constexpr clap::HostGui kGui{&hintsChanged, &requestResize, &requestShow, &requestHide, &guiClosed};

}  // namespace

// ---- instances ----

HostedPlugin::HostedPlugin(std::shared_ptr<ClapModule> module, HostOptions options)
    : module_(std::move(module)), options_(options), mainThread_(std::this_thread::get_id()) {
    // The record points to this object, and the plugin keeps the record's address, so an instance
    // must not move once a plugin has been created from it.
    host_ = {clap::kKeltoVersion, this, "Kelto test host", "Qel Plugins", "", "1.0",
             &HostedPlugin::hostExtension, &requestRestart, &requestProcess, &requestCallback};
}

namespace {

// The main thread is the one that constructed the instance, so create has to run on the thread
// that later makes the main-thread calls.
bool isMain(const clap::Host* host) { return std::this_thread::get_id() == hosted(host).mainThread(); }
// This tests a flag, not a thread: it is true while startProcessing, stopProcessing or process is
// running. A single-threaded caller can therefore play both roles.
bool isAudio(const clap::Host* host) { return hosted(host).inAudioCall(); }

}  // namespace

const void* HostedPlugin::hostExtension(const clap::Host* host, const char* id) {
    if (!id) return nullptr;
    const HostOptions& options = of(host).options_;
    // An extension switched off in the options fails its test here, matches none of the others and
    // ends as null, just like an unknown id. Ids are compared as text because the plugin's string
    // has its own address.
    if (options.threadCheck && std::strcmp(id, clap::kExtThreadCheck) == 0) return &kThreadCheck;
    if (std::strcmp(id, clap::kExtParams) == 0) return &kParams;
    if (std::strcmp(id, clap::kExtState) == 0) return &kState;
    if (std::strcmp(id, clap::kExtPresetLoad) == 0) return &kPresetLoad;
    if (options.timers && std::strcmp(id, clap::kExtTimerSupport) == 0) return &kTimers;
    if (options.fds && std::strcmp(id, clap::kExtPosixFdSupport) == 0) return &kFds;
    if (std::strcmp(id, clap::kExtGui) == 0) return &kGui;
    return nullptr;
}

std::unique_ptr<HostedPlugin> HostedPlugin::create(std::shared_ptr<ClapModule> module, const char* id,
                                                   HostOptions options) {
    if (!module) return nullptr;
    const clap::PluginFactory* factory = module->pluginFactory();
    if (!factory) return nullptr;
    // The host record has to be complete before createPlugin, which receives its address. The new
    // instance is not initialised yet: the caller calls init next, before any other use.
    std::unique_ptr<HostedPlugin> made(new HostedPlugin(module, options));
    made->plugin_ = factory->createPlugin(factory, &made->host_, id);
    if (!made->plugin_) return nullptr;
    return made;
}

HostedPlugin::~HostedPlugin() {
    // plugin_ is null when createPlugin failed, and then there is nothing to destroy.
    if (!plugin_) return;
    // CLAP allows destroy only on an inactive plugin. Processing is not stopped here, so a caller
    // who started it stops it first. The module reference is released after this body, so the
    // plugin's code is still loaded for these calls.
    if (active_) deactivate();
    plugin_->destroy(plugin_);
}

bool HostedPlugin::init() { return plugin_->init(plugin_); }

bool HostedPlugin::activate(double rate, uint32_t minFrames, uint32_t maxFrames) {
    // A refused call on an already active plugin keeps the flag set, so that the destructor still
    // deactivates it. The result therefore tells whether the plugin is active, not whether this
    // particular call was accepted.
    active_ = plugin_->activate(plugin_, rate, minFrames, maxFrames) || active_;
    return active_;
}

void HostedPlugin::deactivate() {
    plugin_->deactivate(plugin_);
    active_ = false;
}

bool HostedPlugin::startProcessing() {
    // The flag brackets the call so that the plugin's thread check answers yes for audio during
    // it, and no again afterwards.
    inAudio_ = true;
    const bool started = plugin_->startProcessing(plugin_);
    inAudio_ = false;
    return started;
}

void HostedPlugin::stopProcessing() {
    inAudio_ = true;
    plugin_->stopProcessing(plugin_);
    inAudio_ = false;
}

int32_t HostedPlugin::process(const float* const in[2], float* const out[2], uint32_t frames, const EventList* events,
                              EventSink* sink, const clap::EventTransport* transport) {
    // One stereo port each way, with 32-bit samples only. The cast is needed because CLAP uses the
    // same buffer type for inputs and outputs; the plugin is expected to leave the inputs
    // unchanged.
    clap::AudioBuffer input{const_cast<float**>(in), nullptr, 2, 0, 0};
    clap::AudioBuffer output{const_cast<float**>(out), nullptr, 2, 0, 0};
    static const EventList none;
    static EventSink discard;
    clap::Process p{};
    // In CLAP, -1 says that no steady sample counter is available.
    p.steadyTime = -1;
    p.framesCount = frames;
    p.transport = transport;
    p.audioInputs = &input;
    p.audioOutputs = &output;
    p.audioInputsCount = 1;
    p.audioOutputsCount = 1;
    // A plugin always gets valid lists, even when the caller passes none: an empty one to read
    // from and a throwaway one to write to.
    p.inEvents = (events ? events : &none)->input();
    p.outEvents = (sink ? sink : &discard)->output();
    inAudio_ = true;
    const int32_t status = plugin_->process(plugin_, &p);
    inAudio_ = false;
    // The throwaway sink lives on between calls and would keep growing. A caller's own sink is not
    // cleared, so its events add up over several blocks.
    if (!sink) discard.clear();
    return status;
}

double HostedPlugin::value(clap::Id id) const {
    // Starts as NaN because getValue's answer is not looked at: an id for which the plugin writes
    // nothing comes back as NaN, not as a plausible number.
    double v = std::nan("");
    params()->getValue(plugin_, id, &v);
    return v;
}

std::string HostedPlugin::text(clap::Id id, double v) const {
    // The two markers tell failures apart: "(unset)" means the plugin reported success but wrote
    // no text, "(refused)" that it returned false.
    char buffer[256] = "(unset)";
    if (!params()->valueToText(plugin_, id, v, buffer, sizeof buffer)) return "(refused)";
    return buffer;
}

std::optional<double> HostedPlugin::parse(clap::Id id, const std::string& text) const {
    double v = 0.0;
    // An empty result means refused text, which keeps it distinct from text that parses to 0.
    if (!params()->textToValue(plugin_, id, text.c_str(), &v)) return std::nullopt;
    return v;
}

bool HostedPlugin::save(MemoryStream& stream) const { return state()->save(plugin_, &stream.output); }
bool HostedPlugin::load(MemoryStream& stream) { return state()->load(plugin_, &stream.input); }

void HostedPlugin::fireTimers() {
    const auto* timers = extension<clap::PluginTimerSupport>(clap::kExtTimerSupport);
    if (!timers) return;
    // Each live timer fires once, whatever its period. The loop uses an index and reads the size
    // anew each time because onTimer may add or remove timers; one added during the pass is fired
    // in it too.
    for (size_t id = 0; id < log.timerPeriods.size(); ++id)
        if (log.timerPeriods[id] != 0) timers->onTimer(plugin_, static_cast<clap::Id>(id));
}

void HostedPlugin::fireFds(uint32_t flags) {
    const auto* fds = extension<clap::PluginPosixFdSupport>(clap::kExtPosixFdSupport);
    if (!fds) return;
    // Iterates over a copy, since onFd may register or remove descriptors and so invalidate
    // iterators into the log.
    const auto registered = log.fds;
    // Each descriptor is told only of the flags it registered for, and is still called with 0 when
    // none of them match.
    for (const auto& entry : registered) fds->onFd(plugin_, entry.first, flags & entry.second);
}

#ifndef _WIN32
bool HostedPlugin::pollFds(int timeoutMs) {
    const auto* fds = extension<clap::PluginPosixFdSupport>(clap::kExtPosixFdSupport);
    if (!fds || log.fds.empty()) return false;
    std::vector<pollfd> watched;
    // The descriptors are copied into poll's own array, which also lets the callbacks further down
    // change the log while the results are walked.
    for (const auto& entry : log.fds) {
        short events = 0;
        if (entry.second & clap::kFdRead) events |= POLLIN;
        if (entry.second & clap::kFdWrite) events |= POLLOUT;
        watched.push_back({entry.first, events, 0});
    }
    // Zero means the time ran out and a negative result an error; neither fires anything. A
    // timeout of 0 only looks, and a negative one waits until something happens.
    if (poll(watched.data(), watched.size(), timeoutMs) <= 0) return false;
    bool fired = false;
    for (const pollfd& w : watched) {
        uint32_t ready = 0;
        if (w.revents & POLLIN) ready |= clap::kFdRead;
        if (w.revents & POLLOUT) ready |= clap::kFdWrite;
        // poll reports these three conditions without being asked, so a plugin that registered for
        // reading alone can still be told of an error.
        if (w.revents & (POLLERR | POLLHUP | POLLNVAL)) ready |= clap::kFdError;
        if (!ready) continue;
        fds->onFd(plugin_, w.fd, ready);
        fired = true;
    }
    return fired;
}
#endif

// Song positions are fixed-point integers. Rounding to the nearest, instead of cutting off, keeps
// a value that falls just below a step from losing that step.
clap::BeatTime beatTimeOf(double quarters) { return std::llround(quarters * clap::kBeatTimeFactor); }

clap::EventTransport transportEvent(std::optional<double> tempo, std::optional<double> quarters, bool playing) {
    clap::EventTransport event{};
    event.header = {sizeof event, 0, clap::kCoreEventSpace, clap::kEventTransport, 0};
    // A flag is set only together with its value. Without a tempo the field stays 0 and the
    // missing flag tells the plugin to ignore it; the position below works the same way.
    if (tempo) {
        event.flags |= clap::kTransportHasTempo;
        event.tempo = *tempo;
    }
    if (quarters) {
        event.flags |= clap::kTransportHasBeatsTimeline;
        event.songPosBeats = beatTimeOf(*quarters);
    }
    if (playing) event.flags |= clap::kTransportIsPlaying;
    event.timeSignatureNumerator = 4;
    event.timeSignatureDenominator = 4;
    return event;
}

}  // namespace clap_host
