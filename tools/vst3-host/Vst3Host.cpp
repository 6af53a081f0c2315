// Our VST 3 test host: module loading, the host-side objects and one instance's lifecycle.
#include "tools/vst3-host/Vst3Host.h"

#include <algorithm>
#include <cstring>

#include "platform/loader/ModuleLoader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#endif

namespace vst3host {

// Plays the host's side of VST 3: loads a module, builds a component and controller from its
// factory and sends audio through them. An Instance shares ownership of its Module, so the library
// stays loaded while plug-in objects live. The streams, queues, event list, handler and frame
// answer the plug-in's calls and keep what it sent. The usual path is Module::load,
// Instance::create, start, process, then stop or destruction, which takes things down in reverse.
// Text from the plug-in is narrowed to ASCII, with a question mark for other characters.
std::string narrow(const v3::char16* text, size_t capacity) {
    std::string out;
    for (size_t i = 0; i < capacity && text[i]; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Each byte becomes one 16-bit unit; UTF-8 isn't decoded, so a two-byte character turns into two
// units. Reading the bytes as unsigned keeps 0xE9 at 0x00E9 instead of sign-extending it to
// 0xFFE9.
std::u16string widen(const std::string& text) {
    std::u16string out;
    for (unsigned char c : text) out += static_cast<char16_t>(c);
    return out;
}

std::string moduleInBundle(const std::string& bundle) {
#if defined(_WIN32)
    return bundle + "/Contents/x86_64-win/Kelto.vst3";
#else
    return bundle + "/Contents/x86_64-linux/Kelto.so";
#endif
}

// ---- Module ----

std::shared_ptr<Module> Module::load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Module> {
        if (error) *error = why;
        return nullptr;
    };
    std::shared_ptr<Module> module(new Module());
    std::string why;
    void* handle = module_loader::open(path, &why);
    if (!handle) return fail(why);
#if defined(_WIN32)
    using Hook = bool (*)();
    auto init = reinterpret_cast<Hook>(module_loader::find(handle, "InitDll"));
    // InitDll is optional: a module that doesn't export it counts as entered.
    const bool entered = !init || init();
#else
    using Hook = bool (*)(void*);
    auto init = reinterpret_cast<Hook>(module_loader::find(handle, "ModuleEntry"));
    // Here the entry hook is required. handle_ isn't set yet, so the destructor wouldn't close the
    // library and this path must do so itself.
    if (!init) {
        module_loader::close(handle);
        return fail("no ModuleEntry");
    }
    const bool entered = init(handle);
#endif
    // A module whose entry failed is closed without its exit call.
    if (!entered) {
        module_loader::close(handle);
#if defined(_WIN32)
        return fail("InitDll failed");
#else
        return fail("ModuleEntry failed");
#endif
    }
    // From here on the Module owns the handle: the failure returns below drop it, and its
    // destructor runs the exit hook and closes the library. Setting it earlier would run the exit
    // hook after a failed entry.
    module->handle_ = handle;
    auto get = reinterpret_cast<v3::GetFactoryProc>(module_loader::find(module->handle_, "GetPluginFactory"));
    if (!get) return fail("no GetPluginFactory");
    module->factory_ = get();
    if (!module->factory_) return fail("GetPluginFactory gave null");
    return module;
}

// Takes over one reference to the factory: none is added here, yet the destructor releases one.
// handle_ stays null, so no exit hook or close follows.
std::shared_ptr<Module> Module::linked(v3::IPluginFactory* factory) {
    std::shared_ptr<Module> module(new Module());
    module->factory_ = factory;
    return module;
}

// The factory's code lives in the library, so it is released before the exit hook and the close.
// An exit hook that isn't exported is skipped.
Module::~Module() {
    if (factory_) factory_->release();
    if (!handle_) return;
#if defined(_WIN32)
    using Hook = bool (*)();
    if (auto exitDll = reinterpret_cast<Hook>(module_loader::find(handle_, "ExitDll"))) exitDll();
#else
    using Hook = bool (*)();
    if (auto exitModule = reinterpret_cast<Hook>(module_loader::find(handle_, "ModuleExit"))) exitModule();
#endif
    module_loader::close(handle_);
}

// Also false for a linked module, which has no handle to search.
bool Module::hasSymbol(const char* name) const { return handle_ && module_loader::find(handle_, name); }

// ---- MemoryStream ----

v3::tresult MemoryStream::queryInterface(const v3::TUID iid, void** obj) {
    return v3::answerQuery(iid, obj, {{v3::FUnknown::iid, this}, {v3::IBStream::iid, this}});
}

// Moves the smallest of what was asked, what is left and limit. With 10 bytes stored, position 8
// and 4 asked, 2 are copied and the position becomes 10. The end is no error: the result is
// kResultOk with a count of 0.
v3::tresult MemoryStream::read(void* buffer, v3::int32 numBytes, v3::int32* numBytesRead) {
    if (numBytes < 0 || (!buffer && numBytes > 0)) return v3::kInvalidArgument;
    // Clamping the position first keeps the subtraction from wrapping round after a seek past the
    // end.
    size_t n = std::min({static_cast<size_t>(numBytes), bytes_.size() - std::min(position_, bytes_.size()), limit});
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (numBytesRead) *numBytesRead = static_cast<v3::int32>(n);
    return v3::kResultOk;
}

// Overwrites in place and grows as needed: 4 bytes written at position 3 of 5 make the stream 7
// long. When limit cuts a write short, the result is still kResultOk and numBytesWritten alone
// tells.
v3::tresult MemoryStream::write(void* buffer, v3::int32 numBytes, v3::int32* numBytesWritten) {
    if (numBytes < 0 || (!buffer && numBytes > 0)) return v3::kInvalidArgument;
    const size_t n = std::min(static_cast<size_t>(numBytes), limit);
    // resize fills with zeros, so a gap left by seeking past the end reads as zeros.
    if (position_ + n > bytes_.size()) bytes_.resize(position_ + n);
    if (n) std::memcpy(bytes_.data() + position_, buffer, n);
    position_ += n;
    if (numBytesWritten) *numBytesWritten = static_cast<v3::int32>(n);
    return v3::kResultOk;
}

// Refused seeks leave the position as it was. Targets past the end are accepted. With 10 bytes and
// kIBSeekEnd, a pos of -4 gives 6 and -11 is refused.
v3::tresult MemoryStream::seek(v3::int64 pos, v3::int32 mode, v3::int64* result) {
    v3::int64 base = 0;
    if (mode == kIBSeekCur) base = static_cast<v3::int64>(position_);
    else if (mode == kIBSeekEnd) base = static_cast<v3::int64>(bytes_.size());
    else if (mode != kIBSeekSet) return v3::kInvalidArgument;
    if (base + pos < 0) return v3::kInvalidArgument;
    position_ = static_cast<size_t>(base + pos);
    if (result) *result = static_cast<v3::int64>(position_);
    return v3::kResultOk;
}

v3::tresult MemoryStream::tell(v3::int64* pos) {
    if (!pos) return v3::kInvalidArgument;
    *pos = static_cast<v3::int64>(position_);
    return v3::kResultOk;
}

// ---- parameter changes and events ----

v3::tresult ParamQueue::queryInterface(const v3::TUID iid, void** obj) {
    return v3::answerQuery(iid, obj, {{v3::FUnknown::iid, this}, {v3::IParamValueQueue::iid, this}});
}

v3::tresult ParamQueue::getPoint(v3::int32 index, v3::int32& sampleOffset, v3::ParamValue& value) {
    if (index < 0 || static_cast<size_t>(index) >= points_.size()) return v3::kInvalidArgument;
    sampleOffset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return v3::kResultOk;
}

// Appends without sorting, so ascending offsets are up to the caller. When kCapacity points are
// held the next is refused, because growing the vector would allocate while a block runs.
v3::tresult ParamQueue::addPoint(v3::int32 sampleOffset, v3::ParamValue value, v3::int32& index) {
    if (points_.size() >= kCapacity) return v3::kResultFalse;
    points_.push_back({sampleOffset, value});
    index = static_cast<v3::int32>(points_.size() - 1);
    return v3::kResultOk;
}

v3::tresult ParamChanges::queryInterface(const v3::TUID iid, void** obj) {
    return v3::answerQuery(iid, obj, {{v3::FUnknown::iid, this}, {v3::IParameterChanges::iid, this}});
}

// The index counts queues in use, not those allocated: entries from used_ upwards may hold points
// of earlier blocks.
v3::IParamValueQueue* ParamChanges::getParameterData(v3::int32 index) {
    if (index < 0 || index >= used_) return nullptr;
    return &queues_[static_cast<size_t>(index)];
}

v3::IParamValueQueue* ParamChanges::addParameterData(const v3::ParamID& id, v3::int32& index) {
    for (v3::int32 q = 0; q < used_; ++q) {
        if (queues_[static_cast<size_t>(q)].getParameterId() == id) {
            index = q;
            return &queues_[static_cast<size_t>(q)];
        }
    }
    // Null tells the caller that all queues are taken; adding one would allocate and could move
    // queues already handed out by pointer.
    if (static_cast<size_t>(used_) >= queues_.size()) return nullptr;
    // clear only sets used_ to 0, so old points are dropped here, when a queue is claimed again.
    queues_[static_cast<size_t>(used_)].reset(id);
    index = used_++;
    return &queues_[static_cast<size_t>(index)];
}

// index first receives the queue's place and then the point's; neither is used further. If no
// queue is free or the queue is full, the point is dropped.
void ParamChanges::add(v3::ParamID id, v3::int32 offset, v3::ParamValue value) {
    v3::int32 index = 0;
    if (v3::IParamValueQueue* queue = addParameterData(id, index)) queue->addPoint(offset, value, index);
}

// Claims a fresh queue without searching, so one id can occupy two. A later add for that id goes
// to the first of them.
void ParamChanges::addSeparateQueue(v3::ParamID id, v3::int32 offset, v3::ParamValue value) {
    if (static_cast<size_t>(used_) >= queues_.size()) return;
    ParamQueue& queue = queues_[static_cast<size_t>(used_++)];
    queue.reset(id);
    v3::int32 index = 0;
    queue.addPoint(offset, value, index);
}

// Gathers from all queues of the id, those of addSeparateQueue included. Queue order isn't time
// order: offset 10 in the first queue and 5 in the second come back as 10, 5.
std::vector<ParamQueue::Point> ParamChanges::pointsOf(v3::ParamID id) const {
    std::vector<ParamQueue::Point> out;
    for (v3::int32 q = 0; q < used_; ++q) {
        const ParamQueue& queue = queues_[static_cast<size_t>(q)];
        if (const_cast<ParamQueue&>(queue).getParameterId() == id)
            out.insert(out.end(), queue.points().begin(), queue.points().end());
    }
    return out;
}

v3::tresult EventList::queryInterface(const v3::TUID iid, void** obj) {
    return v3::answerQuery(iid, obj, {{v3::FUnknown::iid, this}, {v3::IEventList::iid, this}});
}

v3::tresult EventList::getEvent(v3::int32 index, v3::Event& e) {
    if (index < 0 || static_cast<size_t>(index) >= events_.size()) return v3::kInvalidArgument;
    e = events_[static_cast<size_t>(index)];
    return v3::kResultOk;
}

// The space reserved in the constructor is the limit: a full list refuses the event, so push_back
// doesn't reallocate.
v3::tresult EventList::addEvent(v3::Event& e) {
    if (events_.size() >= events_.capacity()) return v3::kResultFalse;
    events_.push_back(e);
    return v3::kResultOk;
}

// ---- component handler, host application ----

v3::tresult ComponentHandler::queryInterface(const v3::TUID iid, void** obj) {
    return v3::answerQuery(iid, obj, {{v3::FUnknown::iid, this}, {v3::IComponentHandler::iid, this}});
}

// The lock lets the plug-in report edits on one thread while another reads or clears the list.
void ComponentHandler::record(Call call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

// Fields a call doesn't have are recorded as zero: begin and end carry just the id, perform adds
// the value, and restart carries just the flags.
v3::tresult ComponentHandler::beginEdit(v3::ParamID id) {
    record({Call::begin, id, 0.0, 0});
    return v3::kResultOk;
}
v3::tresult ComponentHandler::performEdit(v3::ParamID id, v3::ParamValue value) {
    record({Call::perform, id, value, 0});
    return v3::kResultOk;
}
v3::tresult ComponentHandler::endEdit(v3::ParamID id) {
    record({Call::end, id, 0.0, 0});
    return v3::kResultOk;
}
v3::tresult ComponentHandler::restartComponent(v3::int32 flags) {
    record({Call::restart, 0, 0.0, flags});
    return v3::kResultOk;
}

// A copy, so the caller can walk it without the lock while new calls come in.
std::vector<ComponentHandler::Call> ComponentHandler::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void ComponentHandler::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

v3::tresult HostApplication::queryInterface(const v3::TUID iid, void** obj) {
    return v3::answerQuery(iid, obj, {{v3::FUnknown::iid, this}, {v3::IHostApplication::iid, this}});
}

v3::tresult HostApplication::getName(v3::String128 name) {
    v3::copyToString16(name, 128, "Kelto test host");
    return v3::kResultOk;
}

v3::tresult HostApplication::createInstance(v3::TUID, v3::TUID, void** obj) {
    // Cleared so that a caller who overlooks the result doesn't go on with a stale pointer.
    if (obj) *obj = nullptr;
    return v3::kResultFalse;  // no host objects (messages, attribute lists) are offered
}

// ---- plug-in frame and run loop ----

v3::tresult PlugFrame::queryInterface(const v3::TUID iid, void** obj) {
    // Both bases derive from FUnknown, so a bare this would be ambiguous. Answering FUnknown
    // through IPlugFrame each time gives the object one identity, whichever interface the question
    // came through.
    return v3::answerQuery(iid, obj,
                           {{v3::FUnknown::iid, static_cast<v3::IPlugFrame*>(this)},
                            {v3::IPlugFrame::iid, static_cast<v3::IPlugFrame*>(this)},
                            {v3::IRunLoop::iid, static_cast<v3::IRunLoop*>(this)}});
}

// The request is recorded before acceptResize is looked at, so refused sizes appear in resizes
// too. An accepted one calls onSize at once, and the view's result becomes the answer.
v3::tresult PlugFrame::resizeView(v3::IPlugView* view, v3::ViewRect* newSize) {
    if (!view || !newSize) return v3::kInvalidArgument;
    resizes.push_back(*newSize);
    if (!acceptResize) return v3::kResultFalse;
    return view->onSize(newSize);
}

// The handler is kept as a plain pointer with no reference taken, so it must be unregistered
// before it is destroyed.
v3::tresult PlugFrame::registerEventHandler(v3::IEventHandler* handler, v3::FileDescriptor fd) {
    if (!handler || fd < 0) return v3::kInvalidArgument;
    fds_.push_back({handler, fd});
    return v3::kResultOk;
}

// Removes the first entry only: a handler registered for two descriptors needs two calls.
v3::tresult PlugFrame::unregisterEventHandler(v3::IEventHandler* handler) {
    auto it = std::find_if(fds_.begin(), fds_.end(), [&](const Fd& f) { return f.handler == handler; });
    if (it == fds_.end()) return v3::kInvalidArgument;
    fds_.erase(it);
    return v3::kResultOk;
}

// The interval is stored, but runOnce measures no time: a timer registered with 500 still fires
// once per round.
v3::tresult PlugFrame::registerTimer(v3::ITimerHandler* handler, v3::TimerInterval milliseconds) {
    if (!handler) return v3::kInvalidArgument;
    timers_.push_back({handler, milliseconds});
    return v3::kResultOk;
}

v3::tresult PlugFrame::unregisterTimer(v3::ITimerHandler* handler) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.handler == handler; });
    if (it == timers_.end()) return v3::kInvalidArgument;
    timers_.erase(it);
    return v3::kResultOk;
}

void PlugFrame::runOnce(int waitMs) {
#if !defined(_WIN32)
    // Copies: a handler may unregister itself or another one inside its call; a removed handler
    // is not called afterwards in this round.
    std::vector<Fd> fds = fds_;
    std::vector<pollfd> polls;
    for (const Fd& f : fds) polls.push_back({f.fd, POLLIN, 0});
    // With no descriptors registered there is no wait at all, and the timers run at once.
    if (!polls.empty()) poll(polls.data(), polls.size(), waitMs);
    // polls was built from the copy in the same order, so i fits both even when a handler changes
    // fds_.
    for (size_t i = 0; i < fds.size(); ++i) {
        if (!(polls[i].revents & POLLIN)) continue;
        const bool still = std::any_of(fds_.begin(), fds_.end(), [&](const Fd& f) { return f.handler == fds[i].handler; });
        if (still) fds[i].handler->onFDIsSet(fds[i].fd);
    }
#else
    (void)waitMs;
#endif
    // Copied after the descriptors were served, so timers those handlers added run in this round
    // and ones they removed don't. A timer added by another timer waits for the next round.
    std::vector<Timer> timers = timers_;
    for (const Timer& t : timers) {
        const bool still = std::any_of(timers_.begin(), timers_.end(), [&](const Timer& x) { return x.handler == t.handler; });
        if (still) t.handler->onTimer();
    }
}

// ---- Instance ----

std::unique_ptr<Instance> Instance::create(std::shared_ptr<Module> module, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Instance> {
        if (error) *error = why;
        return nullptr;
    };
    if (!module) return fail("no module");
    std::unique_ptr<Instance> instance(new Instance());
    // Held from the start, so the library can't be unloaded while objects made from it exist.
    instance->module_ = module;
    v3::IPluginFactory* factory = module->factory();
    const v3::int32 classes = factory->countClasses();
    v3::PClassInfo info{};
    bool found = false;
    // The search stops at the first match with info still describing it; its cid then names the
    // class to create.
    for (v3::int32 i = 0; i < classes && !found; ++i) {
        if (factory->getClassInfo(i, &info) == v3::kResultOk && std::strcmp(info.category, v3::kVstAudioEffectClass) == 0)
            found = true;
    }
    if (!found) return fail("no audio effect class");
    if (factory->createInstance(info.cid, v3::IComponent::iid.data(), instance->component_.out()) != v3::kResultOk ||
        !instance->component_)
        return fail("createInstance failed");
    if (instance->component_->initialize(&instance->host_) != v3::kResultOk) return fail("initialize failed");
    instance->processor_ = v3::query<v3::IAudioProcessor>(instance->component_.get());
    if (!instance->processor_) return fail("no IAudioProcessor");
    // This query tells the two designs apart: an answer means one object is both component and
    // controller, and single_ stays true.
    instance->controller_ = v3::query<v3::IEditController>(instance->component_.get());
    if (!instance->controller_) {
        // A separate controller: created from the class the component names, and connected.
        instance->single_ = false;
        v3::TUID cid{};
        if (instance->component_->getControllerClassId(cid) != v3::kResultOk) return fail("no controller");
        if (factory->createInstance(cid, v3::IEditController::iid.data(), instance->controller_.out()) !=
                v3::kResultOk ||
            !instance->controller_)
            return fail("controller createInstance failed");
        if (instance->controller_->initialize(&instance->host_) != v3::kResultOk) return fail("controller initialize");
        instance->componentPoint_ = v3::query<v3::IConnectionPoint>(instance->component_.get());
        instance->controllerPoint_ = v3::query<v3::IConnectionPoint>(instance->controller_.get());
        // Connected in both directions, and only if both sides offer the interface; a pair without
        // it still makes a usable instance.
        if (instance->componentPoint_ && instance->controllerPoint_) {
            instance->componentPoint_->connect(instance->controllerPoint_.get());
            instance->controllerPoint_->connect(instance->componentPoint_.get());
        }
    }
    instance->controller_->setComponentHandler(&instance->handler_);
    // The controller learns the component's state, as hosts do after creating both.
    MemoryStream stream;
    if (instance->component_->getState(&stream) == v3::kResultOk) {
        // getState leaves the position behind what it wrote; without going back to the start the
        // controller would find nothing to read.
        stream.rewind();
        instance->controller_->setComponentState(&stream);
    }
    return instance;
}

// Takes things down against the order of create. The handler is cleared and the points are
// disconnected before either side is terminated, so neither keeps a pointer to something about to
// go. module_ is let go after this body, so the library outlives the last release.
Instance::~Instance() {
    stop();
    if (controller_) controller_->setComponentHandler(nullptr);
    if (componentPoint_ && controllerPoint_) {
        componentPoint_->disconnect(controllerPoint_.get());
        controllerPoint_->disconnect(componentPoint_.get());
    }
    componentPoint_.reset();
    controllerPoint_.reset();
    // A single object is terminated once, through the component below; doing it here as well would
    // terminate it twice.
    if (!single_ && controller_) controller_->terminate();
    controller_.reset();
    processor_.reset();
    if (component_) component_->terminate();
    component_.reset();
}

// Proposes one stereo bus each way, then sets rate, largest block and mode. The result is that of
// setupProcessing alone. VST 3 expects this while the component is inactive.
v3::tresult Instance::setup(double rate, v3::int32 maxBlock, v3::int32 mode) {
    v3::SpeakerArrangement in = v3::kStereo, out = v3::kStereo;
    processor_->setBusArrangements(&in, 1, &out, 1);
    v3::ProcessSetup setup{mode, v3::kSample32, maxBlock, rate};
    return processor_->setupProcessing(setup);
}

// The order follows the VST 3 states: setup and buses while inactive, then active, then
// processing. The two flags tell stop what there is to undo.
void Instance::start(double rate, v3::int32 maxBlock) {
    setup(rate, maxBlock);
    component_->activateBus(v3::kAudio, v3::kInput, 0, 1);
    component_->activateBus(v3::kAudio, v3::kOutput, 0, 1);
    component_->setActive(1);
    active_ = true;
    processor_->setProcessing(1);
    processing_ = true;
}

// Undoes start in reverse. The flags make a second call do nothing, so the destructor can run it
// after an explicit stop.
void Instance::stop() {
    if (processing_ && processor_) processor_->setProcessing(0);
    processing_ = false;
    if (active_ && component_) component_->setActive(0);
    active_ = false;
}

// Wraps the caller's buffers without copying them; a bus that is present must hold two channels of
// at least `frames` samples.
v3::tresult Instance::process(const float* const* in, float* const* out, v3::int32 frames, const BlockInput& input) {
    v3::AudioBusBuffers inBus{};
    v3::AudioBusBuffers outBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = const_cast<float**>(in);
    outBus.numChannels = 2;
    outBus.channelBuffers32 = const_cast<float**>(out);
    v3::ProcessData data{};
    data.processMode = v3::kRealtime;
    data.symbolicSampleSize = v3::kSample32;
    data.numSamples = frames;
    // The bus count and the bus pointer depend on the same test, so a bus left out has count 0 and
    // a null pointer together.
    data.numInputs = in ? 1 : 0;
    data.numOutputs = out ? 1 : 0;
    data.inputs = in ? &inBus : nullptr;
    data.outputs = out ? &outBus : nullptr;
    data.inputParameterChanges = input.changes;
    data.outputParameterChanges = input.outChanges;
    data.inputEvents = input.events;
    data.processContext = const_cast<v3::ProcessContext*>(input.context);
    return processor_->process(data);
}

// The same zeroed vectors are input and output, so the block is processed in place and its audio
// is thrown away on return. What counts is the parameter change.
v3::tresult Instance::processPoint(v3::ParamID id, v3::ParamValue value, v3::int32 frames) {
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    ParamChanges changes;
    changes.add(id, 0, value);
    BlockInput input;
    input.changes = &changes;
    return process(in, out, frames, input);
}

// 1000 frames in blocks of 512 give calls of 512 and 488 frames. `block` must be above zero, or
// `done` would not advance. The same context goes with each call and isn't moved forward here.
void Instance::processBlocks(const float* inL, const float* inR, float* outL, float* outR, size_t frames,
                             v3::int32 block, const v3::ProcessContext* context) {
    for (size_t done = 0; done < frames;) {
        const v3::int32 n = static_cast<v3::int32>(std::min<size_t>(static_cast<size_t>(block), frames - done));
        const float* in[2] = {inL + done, inR + done};
        float* out[2] = {outL + done, outR + done};
        BlockInput input;
        input.context = context;
        process(in, out, n, input);
        done += static_cast<size_t>(n);
    }
}

// Empty on failure, which looks the same as a component that succeeded but wrote nothing.
std::vector<uint8_t> Instance::componentState() {
    MemoryStream stream;
    if (component_->getState(&stream) != v3::kResultOk) return {};
    return stream.bytes();
}

// Restores the component first and passes the same bytes to the controller only if it accepted
// them, so a refused state doesn't reach the controller. The result is the component's.
v3::tresult Instance::setComponentState(const std::vector<uint8_t>& bytes) {
    MemoryStream stream(bytes);
    const v3::tresult result = component_->setState(&stream);
    if (result == v3::kResultOk) {
        // A second stream, because reading has moved the position of the first.
        MemoryStream again(bytes);
        controller_->setComponentState(&again);
    }
    return result;
}

std::string Instance::valueText(v3::ParamID id, double value) {
    v3::String128 text{};
    if (controller_->getParamStringByValue(id, value, text) != v3::kResultOk) return "<none>";
    return narrow(text);
}

// `value` is to be used only when the result is true.
bool Instance::textValue(v3::ParamID id, const std::string& text, double& value) {
    std::u16string wide = widen(text);
    wide.push_back(0);
    return controller_->getParamValueByString(id, wide.data(), value) == v3::kResultOk;
}

std::string Instance::programName(v3::int32 index) {
    auto units = v3::query<v3::IUnitInfo>(controller_.get());
    if (!units) return "<no IUnitInfo>";
    v3::String128 name{};
    if (units->getProgramName(0, index, name) != v3::kResultOk) return "<none>";
    return narrow(name);
}

}  // namespace vst3host
