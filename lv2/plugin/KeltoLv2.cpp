// The LV2 instance's work: mapping URIDs, reading ports and atom messages, processing, telling the UI.
#include "lv2/plugin/KeltoLv2.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "params/ParamTable.h"

namespace {

constexpr uint32_t kAllValues = (1u << kNumParams) - 1u;

// The most bytes one notification takes in the notify sequence: the event header, the object
// header and two properties of at most 8 bytes' value each.
constexpr uint32_t kNotificationBytes = sizeof(LV2_Atom_Event) + sizeof(LV2_Atom_Object) + 2 * (sizeof(LV2_Atom_Property) + 8);

// Two positions closer than this many beats name the same moment.
constexpr double kSameMomentBeats = 1e-6;

// The most frames one engine call takes: the engine counts frames in 32 bits.
constexpr uint32_t kMaxEngineFrames = 1u << 30;

// Ardour counts musical time in ticks, 1920 to the beat: its time:Position gives the beat in the
// bar as the float beats + ticks / 1920, and its VST2 song position is beats + ticks / 1920 in
// double, each division made (in Debian's Ardour 7.3) as a product with the nearest 1/1920. A beat
// in the bar that is exactly that float, divided or multiplied, for a whole number of ticks is
// taken as the tick it stands for, and the position is the one the VST2 host gives for it.
constexpr double kTicksPerBeat = 1920.0;

std::optional<double> beatsOnTheTickGrid(double bar, double barBeat, double beatsPerBar) {
    const float sent = static_cast<float>(barBeat);
    if (static_cast<double>(sent) != barBeat || !(barBeat >= 0.0) || !(barBeat < beatsPerBar)) return std::nullopt;
    const double whole = std::floor(barBeat);
    const double ticks = std::nearbyint((barBeat - whole) * kTicksPerBeat);
    if (ticks >= kTicksPerBeat) return std::nullopt;
    const float wholeBeats = static_cast<float>(whole), tickCount = static_cast<float>(ticks);
    constexpr float tick = static_cast<float>(1.0 / kTicksPerBeat);
    const float divided = wholeBeats + tickCount / static_cast<float>(kTicksPerBeat);
    const float multiplied = wholeBeats + tickCount * tick;
    if (sent != divided && sent != multiplied) return std::nullopt;
    const double beats = bar * beatsPerBar + whole;
    if (!(std::fabs(beats) < 9007199254740992.0)) return std::nullopt;  // past 2^53 beats are not whole numbers
    return beats + ticks * (1.0 / kTicksPerBeat);
}

}  // namespace

// Instantiation thread. The steps follow the VST2 effect's constructor, so both start from the same
// state: the core's fresh values (program 0), then the rate, then the controller file.
KeltoLv2::KeltoLv2(double hostRate, const LV2_URID_Map* map) : mapped(map && map->map) {
    if (mapped) {
        urids = KeltoUrids(*map);
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
    }

    for (int32_t k = 0; k < kNumParams; ++k) lastPortBits[k] = std::bit_cast<uint32_t>(paramTable[k].initial);
    core.setRate(static_cast<float>(hostRate));
    core.readControllerFile();
}

// Instantiation thread (cleanup): the controller file, shared with the VST2 module.
KeltoLv2::~KeltoLv2() { core.writeControllerFile(); }

void KeltoLv2::connect(uint32_t port, void* data) {
    switch (port) {
    case kPortInputLeft:
    case kPortInputRight:
        audioIn[port - kPortInputLeft] = static_cast<const float*>(data);
        return;
    case kPortOutputLeft:
    case kPortOutputRight:
        audioOut[port - kPortOutputLeft] = static_cast<float*>(data);
        return;
    case kPortControl:
        controlIn = static_cast<const LV2_Atom_Sequence*>(data);
        return;
    case kPortNotify:
        notifyOut = static_cast<LV2_Atom_Sequence*>(data);
        return;
    case kPortTime:
        timeIn = static_cast<const LV2_Atom_Sequence*>(data);
        return;
    default:
        if (port >= kPortFirstParameter && port < kPortControl)
            controls[port - kPortFirstParameter] = static_cast<const float*>(data);
        return;  // an index the description does not have is ignored
    }
}

// Instantiation thread, while no run is going on: as the VST2 resume and suspend.
void KeltoLv2::activate() { core.switchOn(); }

void KeltoLv2::deactivate() { core.switchOff(); }

// Audio thread. As the VST2 effect sees a block: the events first (processEvents), then the
// changed parameters in index order (setParameter), then the whole block (processReplacing).
void KeltoLv2::run(uint32_t frames) {
    framesAfterPosition = frames;
    readControlInput(frames);
    readTimeInput(frames);
    applyChangedPorts();
    process(frames);
    advancePosition();
    writeNotifications();
}

void KeltoLv2::readControlInput(uint32_t frames) {
    if (!controlIn || !mapped) return;
    // The input's own size is the host's word: the plug-in cannot know the buffer's length.
    atoms::SequenceReader reader(controlIn, sizeof(LV2_Atom) + size_t{controlIn->atom.size}, urids.atomSequence,
                                 urids.atomBeatTime);
    // An event stamped outside the block is not the host's to send: it is left alone. One at the
    // block's end counts: jalv stamps its UI's messages there.
    atoms::Event event;
    while (reader.next(event)) {
        if (event.frames < 0 || event.frames > static_cast<int64_t>(frames)) continue;
        const LV2_Atom* atom = event.body;
        if (atom->type == urids.midiEvent) {
            if (atom->size < 3) continue;
            const auto* bytes = reinterpret_cast<const uint8_t*>(atom + 1);
            core.midiMessage(bytes[0], bytes[1], bytes[2]);
        } else {
            readObject(atom, event.frames, frames);
        }
    }
    // The UI hears of a controller's set through the notify port, with the value then current.
    int32_t index;
    float value;
    while (core.nextHostChange(index, value)) pendingValues |= 1u << index;
}

// The time input carries positions only (Ardour feeds an audio track's plug-in there, and not the
// MIDI input it has no MIDI for); anything else on it is passed over.
void KeltoLv2::readTimeInput(uint32_t frames) {
    if (!timeIn || !mapped) return;
    atoms::SequenceReader reader(timeIn, sizeof(LV2_Atom) + size_t{timeIn->atom.size}, urids.atomSequence,
                                 urids.atomBeatTime);
    atoms::Event event;
    while (reader.next(event)) {
        if (event.frames < 0 || event.frames > static_cast<int64_t>(frames)) continue;
        atoms::ObjectReader object(event.body, urids.atomObject, urids.atomBlank);
        if (object.objectType() == urids.timePosition) readPosition(object, event.frames, frames);
    }
}

void KeltoLv2::readObject(const LV2_Atom* atom, int64_t frame, uint32_t frames) {
    atoms::ObjectReader object(atom, urids.atomObject, urids.atomBlank);
    const LV2_URID type = object.objectType();
    if (type == 0) return;
    if (type == urids.timePosition) {
        readPosition(object, frame, frames);
        return;
    }
    if (type == urids.stateRequest) {
        pendingValues = kAllValues;
        pendingLearn = true;
        return;
    }

    // The UI's learn messages: the last of each key counts; a message lacking a key is ignored.
    const atoms::MessageFields m = atoms::readMessageFields(object, urids.messageKeys(), urids.numberTypes());
    if (type == urids.learnMode && m.hasOn) {
        core.setLearnMode(m.on != 0.0);
        pendingLearn = true;
    } else if (type == urids.learnAim && m.hasIndex && m.hasValue && std::fabs(m.index) < 1e9) {
        // As the VST2 editor aims: the target is kept as given (the core ignores one outside the
        // table) and the value set without telling the host.
        core.aimLearn(static_cast<int32_t>(m.index), atoms::toFloat(m.value));
    }
}

// A time:Position describes the transport at its frame. Missing or non-finite fields leave what
// an earlier position said. A host that feeds both inputs may send one position twice; one stamped
// before a position already taken in this block is older news and is passed over.
void KeltoLv2::readPosition(atoms::ObjectReader& object, int64_t frame, uint32_t frames) {
    if (frames - static_cast<uint32_t>(frame) > framesAfterPosition) return;
    std::optional<double> bar, barBeat, beatsPerBar, beat, beatUnit, bpm, speed;
    const atoms::NumberTypes numbers = urids.numberTypes();
    atoms::Property property;
    const auto take = [&](LV2_URID key, std::optional<double>& field) {
        double v;
        if (property.key == key && atoms::readNumber(property.value, numbers, v) && std::isfinite(v)) field = v;
    };
    while (object.next(property)) {
        take(urids.timeBar, bar);
        take(urids.timeBarBeat, barBeat);
        take(urids.timeBeatsPerBar, beatsPerBar);
        take(urids.timeBeat, beat);
        take(urids.timeBeatUnit, beatUnit);
        take(urids.timeBeatsPerMinute, bpm);
        take(urids.timeSpeed, speed);
    }
    // Beats are of the note value beatUnit; the engine counts quarter notes.
    const double quartersPerBeat = beatUnit && *beatUnit >= 1.0 ? 4.0 / *beatUnit : 1.0;
    // Rolling on at the tempo and speed this position gives too: the position carried on to its frame.
    std::optional<double> carried;
    const double newTempo = bpm ? *bpm * quartersPerBeat : position.tempo;
    if (position.positionKnown && position.tempoKnown && position.speed != 0.0 && newTempo == position.tempo &&
        (!speed || *speed == position.speed)) {
        const int64_t since = frame - static_cast<int64_t>(frames - framesAfterPosition);
        carried = position.quarters +
                  static_cast<double>(since) * position.tempo * position.speed / (60.0 * static_cast<double>(core.rate()));
    }
    if (bpm) {
        position.tempo = *bpm * quartersPerBeat;
        position.tempoKnown = true;
    }
    std::optional<double> quarters;
    std::optional<double> ticked;
    if (bar && barBeat && beatsPerBar) {
        ticked = beatsOnTheTickGrid(*bar, *barBeat, *beatsPerBar);
        quarters = (ticked ? *ticked : *bar * *beatsPerBar + *barBeat) * quartersPerBeat;
    } else if (beat) {
        quarters = *beat * quartersPerBeat;
    }
    if (quarters) {
        // A host that resends the position every block as a float beat in the bar a few steps of
        // that float off: within a millionth of a beat of the carried-on position it is the same
        // moment, and the carried-on one the more precise. A tick is exact as it stands.
        const bool sameMoment =
            !ticked && carried && std::fabs(*quarters - *carried) <= kSameMomentBeats * quartersPerBeat;
        position.quarters = sameMoment ? *carried : *quarters;
        position.positionKnown = true;
    }
    if (speed) position.speed = *speed;
    framesAfterPosition = frames - static_cast<uint32_t>(frame);
}

void KeltoLv2::applyChangedPorts() {
    for (int32_t k = 0; k < kNumParams; ++k) {
        if (!controls[k]) continue;  // unconnected: unchanged
        const float value = *controls[k];
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        if (bits == lastPortBits[k]) continue;
        lastPortBits[k] = bits;
        core.setParameter(k, value);
    }
}

void KeltoLv2::process(uint32_t frames) {
    const bool connected = audioIn[0] && audioIn[1] && audioOut[0] && audioOut[1];
    // All four connected: the block goes through whole, as the VST2 module's does. Otherwise in
    // slices of the scratch buffers' length.
    const uint32_t slice = connected ? kMaxEngineFrames : kScratchFrames;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(slice, frames - done);
        const float* in[2];
        float* out[2];
        for (int c = 0; c < 2; ++c) {
            in[c] = audioIn[c] ? audioIn[c] + done : silence;
            out[c] = audioOut[c] ? audioOut[c] + done : sink[c];
        }
        core.process(in, out, static_cast<int32_t>(n), &answerTransport, this);
        done += n;
    }
}

// Audio thread, at the engine's control updates: the position as it stood at the block's start.
void KeltoLv2::answerTransport(void* context, HostTransport& transport) {
    const HostPosition& p = static_cast<KeltoLv2*>(context)->position;
    if (p.tempoKnown) transport.tempo = p.tempo;
    if (p.positionKnown) transport.quarters = p.quarters;
    transport.playing = p.speed != 0.0;
}

// While rolling, the next block starts as many quarter notes later as the frames after the latest
// position last at the host's tempo and speed.
void KeltoLv2::advancePosition() {
    if (!position.positionKnown || !position.tempoKnown || position.speed == 0.0 || framesAfterPosition == 0) return;
    const double advanced =
        position.quarters + static_cast<double>(framesAfterPosition) * position.tempo * position.speed /
                                (60.0 * static_cast<double>(core.rate()));
    if (std::isfinite(advanced)) position.quarters = advanced;
}

// Audio thread. The notify port always carries a valid sequence; notifications that do not fit
// wait for the next run.
void KeltoLv2::writeNotifications() {
    if (!notifyOut || !mapped) return;
    const uint32_t capacity = notifyOut->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notifyOut), capacity);
    LV2_Atom_Forge_Frame sequence;
    if (!lv2_atom_forge_sequence_head(&forge, &sequence, 0)) return;
    const auto fits = [&] { return forge.offset + kNotificationBytes <= forge.size; };

    LV2_Atom_Forge_Frame object;
    if (pendingLearn && fits()) {
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urids.learnState);
        lv2_atom_forge_key(&forge, urids.keyOn);
        lv2_atom_forge_bool(&forge, core.learnMode());
        lv2_atom_forge_pop(&forge, &object);
        pendingLearn = false;
    }
    for (int32_t k = 0; k < kNumParams && pendingValues != 0 && fits(); ++k) {
        if (!(pendingValues & (1u << k))) continue;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urids.parameterValue);
        lv2_atom_forge_key(&forge, urids.keyIndex);
        lv2_atom_forge_int(&forge, k);
        lv2_atom_forge_key(&forge, urids.keyValue);
        lv2_atom_forge_float(&forge, core.parameter(k));
        lv2_atom_forge_pop(&forge, &object);
        pendingValues &= ~(1u << k);
    }
    lv2_atom_forge_pop(&forge, &sequence);
}
