// The renderer's command line: options, their checks and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render {

// One --set NAME=VALUE; the name is checked against the module's parameter names later.
struct ParamSetting {
    std::string name;
    float value = 0.0f;
};

struct Options {
    std::optional<std::string> program;  // a number 0-31 or an exact program name
    std::vector<ParamSetting> settings;  // applied in order, after the program
    std::optional<double> tempo;         // beats per minute; absent: the host reports no tempo
    std::optional<double> position;      // quarter notes at the first frame
    int block = 512;
    double tail = 0.0;  // seconds of silence after the input
    std::optional<uint32_t> seed;
    std::string plugin;  // empty: the default search
    int jobs = 1;
    int bits = 0;  // 0: the output container's default
    std::optional<std::string> spectrogram;
    bool listPrograms = false;
    bool listParams = false;
    bool preroll = true;  // --no-preroll: the output starts at the plug-in's switch-on
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // INPUT... OUTPUT
};

// Fills `options` from argv; false with a one-line reason for the first bad argument.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// A finite decimal number taking the whole text ("0.6", "1e-3"); nothing else.
bool parseNumber(const std::string& text, double& value);

extern const char* const kUsage;

}  // namespace render
