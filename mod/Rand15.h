// A small linear congruential generator with 15-bit results, 0-32767, the same on every platform.
#pragma once

#include <cstdint>

struct Rand15 {
    uint32_t state = 1;

    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
};

// The initial state: the decimal number in KELTO_SEED when set (reproducible renders), else the
// wall clock. User-interface thread (construction only).
uint32_t initialRandomSeed();
