// kelto-raw: renders a fixed set of cases through a module into raw interleaved float32 files, on any platform.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/host/PluginHost.h"
#include "tools/Version.h"

namespace {

// What the host tells of its time: a playing transport with tempo and position, time information
// without either, or no time information at all.
enum class Time { kPlaying, kNoTempo, kNone };

struct RenderCase {
    int program;
    int blockSize;
    float sampleRate;
    int frames;
    Time time = Time::kPlaying;
    bool automation = false;  // the host moves one parameter after another between blocks
    bool controllers = false;  // MIDI control changes before every block (kelto-raw --controllers)
};

// Every program once at a common block size, then block sizes from one frame to more than a
// control period, and other rates, on programs with and without tempo-locked LFOs and delays;
// hosts without tempo, and automation of every parameter at block sizes that split control periods.
std::vector<RenderCase> renderCases() {
    std::vector<RenderCase> cases;
    for (int program = 0; program < 32; ++program) cases.push_back({program, 512, 44100.0f, 44100});
    for (int program : {0, 9, 21, 31})
        for (int block : {1, 17, 64, 4096}) cases.push_back({program, block, 44100.0f, 30000});
    for (int program : {4, 13}) {
        cases.push_back({program, 256, 48000.0f, 48000});
        cases.push_back({program, 333, 96000.0f, 48000});
    }
    for (int program : {2, 9, 21, 27}) {
        cases.push_back({program, 512, 44100.0f, 30000, Time::kNoTempo});
        cases.push_back({program, 100, 44100.0f, 30000, Time::kNone});
    }
    for (int program : {0, 9, 21, 31})
        for (int block : {64, 333}) cases.push_back({program, block, 44100.0f, 30000, Time::kPlaying, true});
    cases.push_back({13, 160, 48000.0f, 30000, Time::kNoTempo, true});
    return cases;
}

// With --controllers: control changes on the controllers that the caller's per-user data file binds
// (20 + p to parameter p), on programs and block sizes that the cases above render without them.
std::vector<RenderCase> controllerCases() {
    std::vector<RenderCase> cases;
    for (int program : {9, 31})
        for (int block : {17, 64}) cases.push_back({program, block, 44100.0f, 30000, Time::kPlaying, false, true});
    return cases;
}

// The control changes before host block k: controller 20 + (5k mod 23), so that every bound one
// moves within 23 blocks, on channel k mod 16, to value 29k mod 128; every third block a second
// message on an unbound controller (which must change nothing) at a later frame of the block.
void sendControllers(host::HostedEffect& fx, size_t block) {
    const auto controller = static_cast<uint8_t>(20 + (block * 5) % 23);
    const auto status = static_cast<uint8_t>(0xB0 | (block % 16));
    fx.sendMidi(status, controller, static_cast<uint8_t>((block * 29) % 128));
    if (block % 3 == 0) fx.sendMidi(status, 90, static_cast<uint8_t>(block % 128), 5);
}

// The automation's move before host block k: parameter (7k mod 23), so that every parameter moves
// within 23 blocks, to one of 101 values spread over [0, 1].
void automate(host::HostedEffect& fx, size_t block) {
    const auto index = static_cast<VstInt32>((block * 7) % 23);
    fx.setParameter(index, static_cast<float>((block * 37) % 101) / 100.0f);
}

// The input is made from integers only (a saw, a square and 24-bit noise, each an exact float),
// so it is the same bits on every platform, whatever its maths library does.
void makeInput(std::vector<float>& left, std::vector<float>& right) {
    uint32_t noise = 0x1234567u;
    for (size_t i = 0; i < left.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(static_cast<int32_t>(noise >> 8) - 0x800000) * (1.0f / 33554432.0f);
        const float saw = static_cast<float>(static_cast<int32_t>(i % 100) - 50) * (1.0f / 128.0f);
        const float square = (i / 73) % 2 ? 0.125f : -0.125f;
        const bool quiet = (i / 5000) % 4 == 3;  // silent stretches let the feedback tails ring
        left[i] = quiet ? 0.0f : saw + n;
        right[i] = quiet ? 0.0f : square - n;
    }
}

bool writeInterleaved(const std::string& path, const std::vector<float>& left, const std::vector<float>& right) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::vector<float> frames(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    bool ok = std::fwrite(frames.data(), sizeof(float), frames.size(), file) == frames.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForVersion(argc, argv)) return tools::printVersion("kelto-raw");
    const bool withControllers = argc == 4 && std::string(argv[3]) == "--controllers";
    if (argc != 3 && !withControllers) {
        std::fprintf(stderr, "usage: kelto-raw MODULE OUTPUT-FOLDER [--controllers]\n");
        return 2;
    }
    std::string error;
    auto module = host::PluginModule::load(argv[1], &error);
    if (!module) {
        std::fprintf(stderr, "kelto-raw: cannot load %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string folder = argv[2];
    std::vector<RenderCase> cases = renderCases();
    if (withControllers) {
        const std::vector<RenderCase> more = controllerCases();
        cases.insert(cases.end(), more.begin(), more.end());
    }
    for (const RenderCase& c : cases) {
        auto fx = host::HostedEffect::create(module);
        if (!fx) {
            std::fprintf(stderr, "kelto-raw: the entry point gave no effect\n");
            return 1;
        }
        // A playing transport at a tempo that is no round number of frames per beat.
        host::Transport& transport = fx->transport();
        transport.available = c.time != Time::kNone;
        transport.tempoValid = transport.ppqValid = transport.playing = c.time == Time::kPlaying;
        transport.tempo = 128.0;
        transport.sampleRate = c.sampleRate;
        fx->start(c.sampleRate, c.blockSize);
        fx->setProgram(c.program);

        std::vector<float> inLeft(static_cast<size_t>(c.frames)), inRight(inLeft.size());
        makeInput(inLeft, inRight);
        std::vector<float> outLeft(inLeft.size()), outRight(inLeft.size());
        if (c.automation || c.controllers) {
            const auto block = static_cast<size_t>(c.blockSize);
            for (size_t at = 0, k = 0; at < inLeft.size(); at += block, ++k) {
                if (c.automation) automate(*fx, k);
                if (c.controllers) sendControllers(*fx, k);
                const size_t frames = std::min(block, inLeft.size() - at);
                fx->processBlocks(inLeft.data() + at, inRight.data() + at, outLeft.data() + at, outRight.data() + at,
                                  frames, c.blockSize);
            }
        } else {
            fx->processBlocks(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), inLeft.size(),
                              c.blockSize);
        }
        fx->close();

        static constexpr const char* kTimeSuffix[] = {"", "_notempo", "_notime"};
        char name[112];
        std::snprintf(name, sizeof name, "/p%02d_b%04d_r%d%s%s%s.f32", c.program, c.blockSize,
                      static_cast<int>(c.sampleRate), kTimeSuffix[static_cast<int>(c.time)],
                      c.automation ? "_automation" : "", c.controllers ? "_controllers" : "");
        if (!writeInterleaved(folder + name, outLeft, outRight)) {
            std::fprintf(stderr, "kelto-raw: cannot write %s%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
