// The plug-in record's calls: construction, activation, processing with sample-accurate events, and the extension lookup.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "clap/ClapInstance.h"
#include "dsp/Engine.h"

namespace kelto_clap {

namespace {

ClapInstance* instanceOf(const clap::Plugin* plugin) { return ClapInstance::from(plugin); }

bool pluginInit(const clap::Plugin* plugin) { return instanceOf(plugin)->init(); }
void pluginDestroy(const clap::Plugin* plugin) { delete instanceOf(plugin); }
bool pluginActivate(const clap::Plugin* plugin, double rate, uint32_t minFrames, uint32_t maxFrames) {
    return instanceOf(plugin)->activate(rate, minFrames, maxFrames);
}
void pluginDeactivate(const clap::Plugin* plugin) { instanceOf(plugin)->deactivate(); }
bool pluginStartProcessing(const clap::Plugin* plugin) { return instanceOf(plugin)->startProcessing(); }
void pluginStopProcessing(const clap::Plugin* plugin) { instanceOf(plugin)->stopProcessing(); }
void pluginReset(const clap::Plugin* plugin) { instanceOf(plugin)->reset(); }
int32_t pluginProcess(const clap::Plugin* plugin, const clap::Process* process) {
    return instanceOf(plugin)->process(process);
}
const void* pluginExtension(const clap::Plugin* plugin, const char* id) { return instanceOf(plugin)->extension(id); }
void pluginOnMainThread(const clap::Plugin*) {}

template <typename T>
const T* hostExtension(const clap::Host* host, const char* id) {
    return host && host->getExtension ? static_cast<const T*>(host->getExtension(host, id)) : nullptr;
}

// The most parameter values one frame of a block can carry, one per id; later ones replace earlier.
struct PendingValues {
    bool set[kParamCount] = {};
    double value[kParamCount] = {};
    bool any = false;
};

}  // namespace

ClapInstance::ClapInstance(const clap::Host* h) : host(h) {
    record.descriptor = &kDescriptor;
    record.pluginData = this;
    record.init = &pluginInit;
    record.destroy = &pluginDestroy;
    record.activate = &pluginActivate;
    record.deactivate = &pluginDeactivate;
    record.startProcessing = &pluginStartProcessing;
    record.stopProcessing = &pluginStopProcessing;
    record.reset = &pluginReset;
    record.process = &pluginProcess;
    record.getExtension = &pluginExtension;
    record.onMainThread = &pluginOnMainThread;
}

// Host's main thread. The controller file is written back as the VST2 module does at effClose.
ClapInstance::~ClapInstance() {
    if (active) deactivate();
    if (guiState) {
        core.setObserver(nullptr);
        deleteGui(guiState);
    }
    if (initialised) core.writeControllerFile();
}

ClapInstance* ClapInstance::from(const clap::Plugin* plugin) { return static_cast<ClapInstance*>(plugin->pluginData); }

bool ClapInstance::onMainThread() const { return !threadCheck || threadCheck->isMainThread(host); }
bool ClapInstance::onAudioThread() const { return !threadCheck || threadCheck->isAudioThread(host); }

// Host's main thread, once; a second call changes nothing. The host's extensions may be asked
// for from here on, not in create_plugin.
bool ClapInstance::init() {
    if (initialised) return true;
    threadCheck = hostExtension<clap::HostThreadCheck>(host, clap::kExtThreadCheck);
    if (threadCheck && (!threadCheck->isMainThread || !threadCheck->isAudioThread)) threadCheck = nullptr;
    if (!onMainThread()) return false;
    hostParams = hostExtension<clap::HostParams>(host, clap::kExtParams);
    hostState = hostExtension<clap::HostState>(host, clap::kExtState);
    hostPresetLoad = hostExtension<clap::HostPresetLoad>(host, clap::kExtPresetLoad);
    core.readControllerFile();
    initialised = true;
    return true;
}

// Host's main thread, while inactive: as a VST2 host's effSetSampleRate then resume. A rate the
// engine cannot run at is refused, and so is a second activation.
bool ClapInstance::activate(double rate, uint32_t /*minFrames*/, uint32_t maxFrames) {
    if (!initialised || active || !onMainThread()) return false;
    if (!engineRateUsable(rate) || maxFrames == 0) return false;
    const uint32_t frames = std::min<uint32_t>(maxFrames, 1u << 20);
    if (frames > scratchFrames) {
        silence.reset(new (std::nothrow) float[2 * static_cast<size_t>(frames)]());
        discard.reset(new (std::nothrow) float[2 * static_cast<size_t>(frames)]());
        scratchFrames = silence && discard ? frames : 0;
        if (!scratchFrames) return false;
    }
    sampleRate = rate;
    core.setRate(static_cast<float>(rate));
    core.switchOn();  // a failed ring leaves the engine passing audio through
    active = true;
    return true;
}

// Host's main thread.
void ClapInstance::deactivate() {
    if (!active) return;
    processing = false;
    core.switchOff();
    active = false;
}

// Audio thread.
bool ClapInstance::startProcessing() {
    if (!active) return false;
    processing = true;
    return true;
}

void ClapInstance::stopProcessing() { processing = false; }

// Audio thread, while active and between blocks: the oscillators and LFOs start again from phase
// 0, as after a VST2 host's suspend. Switching on again would allocate the delay rings, which the
// audio thread may not, so they keep what they hold.
void ClapInstance::reset() {
    if (!active) return;
    core.switchOff();
}

// Audio thread. The song position is the block's start; sub-blocks after a split read it moved on
// by their offset at the host's tempo while the transport plays.
void ClapInstance::takeTransport(const clap::EventTransport* transport) {
    haveTransport = transport != nullptr;
    blockTransport = HostTransport{};
    if (!transport) return;
    // A tempo that is not a finite number is the host's mistake: the one before stays in force.
    if ((transport->flags & clap::kTransportHasTempo) && std::isfinite(transport->tempo)) lastTempo = transport->tempo;
    if (transport->flags & clap::kTransportHasTempo) blockTransport.tempo = lastTempo;
    if (transport->flags & clap::kTransportHasBeatsTimeline)
        blockTransport.quarters = static_cast<double>(transport->songPosBeats) / clap::kBeatTimeFactor;
    blockTransport.playing = (transport->flags & clap::kTransportIsPlaying) != 0;
    blockQuarters = blockTransport.quarters.value_or(0.0);
}

void ClapInstance::answerTransport(void* context, HostTransport& transport) {
    const auto* self = static_cast<const ClapInstance*>(context);
    transport = self->blockTransport;
    if (transport.quarters && transport.tempo && transport.playing && self->spanStart > 0)
        transport.quarters = self->blockQuarters + static_cast<double>(self->spanStart) * *transport.tempo /
                                                       (60.0 * self->sampleRate);
}

// Audio thread. Missing or short buffers are read as silence and written nowhere.
void ClapInstance::renderSpan(const clap::Process* p, uint32_t from, uint32_t to) {
    if (to <= from) return;
    const clap::AudioBuffer* inBuffer = p->audioInputsCount > 0 ? p->audioInputs : nullptr;
    const clap::AudioBuffer* outBuffer = p->audioOutputsCount > 0 ? p->audioOutputs : nullptr;
    const bool inUsable = inBuffer && inBuffer->data32 && inBuffer->channelCount >= 2 && inBuffer->data32[0] &&
                          inBuffer->data32[1];
    const bool outUsable = outBuffer && outBuffer->data32 && outBuffer->channelCount >= 2 && outBuffer->data32[0] &&
                           outBuffer->data32[1];
    for (uint32_t at = from; at < to;) {
        uint32_t n = to - at;
        if (!inUsable || !outUsable) n = std::min(n, scratchFrames);
        const float* in[2];
        float* out[2];
        for (int c = 0; c < 2; ++c) {
            in[c] = inUsable ? inBuffer->data32[c] + at : silence.get() + c * scratchFrames;
            out[c] = outUsable ? outBuffer->data32[c] + at : discard.get() + c * scratchFrames;
        }
        spanStart = at;
        core.process(in, out, static_cast<int32_t>(n), haveTransport ? &answerTransport : nullptr, this);
        at += n;
    }
}

// Audio thread. The block is split at every frame where events take effect, so each span runs as
// a VST2 host's processReplacing between setParameter calls at those frames. Events of one frame
// take effect together: MIDI in list order as met, then the parameter values in id order, the last
// value of an id winning.
int32_t ClapInstance::process(const clap::Process* p) {
    if (!active || !p || scratchFrames == 0) return clap::kProcessError;
    takeTransport(p->transport);
    reportEditorEdits(p->outEvents);
    const uint32_t frames = p->framesCount;
    const clap::InputEvents* in = p->inEvents;
    const uint32_t count = in && in->size && in->get ? in->size(in) : 0;

    uint32_t position = 0;
    uint32_t next = 0;
    while (next < count) {
        const clap::EventHeader* first = in->get(in, next);
        if (!first) {
            ++next;
            continue;
        }
        // A time past the block takes effect at its end; one before the position, at the position.
        const uint32_t time = std::clamp(first->time, position, frames);
        renderSpan(p, position, time);
        position = time;

        PendingValues pending;
        while (next < count) {
            const clap::EventHeader* event = in->get(in, next);
            if (event && std::clamp(event->time, position, frames) != time) break;
            ++next;
            if (!event || event->spaceId != clap::kCoreEventSpace) continue;
            if (event->type == clap::kEventParamValue && event->size >= sizeof(clap::EventParamValue)) {
                const auto* change = reinterpret_cast<const clap::EventParamValue*>(event);
                if (change->paramId < kParamCount) {
                    pending.set[change->paramId] = true;
                    pending.value[change->paramId] = change->value;
                    pending.any = true;
                }
            } else if (event->type == clap::kEventMidi && event->size >= sizeof(clap::EventMidi)) {
                const auto* midi = reinterpret_cast<const clap::EventMidi*>(event);
                core.midiMessage(midi->data[0], midi->data[1], midi->data[2]);
            } else if (event->type == clap::kEventTransport && event->size >= sizeof(clap::EventTransport)) {
                takeTransport(reinterpret_cast<const clap::EventTransport*>(event));
            }
        }
        if (pending.any)
            for (clap::Id id = 0; id < kParamCount; ++id)
                if (pending.set[id]) applyParam(id, pending.value[id]);
        reportHostChanges(p->outEvents, std::min(time, frames > 0 ? frames - 1 : 0));
    }
    renderSpan(p, position, frames);
    return clap::kProcessContinue;
}

}  // namespace kelto_clap
