// The parameters Kelto.vst3 shows its host, generated from the parameter table and its metadata.
#include "vst3/plugin/Vst3Parameters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/KeltoCore.h"
#include "params/ParamMetadata.h"
#include "params/ParamTable.h"

namespace vst3shell {

// Gives the other functions the kind they switch on, so a new id range has to be added here and in
// paramIdAt together. For example, id 0x1000 + 74 comes back as controller 74.
ParamRef paramRef(v3::ParamID id) {
    if (id < static_cast<v3::ParamID>(kNumParams)) return {ParamKind::table, static_cast<int32_t>(id)};
    if (id == kProgramParamId) return {ParamKind::program, 0};
    if (id == kBypassParamId) return {ParamKind::bypass, 0};
    if (id >= kControllerParamBase && id < kControllerParamBase + kNumControllers)
        return {ParamKind::controller, static_cast<int32_t>(id - kControllerParamBase)};
    return {ParamKind::none, 0};
}

// Positions run without gaps while ids do not: position 25 gives 0x1000 and the last one, 152,
// gives 0x107F. On false, id keeps its old value.
bool paramIdAt(int32_t position, v3::ParamID& id) {
    if (position < 0 || position >= kParameterCount) return false;
    // Position and id are equal here only because the program and bypass ids directly follow the
    // table's; a different table size would break that.
    if (position < kNumParams + 2) {
        id = static_cast<v3::ParamID>(position);  // the table, then program (23) and bypass (24)
    } else {
        id = kControllerParamBase + static_cast<v3::ParamID>(position - kNumParams - 2);
    }
    return true;
}

// Counts steps, not values: 1 for the two bypass states, 127 for the 128 controller values.
int32_t stepCount(v3::ParamID id) {
    const ParamRef ref = paramRef(id);
    switch (ref.kind) {
    case ParamKind::table: return paramStepCount(ref.index);
    case ParamKind::program: return kNumPrograms - 1;
    case ParamKind::bypass: return 1;
    case ParamKind::controller: return 127;
    case ParamKind::none: break;
    }
    return -1;
}

bool parameterInfo(int32_t position, v3::ParameterInfo& info) {
    v3::ParamID id = 0;
    if (!paramIdAt(position, id)) return false;
    // The clearing also supplies what the cases below leave out: a default of 0 means the first
    // program, bypass off and controllers at zero, with empty units.
    std::memset(&info, 0, sizeof(info));
    info.id = id;
    info.unitId = v3::kRootUnitId;
    info.stepCount = stepCount(id);
    using F = v3::ParameterInfo;
    const ParamRef ref = paramRef(id);
    char title[32] = {};
    switch (ref.kind) {
    case ParamKind::table:
        v3::copyToString16(info.title, 128, paramLongName(ref.index));
        v3::copyToString16(info.shortTitle, 128, paramTable[ref.index].name);
        v3::copyToString16(info.units, 128, paramUnit(ref.index));
        info.defaultNormalizedValue = paramTable[ref.index].initial;
        // A step count of 0 means continuous, so only stepped table parameters are marked as
        // lists.
        info.flags = F::kCanAutomate | (info.stepCount > 0 ? F::kIsList : 0);
        break;
    case ParamKind::program:
        v3::copyToString16(info.title, 128, "Program");
        v3::copyToString16(info.shortTitle, 128, "PROGRAM");
        info.flags = F::kCanAutomate | F::kIsList | F::kIsProgramChange;
        break;
    case ParamKind::bypass:
        v3::copyToString16(info.title, 128, "Bypass");
        v3::copyToString16(info.shortTitle, 128, "BYPASS");
        info.flags = F::kCanAutomate | F::kIsList | F::kIsBypass;
        break;
    case ParamKind::controller:
        std::snprintf(title, sizeof(title), "MIDI CC %d", static_cast<int>(ref.index));
        v3::copyToString16(info.title, 128, title);
        std::snprintf(title, sizeof(title), "CC%d", static_cast<int>(ref.index));
        v3::copyToString16(info.shortTitle, 128, title);
        // Hidden: only the host's MIDI mapping sets them; their moves reach the core as control
        // changes and so never need saving or automating of their own.
        info.flags = F::kIsHidden;
        break;
    case ParamKind::none: return false;
    }
    return true;
}

// Rounds to the nearest step, halves upward. With 127 steps, 0.5 scales to 63.5, becomes 64.0 and
// gives 64; with 1 step, 0.5 gives 1 and 0.49 gives 0.
int32_t stepOf(double value, int32_t steps) {
    if (!(value > 0.0)) return 0;  // NaN and below zero read as the first step
    const float scaled = static_cast<float>(value) * static_cast<float>(steps) + 0.5f;
    // Catches values above 1, infinity included, before the cast, since converting a float that
    // does not fit the integer is undefined.
    if (!(scaled < static_cast<float>(steps))) return steps;
    return static_cast<int32_t>(scaled);
}

uint8_t controllerByte(double value) { return static_cast<uint8_t>(stepOf(value, 127)); }

bool valueText(const KeltoCore& core, v3::ParamID id, double value, char* text, size_t capacity) {
    // Without room for a terminator nothing can be written; past this point an unknown id leaves
    // an empty string.
    if (capacity == 0) return false;
    text[0] = 0;
    const ParamRef ref = paramRef(id);
    switch (ref.kind) {
    case ParamKind::table: {
        char display[kParamDisplaySize] = {};
        formatParameterValue(core.parameterState(), ref.index, static_cast<float>(value), display);
        std::snprintf(text, capacity, "%s", display);
        return true;
    }
    case ParamKind::program: {
        char name[25] = {};
        // stepOf keeps the program number within 0 to kNumPrograms - 1, and the buffer starts
        // zeroed, so the text stays terminated even if no name is written.
        core.programName(stepOf(value, kNumPrograms - 1), name);
        std::snprintf(text, capacity, "%s", name);
        return true;
    }
    case ParamKind::bypass: std::snprintf(text, capacity, "%s", stepOf(value, 1) ? "ON" : "OFF"); return true;
    case ParamKind::controller: std::snprintf(text, capacity, "%d", static_cast<int>(controllerByte(value))); return true;
    case ParamKind::none: break;
    }
    return false;
}

namespace {

// A whole decimal number 0..max with nothing else but surrounding spaces.
bool wholeNumber(const char* text, int32_t max, int32_t& number) {
    char* end = nullptr;
    // strtol itself skips leading white space and accepts a sign, so " +64" passes. An overflowing
    // number comes back as the largest or smallest long and fails the range test below.
    const long parsed = std::strtol(text, &end, 10);
    // No digits were read, as with an empty text; without this test it would count as 0.
    if (end == text) return false;
    while (*end == ' ') ++end;
    if (*end != 0 || parsed < 0 || parsed > max) return false;
    number = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace

// Writes value only on success, so a caller can keep its old value when the text is refused.
bool textValue(const KeltoCore& core, v3::ParamID id, const char* text, double& value) {
    const ParamRef ref = paramRef(id);
    int32_t number = 0;
    switch (ref.kind) {
    case ParamKind::table: {
        float parsed = 0.0f;
        if (!parseParameterText(core.parameterState(), ref.index, text, parsed)) return false;
        value = parsed;
        return true;
    }
    case ParamKind::program:
        // Names must match exactly, case included. If two programs share a name, the lower number
        // wins.
        for (int32_t p = 0; p < kNumPrograms; ++p) {
            char name[25] = {};
            if (core.programName(p, name) && std::strcmp(name, text) == 0) {
                // Divides by the number of steps, so the last program lands on 1.0 and stepOf
                // leads back to p.
                value = static_cast<double>(p) / (kNumPrograms - 1);
                return true;
            }
        }
        return false;
    case ParamKind::bypass:
        if (std::strcmp(text, "ON") == 0 || std::strcmp(text, "OFF") == 0) {
            // After the exact match above, the second letter is enough to tell ON from OFF.
            value = text[1] == 'N' ? 1.0 : 0.0;
            return true;
        }
        return false;
    case ParamKind::controller:
        if (!wholeNumber(text, 127, number)) return false;
        // Survives the way back through controllerByte: 64 becomes about 0.5039, which scales to
        // 64.5 with the half added and truncates to 64.
        value = number / 127.0;
        return true;
    case ParamKind::none: break;
    }
    return false;
}

}  // namespace vst3shell
