// Helpers of the validator suite: signals, block patterns and the render loop.
#include "tests/validator/ValidatorSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "tests/support/ModuleFixture.h"

namespace validator {

namespace {
// Instances created by one test program share a reproducible random seed, so that two instances
// fed the same calls produce the same output.
const bool seeded = [] { return setenv("KELTO_SEED", "4242", 1) == 0; }();
}  // namespace

// One generator feeds both channels, left then right on each frame. The draw order is part of the
// result: swapping the two lines changes the signal for a given seed, while a longer signal begins
// with the same frames as a shorter one.
Stereo noise(size_t frames, uint32_t seed, float amplitude) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i) {
        s.left[i] = dist(generator);
        s.right[i] = dist(generator);
    }
    return s;
}

Stereo sine(size_t frames, double hertz, double rate, float amplitude) {
    Stereo s(frames);
    // Radians per frame: 11025 Hz at a rate of 44100 gives a quarter turn, so with amplitude 0.5
    // the left channel runs 0, 0.5, 0, -0.5 while the right starts at 0.5.
    const double w = 2.0 * M_PI * hertz / rate;
    for (size_t i = 0; i < frames; ++i) {
        s.left[i] = static_cast<float>(amplitude * std::sin(w * static_cast<double>(i)));
        s.right[i] = static_cast<float>(amplitude * std::cos(w * static_cast<double>(i)));
    }
    return s;
}

// The sizes add up to exactly `frames`, the last one cut to fit: 2100 frames with {37, 1000} give
// 37, 1000, 37, 1000, 26. The pattern must not be empty and its entries must be positive, or the
// loop cannot advance. Zero frames give an empty list.
std::vector<int> blockSizes(size_t frames, const std::vector<int>& pattern) {
    std::vector<int> sizes;
    size_t done = 0;
    for (size_t k = 0; done < frames; ++k) {
        int n = pattern[k % pattern.size()];
        n = static_cast<int>(std::min<size_t>(static_cast<size_t>(n), frames - done));
        sizes.push_back(n);
        done += static_cast<size_t>(n);
    }
    return sizes;
}

// The blocks together must not exceed the input's frames, since nothing here checks the offsets;
// blockSizes gives a fitting list. Frames not covered by a block keep whatever `out` held before.
void render(host::HostedEffect& fx, const Stereo& in, Stereo& out, const std::vector<int>& blocks) {
    out.left.resize(in.frames());
    out.right.resize(in.frames());
    size_t at = 0;
    for (int n : blocks) {
        // process takes pointers to non-const samples even for its inputs, hence the casts.
        float* inputs[2] = {const_cast<float*>(in.left.data() + at), const_cast<float*>(in.right.data() + at)};
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        fx.process(inputs, outputs, n);
        at += static_cast<size_t>(n);
    }
}

void renderInPlace(host::HostedEffect& fx, Stereo& io, const std::vector<int>& blocks) {
    size_t at = 0;
    for (int n : blocks) {
        float* buffers[2] = {io.left.data() + at, io.right.data() + at};
        fx.process(buffers, buffers, n);
        at += static_cast<size_t>(n);
    }
}

bool allFinite(const Stereo& s) {
    auto finite = [](float x) { return std::isfinite(x); };
    return std::all_of(s.left.begin(), s.left.end(), finite) && std::all_of(s.right.begin(), s.right.end(), finite);
}

float peak(const Stereo& s) {
    float p = 0.0f;
    // p comes first in the list and comparisons with NaN are false, so a NaN sample is passed
    // over. A peak within bounds therefore says nothing about NaN, which is what allFinite is for.
    for (size_t i = 0; i < s.frames(); ++i) p = std::max({p, std::fabs(s.left[i]), std::fabs(s.right[i])});
    return p;
}

bool bitIdentical(const Stereo& a, const Stereo& b) { return firstDifference(a, b) < 0; }

// Signals of different length count as different from frame 0. Comparing bytes instead of values
// also tells 0.0 from -0.0.
long firstDifference(const Stereo& a, const Stereo& b) {
    if (a.frames() != b.frames()) return 0;
    for (size_t i = 0; i < a.frames(); ++i)
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

// Values are drawn in index order, so a seed fixes the whole set of 23.
void randomParameters(host::HostedEffect& fx, uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (VstInt32 i = 0; i < 23; ++i) fx.setParameter(i, dist(generator));
}

// Returns null when the instance cannot be created, so callers test the pointer before use.
std::unique_ptr<host::HostedEffect> startedInstance(float rate, int blockSize) {
    (void)seeded;
    auto fx = host::HostedEffect::create(testing_support::keltoModule());
    if (fx) fx->start(rate, blockSize);
    return fx;
}

std::string privateModuleCopy() {
    namespace fs = std::filesystem;
    const char* base = std::getenv("KELTO_TEST_TMP");
    fs::path dir = base && *base ? fs::path(base) : fs::temp_directory_path();
    // The process id keeps test programs running side by side from sharing a file; a later call in
    // the same process overwrites the earlier copy.
    fs::path copy = dir / ("kelto-copy-" + std::to_string(getpid()) + ".so");
    fs::copy_file(KELTO_MODULE_PATH, copy, fs::copy_options::overwrite_existing);
    return copy.string();
}

}  // namespace validator
