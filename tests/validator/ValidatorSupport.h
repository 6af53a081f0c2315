// Helpers of the validator suite: test signals, block patterns and a driver that feeds them to an instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "params/ParamIndex.h"
#include "tools/host/PluginHost.h"

namespace validator {

// Every sample rate a host may choose, from telephone quality to eightfold oversampling.
inline const std::vector<float>& sampleRates() {
    static const std::vector<float> rates = {8000.0f,  11025.0f, 16000.0f,  22050.0f,  32000.0f,
                                             44100.0f, 48000.0f, 64000.0f,  88200.0f,  96000.0f,
                                             176400.0f, 192000.0f, 352800.0f, 384000.0f};
    return rates;
}

struct Stereo {
    std::vector<float> left, right;
    Stereo() = default;
    explicit Stereo(size_t frames, float fill = 0.0f) : left(frames, fill), right(frames, fill) {}
    size_t frames() const { return left.size(); }
};

// Reproducible white noise in [-amplitude, amplitude], different on the two channels.
Stereo noise(size_t frames, uint32_t seed, float amplitude = 1.0f);
// A sine on both channels (the right a quarter turn later).
Stereo sine(size_t frames, double hertz, double rate, float amplitude = 0.5f);

// Splits `frames` into host blocks following `pattern` cyclically.
std::vector<int> blockSizes(size_t frames, const std::vector<int>& pattern);

// Processes `in` into `out` (resized to match) in host blocks of the given sizes; separate buffers.
void render(host::HostedEffect& fx, const Stereo& in, Stereo& out, const std::vector<int>& blocks);
// The same over one buffer: the host hands the same pointers as inputs and outputs.
void renderInPlace(host::HostedEffect& fx, Stereo& io, const std::vector<int>& blocks);

bool allFinite(const Stereo& s);
float peak(const Stereo& s);
// True when both channels are equal bit for bit (so NaN compares equal to the same NaN).
bool bitIdentical(const Stereo& a, const Stereo& b);
// Index of the first frame where the two differ, or -1.
long firstDifference(const Stereo& a, const Stereo& b);

// Sets every parameter to a reproducible value in [0, 1].
void randomParameters(host::HostedEffect& fx, uint32_t seed);

// A fresh, started instance: rate, block size, resume.
std::unique_ptr<host::HostedEffect> startedInstance(float rate = 44100.0f, int blockSize = 512);

// A private copy of the module file, so that loading it really maps a new image.
std::string privateModuleCopy();

}  // namespace validator
