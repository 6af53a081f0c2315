// The parameters Kelto.vst3 shows its host: the 23 of the table (ids = table index), the program
// change, the bypass and one hidden parameter per MIDI controller, with their texts and values.
#pragma once

#include <cstdint>

#include "params/ParamIndex.h"
#include "vst3/Controller.h"

class KeltoCore;

namespace vst3shell {

// ParamIDs: stored in hosts' sessions and automation, so fixed forever.
constexpr v3::ParamID kProgramParamId = 23;
constexpr v3::ParamID kBypassParamId = 24;
constexpr v3::ParamID kControllerParamBase = 0x1000;  // + controller number 0-127
constexpr int32_t kNumControllers = 128;
constexpr int32_t kParameterCount = kNumParams + 2 + kNumControllers;

enum class ParamKind { table, program, bypass, controller, none };

struct ParamRef {
    ParamKind kind;
    int32_t index;  // table index, controller number; 0 for the program and bypass parameters
};

// What an id names; kind none for an unknown id.
ParamRef paramRef(v3::ParamID id);
// The id at list position `position` (0 to kParameterCount - 1); false outside.
bool paramIdAt(int32_t position, v3::ParamID& id);
// The host's record for list position `position`; false outside.
bool parameterInfo(int32_t position, v3::ParameterInfo& info);
// The step count of an id (0 continuous); -1 for an unknown id.
int32_t stepCount(v3::ParamID id);

// Stepped reading of a normalised host value as the table reads it: trunc(v * steps + 0.5) in
// single precision, clamped to 0..steps.
int32_t stepOf(double value, int32_t steps);
// The normalised value of a controller's 7-bit value and back.
uint8_t controllerByte(double value);

// The host text of `value` for `id` (the table's texts read with the current partners); false for
// an unknown id.
bool valueText(const KeltoCore& core, v3::ParamID id, double value, char* text, size_t capacity);
// The inverse; false when the text names no value.
bool textValue(const KeltoCore& core, v3::ParamID id, const char* text, double& value);

}  // namespace vst3shell
