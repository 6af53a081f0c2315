// Helpers of the LFO tests through the module: test signals, tone measurement and a private
// configuration folder, so that the instances' user data never touches the real one.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace lfo_signal {

constexpr double kRate = 44100.0;

inline std::vector<float> sine(double hz, size_t frames, double amplitude = 0.5) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate));
    return s;
}

// Power of one frequency in a window of the signal (Goertzel, Hann window).
inline double tonePower(const std::vector<float>& x, size_t start, size_t length, double hz) {
    const double w = 2.0 * M_PI * hz / kRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length));
        const double s0 = hann * x[start + i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Frequency from the rising zero crossings in a window, interpolated between samples.
inline double zeroCrossingFrequency(const std::vector<float>& x, size_t start, size_t length) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = start + 1; i < start + length; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * kRate / (last - first);
}

// XDG_CONFIG_HOME pointed at a fresh folder for the life of the object.
class PrivateConfig {
public:
    PrivateConfig() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelto-mod-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) {
            ADD_FAILURE() << "cannot make a temporary folder";
            return;
        }
        root_ = name.data();
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    ~PrivateConfig() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
        unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::string root_;
};

}  // namespace lfo_signal
