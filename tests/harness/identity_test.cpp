// Every registered format's binary, given the same host actions, renders the VST2 module's output
// to the last bit: every program, several block sizes, transport on and off, controllers and
// automation between and inside blocks, suspend and resume, rate and program changes, learn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/FormatHost.h"
#include "tests/harness/ScriptRunner.h"

namespace harness {
// Test names carry the script's name; gtest prints it instead of the object's bytes.
void PrintTo(const Script& script, std::ostream* os) { *os << script.name; }
}  // namespace harness

namespace {

using namespace harness;

constexpr float kTempo = 132.0f;
constexpr double kStartQuarters = 3.25;

TransportState rolling(float tempo = kTempo, double quarters = kStartQuarters) { return {tempo, quarters, true}; }

// Both formats seed the random shapes from here.
class Identity : public ::testing::TestWithParam<Script> {
protected:
    static void SetUpTestSuite() { setenv("KELTO_SEED", "20261224", 1); }
    midi_test::ConfigFolder folder;
};

const RegisteredHost* findHost(const std::vector<RegisteredHost>& hosts, const std::string& name) {
    for (const RegisteredHost& h : hosts)
        if (h.name == name) return &h;
    return nullptr;
}

// With KELTO_HARNESS_RENDERS set, every host's output is also written into that folder as
// SCRIPT.HOST.f32 (interleaved float32), so that the renders of two builds can be compared
// (scripts/compare-base.sh).
void keepRender(const Script& script, const std::string& host, const Stereo& out) {
    const char* folder = std::getenv("KELTO_HARNESS_RENDERS");
    if (!folder || !*folder) return;
    std::vector<float> frames;
    for (size_t i = 0; i < out.left.size(); ++i) frames.insert(frames.end(), {out.left[i], out.right[i]});
    const std::string path = std::string(folder) + "/" + script.name + "." + host + ".f32";
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(float)));
    EXPECT_TRUE(file.good()) << "cannot write " << path;
}

TEST_P(Identity, EveryFormatRendersTheReferenceBits) {
    const Script& script = GetParam();
    const std::vector<RegisteredHost> hosts = registeredHosts();
    const RegisteredHost* reference = findHost(hosts, kReferenceHost);
    ASSERT_NE(reference, nullptr) << "no " << kReferenceHost << " host registered";
    const Stereo expected = renderScript(*reference->make(), script, folder);
    keepRender(script, reference->name, expected);
    EXPECT_GE(firstDifference(testSignal(script.frames, script.rate), expected), 0) << "the case must exercise the effect";
    // Hosts of fixed-point positions are compared with the reference played their positions.
    std::optional<Stereo> onGrid;
    for (const RegisteredHost& host : hosts) {
        if (&host == reference) continue;
        const Stereo got = renderScript(*host.make(), script, folder);
        keepRender(script, host.name, got);
        if (host.make()->positionsOnGrid() && !onGrid) onGrid = renderScript(*reference->make(), script, folder, true);
        const long at = firstDifference(host.make()->positionsOnGrid() ? *onGrid : expected, got);
        EXPECT_EQ(at, -1) << host.name << " differs from " << kReferenceHost << " first at frame " << at;
    }
}

std::string testName(const ::testing::TestParamInfo<Script>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::string transportName(const Script& s) {
    if (!s.transport) return "NoTransport";
    return s.repeatPosition ? "PositionEveryBlock" : "PositionOnce";
}

Script basic(int32_t program, uint32_t block, std::optional<TransportState> transport, bool repeat = true) {
    Script s;
    s.program = program;
    s.blocks = {block};
    s.transport = transport;
    s.repeatPosition = repeat;
    s.name = "Program" + std::to_string(program + 1) + "Blocks" + std::to_string(block) + transportName(s);
    return s;
}

// Every program at several block sizes, with and without a transport.
std::vector<Script> programScripts() {
    std::vector<Script> scripts;
    for (int32_t p = 0; p < kNumPrograms; ++p)
        for (uint32_t block : {1u, 100u, 4096u})
            for (bool transport : {false, true})
                scripts.push_back(basic(p, block, transport ? std::optional(rolling()) : std::nullopt));
    return scripts;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Identity, ::testing::ValuesIn(programScripts()), testName);

// Controllers moving bound parameters and automation, on programs that use the LFOs, the delays
// and the notches.
std::vector<Event> changeEvents() {
    return {
        controllerAt(700, 1, 100),          parameterAt(1500, kLfo1Sync, 0.0f), controllerAt(2300, 74, 37),
        parameterAt(3000, kNotches, 0.5f),  parameterAt(3100, kLfo1Bank, 1.0f), controllerAt(4500, 75, 127),
        parameterAt(5000, kDelayMix, 0.6f), controllerAt(6100, 76, 90),         parameterAt(6200, kLfo2Rate, 0.8f),
        controllerAt(7000, 7, 64),          parameterAt(8000, kRange, 1.0f),    controllerAt(9100, 1, 3),
        parameterAt(9900, kFreq, 0.7f),     parameterAt(11000, kLrLock, 1.0f),
        controllerAt(12000, 2, 50),  // unbound: nothing
    };
}

// The events moved to the first block start at or after their frames: a host that changes
// parameters only between blocks.
std::vector<Event> betweenBlocks(std::vector<Event> events, uint32_t block) {
    for (Event& e : events) e.frame = (e.frame + block - 1) / block * block;
    return events;
}

std::vector<Script> changeScripts() {
    std::vector<Script> scripts;
    for (int32_t p : {0, 5, 7, 8, 20, 28})
        for (uint32_t block : {1u, 64u, 1000u})
            for (int t = 0; t < 3; ++t)
                for (bool inside : {false, true}) {
                    Script s = basic(p, block, t == 0 ? std::nullopt : std::optional(rolling()), t != 2);
                    s.events = inside ? changeEvents() : betweenBlocks(changeEvents(), block);
                    s.name += inside ? "InsideBlocks" : "BetweenBlocks";
                    scripts.push_back(s);
                }
    return scripts;
}

INSTANTIATE_TEST_SUITE_P(ControllersAndAutomation, Identity, ::testing::ValuesIn(changeScripts()), testName);

std::vector<Script> singleScripts() {
    std::vector<Script> scripts;
    {
        // Values outside [0, 1] and NaN reach the engine as a VST2 setParameter gives them.
        Script s = basic(7, 256, rolling());
        s.name = "BadAutomationValues";
        s.events = {
            parameterAt(1000, kLfo1Wave, std::nanf("")), parameterAt(2000, kNotches, 7.5f),
            parameterAt(3000, kDelayTimeR, -3.0f),       parameterAt(4000, kLfo2Bank, std::nanf("")),
            parameterAt(5000, kFeedback, 1.0e30f),       parameterAt(6000, kFreq, std::nanf("")),
            parameterAt(9000, kFreq, 0.55f),             parameterAt(9000, kFeedback, 0.3f),
        };
        scripts.push_back(s);
    }
    {
        // A host at another rate with odd block sizes.
        Script s = basic(20, 37, rolling(), false);
        s.name = "AnotherRateAndOddBlocks";
        s.rate = 96000.0;
        s.events = betweenBlocks(changeEvents(), 37);
        scripts.push_back(s);
    }
    {
        // Blocks of changing sizes, with sets landing inside them.
        Script s = basic(8, 1, rolling());
        s.name = "ChangingBlockSizes";
        s.blocks = {1, 17, 300, 4096, 5, 999};
        s.events = changeEvents();
        scripts.push_back(s);
    }
    {
        // Sets at the edges of blocks and of the engine's 16-frame sub-blocks.
        Script s = basic(28, 4096, rolling());
        s.name = "SetsAtBlockAndSubBlockEdges";
        s.events = {
            parameterAt(1, kFreq, 0.6f),        parameterAt(15, kMix, 0.7f),          parameterAt(16, kFeedback, 0.5f),
            parameterAt(17, kLfo1Rate, 0.2f),   parameterAt(4095, kFreq, 0.3f),       parameterAt(4096, kLfo2Wave, 0.5f),
            parameterAt(4097, kDelayMix, 0.9f), parameterAt(8191, kDelayTimeR, 0.8f), parameterAt(12000, kRInvert, 1.0f),
        };
        scripts.push_back(s);
    }
    {
        // Switched off and on again, with a set and a controller while off.
        Script s = basic(5, 128, rolling());
        s.name = "SuspendAndResume";
        s.events = {
            controllerAt(1000, 1, 90), switchOffAt(3000), parameterAt(3200, kFeedback, 0.6f), controllerAt(3300, 76, 20),
            switchOnAt(3500),          switchOffAt(8000), switchOnAt(8000),
        };
        scripts.push_back(s);
    }
    {
        // Off while the transport jumps and the tempo changes, the position sent only on changes.
        Script s = basic(24, 64, rolling(), false);
        s.name = "TransportChangesWhileOff";
        s.events = {switchOffAt(2048), transportAt(2100, rolling(100.0f, 20.0)), parameterAt(2200, kLfo1Rate, 0.7f),
                    switchOnAt(3000), transportAt(7000, {100.0f, 30.0, false}), switchOffAt(7100), switchOnAt(7200)};
        scripts.push_back(s);
    }
    {
        // The host changes its rate while the plug-in is off (an LV2 host makes a new instance).
        Script s = basic(4, 256, rolling());
        s.name = "RateChange";
        s.events = {switchOffAt(4096), rateAt(4096, 48000.0), switchOnAt(4096), parameterAt(6000, kFreq, 0.65f)};
        scripts.push_back(s);
    }
    {
        // Programs selected while playing, each for the first time.
        Script s = basic(3, 500, rolling());
        s.name = "ProgramChanges";
        s.events = {programAt(4000, 12), programAt(7777, 25), parameterAt(9000, kMix, 0.4f), programAt(11000, 20)};
        scripts.push_back(s);
    }
    {
        // A tempo change, a stop, a jump and playing on, with the position sent only on changes.
        Script s = basic(24, 300, rolling(), false);
        s.name = "TransportChanges";
        s.events = {transportAt(3000, rolling(90.0f, 9.0)), transportAt(6000, {90.0f, 11.0, false}),
                    transportAt(8000, rolling(150.0f, 32.5)), transportAt(10000, rolling(150.0f, 0.0))};
        scripts.push_back(s);
    }
    for (bool repeat : {false, true}) {
        // A transport that appears later, and one that knows its tempo but not its position.
        Script s = basic(6, 700, std::nullopt, repeat);
        s.name = std::string("TransportLater") + (repeat ? "EveryBlock" : "Once");
        s.events = {transportAt(2500, {kTempo, std::nullopt, true}), transportAt(6000, rolling(100.0f, 2.0))};
        scripts.push_back(s);
    }
    for (bool repeat : {false, true}) {
        // Tempos no host should send: none above zero, so the delays keep their lengths and the
        // tempo-locked LFOs stand or run backwards; a song position far out, where a double's
        // quarter notes are whole numbers.
        Script s = basic(18, 256, rolling(), repeat);
        s.name = std::string("UnusableTempos") + (repeat ? "EveryBlock" : "Once");
        s.events = {transportAt(3000, rolling(0.0f, 9.0)), transportAt(6000, rolling(-120.0f, 12.0)),
                    transportAt(9000, rolling(-0.0f, 1e15)), transportAt(11000, rolling(120.0f, 9.007199254740993e15))};
        scripts.push_back(s);
    }
    {
        // Learn: on, aimed at a parameter, a new controller bound by its first message and then
        // driving it; learn off, the controller still bound; an aim without learn binds nothing.
        Script s = basic(8, 200, rolling());
        s.name = "LearnBindsAController";
        s.events = {
            learnAt(1000, true),         aimAt(1200, kLfo2Rate, 0.3f), controllerAt(1500, 20, 100),
            controllerAt(1600, 1, 120),  controllerAt(5000, 20, 10),   aimAt(5500, kDelayMix, 0.5f),
            controllerAt(5600, 21, 90),  learnAt(6000, false),         controllerAt(7000, 20, 64),
            controllerAt(8000, 21, 30),  aimAt(9000, kFreq, 0.8f),     controllerAt(9100, 22, 127),
        };
        scripts.push_back(s);
    }
    return scripts;
}

INSTANTIATE_TEST_SUITE_P(HostActions, Identity, ::testing::ValuesIn(singleScripts()), testName);

}  // namespace

namespace {

// The learn case is worth comparing only if learning changes the sound: the same script with
// learn never switched on (the aims still set their values) renders otherwise.
TEST_F(Identity, LearningChangesWhatTheControllersDrive) {
    std::vector<Script> scripts = singleScripts();
    Script learn;
    for (const Script& s : scripts)
        if (s.name == "LearnBindsAController") learn = s;
    ASSERT_FALSE(learn.events.empty());
    Script unlearned = learn;
    std::erase_if(unlearned.events, [](const Event& e) { return e.kind == Event::Kind::learnMode; });
    const std::vector<RegisteredHost> hosts = registeredHosts();
    const RegisteredHost* reference = findHost(hosts, kReferenceHost);
    ASSERT_NE(reference, nullptr);
    const Stereo learned = renderScript(*reference->make(), learn, folder);
    const Stereo plain = renderScript(*reference->make(), unlearned, folder);
    // The first learned controller comes at 1500 and takes effect from the start of its block.
    EXPECT_GE(firstDifference(learned, plain), 1500 / 200 * 200) << "nothing is learned before the first controller";
    EXPECT_NE(firstDifference(learned, plain), -1) << "the learned controllers must change the sound";
}

}  // namespace
