// The spectrogram picture: input and output side by side, time against log frequency, in dB.
#pragma once

#include <string>
#include <vector>

namespace render {

constexpr int kSpectrogramWidth = 1600;
constexpr int kSpectrogramHeight = 640;

struct SpectrogramLabels {
    std::string left;   // title over the input panel
    std::string right;  // title over the output panel
};

// Short-time spectrum levels of a mono signal: `columns` frames evenly spread over its length,
// each with `rows` levels in dB (full-scale sine = 0 dB) at log-spaced frequencies from
// `lowHz` to `highHz`, row 0 the lowest.
std::vector<float> spectrumColumns(const std::vector<float>& signal, int sampleRate, int columns, int rows,
                                   double lowHz, double highHz);

struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};

// Writes the PNG (kSpectrogramWidth x kSpectrogramHeight) through a temporary file; a signal whose
// channels differ gets one spectrogram per channel, left above right. False with a reason on
// failure.
bool writeSpectrogram(const std::string& path, const StereoSignal& input, const StereoSignal& output, int sampleRate,
                      const SpectrogramLabels& labels, std::string& error);

// Frees cairo's and fontconfig's process-wide caches; call once, when no drawing is left to do, so
// that leak checkers see only real leaks.
void releaseDrawingCaches();

}  // namespace render
