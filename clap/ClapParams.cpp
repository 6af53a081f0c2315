// The params extension: the 23 table parameters and bypass, their values and texts, and flush outside processing.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "clap/ClapInstance.h"
#include "params/ParamDisplay.h"
#include "params/ProgramBank.h"

namespace kelto_clap {

namespace {

constexpr char kBypassName[] = "Bypass";
constexpr const char* kBypassTexts[2] = {"OFF", "ON"};

bool isBypassOn(double value) { return value >= 0.5; }

// A value event for the host: for every note, port, channel and key.
void pushValue(const clap::OutputEvents* out, uint32_t time, clap::Id id, double value) {
    const clap::EventParamValue event = clap::globalParamValue(time, id, value);
    out->tryPush(out, &event.header);
}

void copyText(char* to, size_t capacity, const char* from) {
    if (!to || capacity == 0) return;
    std::snprintf(to, capacity, "%s", from);
}

const ProgramRecord& freshRecord() {
    static const ProgramRecord record = [] {
        ProgramRecord made;
        makeFreshRecord(made);
        return made;
    }();
    return record;
}

}  // namespace

// Main thread. Any index past the last is refused.
bool ClapInstance::paramInfo(uint32_t index, clap::ParamInfo* info) const {
    if (!info || index >= kParamCount) return false;
    std::memset(info, 0, sizeof *info);
    info->id = index;
    info->cookie = nullptr;
    info->minValue = 0.0;
    info->maxValue = 1.0;
    if (index == kBypassId) {
        info->flags = clap::kParamIsBypass | clap::kParamIsStepped | clap::kParamIsAutomatable;
        copyText(info->name, sizeof info->name, kBypassName);
        info->defaultValue = 0.0;
        return true;
    }
    const auto param = static_cast<int32_t>(index);
    info->flags = clap::kParamIsAutomatable | (paramStepCount(param) > 0 ? clap::kParamIsStepped : 0u);
    copyText(info->name, sizeof info->name, paramLongName(param));
    copyText(info->module, sizeof info->module, paramGroup(param));
    info->defaultValue = freshRecord().values[param];
    return true;
}

// Main thread.
bool ClapInstance::paramValue(clap::Id id, double* value) const {
    if (!value || id >= kParamCount) return false;
    *value = id == kBypassId ? (bypassed.load(std::memory_order_relaxed) ? 1.0 : 0.0) : core.parameter(static_cast<int32_t>(id));
    return true;
}

// Main thread. The texts a VST2 host shows, read with the current partners (RANGE for FREQ, the
// sync switches for the rates, the banks for amounts and waves).
bool ClapInstance::valueToText(clap::Id id, double value, char* text, uint32_t capacity) const {
    if (!text || capacity == 0 || id >= kParamCount) return false;
    if (id == kBypassId) {
        copyText(text, capacity, kBypassTexts[isBypassOn(value) ? 1 : 0]);
        return true;
    }
    char shown[kParamDisplaySize] = {};
    formatParameterValue(core.parameterState(), static_cast<int32_t>(id), static_cast<float>(value), shown);
    copyText(text, capacity, shown);
    return true;
}

bool ClapInstance::textToValue(clap::Id id, const char* text, double* value) const {
    if (!text || !value || id >= kParamCount) return false;
    if (id == kBypassId) {
        for (int on = 0; on < 2; ++on)
            if (std::strcmp(text, kBypassTexts[on]) == 0) {
                *value = on;
                return true;
            }
        return false;
    }
    float parsed = 0.0f;
    if (!parseParameterText(core.parameterState(), static_cast<int32_t>(id), text, parsed)) return false;
    *value = parsed;
    return true;
}

// Either thread, as its caller.
void ClapInstance::applyParam(clap::Id id, double value) {
    if (id == kBypassId) {
        bypassed.store(isBypassOn(value), std::memory_order_relaxed);
        core.setBypass(isBypassOn(value));
    }
    else if (id < kParamCount)
        core.setParameter(static_cast<int32_t>(id), static_cast<float>(value));
}

// Audio thread, or main thread while inactive. Events that do not fit are dropped: the core keeps
// the value, and the host reads it with get_value.
void ClapInstance::reportHostChanges(const clap::OutputEvents* out, uint32_t time) {
    int32_t index = 0;
    float value = 0.0f;
    while (core.nextHostChange(index, value)) {
        if (!out || !out->tryPush) continue;
        pushValue(out, time, static_cast<clap::Id>(index), value);
    }
}

// Main thread. The host then calls process or flush, where the edits go out.
void ClapInstance::requestFlush() const {
    if (hostParams && hostParams->requestFlush) hostParams->requestFlush(host);
}

void ClapInstance::editorBegin(int32_t index) {
    if (index < 0 || index >= kNumParams) return;
    outbox.begins[index].fetch_add(1, std::memory_order_relaxed);
    requestFlush();
}

void ClapInstance::editorMoved(int32_t index) {
    if (index < 0 || index >= kNumParams) return;
    outbox.moved[index].store(true, std::memory_order_relaxed);
    requestFlush();
}

void ClapInstance::editorEnd(int32_t index) {
    if (index < 0 || index >= kNumParams) return;
    outbox.ends[index].fetch_add(1, std::memory_order_relaxed);
    requestFlush();
}

// Audio thread, or main thread while inactive. The ends are read before the begins, so a gesture
// that begins meanwhile reads as open, never as ended before it began. Two gestures of one
// parameter between drains reach the host as one.
void ClapInstance::reportEditorEdits(const clap::OutputEvents* out) {
    if (!out || !out->tryPush) return;
    auto gesture = [out](uint16_t type, int32_t index) {
        clap::EventParamGesture event{};
        event.header = {sizeof event, 0, clap::kCoreEventSpace, type, 0};
        event.paramId = static_cast<clap::Id>(index);
        out->tryPush(out, &event.header);
    };
    for (int32_t k = 0; k < kNumParams; ++k) {
        const uint32_t ends = outbox.ends[k].load(std::memory_order_relaxed);
        const bool moved = outbox.moved[k].exchange(false, std::memory_order_relaxed);
        const uint32_t begins = outbox.begins[k].load(std::memory_order_relaxed);
        if (begins != outbox.sentBegins[k] && !outbox.hostInGesture[k]) {
            gesture(clap::kEventParamGestureBegin, k);
            outbox.hostInGesture[k] = true;
        }
        outbox.sentBegins[k] = begins;
        if (moved) pushValue(out, 0, static_cast<clap::Id>(k), core.parameter(k));
        if (outbox.hostInGesture[k] && begins == ends) {
            gesture(clap::kEventParamGestureEnd, k);
            outbox.hostInGesture[k] = false;
        }
    }
}

// Main thread while inactive, audio thread while active and not processing. Values in list order;
// controller messages, too, reach the core; what they moved goes back out.
void ClapInstance::flush(const clap::InputEvents* in, const clap::OutputEvents* out) {
    const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* event = in->get(in, i);
        if (!event || event->spaceId != clap::kCoreEventSpace) continue;
        if (event->type == clap::kEventParamValue && event->size >= sizeof(clap::EventParamValue)) {
            const auto* change = reinterpret_cast<const clap::EventParamValue*>(event);
            applyParam(change->paramId, change->value);
        } else if (event->type == clap::kEventMidi && event->size >= sizeof(clap::EventMidi)) {
            const auto* midi = reinterpret_cast<const clap::EventMidi*>(event);
            core.midiMessage(midi->data[0], midi->data[1], midi->data[2]);
        }
    }
    reportEditorEdits(out);
    reportHostChanges(out, 0);
}

// Main thread: after a state or a preset replaced every value.
void ClapInstance::tellHostValuesChanged() const {
    if (hostParams && hostParams->rescan) hostParams->rescan(host, clap::kParamRescanValues | clap::kParamRescanText);
}

}  // namespace kelto_clap
