// A stereo signal for render tests: the input every host plays, and the bit-for-bit comparison of
// two outputs.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace harness {

struct Stereo {
    std::vector<float> left, right;
};

// Two tones and a little noise from a fixed generator, the same for every host.
inline Stereo testSignal(uint32_t frames, double rate) {
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(static_cast<int32_t>(noise) >> 8) * (0.05f / 8388608.0f);
        const double t = i / rate;
        s.left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t)) + n;
        s.right[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 659.0 * t + 1.0)) - n;
    }
    return s;
}

// The first frame at which the two differ in any bit (either channel), or -1.
inline long firstDifference(const Stereo& a, const Stereo& b) {
    const size_t n = std::min(a.left.size(), b.left.size());
    for (size_t i = 0; i < n; ++i)
        if (std::bit_cast<uint32_t>(a.left[i]) != std::bit_cast<uint32_t>(b.left[i]) ||
            std::bit_cast<uint32_t>(a.right[i]) != std::bit_cast<uint32_t>(b.right[i]))
            return static_cast<long>(i);
    return a.left.size() == b.left.size() ? -1 : static_cast<long>(n);
}

}  // namespace harness
