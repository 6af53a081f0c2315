// Until the parameter metadata lands: long names, groups, step counts, and value texts both ways, as the CLAP shell reads them.
#pragma once

#include <cstdint>

#include "params/ParamState.h"

const char* paramLongName(int32_t index);
const char* paramUnit(int32_t index);
int32_t paramStepCount(int32_t index);
// The group a parameter sits in, as a module path ("LFO 1").
const char* paramGroupPath(int32_t index);
void formatParameterValue(const ParamState& context, int32_t index, float value, char* text);
bool parseParameterText(const ParamState& context, int32_t index, const char* text, float& value);
