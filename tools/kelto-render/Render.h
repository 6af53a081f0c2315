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
#include "tools/kelto-render/FrequencyPicture.h"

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
    bool preroll = true;  // silence first, unheard, until the controls stand where they are set
};

// The frames of silence that a render feeds before its input when it pre-rolls: afterwards every
// ramp and cross-fade of a fresh instance has reached its target. The song position is counted
// back over them, so the first output frame stands at the position asked for.
size_t prerollFrames(int rate);

// What an integer output had to clip.
struct Clipping {
    size_t samples = 0;  // beyond full scale
    size_t total = 0;    // samples in the file
    float peak = 0.0f;   // the largest magnitude
};

// A warning for the user when `c` clipped anything, else "".
std::string clippingWarning(const std::string& output, const Clipping& c);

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

// What went in and came out, both channels, for the spectrogram.
struct Capture {
    StereoSignal input;
    StereoSignal output;
    int sampleRate = 0;
};

// Renders one file through a new instance of `module` (after the pre-roll when the setup asks for
// it); `clipping`, when given, gets what an integer output clipped. The output is complete or absent: on any
// failure the previous file at `output` is untouched. `progress` and `capture` may be null.
bool renderFile(const std::shared_ptr<host::PluginModule>& module, const RenderSetup& setup, const std::string& input,
                const std::string& output, Progress* progress, Capture* capture, std::string& error,
                Clipping* clipping = nullptr);

// Frames that a render of `input` produces (its length plus the tail); false when unreadable.
bool plannedFrames(const std::string& input, double tailSeconds, size_t& frames, double& seconds, std::string& error);

// True when both names lead to the same existing file (same device and inode).
bool sameFile(const std::string& a, const std::string& b);

// Runs work(0) … work(count-1) on `threads` workers of one pool, calling `idle` on the calling
// thread about every 50 ms until all are done.
void runParallel(size_t count, int threads, const std::function<void(size_t)>& work, const std::function<void()>& idle);

}  // namespace render
