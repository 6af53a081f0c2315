// The check every audio-thread test ends with: the watched thread made no allocation, release,
// system call or lock operation.
#pragma once

#include <gtest/gtest.h>

#include "tests/validator/RealtimeShim.h"

namespace realtime {

inline void expectNothingCounted() {
    const Counts c = counts();
    EXPECT_EQ(c.allocations, 0) << "last: " << lastCounted();
    EXPECT_EQ(c.releases, 0) << "last: " << lastCounted();
    EXPECT_EQ(c.systemCalls, 0) << "last: " << lastCounted();
    EXPECT_EQ(c.locks, 0) << "last: " << lastCounted();
}

}  // namespace realtime
