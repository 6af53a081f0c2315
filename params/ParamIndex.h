// The indexes of the 23 parameters, in the order hosts, programs and the editor use.
#pragma once

#include <cstdint>

enum ParamIndex : int32_t {
    kFreq = 0,
    kMix = 1,
    kNotches = 2,
    kFeedback = 3,
    kLfo1Rate = 4,
    kLfo1Amount = 5,
    kLfo1Wave = 6,
    kLfo1Bank = 7,
    kLfo1Phase = 8,
    kLfo1Sync = 9,
    kLfo2Rate = 10,
    kLfo2Amount = 11,
    kLfo2Wave = 12,
    kLfo2Bank = 13,
    kLfo2Phase = 14,
    kLfo2Sync = 15,
    kRange = 16,
    kRInvert = 17,
    kLrLock = 18,
    kDelayTimeL = 19,
    kDelayTimeR = 20,
    kDelayMix = 21,
    kDelayCrossfade = 22,
    kNumParams = 23,
};

constexpr int32_t kNumPrograms = 32;
