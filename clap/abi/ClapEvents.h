// Our declarations of CLAP's events, event lists, audio buffers and the process record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap/abi/ClapBase.h"

namespace clap {

struct EventHeader {
    uint32_t size;    // of the whole event, header included
    uint32_t time;    // frame offset in the block
    uint16_t spaceId; // 0: the core events below
    uint16_t type;
    uint32_t flags;
};
static_assert(sizeof(EventHeader) == 16);

inline constexpr uint16_t kCoreEventSpace = 0;

enum EventFlags : uint32_t {
    kEventIsLive = 1u << 0,
    kEventDontRecord = 1u << 1,
};

enum EventType : uint16_t {
    kEventNoteOn = 0,
    kEventNoteOff = 1,
    kEventNoteChoke = 2,
    kEventNoteEnd = 3,
    kEventNoteExpression = 4,
    kEventParamValue = 5,
    kEventParamMod = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd = 8,
    kEventTransport = 9,
    kEventMidi = 10,
    kEventMidiSysex = 11,
    kEventMidi2 = 12,
};

struct EventParamValue {
    EventHeader header;
    Id paramId;
    void* cookie;
    int32_t noteId;  // -1: any
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double value;
};

// A value for parameter `id` at frame `time`, for every note, port, channel and key.
inline EventParamValue globalParamValue(uint32_t time, Id id, double value) {
    EventParamValue event{};
    event.header = {sizeof event, time, kCoreEventSpace, kEventParamValue, 0};
    event.paramId = id;
    event.noteId = -1;
    event.portIndex = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}

struct EventParamGesture {
    EventHeader header;
    Id paramId;
};
static_assert(sizeof(EventParamGesture) == 20);

// Positions are fixed point: beats and seconds times 2^31.
using BeatTime = int64_t;
using SecTime = int64_t;
inline constexpr double kBeatTimeFactor = 2147483648.0;
inline constexpr double kSecTimeFactor = 2147483648.0;

enum TransportFlags : uint32_t {
    kTransportHasTempo = 1u << 0,
    kTransportHasBeatsTimeline = 1u << 1,
    kTransportHasSecondsTimeline = 1u << 2,
    kTransportHasTimeSignature = 1u << 3,
    kTransportIsPlaying = 1u << 4,
    kTransportIsRecording = 1u << 5,
    kTransportIsLoopActive = 1u << 6,
    kTransportIsWithinPreRoll = 1u << 7,
};

struct EventTransport {
    EventHeader header;
    uint32_t flags;
    BeatTime songPosBeats;
    SecTime songPosSeconds;
    double tempo;  // beats per minute
    double tempoInc;
    BeatTime loopStartBeats;
    BeatTime loopEndBeats;
    SecTime loopStartSeconds;
    SecTime loopEndSeconds;
    BeatTime barStart;
    int32_t barNumber;
    uint16_t timeSignatureNumerator;
    uint16_t timeSignatureDenominator;
};

struct EventMidi {
    EventHeader header;
    uint16_t portIndex;
    uint8_t data[3];
};
static_assert(sizeof(EventMidi) == 24);

// The host's list of this block's events, sorted by time.
struct InputEvents {
    void* context;
    uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, uint32_t index);
};

// Where the plug-in sends events to the host; the host copies each event.
struct OutputEvents {
    void* context;
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

struct AudioBuffer {
    float** data32;
    double** data64;
    uint32_t channelCount;
    uint32_t latency;
    uint64_t constantMask;
};

struct Process {
    int64_t steadyTime;  // -1 when the host has none
    uint32_t framesCount;
    const EventTransport* transport;  // null: the host has no time information
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    uint32_t audioInputsCount;
    uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// Layouts the documentation gives for 64-bit targets (pointers and doubles 8-byte aligned).
static_assert(sizeof(void*) != 8 || (offsetof(EventParamValue, cookie) == 24 && offsetof(EventParamValue, noteId) == 32 &&
                                     offsetof(EventParamValue, value) == 48 && sizeof(EventParamValue) == 56));
static_assert(sizeof(void*) != 8 || (offsetof(EventTransport, songPosBeats) == 24 &&
                                     offsetof(EventTransport, tempo) == 40 && offsetof(EventTransport, barStart) == 88 &&
                                     offsetof(EventTransport, barNumber) == 96 && sizeof(EventTransport) == 104));
static_assert(sizeof(void*) != 8 || (sizeof(AudioBuffer) == 32 && sizeof(Process) == 64));

}  // namespace clap
