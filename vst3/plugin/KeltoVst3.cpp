// Kelto as one VST 3 object: buses, activation, the process call with its sample-accurate
// parameter points, state, parameters, programs and MIDI controller mapping.
#include "vst3/plugin/KeltoVst3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "params/ParamIndex.h"
#include "vst3/plugin/Vst3Editor.h"
#include "vst3/plugin/Vst3Parameters.h"

namespace vst3shell {

namespace {

// One reference-counted object answers the host as component, audio processor, controller, unit
// list and MIDI map, all over a single core_. The host sets the rate with setupProcessing,
// switches on with setActive and then calls process, which copies the transport, walks the
// parameter queues in frame order and renders the spans between their points. What the core
// reports through nextHostChange goes to the output queues. While processing_ is set,
// setParamNormalized changes nothing and values come in through process. Saving and loading share
// stateBuffer_.
struct BusRow {
    v3::MediaType type;
    v3::BusDirection direction;
    const char* name;
    v3::int32 channels;
};

// One stereo input, one stereo output and one MIDI input: every bus there is, in index order per
// kind and direction.
constexpr BusRow kBuses[] = {
    {v3::kAudio, v3::kInput, "Input", 2},
    {v3::kAudio, v3::kOutput, "Output", 2},
    {v3::kEvent, v3::kInput, "MIDI In", 16},
};

// Walks the table and counts only rows of the wanted kind and direction, since seen++ stands last
// in the condition. Audio output 0 gives the second row. A negative index or one past the last
// match gives null, which callers turn into kInvalidArgument.
const BusRow* findBus(v3::MediaType type, v3::BusDirection dir, v3::int32 index) {
    v3::int32 seen = 0;
    for (const BusRow& row : kBuses) {
        if (row.type == type && row.direction == dir && seen++ == index) return &row;
    }
    return nullptr;
}

}  // namespace

KeltoVst3::KeltoVst3() {
    for (auto& value : controllerValues_) value.store(0.0f, std::memory_order_relaxed);
    // Room for two queues per parameter. process stops adding at this capacity, so the vector does
    // not grow on the audio thread.
    cursors_.reserve(2 * kParameterCount);
    // One byte more than a state, so a stream that is too long reads as kStateSize + 1 and cannot
    // pass for an exact one.
    stateBuffer_.resize(KeltoCore::kStateSize + 1);
    editorSide_ = makeEditorSide(*this);
}

KeltoVst3::~KeltoVst3() {
    // Covers a host that drops its last reference without calling terminate: the handler and the
    // context are still released.
    terminate();
    deleteEditorSide(editorSide_);
}

v3::tresult KeltoVst3::queryInterface(const v3::TUID iid, void** obj) {
    // Each base has its own address inside the object, so every offer is cast to the interface
    // asked for before it becomes a void pointer. FUnknown is reachable through several bases;
    // answering it through IComponent each time gives the host one pointer to compare identities
    // by.
    return v3::answerQuery(iid, obj,
                           {{v3::FUnknown::iid, static_cast<v3::IComponent*>(this)},
                            {v3::IPluginBase::iid, static_cast<v3::IComponent*>(this)},
                            {v3::IComponent::iid, static_cast<v3::IComponent*>(this)},
                            {v3::IAudioProcessor::iid, static_cast<v3::IAudioProcessor*>(this)},
                            {v3::IEditController::iid, static_cast<v3::IEditController*>(this)},
                            {v3::IUnitInfo::iid, static_cast<v3::IUnitInfo*>(this)},
                            {v3::IMidiMapping::iid, static_cast<v3::IMidiMapping*>(this)}});
}

v3::uint32 KeltoVst3::addRef() { return refs_.add(); }

v3::uint32 KeltoVst3::release() {
    // The count is kept in a local, as no member may be read after delete this.
    const v3::uint32 left = refs_.drop();
    if (left == 0) delete this;
    return left;
}

// ---- IPluginBase ----

v3::tresult KeltoVst3::initialize(v3::FUnknown* context) {
    if (hostContext_) return v3::kResultFalse;  // the host initialises once (component and controller are one)
    if (context) {
        // The pointer is kept beyond this call, so it needs a reference of its own; terminate
        // gives it back.
        context->addRef();
        hostContext_ = context;
    }
    core_.readControllerFile();
    return v3::kResultOk;
}

v3::tresult KeltoVst3::terminate() {
    // Once both pointers are released there is nothing left to do, so the destructor's call after
    // the host's own returns here.
    if (!hostContext_ && !handler_) return v3::kResultOk;
    core_.writeControllerFile();
    if (handler_) handler_->release();
    handler_ = nullptr;
    if (hostContext_) hostContext_->release();
    hostContext_ = nullptr;
    return v3::kResultOk;
}

// ---- IComponent ----

v3::tresult KeltoVst3::getControllerClassId(v3::TUID) {
    return v3::kResultFalse;  // the controller is this object (queryInterface answers for it)
}

v3::tresult KeltoVst3::setIoMode(v3::IoMode) { return v3::kNotImplemented; }

v3::int32 KeltoVst3::getBusCount(v3::MediaType type, v3::BusDirection dir) {
    v3::int32 count = 0;
    // Each row adds 1 or 0. Event output matches no row and gives 0.
    for (const BusRow& row : kBuses) count += row.type == type && row.direction == dir;
    return count;
}

v3::tresult KeltoVst3::getBusInfo(v3::MediaType type, v3::BusDirection dir, v3::int32 index, v3::BusInfo& bus) {
    const BusRow* row = findBus(type, dir, index);
    if (!row) return v3::kInvalidArgument;
    // Cleared first, so nothing the host's record held before stays behind the copied name.
    std::memset(&bus, 0, sizeof(bus));
    bus.mediaType = row->type;
    bus.direction = row->direction;
    bus.channelCount = row->channels;
    v3::copyToString16(bus.name, 128, row->name);
    bus.busType = v3::kMain;
    bus.flags = v3::BusInfo::kDefaultActive;
    return v3::kResultOk;
}

v3::tresult KeltoVst3::getRoutingInfo(v3::RoutingInfo&, v3::RoutingInfo&) { return v3::kNotImplemented; }

v3::tresult KeltoVst3::activateBus(v3::MediaType type, v3::BusDirection dir, v3::int32 index, v3::TBool) {
    // Every bus is always in use; the process call copes with one the host leaves out.
    return findBus(type, dir, index) ? v3::kResultOk : v3::kInvalidArgument;
}

v3::tresult KeltoVst3::setActive(v3::TBool state) {
    // Only a change of state reaches the core: a repeated setActive(true) does not call switchOn
    // again, and switchOff runs only after a switchOn.
    if (state && !active_) {
        core_.switchOn();  // without a delay ring the engine passes audio through
        active_ = true;
    } else if (!state && active_) {
        core_.switchOff();
        active_ = false;
    }
    return v3::kResultOk;
}

namespace {

// Writes all of `size` bytes, as streams may take less per call.
bool writeAll(v3::IBStream* stream, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        v3::int32 written = 0;
        const v3::int32 ask = static_cast<v3::int32>(size - done);
        // A stream that reports success but takes nothing would keep the loop running forever, and
        // a count above ask would carry done past size; both end the write as a failure.
        if (stream->write(data + done, ask, &written) != v3::kResultOk || written <= 0 || written > ask) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Reads until the stream ends or `capacity` bytes are in; the count read.
size_t readUpTo(v3::IBStream* stream, uint8_t* data, size_t capacity) {
    size_t done = 0;
    while (done < capacity) {
        v3::int32 got = 0;
        const v3::int32 ask = static_cast<v3::int32>(capacity - done);
        // Ends the loop without an error, because the end of the stream looks the same; the caller
        // judges by the count returned.
        if (stream->read(data + done, ask, &got) != v3::kResultOk || got <= 0 || got > ask) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace

// Serves both setState and setComponentState, as component and controller are this one object and
// share one state. It overwrites stateBuffer_.
v3::tresult KeltoVst3::readState(v3::IBStream* stream) {
    if (!stream) return v3::kInvalidArgument;
    const size_t size = readUpTo(stream, stateBuffer_.data(), stateBuffer_.size());
    uint8_t current[KeltoCore::kStateSize];
    // Hosts hand the same state to the component and then to the controller. When the stream
    // equals what the core would save now, the load is left out, so the second call does not
    // disturb the core.
    if (size == KeltoCore::kStateSize && core_.saveState(current, sizeof(current)) == size &&
        std::memcmp(current, stateBuffer_.data(), size) == 0)
        return v3::kResultOk;
    // Streams that are too short or too long also come here with their real size, and loadState
    // decides about them.
    return core_.loadState(stateBuffer_.data(), size) == StateResult::loaded ? v3::kResultOk : v3::kResultFalse;
}

v3::tresult KeltoVst3::setState(v3::IBStream* state) { return readState(state); }

v3::tresult KeltoVst3::getState(v3::IBStream* state) {
    if (!state) return v3::kInvalidArgument;
    // Saves into memory first, so a failed save writes nothing to the host's stream.
    const size_t size = core_.saveState(stateBuffer_.data(), stateBuffer_.size());
    if (size == 0) return v3::kInternalError;
    return writeAll(state, stateBuffer_.data(), size) ? v3::kResultOk : v3::kResultFalse;
}

// ---- IAudioProcessor ----

v3::tresult KeltoVst3::setBusArrangements(v3::SpeakerArrangement* inputs, v3::int32 numIns,
                                          v3::SpeakerArrangement* outputs, v3::int32 numOuts) {
    // Stereo in and out only; the host then keeps the stereo arrangement.
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs) return v3::kResultFalse;
    // Both sides must be exactly left and right; any other pair is refused and getBusArrangement
    // goes on answering stereo.
    return inputs[0] == v3::kStereo && outputs[0] == v3::kStereo ? v3::kResultTrue : v3::kResultFalse;
}

v3::tresult KeltoVst3::getBusArrangement(v3::BusDirection dir, v3::int32 index, v3::SpeakerArrangement& arr) {
    if (!findBus(v3::kAudio, dir, index)) return v3::kInvalidArgument;
    arr = v3::kStereo;
    return v3::kResultOk;
}

v3::tresult KeltoVst3::canProcessSampleSize(v3::int32 symbolicSampleSize) {
    return symbolicSampleSize == v3::kSample32 ? v3::kResultTrue : v3::kResultFalse;
}

v3::uint32 KeltoVst3::getLatencySamples() { return 0; }

v3::tresult KeltoVst3::setupProcessing(v3::ProcessSetup& setup) {
    if (active_) return v3::kResultFalse;  // the rate may change only while switched off
    // The rate test is written as a negated range so that NaN fails it too: each comparison with
    // NaN is false, and the negation refuses it.
    if (setup.symbolicSampleSize != v3::kSample32 || setup.maxSamplesPerBlock <= 0 ||
        !(setup.sampleRate > 0.0 && setup.sampleRate < 1.0e7))
        return v3::kInvalidArgument;
    core_.setRate(static_cast<float>(setup.sampleRate));
    maxBlock_ = setup.maxSamplesPerBlock;
    setupRate_ = setup.sampleRate;
    // Allocated here, while switched off, so renderSpan can feed silence without allocating.
    silence_.assign(static_cast<size_t>(maxBlock_), 0.0f);
    return v3::kResultOk;
}

v3::tresult KeltoVst3::setProcessing(v3::TBool state) {
    // Relaxed order is enough: the flag publishes no other data, it only tells setParamNormalized
    // whether process carries the changes.
    processing_.store(state != 0, std::memory_order_relaxed);
    return v3::kResultOk;
}

// No length is worked out: while the core says it rings, the tail counts as endless.
v3::uint32 KeltoVst3::getTailSamples() { return core_.ringsOn() ? v3::kInfiniteTail : v3::kNoTail; }

// Handed to the core by renderSpan together with this, hence a static function that casts the
// pointer back. It reads context_ and spanStart_, which must be set before core_.process is
// called.
void KeltoVst3::reportTransport(void* context, HostTransport& transport) {
    const v3::ProcessContext* host = static_cast<KeltoVst3*>(context)->context_;
    // Starts from an empty record, so a value whose flag is not set stays absent.
    transport = HostTransport{};
    if (!host) return;  // no context: no time information at all
    if (host->state & v3::ProcessContext::kTempoValid) transport.tempo = host->tempo;
    transport.playing = (host->state & v3::ProcessContext::kPlaying) != 0;
    if (host->state & v3::ProcessContext::kProjectTimeMusicValid) {
        // The context tells of the block's first frame; a span cut off later in the block reports
        // where a host that had cut the block there would: further on by the frames before it,
        // while the song plays at a known tempo.
        const KeltoVst3& self = *static_cast<KeltoVst3*>(context);
        double quarters = host->projectTimeMusic;
        // At a tempo of 120 and 48000 Hz, a span starting at frame 12000 adds 12000 * 120 / (60 *
        // 48000) = 0.5 quarter. A stopped song stays at the position given for the block.
        if (transport.playing && transport.tempo && self.spanStart_ > 0 && self.setupRate_ > 0.0)
            quarters += self.spanStart_ * *transport.tempo / (60.0 * self.setupRate_);
        transport.quarters = quarters;
    }
}

// Copies the host's context and keeps a tempo or position that is not finite from reaching the
// core. The last finite value stands in: after a tempo of 120, a NaN is read as 120. With none
// held yet, the valid flag is cleared and the value counts as not given.
void KeltoVst3::holdTime(const v3::ProcessContext* host) {
    // Cleared before the null test, so a block without a context reports no time.
    context_ = nullptr;
    if (!host) return;
    blockContext_ = *host;
    if (host->state & v3::ProcessContext::kTempoValid) {
        if (std::isfinite(host->tempo)) {
            heldTempo_ = host->tempo;
            tempoHeld_ = true;
        } else if (tempoHeld_) {
            blockContext_.tempo = heldTempo_;
        } else {
            blockContext_.state &= ~v3::ProcessContext::kTempoValid;
        }
    }
    if (host->state & v3::ProcessContext::kProjectTimeMusicValid) {
        if (std::isfinite(host->projectTimeMusic)) {
            heldQuarters_ = host->projectTimeMusic;
            quartersHeld_ = true;
        } else if (quartersHeld_) {
            blockContext_.projectTimeMusic = heldQuarters_;
        } else {
            blockContext_.state &= ~v3::ProcessContext::kProjectTimeMusicValid;
        }
    }
    // Points to the copy, as the replacements above must not be written into the host's own
    // record.
    context_ = &blockContext_;
}

// After a block: where the song is at the next block's start, should the host then send no
// finite position (the last one carried on at the tempo while playing).
void KeltoVst3::advanceHeldPosition(v3::int32 frames) {
    // holdTime has already made a flagged tempo finite, so the flag is enough to use it below.
    if (!context_ || !quartersHeld_ || !(context_->state & v3::ProcessContext::kPlaying) ||
        !(context_->state & v3::ProcessContext::kTempoValid) || !(setupRate_ > 0.0))
        return;
    // 512 frames at a tempo of 120 and 48000 Hz move the position by 512 * 120 / 2880000, about
    // 0.021 quarter. A finite position in the next block replaces this estimate.
    const double advanced = heldQuarters_ + static_cast<double>(frames) * context_->tempo / (60.0 * setupRate_);
    if (std::isfinite(advanced)) heldQuarters_ = advanced;
}

void KeltoVst3::reportHostChanges(v3::int32 offset, v3::IParameterChanges* out) {
    v3::int32 index = 0;
    float value = 0.0f;
    while (core_.nextHostChange(index, value)) {
        // Without an output list the loop still takes every change from the core, so old ones do
        // not turn up in a later block.
        if (!out) continue;
        v3::int32 slot = 0;
        const v3::ParamID id = static_cast<v3::ParamID>(index);
        // The host may refuse a queue by answering null; that change is then left out.
        if (v3::IParamValueQueue* queue = out->addParameterData(id, slot)) queue->addPoint(offset, value, slot);
    }
}

// Takes one point into the core at the frame process has reached. offset is used only for reports
// back to the host, as the frames before it are already rendered.
void KeltoVst3::applyPoint(v3::ParamID id, v3::ParamValue value, v3::int32 offset, v3::IParameterChanges* out) {
    const ParamRef ref = paramRef(id);
    switch (ref.kind) {
    case ParamKind::table: core_.setParameter(ref.index, static_cast<float>(value)); break;
    case ParamKind::program:
        // stepOf turns the normalized value into a program index; kNumPrograms - 1 is the highest.
        core_.selectProgram(stepOf(value, kNumPrograms - 1));
        // The host hears of the program's values here, not through restartComponent from inside
        // a parameter set (which deadlocks hosts that hold their process lock around it).
        if (out) {
            // A program can change the whole table, so each table parameter is reported with the
            // value it now has.
            for (v3::int32 p = 0; p < kNumParams; ++p) {
                v3::int32 slot = 0;
                const v3::ParamID pid = static_cast<v3::ParamID>(p);
                if (v3::IParamValueQueue* queue = out->addParameterData(pid, slot))
                    queue->addPoint(offset, core_.parameter(p), slot);
            }
        }
        break;
    case ParamKind::bypass: core_.setBypass(stepOf(value, 1) != 0); break;
    case ParamKind::controller: {
        const uint8_t data = controllerByte(value);
        // Kept beside the core so that getParamNormalized can answer for controllers.
        controllerValues_[ref.index].store(static_cast<float>(value), std::memory_order_relaxed);
        // 0xB0 is a control change on the first channel; the channel is lost in the mapping to
        // parameters. A true answer has the resulting changes reported at this frame instead of at
        // the end of the block.
        if (core_.midiMessage(0xB0, static_cast<uint8_t>(ref.index), data)) reportHostChanges(offset, out);
        break;
    }
    case ParamKind::none: break;
    }
}

// Renders frames from up to, but not including, to. The output pointers are used without a test,
// so the caller must have established haveOutput.
void KeltoVst3::renderSpan(v3::ProcessData& data, v3::int32 from, v3::int32 to) {
    float* const* outs = data.outputs[0].channelBuffers32;
    // Anything short of two usable channel pointers counts as no input, and the span is fed
    // silence.
    const bool haveInput = data.numInputs > 0 && data.inputs && data.inputs[0].numChannels >= 2 &&
                           data.inputs[0].channelBuffers32 && data.inputs[0].channelBuffers32[0] &&
                           data.inputs[0].channelBuffers32[1];
    // With input one pass does the whole span. Without it, a span of 1000 frames over a silence
    // buffer of 256 runs as 256, 256, 256 and 232.
    while (from < to) {
        v3::int32 frames = to - from;
        const float* in[2];
        if (haveInput) {
            in[0] = data.inputs[0].channelBuffers32[0] + from;
            in[1] = data.inputs[0].channelBuffers32[1] + from;
        } else {
            // No input bus: silence, in pieces of the buffer set aside for it.
            if (silence_.empty()) return;
            // The test above matters here: an empty buffer would give 0 frames and the loop would
            // never end.
            frames = std::min<v3::int32>(frames, static_cast<v3::int32>(silence_.size()));
            in[0] = in[1] = silence_.data();
        }
        float* const out[2] = {outs[0] + from, outs[1] + from};
        // Set before the call, as reportTransport needs it to move the position on to this span.
        spanStart_ = from;
        core_.process(in, out, frames, &KeltoVst3::reportTransport, this);
        from += frames;
    }
}

v3::tresult KeltoVst3::process(v3::ProcessData& data) {
    if (data.symbolicSampleSize != v3::kSample32) return v3::kInvalidArgument;
    // A block of no frames is still handled: its points are applied, though nothing is rendered.
    const v3::int32 frames = std::max<v3::int32>(data.numSamples, 0);
    // Must come before the first renderSpan, which reports time from context_.
    holdTime(data.processContext);

    // The block's queues in id order, so points of one frame apply in parameter-index order.
    cursors_.clear();
    if (v3::IParameterChanges* changes = data.inputParameterChanges) {
        const v3::int32 count = changes->getParameterCount();
        // Stops at the reserved capacity; queues beyond it are ignored, since growing the vector
        // would allocate during audio.
        for (v3::int32 q = 0; q < count && cursors_.size() < cursors_.capacity(); ++q) {
            v3::IParamValueQueue* queue = changes->getParameterData(q);
            if (!queue) continue;
            const v3::int32 points = queue->getPointCount();
            // A cursor starts at point 0 of its queue; queues without points get none.
            if (points > 0) cursors_.push_back({queue, queue->getParameterId(), 0, points});
        }
        // Insertion sort: stable, so two queues of one id keep the host's order; no allocation.
        for (size_t i = 1; i < cursors_.size(); ++i) {
            // Ids 7, 3, 5 become 3, 7, 5 and then 3, 5, 7. The strict comparison leaves equal ids
            // where they are.
            for (size_t j = i; j > 0 && cursors_[j - 1].id > cursors_[j].id; --j) std::swap(cursors_[j - 1], cursors_[j]);
        }
    }

    // When this is false, points are applied all the same, so the core keeps up with the host's
    // parameters.
    const bool haveOutput = frames > 0 && data.numOutputs > 0 && data.outputs && data.outputs[0].numChannels >= 2 &&
                            data.outputs[0].channelBuffers32 && data.outputs[0].channelBuffers32[0] &&
                            data.outputs[0].channelBuffers32[1];
    v3::int32 done = 0;
    // Frames before done are rendered. With 512 frames and points at 100 and 300, the loop renders
    // 0 to 100, applies, renders 100 to 300 and applies; the rest, 300 to 512, follows after the
    // loop. Each pass uses up at least one point or drops a queue that fails, so it ends.
    for (;;) {
        // The earliest frame any queue has a point for; a point before what was rendered (a host
        // out of order) applies at once.
        v3::int32 at = -1;
        for (Cursor& c : cursors_) {
            if (c.next >= c.count) continue;
            v3::int32 offset = 0;
            v3::ParamValue value = 0.0;
            // A queue that cannot give its point is marked finished, as asking for the same point
            // again might never end.
            if (c.queue->getPoint(c.next, offset, value) != v3::kResultOk) {
                c.next = c.count;
                continue;
            }
            // Keeps the frame between what is rendered and the block's end: in a block of 512, an
            // offset of 600 becomes 512 and takes effect after the last frame.
            offset = std::clamp(offset, done, frames);
            if (at < 0 || offset < at) at = offset;
        }
        if (at < 0) break;
        // Rendering comes before applying, so the frames ahead of the point still use the old
        // values.
        if (haveOutput && at > done) renderSpan(data, done, at);
        done = at;
        for (Cursor& c : cursors_) {
            while (c.next < c.count) {
                v3::int32 offset = 0;
                v3::ParamValue value = 0.0;
                if (c.queue->getPoint(c.next, offset, value) != v3::kResultOk) {
                    c.next = c.count;
                    break;
                }
                // done equals at by now, so a point with an earlier offset is clamped up to at and
                // applied as well: after a point at 10, one at 5 follows in the same pass. A later
                // point waits for another round.
                if (std::clamp(offset, done, frames) != at) break;
                applyPoint(c.id, value, at, data.outputParameterChanges);
                ++c.next;
            }
        }
    }
    if (haveOutput && frames > done) renderSpan(data, done, frames);
    // Tells the host that no channel is marked silent, so it should read the buffers.
    if (haveOutput) data.outputs[0].silenceFlags = 0;
    // Collects what is still pending after the last span and puts it on the block's last frame,
    // 511 of 512; an empty block uses 0.
    reportHostChanges(std::max<v3::int32>(frames - 1, 0), data.outputParameterChanges);
    // Must run while context_ is still set, as it reads the tempo and the playing flag from it.
    if (haveOutput) advanceHeldPosition(frames);
    // The time held there belongs to this block only.
    context_ = nullptr;
    return v3::kResultOk;
}

// ---- IEditController ----

v3::tresult KeltoVst3::setComponentState(v3::IBStream* state) { return readState(state); }

v3::int32 KeltoVst3::getParameterCount() { return kParameterCount; }

v3::tresult KeltoVst3::getParameterInfo(v3::int32 paramIndex, v3::ParameterInfo& info) {
    return parameterInfo(paramIndex, info) ? v3::kResultOk : v3::kInvalidArgument;
}

v3::tresult KeltoVst3::getParamStringByValue(v3::ParamID id, v3::ParamValue valueNormalized, v3::String128 string) {
    if (!string) return v3::kInvalidArgument;
    char text[128] = {};
    if (!valueText(core_, id, valueNormalized, text, sizeof(text))) return v3::kInvalidArgument;
    v3::copyToString16(string, 128, text);
    return v3::kResultOk;
}

v3::tresult KeltoVst3::getParamValueByString(v3::ParamID id, v3::TChar* string, v3::ParamValue& valueNormalized) {
    if (!string) return v3::kInvalidArgument;
    char text[128] = {};
    // The host's UTF-16 text is brought to plain characters first, as textValue reads those; a
    // text that does not convert is refused.
    if (!v3::copyFromString16(text, sizeof(text), string)) return v3::kResultFalse;
    return textValue(core_, id, text, valueNormalized) ? v3::kResultOk : v3::kResultFalse;
}

v3::ParamValue KeltoVst3::normalizedParamToPlain(v3::ParamID id, v3::ParamValue valueNormalized) {
    const int32_t steps = stepCount(id);
    // For a stepped parameter the plain value is the step's number; for the others plain and
    // normalized are the same.
    return steps > 0 ? static_cast<v3::ParamValue>(stepOf(valueNormalized, steps)) : valueNormalized;
}

v3::ParamValue KeltoVst3::plainParamToNormalized(v3::ParamID id, v3::ParamValue plainValue) {
    const int32_t steps = stepCount(id);
    // Also keeps the division below from dividing by zero.
    if (steps <= 0) return plainValue;
    // The reverse of normalizedParamToPlain: with 4 steps, 3 gives 0.75, and 9 is clamped to 4 and
    // gives 1.
    return std::clamp(plainValue, 0.0, static_cast<double>(steps)) / steps;
}

v3::ParamValue KeltoVst3::getParamNormalized(v3::ParamID id) {
    const ParamRef ref = paramRef(id);
    switch (ref.kind) {
    case ParamKind::table: return core_.parameter(ref.index);
    // The first program is 0 and the last is 1. The cast keeps this from being an integer
    // division, which would give 0 for all but the last.
    case ParamKind::program: return static_cast<double>(core_.currentProgram()) / (kNumPrograms - 1);
    case ParamKind::bypass: return core_.bypass() ? 1.0 : 0.0;
    case ParamKind::controller: return controllerValues_[ref.index].load(std::memory_order_relaxed);
    case ParamKind::none: break;
    }
    return 0.0;
}

v3::tresult KeltoVst3::setParamNormalized(v3::ParamID id, v3::ParamValue value) {
    const ParamRef ref = paramRef(id);
    // Tested before processing_, so an unknown id is refused whether or not audio runs.
    if (ref.kind == ParamKind::none) return v3::kInvalidArgument;
    // While audio runs, the host's process call carries every change at its frame: applying it
    // here as well would move it to whenever this call comes. Switched off, nothing else will.
    if (processing_.load(std::memory_order_relaxed)) return v3::kResultOk;
    switch (ref.kind) {
    case ParamKind::table:
        // Compared as float, the core's own precision: a double such as 0.1 differs from its float
        // form and would look changed each time. An equal value does not reach setParameter.
        if (core_.parameter(ref.index) != static_cast<float>(value)) core_.setParameter(ref.index, static_cast<float>(value));
        break;
    case ParamKind::program:
        // No restartComponent from here: hosts that hold a lock around this call deadlock on it.
        if (stepOf(value, kNumPrograms - 1) != core_.currentProgram()) core_.selectProgram(stepOf(value, kNumPrograms - 1));
        break;
    case ParamKind::bypass: core_.setBypass(stepOf(value, 1) != 0); break;
    case ParamKind::controller: controllerValues_[ref.index].store(static_cast<float>(value), std::memory_order_relaxed); break;
    case ParamKind::none: break;
    }
    return v3::kResultOk;
}

v3::tresult KeltoVst3::setComponentHandler(v3::IComponentHandler* handler) {
    // The new reference is taken before the old one is dropped, so setting the same handler twice
    // cannot bring its count to zero in between. Null detaches the handler.
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
    return v3::kResultOk;
}

v3::IPlugView* KeltoVst3::createView(v3::FIDString name) {
    // Only the editor's view name is known; for another name or null the host gets no view.
    if (!name || std::strcmp(name, v3::kEditorViewName) != 0) return nullptr;
    return makeEditorView(editorSide_);
}

// ---- IUnitInfo ----

v3::int32 KeltoVst3::getUnitCount() { return 1; }

v3::tresult KeltoVst3::getUnitInfo(v3::int32 unitIndex, v3::UnitInfo& info) {
    if (unitIndex != 0) return v3::kInvalidArgument;
    info.id = v3::kRootUnitId;
    info.parentUnitId = v3::kNoParentUnitId;
    v3::copyToString16(info.name, 128, "Kelto");
    // Ties the root unit to the program list: getProgramListInfo reports id 0 and getProgramName
    // accepts only 0, so the three must stay alike.
    info.programListId = 0;
    return v3::kResultOk;
}

v3::int32 KeltoVst3::getProgramListCount() { return 1; }

v3::tresult KeltoVst3::getProgramListInfo(v3::int32 listIndex, v3::ProgramListInfo& info) {
    if (listIndex != 0) return v3::kInvalidArgument;
    info.id = 0;
    v3::copyToString16(info.name, 128, "Programs");
    info.programCount = kNumPrograms;
    return v3::kResultOk;
}

v3::tresult KeltoVst3::getProgramName(v3::ProgramListID listId, v3::int32 programIndex, v3::String128 name) {
    char text[25] = {};
    // programName is called last, once the list and the pointer hold; it fills text and its false
    // answer refuses a bad index.
    if (listId != 0 || !name || !core_.programName(programIndex, text)) return v3::kInvalidArgument;
    v3::copyToString16(name, 128, text);
    return v3::kResultOk;
}

v3::tresult KeltoVst3::getProgramInfo(v3::ProgramListID, v3::int32, v3::CString, v3::String128) {
    return v3::kResultFalse;
}

v3::tresult KeltoVst3::hasProgramPitchNames(v3::ProgramListID, v3::int32) { return v3::kResultFalse; }

v3::tresult KeltoVst3::getProgramPitchName(v3::ProgramListID, v3::int32, v3::int16, v3::String128) {
    return v3::kResultFalse;
}

v3::UnitID KeltoVst3::getSelectedUnit() { return v3::kRootUnitId; }

v3::tresult KeltoVst3::selectUnit(v3::UnitID unitId) {
    return unitId == v3::kRootUnitId ? v3::kResultOk : v3::kInvalidArgument;
}

v3::tresult KeltoVst3::getUnitByBus(v3::MediaType type, v3::BusDirection dir, v3::int32 busIndex, v3::int32,
                                    v3::UnitID& unitId) {
    // The channel is not looked at: each bus in the table belongs to the root unit, and a bus that
    // does not exist is an error.
    if (!findBus(type, dir, busIndex)) return v3::kInvalidArgument;
    unitId = v3::kRootUnitId;
    return v3::kResultOk;
}

v3::tresult KeltoVst3::setUnitProgramData(v3::int32, v3::int32, v3::IBStream*) { return v3::kNotImplemented; }

// ---- IMidiMapping ----

v3::tresult KeltoVst3::getMidiControllerAssignment(v3::int32 busIndex, v3::int16 channel,
                                                   v3::CtrlNumber midiControllerNumber, v3::ParamID& id) {
    // Every control change on every channel of the MIDI input: the core ignores the channel, as
    // the VST2 module does.
    if (busIndex != 0 || channel < 0 || channel > 15 || midiControllerNumber < 0 ||
        midiControllerNumber >= kNumControllers)
        return v3::kResultFalse;
    // Controller 7 becomes kControllerParamBase + 7 on all sixteen channels. The host then sends
    // its movements as points of that parameter, which applyPoint turns back into a control change
    // for the core.
    id = kControllerParamBase + static_cast<v3::ParamID>(midiControllerNumber);
    return v3::kResultOk;
}

}  // namespace vst3shell
