// The host transports no well-behaved host sends, through every format's binary: tempos and
// positions that are not finite, zero or negative tempos, huge positions, stops and starts.
// What every format reads alike is compared with VST2 to the last bit; a non-finite field, which
// the shells guard, must render as the script in which the host had not sent it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/harness/FormatHost.h"
#include "tests/harness/ScriptRunner.h"

namespace {

using namespace harness;

constexpr float kTempo = 132.0f;

TransportState rolling(float tempo, double quarters) { return {tempo, quarters, true}; }
TransportState stopped(float tempo, double quarters) { return {tempo, quarters, false}; }
TransportState tempoOnly(float tempo) { return {tempo, std::nullopt, true}; }

// Both LFOs locked to the tempo and the delays fed back, so that tempo and position are heard.
Script synced(const std::string& name, std::optional<TransportState> transport, bool repeat) {
    Script s;
    s.name = name + (repeat ? "EveryBlock" : "Once");
    s.program = 24;
    s.blocks = {300};
    s.transport = transport;
    s.repeatPosition = repeat;
    s.events = {parameterAt(0, kLfo1Sync, 1.0f),   parameterAt(0, kLfo2Sync, 1.0f),
                parameterAt(0, kLfo1Amount, 0.6f), parameterAt(0, kLfo2Amount, 0.5f),
                parameterAt(0, kFeedback, 0.5f),   parameterAt(0, kDelayMix, 0.5f)};
    return s;
}

Script with(Script s, std::vector<Event> events) {
    s.events.insert(s.events.end(), events.begin(), events.end());
    return s;
}

class TransportGuards : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("KELTO_SEED", "20261224", 1); }
    midi_test::ConfigFolder folder;

    static std::vector<RegisteredHost> hosts() { return registeredHosts(); }
    static const RegisteredHost* reference(const std::vector<RegisteredHost>& all) {
        for (const RegisteredHost& h : all)
            if (h.name == kReferenceHost) return &h;
        ADD_FAILURE() << "no " << kReferenceHost << " host registered";
        return nullptr;
    }
};

bool allFinite(const Stereo& s) {
    for (size_t i = 0; i < s.left.size(); ++i)
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i])) return false;
    return true;
}

// ---- what every format reads alike ----

std::vector<Script> sharedScripts() {
    std::vector<Script> scripts;
    constexpr double kHuge = std::numeric_limits<double>::max();
    for (bool repeat : {false, true}) {
        // A tempo of 0 holds the position and leaves the delay lengths; a negative one runs the
        // position backwards.
        scripts.push_back(with(synced("ZeroTempo", rolling(kTempo, 3.25), repeat),
                               {transportAt(3000, rolling(0.0f, 12.0)), transportAt(9000, rolling(120.0f, 14.0))}));
        scripts.push_back(with(synced("NegativeTempo", rolling(kTempo, 3.25), repeat),
                               {transportAt(3000, rolling(-90.0f, 12.0)), transportAt(9000, rolling(120.0f, 14.0))}));
        scripts.push_back(with(synced("NegativeTempoWithoutPosition", tempoOnly(kTempo), repeat),
                               {transportAt(3000, tempoOnly(-1.0e30f)), transportAt(9000, tempoOnly(120.0f))}));
        scripts.push_back(with(synced("HugeTempo", rolling(kTempo, 3.25), repeat),
                               {transportAt(3000, rolling(3.0e38f, 12.0)), transportAt(9000, rolling(120.0f, 14.0))}));
        // Positions far beyond any song, either side of the start, up to the largest double.
        scripts.push_back(with(synced("HugePositions", rolling(kTempo, 1.0e15), repeat),
                               {transportAt(2000, rolling(kTempo, -1.0e15)), transportAt(4500, rolling(kTempo, 9.0e18)),
                                transportAt(7000, rolling(kTempo, -1.0e300)), transportAt(9500, rolling(kTempo, kHuge)),
                                transportAt(11000, rolling(kTempo, -kHuge))}));
        // Stopped, moved while stopped, started where it stopped and elsewhere, stopped at once.
        scripts.push_back(with(synced("StopAndStart", rolling(kTempo, 3.25), repeat),
                               {transportAt(2000, stopped(kTempo, 8.0)), transportAt(3500, stopped(kTempo, 9.5)),
                                transportAt(5000, rolling(kTempo, 9.5)), transportAt(8000, stopped(90.0f, 30.0)),
                                transportAt(8016, rolling(90.0f, 2.0)), transportAt(11000, stopped(90.0f, 2.0))}));
        scripts.push_back(with(synced("StoppedFromTheStart", stopped(kTempo, 0.0), repeat),
                               {transportAt(6000, rolling(kTempo, 0.0))}));
    }
    return scripts;
}

class SharedReading : public TransportGuards, public ::testing::WithParamInterface<Script> {};

TEST_P(SharedReading, EveryFormatRendersTheReferenceBits) {
    const Script& script = GetParam();
    const std::vector<RegisteredHost> all = hosts();
    const RegisteredHost* vst2 = reference(all);
    ASSERT_NE(vst2, nullptr);
    const Stereo expected = renderScript(*vst2->make(), script, folder);
    EXPECT_TRUE(allFinite(expected));
    // The case is worth having only if its transport is heard.
    Script steady = script;
    std::erase_if(steady.events, [](const Event& e) { return e.kind == Event::Kind::transport; });
    EXPECT_NE(firstDifference(expected, renderScript(*vst2->make(), steady, folder)), -1)
        << "the transport changes must change the sound";
    for (const RegisteredHost& host : all) {
        if (&host == vst2) continue;
        // A host of fixed-point positions, against the reference played its positions.
        const bool grid = host.make()->positionsOnGrid();
        const Stereo reference = grid ? renderScript(*vst2->make(), script, folder, true) : Stereo{};
        const long at = firstDifference(grid ? reference : expected, renderScript(*host.make(), script, folder));
        EXPECT_EQ(at, -1) << host.name << " differs from " << kReferenceHost << " first at frame " << at;
    }
}

std::string scriptName(const ::testing::TestParamInfo<Script>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Transports, SharedReading, ::testing::ValuesIn(sharedScripts()), scriptName);

// ---- what the shells guard ----

// The hostile field comes at a block's start: an event inside a block would cut it into two runs,
// which the script without it does not have.
struct Guarded {
    Script hostile;  // the host sends a field that is not a finite number
    Script meaning;  // the same host without that field: what a guarding shell must render
};

void PrintTo(const Guarded& g, std::ostream* os) { *os << g.hostile.name; }

std::vector<Guarded> guardedCases() {
    struct Bad {
        const char* name;
        double value;
    };
    const Bad bads[] = {{"NaN", std::nan("")},
                        {"PlusInfinity", std::numeric_limits<double>::infinity()},
                        {"MinusInfinity", -std::numeric_limits<double>::infinity()}};
    std::vector<Guarded> cases;
    for (const Bad& bad : bads)
        for (bool repeat : {false, true}) {
            const std::string suffix = bad.name;
            // The tempo: the one before stays in force until a finite one comes.
            {
                const Script base = synced("Tempo" + suffix, tempoOnly(kTempo), repeat);
                const Event later = transportAt(9000, tempoOnly(90.0f));
                cases.push_back({with(base, {transportAt(4200, tempoOnly(static_cast<float>(bad.value))), later}),
                                 with(base, {later})});
            }
            // The position: the one before is carried on at the tempo until a finite one comes.
            {
                const Script base = synced("Position" + suffix, rolling(kTempo, 3.25), repeat);
                const Event later = transportAt(9000, rolling(kTempo, 40.0));
                cases.push_back({with(base, {transportAt(4200, rolling(kTempo, bad.value)), later}), with(base, {later})});
            }
            // Both at once, while rolling.
            {
                const Script base = synced("TempoAndPosition" + suffix, rolling(kTempo, 3.25), repeat);
                const Event later = transportAt(9000, rolling(100.0f, 20.0));
                const float tempo = static_cast<float>(bad.value);
                cases.push_back({with(base, {transportAt(4200, rolling(tempo, bad.value)), later}), with(base, {later})});
            }
        }
    // A stopped host whose position is not a number, then starting with a finite one.
    for (bool repeat : {false, true}) {
        const Script base = synced("StoppedPositionNaN", stopped(kTempo, 6.3), repeat);
        const Event later = transportAt(8000, rolling(kTempo, 6.3));
        cases.push_back({with(base, {transportAt(2400, stopped(kTempo, std::nan(""))), later}), with(base, {later})});
    }
    return cases;
}

class GuardedReading : public TransportGuards, public ::testing::WithParamInterface<Guarded> {};

TEST_P(GuardedReading, RendersAsIfTheHostHadNotSentIt) {
    const Guarded& g = GetParam();
    const std::vector<RegisteredHost> all = hosts();
    const RegisteredHost* vst2 = reference(all);
    ASSERT_NE(vst2, nullptr);
    const Stereo meant = renderScript(*vst2->make(), g.meaning, folder);
    const bool positionCase = std::any_of(g.hostile.events.begin(), g.hostile.events.end(), [](const Event& e) {
        return e.kind == Event::Kind::transport && e.transport.quarters && !std::isfinite(*e.transport.quarters);
    });
    for (const RegisteredHost& host : all) {
        // No host of fixed-point positions can send one that is not finite.
        if (positionCase && host.make()->positionsOnGrid()) continue;
        const bool grid = host.make()->positionsOnGrid();
        const Stereo meantOnGrid = grid ? renderScript(*vst2->make(), g.meaning, folder, true) : Stereo{};
        const Stereo got = renderScript(*host.make(), g.hostile, folder);
        EXPECT_TRUE(allFinite(got)) << host.name;
        if (!host.make()->holdsOverNonFiniteTime()) {
            // The engine took the numbers: the case is worth having only if that sounds otherwise.
            EXPECT_NE(firstDifference(got, meant), -1) << host.name << " renders the guarded reading unguarded";
            continue;
        }
        const long at = firstDifference(grid ? meantOnGrid : meant, got);
        EXPECT_EQ(at, -1) << host.name << " differs from the script without the field first at frame " << at;
    }
}

std::string guardedName(const ::testing::TestParamInfo<Guarded>& info) { return info.param.hostile.name; }

INSTANTIATE_TEST_SUITE_P(Transports, GuardedReading, ::testing::ValuesIn(guardedCases()), guardedName);

}  // namespace
