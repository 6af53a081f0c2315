// kelto-demo-input: synthesises the demo's input, four bars of chords with kick, snare and hi-hat
// at 120 BPM, and writes it as a stereo 32-bit float WAV file.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/Version.h"

namespace {

constexpr double kTempo = 120.0;
constexpr int kBars = 4;
constexpr double kPeak = 0.7;  // about -3 dBFS, headroom for programs that add energy

// One chord per bar, as MIDI note numbers: A minor, F major, C major, G major.
constexpr int kChords[kBars][4] = {{45, 57, 60, 64}, {41, 53, 57, 60}, {48, 55, 60, 64}, {43, 55, 59, 62}};

enum class Drum { Kick, Snare, Hat };

struct Hit {
    double beat;  // within the bar, 0-based
    Drum drum;
};

constexpr Hit kPattern[] = {
    {0.0, Drum::Kick}, {1.0, Drum::Snare}, {2.0, Drum::Kick}, {2.5, Drum::Kick}, {3.0, Drum::Snare},
    {0.0, Drum::Hat},  {0.5, Drum::Hat},   {1.0, Drum::Hat},  {1.5, Drum::Hat},  {2.0, Drum::Hat},
    {2.5, Drum::Hat},  {3.0, Drum::Hat},   {3.5, Drum::Hat},
};

double noteHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A fixed noise source, so that every run writes the same file.
struct Noise {
    uint32_t state = 0x2545F491u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

void addChord(std::vector<double>& left, std::vector<double>& right, int rate, size_t start, size_t length,
              const int (&notes)[4]) {
    for (int v = 0; v < 4; ++v) {
        const double hz = noteHz(notes[v]);
        const double pan = 0.5 + 0.25 * (v - 1.5) / 1.5;  // voices spread a little across the stereo field
        for (size_t i = 0; i < length && start + i < left.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double remaining = static_cast<double>(length - i) / rate;
            double env = std::min(1.0, t / 0.02) * (0.55 + 0.45 * std::exp(-t / 0.4)) * std::min(1.0, remaining / 0.05);
            double s = 0.0;
            for (int k = 1; k <= 8; ++k) s += std::sin(2.0 * M_PI * hz * k * t) / (k * k);
            s *= 0.12 * env;
            left[start + i] += s * (1.0 - pan);
            right[start + i] += s * pan;
        }
    }
}

void addDrum(std::vector<double>& left, std::vector<double>& right, int rate, size_t start, Drum drum, Noise& noise) {
    const size_t length = static_cast<size_t>(0.4 * rate);
    double phase = 0.0, previous = 0.0, beforePrevious = 0.0;
    for (size_t i = 0; i < length && start + i < left.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0.0, pan = 0.5;
        const double n = noise.next();
        switch (drum) {
        case Drum::Kick: {
            double hz = 45.0 + 110.0 * std::exp(-t / 0.035);
            phase += 2.0 * M_PI * hz / rate;
            s = 0.9 * std::sin(phase) * std::exp(-t / 0.22);
            break;
        }
        case Drum::Snare:
            // First difference: noise without its low end.
            s = 0.35 * (n - previous) * std::exp(-t / 0.07) +
                0.3 * std::sin(2.0 * M_PI * 185.0 * t) * std::exp(-t / 0.05);
            pan = 0.45;
            break;
        case Drum::Hat:
            // Second difference: only the top of the noise is left, as in a closed hi-hat.
            s = 0.08 * (n - 2.0 * previous + beforePrevious) * std::exp(-t / 0.018);
            pan = 0.7;
            break;
        }
        beforePrevious = previous;
        previous = n;
        left[start + i] += s * (1.0 - pan) * 2.0;
        right[start + i] += s * pan * 2.0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForVersion(argc, argv)) return tools::printVersion("kelto-demo-input");
    if (argc < 2 || argc > 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: kelto-demo-input OUTPUT.wav [SAMPLE_RATE]\n");
        return 2;
    }
    int rate = 44100;
    if (argc == 3) {
        char* end = nullptr;
        long r = std::strtol(argv[2], &end, 10);
        if (*end != 0 || r < 8000 || r > 192000) {
            std::fprintf(stderr, "kelto-demo-input: the sample rate must be 8000-192000 Hz, not '%s'\n", argv[2]);
            return 2;
        }
        rate = static_cast<int>(r);
    }
    const double barSeconds = 4.0 * 60.0 / kTempo;
    const size_t barFrames = static_cast<size_t>(barSeconds * rate);
    const size_t frames = barFrames * kBars;
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    Noise noise;
    for (int bar = 0; bar < kBars; ++bar) {
        addChord(left, right, rate, bar * barFrames, barFrames, kChords[bar]);
        for (const Hit& hit : kPattern)
            addDrum(left, right, rate, bar * barFrames + static_cast<size_t>(hit.beat * 60.0 / kTempo * rate), hit.drum,
                    noise);
    }
    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    const double gain = peak > 0.0 ? kPeak / peak : 1.0;
    std::vector<float> interleaved(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = static_cast<float>(left[i] * gain);
        interleaved[2 * i + 1] = static_cast<float>(right[i] * gain);
    }

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "kelto-demo-input: cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    // Without the PEAK chunk, which carries the time of writing, every run writes the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    if (sf_close(file) != 0 || written != static_cast<sf_count_t>(frames)) {
        std::fprintf(stderr, "kelto-demo-input: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
