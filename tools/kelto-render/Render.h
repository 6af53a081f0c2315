// Rendering through the module: finding it, preparing an instance as a host does, and streaming
// a file through it in host blocks.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/PluginHost.h"

namespace render {

class Progress;

// What every instance of one run gets, with names already resolved against the module.
struct RenderSetup {
    int program = -1;                                // -1: keep the program the instance starts with
    std::vector<std::pair<VstInt32, float>> values;  // parameter index and normalised value, in order
    std::optional<double> tempo;                     // absent: the host reports no tempo or position
    double position = 0.0;                           // quarter notes at the first frame
    int block = 512;
    double tail = 0.0;  // seconds
    int bits = 0;       // 0: the output container's default
};

// The module to load when --plugin is not given: ~/.vst/Kelto.so when the demo installed one,
// else the module installed (../lib/vst/) or built beside this executable. Empty when none exists.
std::string defaultPluginPath();

// A factory program by number (0 to count-1) or exact name; -1 with a reason when unknown.
int findProgram(host::HostedEffect& fx, const std::string& text, std::string& error);
// A parameter by the name the host sees; -1 with a reason when unknown.
VstInt32 findParameter(host::HostedEffect& fx, const std::string& name, std::string& error);

// The host's start-up sequence: open, sample rate, block size, program and parameter values,
// the transport, then switch on and start processing.
void startEffect(host::HostedEffect& fx, const RenderSetup& setup, float sampleRate);

// Mono mixes of what went in and came out, for the spectrogram.
struct Capture {
    std::vector<float> input;
    std::vector<float> output;
    int sampleRate = 0;
};

// Renders one file through a new instance of `module`. The output is complete or absent: on any
// failure the previous file at `output` is untouched. `progress` and `capture` may be null.
bool renderFile(const std::shared_ptr<host::PluginModule>& module, const RenderSetup& setup, const std::string& input,
                const std::string& output, Progress* progress, Capture* capture, std::string& error);

// Frames that a render of `input` produces (its length plus the tail); false when unreadable.
bool plannedFrames(const std::string& input, double tailSeconds, size_t& frames, double& seconds, std::string& error);

// True when both names lead to the same existing file (same device and inode).
bool sameFile(const std::string& a, const std::string& b);

// Runs work(0) … work(count-1) on `threads` workers of one pool, calling `idle` on the calling
// thread about every 50 ms until all are done.
void runParallel(size_t count, int threads, const std::function<void(size_t)>& work, const std::function<void()>& idle);

}  // namespace render
