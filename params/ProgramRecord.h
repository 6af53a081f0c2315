// One program: the 23 normalised parameter values and a 24-byte name.
#pragma once

#include "params/ParamIndex.h"

// The name holds up to 24 characters and is zero-terminated only when shorter.
struct ProgramRecord {
    float values[kNumParams];
    char name[24];
};
