// The binary records of the VST 2.4 plug-in interface, laid out as hosts expect them on x86-64.
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// Declared ahead because the function pointer types below take an AEffect*, while the full record
// in turn stores such pointers.
struct AEffect;

// Host callback and dispatcher share one signature; `opt` is a float on both sides.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// Four-character codes carry the first character in the most significant byte.
constexpr VstInt32 fourCharCode(char a, char b, char c, char d) {
    // Each character passes through uint8_t first; a negative char would otherwise sign-extend and
    // overwrite the bytes above it. Shifting as unsigned keeps a first character of 0x80 or more
    // from overflowing a signed value.
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// Works out to 0x56737450, from 'V' 0x56, 's' 0x73, 't' 0x74 and 'P' 0x50. Hosts look for it in
// AEffect::magic to recognise an effect.
constexpr VstInt32 kEffectMagic = fourCharCode('V', 's', 't', 'P');

// The record the host holds for one effect instance. It reads the fields and calls the function
// pointers directly, so order, types and padding are part of the interface, and a new field cannot
// be inserted.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    // The older audio entry, which adds to the output buffers, where processReplacing overwrites
    // them.
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // Four bytes of padding follow, because resvd1 needs 8-byte alignment: flags sits at 56 and
    // resvd1 at 64.
    VstInt32 flags;
    VstIntPtr resvd1;  // owned by the host
    VstIntPtr resvd2;  // owned by the host
    // Latency in sample frames, which the host can compensate for.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;  // the plug-in's own pointer
    void* user;    // owned by the host
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record from offset 136 to its full 192 bytes.
    char future[56];
};

// Eight doubles (64 bytes) followed by six 32-bit integers (24 bytes) make 88 bytes without
// padding.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Test the matching valid bit here before using a field that has one; the host may leave the
    // others unfilled.
    VstInt32 flags;
};

// The generic view of an event. Its first four fields match those of the MIDI and sysex records,
// so type can be read before the concrete record is known.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    // Offset in sample frames from the start of the block the event belongs to.
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Plain char is signed on the usual x86-64 compilers, so a note-on status 0x90 reads as -112;
    // convert to unsigned char before comparing or masking.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// At 48 bytes this is larger than VstEvent's 32. Copying one by value as a VstEvent loses
// sysexDump, which starts at offset 32.
struct VstMidiSysexEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    // The bytes lie outside the record, dumpBytes of them, so copying the record copies just the
    // pointer.
    char* sysexDump;
    VstIntPtr resvd2;
};

// Hosts allocate room for numEvents pointers; the two declared slots are only the minimum.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Loop up to numEvents, not to the declared 2. A block with ten events takes 16 + 10 * 8 = 96
    // bytes.
    VstEvent* events[2];
};

struct VstPinProperties {
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

// Stores edges, not a size: with top 0, left 0, bottom 300 and right 400 the area is 400 wide and
// 300 high.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// These checks stop the build when a type, a field order or a packing option moves something the
// host reads at a fixed offset. They also rule out 32-bit targets, where pointers are 4 bytes and
// the sizes differ.
static_assert(sizeof(AEffect) == 192, "AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
// The 4-byte magic, 4 bytes of padding and four 8-byte pointers come to 40.
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, future) == 136, "AEffect layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, ppqPos) == 24, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert(sizeof(VstEvent) == 32, "VstEvent layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent layout");
static_assert(sizeof(VstEvents) == 32, "VstEvents layout");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert(sizeof(ERect) == 8, "ERect layout");
