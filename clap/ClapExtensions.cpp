// The extensions Kelto offers, as records of calls into the instance, and the lookup that hands them to the host.
#include <cstdio>
#include <cstring>

#include "clap/ClapInstance.h"

namespace kelto_clap {

namespace {

ClapInstance& of(const clap::Plugin* plugin) { return *ClapInstance::from(plugin); }

// ---- audio ports: one stereo main input and output, which may share buffers ----
uint32_t audioPortCount(const clap::Plugin*, bool) { return 1; }

bool audioPortInfo(const clap::Plugin*, uint32_t index, bool isInput, clap::AudioPortInfo* info) {
    if (index != 0 || !info) return false;
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Main In" : "Main Out");
    info->flags = clap::kAudioPortIsMain;
    info->channelCount = 2;
    info->portType = clap::kPortStereo;
    info->inPlacePair = 0;
    return true;
}

constexpr clap::PluginAudioPorts kAudioPorts{&audioPortCount, &audioPortInfo};

// ---- note ports: one MIDI input for controllers and learn ----
uint32_t notePortCount(const clap::Plugin*, bool isInput) { return isInput ? 1 : 0; }

bool notePortInfo(const clap::Plugin*, uint32_t index, bool isInput, clap::NotePortInfo* info) {
    if (!isInput || index != 0 || !info) return false;
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    info->supportedDialects = clap::kNoteDialectMidi;
    info->preferredDialect = clap::kNoteDialectMidi;
    std::snprintf(info->name, sizeof info->name, "%s", "MIDI In");
    return true;
}

constexpr clap::PluginNotePorts kNotePorts{&notePortCount, &notePortInfo};

// ---- parameters ----
uint32_t paramCount(const clap::Plugin*) { return kParamCount; }
bool paramInfo(const clap::Plugin* p, uint32_t index, clap::ParamInfo* info) { return of(p).paramInfo(index, info); }
bool paramValue(const clap::Plugin* p, clap::Id id, double* value) { return of(p).paramValue(id, value); }
bool valueToText(const clap::Plugin* p, clap::Id id, double value, char* text, uint32_t capacity) {
    return of(p).valueToText(id, value, text, capacity);
}
bool textToValue(const clap::Plugin* p, clap::Id id, const char* text, double* value) {
    return of(p).textToValue(id, text, value);
}
void paramFlush(const clap::Plugin* p, const clap::InputEvents* in, const clap::OutputEvents* out) {
    of(p).flush(in, out);
}

constexpr clap::PluginParams kParams{&paramCount, &paramInfo, &paramValue, &valueToText, &textToValue, &paramFlush};

// ---- state ----
bool stateSave(const clap::Plugin* p, const clap::OutputStream* stream) { return of(p).saveState(stream); }
bool stateLoad(const clap::Plugin* p, const clap::InputStream* stream) { return of(p).loadState(stream); }

constexpr clap::PluginState kState{&stateSave, &stateLoad};

// ---- latency and tail ----
uint32_t latency(const clap::Plugin*) { return 0; }
constexpr clap::PluginLatency kLatency{&latency};

uint32_t tail(const clap::Plugin* p) { return of(p).tail(); }
constexpr clap::PluginTail kTail{&tail};

// ---- presets ----
bool presetFromLocation(const clap::Plugin* p, uint32_t kind, const char* location, const char* loadKey) {
    return of(p).loadPreset(kind, location, loadKey);
}
constexpr clap::PluginPresetLoad kPresetLoad{&presetFromLocation};

struct Offered {
    const char* id;
    const void* extension;
};

constexpr Offered kOffered[] = {
    {clap::kExtAudioPorts, &kAudioPorts},   {clap::kExtNotePorts, &kNotePorts},
    {clap::kExtParams, &kParams},           {clap::kExtState, &kState},
    {clap::kExtLatency, &kLatency},         {clap::kExtTail, &kTail},
    {clap::kExtPresetLoad, &kPresetLoad},   {clap::kExtPresetLoadCompat, &kPresetLoad},
};

}  // namespace

// Any thread: 0 samples of latency, and an endless tail while the feedback or a delay can ring.
uint32_t ClapInstance::tail() const { return core.ringsOn() ? clap::kTailInfinite : 0; }

// Any thread. Unknown ids and null answer null.
const void* ClapInstance::extension(const char* id) const {
    if (!id) return nullptr;
    for (const Offered& offered : kOffered)
        if (std::strcmp(id, offered.id) == 0) return offered.extension;
    return guiExtension(id);
}

}  // namespace kelto_clap
