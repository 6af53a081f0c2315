// Our VST 3 interface layer: the audio side (IComponent, IAudioProcessor), the records of a process
// call (ProcessSetup, ProcessData, AudioBusBuffers, ProcessContext) and the host's lists of
// parameter changes and events that come with it.
#pragma once

#include "vst3/Factory.h"

namespace v3 {

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;

// Plain int32 values, as the interface methods take the int32 aliases. A media type, a direction
// and an index together name one bus.
enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
constexpr SpeakerArrangement kSpeakerL = 1 << 0;
constexpr SpeakerArrangement kSpeakerR = 1 << 1;
// One bit stands for one speaker, so an arrangement is the OR of its speakers: 1 | 2 = 3, two bits
// for two channels.
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
constexpr uint32 kNoTail = 0;
// Means a tail without end, not a number of samples.
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};
// Three int32 fields take 12 bytes and the 128 two-byte characters of name 256, so busType lands
// at 268.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268);

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

class IComponent : public IPluginBase {
public:
    // Tells the host which class to create as the controller. An object that is its own controller
    // answers with a failure code, as KeltoVst3 does, and is then asked through queryInterface.
    virtual tresult KELTO_VST3_CALL getControllerClassId(TUID classId) = 0;
    virtual tresult KELTO_VST3_CALL setIoMode(IoMode mode) = 0;
    virtual int32 KELTO_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult KELTO_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult KELTO_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult KELTO_VST3_CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult KELTO_VST3_CALL setActive(TBool state) = 0;
    virtual tresult KELTO_VST3_CALL setState(IBStream* state) = 0;
    virtual tresult KELTO_VST3_CALL getState(IBStream* state) = 0;
    static constexpr Uid iid = Uid::make(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

protected:
    ~IComponent() = default;
};

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    // The upper bound of numSamples in later process calls; buffers can be sized from it before
    // audio starts.
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};
// The double needs an offset divisible by 8, so four bytes of padding follow the first 12.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
    int32 numChannels;
    // One bit per channel, set when that channel holds only silence; 0 claims silence for none.
    uint64 silenceFlags;
    // Both members share the same pointer slot; symbolicSampleSize of the process call says which
    // of them to read.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, channelBuffers32) == 16);

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

// The host's transport at the first frame of a block; a field counts only when its flag is set.
struct ProcessContext {
    // Bits 1 to 3 say what the transport does. The bits from kSystemTimeValid up say only that a
    // field below holds a value. A state of 0x602 is 2 + 512 + 1024: playing, with
    // projectTimeMusic and tempo filled in.
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18
    };
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};
// Four bytes of padding after state put sampleRate at 8. The last field ends at 108, and the
// alignment of 8 rounds the size up to 112.
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, projectTimeMusic) == 40 &&
              offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, chord) == 88 &&
              offsetof(ProcessContext, frameRate) == 96 && offsetof(ProcessContext, samplesToNextClock) == 104 &&
              sizeof(ProcessContext) == 112);

// The points of one parameter in one block, in time order.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID KELTO_VST3_CALL getParameterId() = 0;
    virtual int32 KELTO_VST3_CALL getPointCount() = 0;
    // sampleOffset counts frames from the start of the block, and value is normalized to 0 to 1.
    // Both are written only through the references, so the result code must be checked before they
    // are used.
    virtual tresult KELTO_VST3_CALL getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult KELTO_VST3_CALL addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
    static constexpr Uid iid = Uid::make(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32 KELTO_VST3_CALL getParameterCount() = 0;
    virtual IParamValueQueue* KELTO_VST3_CALL getParameterData(int32 index) = 0;
    // Gives the queue to add points to and writes its position to index. The answer can be null,
    // so callers check it before addPoint.
    virtual IParamValueQueue* KELTO_VST3_CALL addParameterData(const ParamID& id, int32& index) = 0;
    static constexpr Uid iid = Uid::make(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

protected:
    ~IParameterChanges() = default;
};

struct NoteOnEvent {
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};

// The order differs from NoteOnEvent: here noteId is at offset 8 and tuning at 12, so a note-off
// must be read through its own union member.
struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

// Holds a pointer and a size, not the bytes themselves; copying an Event does not copy the data it
// points to.
struct DataEvent {
    uint32 size;
    uint32 type;
    const uint8* bytes;
};

struct LegacyMIDICCOutEvent {
    uint8 controlNumber;
    int8 channel;
    int8 value;
    int8 value2;
};

// One event of a block; the payload's size is that of the largest kind (a text event: two words, a
// length and a pointer).
struct Event {
    enum EventFlags : uint16 { kIsLive = 1 << 0, kUserReserved1 = 1 << 14, kUserReserved2 = 1 << 15 };
    enum EventTypes : uint16 {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535
    };
    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    // type says which member is valid. Kinds without a member of their own here still fit, as
    // payload keeps the room.
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        LegacyMIDICCOutEvent midiCCOut;
        uint8 payload[24];
    };
};
// The header ends at 20, but the union holds a pointer and so starts at the next multiple of 8,
// which is 24; with 24 bytes of payload that makes 48.
static_assert(offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24 &&
              sizeof(Event) == 48);

class IEventList : public FUnknown {
public:
    virtual int32 KELTO_VST3_CALL getEventCount() = 0;
    virtual tresult KELTO_VST3_CALL getEvent(int32 index, Event& e) = 0;
    virtual tresult KELTO_VST3_CALL addEvent(Event& e) = 0;
    static constexpr Uid iid = Uid::make(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

protected:
    ~IEventList() = default;
};

// inputs and outputs point to arrays of numInputs and numOutputs entries. The pointers can be null
// when the host has nothing to pass, so process checks each one it uses.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
// Five int32 fields and four bytes of padding reach 24; seven pointers of eight bytes then end at
// 80.
static_assert(offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, processContext) == 72 && sizeof(ProcessData) == 80);

class IAudioProcessor : public FUnknown {
public:
    // A proposal, not an order: a processor that cannot take it answers kResultFalse, and the host
    // reads what holds instead from getBusArrangement.
    virtual tresult KELTO_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                       SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult KELTO_VST3_CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult KELTO_VST3_CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 KELTO_VST3_CALL getLatencySamples() = 0;
    // Belongs before setActive(true); KeltoVst3 refuses it while active.
    virtual tresult KELTO_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult KELTO_VST3_CALL setProcessing(TBool state) = 0;
    virtual tresult KELTO_VST3_CALL process(ProcessData& data) = 0;
    virtual uint32 KELTO_VST3_CALL getTailSamples() = 0;
    static constexpr Uid iid = Uid::make(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

protected:
    ~IAudioProcessor() = default;
};

}  // namespace v3
