// Waiting in tests: a condition is asked again and again until it holds or a deadline far beyond
// any busy machine's delay passes, so a passing run returns as soon as it can and a slow one only
// takes longer; a test then asserts on what it saw last.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Long enough that a loaded machine never reaches it; only a fault waits this long.
inline constexpr std::chrono::seconds kPollDeadline{60};

// Asks `done` until it answers true (then true), pausing `step` between asks; false once the
// deadline has passed with `done` still false (asked one last time at the end).
template <typename Done>
bool pollUntil(Done done, std::chrono::milliseconds step = std::chrono::milliseconds(10),
               std::chrono::steady_clock::duration deadline = kPollDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(step);
    }
    return done();
}

}  // namespace testing_support
