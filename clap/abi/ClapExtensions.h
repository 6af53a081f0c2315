// Our declarations of the CLAP extensions for ports, parameters, state, latency, tail and thread checks.
#pragma once

#include <cstdint>

#include "clap/abi/ClapBase.h"
#include "clap/abi/ClapEvents.h"
#include "clap/abi/ClapStreams.h"

namespace clap {

// ---- audio ports ----
inline constexpr char kExtAudioPorts[] = "clap.audio-ports";
// Port types are C strings, so compare them by content; the pointer a host passes or holds need
// not equal this array's address.
inline constexpr char kPortStereo[] = "stereo";

// Bits to be ORed into AudioPortInfo::flags; the main port is expected at index 0 of its
// direction.
enum AudioPortFlags : uint32_t {
    kAudioPortIsMain = 1u << 0,
    kAudioPortSupports64Bits = 1u << 1,
    kAudioPortPrefers64Bits = 1u << 2,
    kAudioPortRequiresCommonSampleSize = 1u << 3,
};

// The host owns this record and the plug-in fills it, so the name is copied into the array with
// its terminator inside kNameSize, while portType is a pointer that must outlive the call.
struct AudioPortInfo {
    Id id;
    char name[kNameSize];
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    Id inPlacePair;  // the port of the other direction that may share buffers; kInvalidId for none
};

// Inputs and outputs are numbered separately: index runs from 0 to count(plugin, isInput) - 1 for
// the same isInput.
struct PluginAudioPorts {
    uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

// ---- note ports ----
inline constexpr char kExtNotePorts[] = "clap.note-ports";

// Single bits, because a port can accept several dialects: CLAP plus MIDI is 1 | 2 = 3.
enum NoteDialect : uint32_t {
    kNoteDialectClap = 1u << 0,
    kNoteDialectMidi = 1u << 1,
    kNoteDialectMidiMpe = 1u << 2,
    kNoteDialectMidi2 = 1u << 3,
};

// supportedDialects is a mask of NoteDialect bits, whereas preferredDialect holds exactly one of
// them.
struct NotePortInfo {
    Id id;
    uint32_t supportedDialects;
    uint32_t preferredDialect;
    char name[kNameSize];
};

struct PluginNotePorts {
    uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, NotePortInfo* info);
};

// ---- parameters ----
inline constexpr char kExtParams[] = "clap.params";

enum ParamInfoFlags : uint32_t {
    kParamIsStepped = 1u << 0,
    kParamIsPeriodic = 1u << 1,
    kParamIsHidden = 1u << 2,
    kParamIsReadonly = 1u << 3,
    kParamIsBypass = 1u << 4,
    kParamIsAutomatable = 1u << 5,
    kParamIsAutomatablePerNoteId = 1u << 6,
    kParamIsAutomatablePerKey = 1u << 7,
    kParamIsAutomatablePerChannel = 1u << 8,
    kParamIsAutomatablePerPort = 1u << 9,
    kParamIsModulatable = 1u << 10,
    kParamRequiresProcess = 1u << 14,
    kParamIsEnum = 1u << 15,
};

// The host stores values by id, not by index, so an id must keep its meaning between releases or
// saved automation lands on another parameter. The cookie comes back in parameter events as a
// shortcut to the plug-in's own data and may be null there.
struct ParamInfo {
    Id id;
    uint32_t flags;
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];  // groups as a path, "/" between levels
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams {
    uint32_t (*count)(const Plugin* plugin);
    bool (*getInfo)(const Plugin* plugin, uint32_t paramIndex, ParamInfo* info);
    bool (*getValue)(const Plugin* plugin, Id paramId, double* value);
    // capacity counts the terminating zero, so at most capacity - 1 characters of text fit.
    bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* text, uint32_t capacity);
    bool (*textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
    // Carries parameter events while no process call does; it never runs at the same time as
    // process.
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Values and text can be rescanned at any time, but kParamRescanAll, for an added or removed
// parameter, needs a deactivated plug-in.
enum ParamRescanFlags : uint32_t {
    kParamRescanValues = 1u << 0,
    kParamRescanText = 1u << 1,
    kParamRescanInfo = 1u << 2,
    kParamRescanAll = 1u << 3,
};

// clear takes a flag set of its own, not ParamRescanFlags.
struct HostParams {
    void (*rescan)(const Host* host, uint32_t flags);
    void (*clear)(const Host* host, Id paramId, uint32_t flags);
    void (*requestFlush)(const Host* host);
};

// ---- state ----
inline constexpr char kExtState[] = "clap.state";

struct PluginState {
    bool (*save)(const Plugin* plugin, const OutputStream* stream);
    bool (*load)(const Plugin* plugin, const InputStream* stream);
};

// Tells the host that the saved state is out of date; changes it learns of through parameter
// events need no such call.
struct HostState {
    void (*markDirty)(const Host* host);
};

// ---- latency and tail ----
inline constexpr char kExtLatency[] = "clap.latency";

struct PluginLatency {
    uint32_t (*get)(const Plugin* plugin);
};

inline constexpr char kExtTail[] = "clap.tail";
// The largest signed value, 2147483647, not UINT32_MAX; hosts read a tail of this length or longer
// as endless.
inline constexpr uint32_t kTailInfinite = INT32_MAX;

struct PluginTail {
    uint32_t (*get)(const Plugin* plugin);
};

// ---- thread check (host side only) ----
inline constexpr char kExtThreadCheck[] = "clap.thread-check";

// Both calls answer for the thread they are made on.
struct HostThreadCheck {
    bool (*isMainThread)(const Host* host);
    bool (*isAudioThread)(const Host* host);
};

// For 64-bit, AudioPortInfo is 4 + 256 + 4 + 4 = 268, padded to 272 for the pointer, then 8 + 4 =
// 284, padded to 288. ParamInfo is 4 + 4 + 8 + 256 + 1024 + 24 = 1320. A reordered or resized
// field stops the build here instead of corrupting host memory.
static_assert(sizeof(void*) != 8 || (sizeof(AudioPortInfo) == 288 && sizeof(NotePortInfo) == 268 &&
                                     sizeof(ParamInfo) == 1320));

}  // namespace clap
