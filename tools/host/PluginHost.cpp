// Our host: module loading, the host callback and the dispatcher wrappers.
#include "tools/host/PluginHost.h"

#include <algorithm>
#include <cstring>

#include "platform/loader/ModuleLoader.h"

namespace host {

namespace {
// The entry point may call back before it has returned the AEffect record (with a null or an
// unknown effect pointer); those calls belong to the instance being created on this thread.
thread_local HostedEffect* creating = nullptr;
}  // namespace

std::shared_ptr<PluginModule> PluginModule::load(const std::string& path, std::string* error) {
    void* handle = module_loader::open(path, error);
    if (!handle) return nullptr;
    // VSTPluginMain is tried first and main only when it is missing, so a module that exports both
    // is entered through VSTPluginMain.
    auto entry = reinterpret_cast<Entry>(module_loader::find(handle, "VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<Entry>(module_loader::find(handle, "main"));
    if (!entry) {
        if (error) *error = "no VSTPluginMain or main in " + path;
        // No PluginModule owns the handle yet, so this path has to close it itself; after the
        // return below, the destructor does.
        module_loader::close(handle);
        return nullptr;
    }
    return std::shared_ptr<PluginModule>(new PluginModule(handle, entry, path));
}

PluginModule::~PluginModule() { module_loader::close(handle_); }

HostedEffect::HostedEffect(std::shared_ptr<PluginModule> module, HostOptions options)
    : module_(std::move(module)), options_(options) {}

// The entry point runs with `creating` set, so callbacks made from inside it reach this instance.
// A null record or a wrong magic gives null; effect_ is still unset then, so destroying `hosted`
// sends no effClose.
std::unique_ptr<HostedEffect> HostedEffect::create(std::shared_ptr<PluginModule> module, HostOptions options) {
    if (!module) return nullptr;
    std::unique_ptr<HostedEffect> hosted(new HostedEffect(module, options));
    creating = hosted.get();
    AEffect* effect = module->entry()(&HostedEffect::callback);
    creating = nullptr;
    if (!effect || effect->magic != kEffectMagic) return nullptr;
    // From here on callback() finds the instance through resvd1, since `creating` is already
    // cleared.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(hosted.get());
    hosted->effect_ = effect;
    return hosted;
}

// The body runs before module_ is released, so the plug-in's code is still loaded while it handles
// effClose.
HostedEffect::~HostedEffect() { close(); }

// Answers 0 once the effect is closed, which is why the wrappers built on it need no check of
// their own.
VstIntPtr HostedEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (!effect_) return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void HostedEffect::close() {
    if (!effect_) return;
    AEffect* effect = effect_;
    // Cleared before the call, so a nested or second close() finds nothing to do. Callbacks made
    // during effClose still arrive, as they go by resvd1 and not by effect_.
    effect_ = nullptr;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// Rate and block size are set before resume(), so the plug-in knows both when it is switched on.
void HostedEffect::start(float sampleRate, VstInt32 blockSize) {
    dispatch(effOpen);
    setSampleRate(sampleRate);
    setBlockSize(blockSize);
    resume();
}

void HostedEffect::setSampleRate(float rate) {
    // The transport keeps its own copy because process() derives the quarter-note advance from it.
    transport_.sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void HostedEffect::setBlockSize(VstInt32 frames) { dispatch(effSetBlockSize, 0, frames); }

void HostedEffect::setParameter(VstInt32 index, float value) {
    if (effect_) effect_->setParameter(effect_, index, value);
}

float HostedEffect::getParameter(VstInt32 index) { return effect_ ? effect_->getParameter(effect_, index) : 0.0f; }

// The zeroed buffer gives an empty string when the plug-in writes nothing or is closed. The last
// byte is forced to zero, so at most 511 characters come back.
std::string HostedEffect::text(VstInt32 opcode, VstInt32 index) {
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    dispatch(opcode, index, 0, buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::string HostedEffect::parameterName(VstInt32 index) { return text(effGetParamName, index); }
std::string HostedEffect::parameterLabel(VstInt32 index) { return text(effGetParamLabel, index); }
std::string HostedEffect::parameterDisplay(VstInt32 index) { return text(effGetParamDisplay, index); }
std::string HostedEffect::programName() { return text(effGetProgramName, 0); }
std::string HostedEffect::effectName() { return text(effGetEffectName, 0); }
std::string HostedEffect::vendorString() { return text(effGetVendorString, 0); }
std::string HostedEffect::productString() { return text(effGetProductString, 0); }

std::string HostedEffect::programNameIndexed(VstInt32 index, bool* found) {
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    VstIntPtr result = dispatch(effGetProgramNameIndexed, index, 0, buffer);
    if (found) *found = result != 0;
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

VstIntPtr HostedEffect::canDo(const std::string& capability) {
    // The dispatcher takes a mutable pointer, so the plug-in gets a terminated copy and not the
    // caller's string.
    std::vector<char> buffer(capability.begin(), capability.end());
    buffer.push_back(0);
    return dispatch(effCanDo, 0, 0, buffer.data());
}

void HostedEffect::process(float** inputs, float** outputs, VstInt32 frames) {
    if (!effect_) return;
    effect_->processReplacing(effect_, inputs, outputs, frames);
    if (frames <= 0) return;
    // Advanced only after processReplacing, so audioMasterGetTime asked during a block reports the
    // block's first frame. This happens whether or not `playing` is set.
    transport_.samplePos += frames;
    // At 120 BPM and 44100 Hz, 22050 frames add 22050 * 120 / (60 * 44100) = 1 quarter note.
    if (transport_.tempoValid && transport_.sampleRate > 0.0)
        transport_.ppqPos += frames * transport_.tempo / (60.0 * transport_.sampleRate);
}

void HostedEffect::processBlocks(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                 size_t frames, VstInt32 blockSize) {
    size_t done = 0;
    while (done < frames) {
        // The last block may be shorter: 1200 frames in blocks of 512 run as 512, 512 and 176.
        // blockSize must be at least 1, because `done` grows only by n.
        VstInt32 n = static_cast<VstInt32>(std::min<size_t>(static_cast<size_t>(blockSize), frames - done));
        float* inputs[2] = {const_cast<float*>(inLeft + done), const_cast<float*>(inRight + done)};
        float* outputs[2] = {outLeft + done, outRight + done};
        process(inputs, outputs, n);
        done += static_cast<size_t>(n);
    }
}

// The event and its list live on this stack frame, so the pointers are valid only until the
// dispatch returns.
VstIntPtr HostedEffect::sendMidi(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    return sendEvents(&events);
}

// Returns a copy taken under the lock, so the caller can walk it while the plug-in goes on making
// calls.
std::vector<HostCall> HostedEffect::calls() const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    return calls_;
}

std::vector<HostCall> HostedEffect::calls(VstInt32 opcode) const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    std::vector<HostCall> selected;
    for (const HostCall& call : calls_)
        if (call.opcode == opcode) selected.push_back(call);
    return selected;
}

void HostedEffect::clearCalls() {
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.clear();
}

VstIntPtr HostedEffect::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
    // `creating` comes first because the effect pointer may be null or unknown during the entry
    // point. It is thread-local, so calls from other threads are not credited to the instance
    // being created here.
    HostedEffect* self = creating;
    if (!self && effect) self = reinterpret_cast<HostedEffect*>(effect->resvd1);
    // With no instance to ask, the version query still gets a nonzero answer; nothing is logged.
    if (!self) return opcode == audioMasterVersion ? kVstVersion : 0;
    return self->answer(opcode, index, value, ptr, opt);
}

VstIntPtr HostedEffect::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* /*ptr*/, float opt) {
    {
        // The lock covers only the log entry and is released before the answer is worked out.
        // Every call is logged, including those answered with 0 below.
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.push_back(HostCall{opcode, index, value, opt, std::this_thread::get_id()});
    }
    switch (opcode) {
    case audioMasterVersion:
        return options_.version;
    case audioMasterGetTime: {
        if (!transport_.available) return 0;
        std::memset(&timeInfo_, 0, sizeof timeInfo_);
        timeInfo_.samplePos = transport_.samplePos;
        timeInfo_.sampleRate = transport_.sampleRate;
        timeInfo_.ppqPos = transport_.ppqPos;
        timeInfo_.tempo = transport_.tempo;
        timeInfo_.timeSigNumerator = 4;
        timeInfo_.timeSigDenominator = 4;
        // The tempo and position fields are filled in regardless; these flags tell the plug-in
        // which to believe. The 4/4 signature is always marked valid.
        timeInfo_.flags = (transport_.tempoValid ? kVstTempoValid : 0) | (transport_.ppqValid ? kVstPpqPosValid : 0) |
                          (transport_.playing ? kVstTransportPlaying : 0) | kVstTimeSigValid;
        // Points into this instance, so it outlives the call, but the next audioMasterGetTime
        // overwrites the contents.
        return reinterpret_cast<VstIntPtr>(&timeInfo_);
    }
    case audioMasterVendorSpecific:
        return options_.vendorSpecificAnswer;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(transport_.sampleRate);
    case audioMasterCanDo:
        return 0;
    case audioMasterSizeWindow:
        return 1;  // recorded above; the caller resizes its own window
    default:
        return 0;
    }
}

}  // namespace host
