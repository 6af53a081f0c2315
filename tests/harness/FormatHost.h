// The test host of one plug-in format, as the shared harness drives it: one interface for every
// format, so one script renders through each format's real binary and the outputs can be compared.
//
// Adding a format is one file plus one line:
//   1. tests/harness/MyFormatHost.cpp defines a class derived from FormatHost that loads the
//      format's built binary the way hosts load it, and registers it at namespace scope:
//          const harness::FormatHostRegistration registration{"MYFORMAT", [] {
//              return std::unique_ptr<harness::FormatHost>(new MyFormatHost);
//          }};
//   2. tests/harness/CMakeLists.txt gets one kelto_harness_host(...) line naming the file, its
//      libraries and the targets it loads.
// Every registered host then renders every script of tests/harness/identity_test.cpp and
// tests/harness/transport_guard_test.cpp, and its output must equal the VST2 host's to the last bit.
//
// How the runner (renderScript, tests/harness/ScriptRunner.h) calls a host, so a host only translates:
//   open(rate) once, on a new instance switched off (the per-user controller file is in place);
//   then per run of frames, in this order (messages and settings that come while the plug-in is
//   off wait for the first run after it is switched on again):
//     switchOff() / setRate(rate) / switchOn()   lifecycle, in script order (rates only while off);
//     learnMode(on) / learnAim(index, value) / controlChange(controller, data)
//                                                the run's MIDI-side messages, in script order;
//     selectProgram(program) / setParameter(index, value)
//                                                settings, in script order;
//     transport(state, announce)                 the transport at the run's start, before each
//                                                processed run; a host that sends its position
//                                                (LV2) sends it when `announce` says so (every run
//                                                when the script repeats it, else after a change);
//                                                one that is asked (VST2) answers with `state`;
//                                                a CLAP host sends it with every block;
//     process(in, out, frames)                   the run, only while switched on; the script's
//                                                output stays silent while off.
//   Runs are the script's host blocks, cut where an event falls inside one: every format takes its
//   parameter changes and MIDI at a run's start (an LV2 plug-in reads its ports and its sequence
//   there), so a change inside a block is two runs for every host alike. Every call happens on the
//   test's thread, which stands for both the host's threads.
// What formats share only in part, and scripts therefore avoid:
//   - an LV2 plug-in takes up only the ports that changed, after the run's MIDI; a VST2 host's
//     setParameter and setProgram set again what they set (a wave or bank set to its own value
//     restarts a random shape; the runner refuses a controller at the frame of a program);
//   - an LV2 plug-in's rate is fixed: a rate change makes a new instance, which renders as the
//     VST2 module switched on again only where the engine's 4096-frame control cycle starts anew
//     (a switch-off at a multiple of 4096 frames, in blocks of multiples of 16 frames) and no
//     random shape runs.
// A format that cannot send learn messages from a host (VST2 has learn only in its editor window)
// answers performsLearn() false: the runner then plays it the equivalent script, the learned
// bindings written into the controller file beforehand and each aim made a parameter set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/HostScript.h"

namespace harness {

class FormatHost {
public:
    virtual ~FormatHost() = default;

    // A new instance at `rate`, switched off. False (with a gtest failure) when it cannot be made.
    virtual bool open(double rate) = 0;
    virtual void setRate(double rate) = 0;
    virtual void switchOn() = 0;
    virtual void switchOff() = 0;

    virtual bool performsLearn() const = 0;
    virtual void learnMode(bool on) = 0;
    virtual void learnAim(int32_t index, float value) = 0;
    // A MIDI control change, on channel 1, at the coming run's first frame.
    virtual void controlChange(uint8_t controller, uint8_t data) = 0;

    virtual void selectProgram(int32_t program) = 0;
    virtual void setParameter(int32_t index, float value) = 0;

    // How the format's shell reads a tempo or position that is not a finite number
    // (tests/harness/transport_guard_test.cpp). True: as a field the host did not change, so the
    // previous tempo stays in force and the previous position is carried on at it (the LV2 and
    // VST 3 shells). False: the numbers reach the engine as they come (the VST2 module, whose
    // answers are fixed), and only a finite output that differs from the guarded reading is
    // checked. A new shell answers true unless it says why not.
    virtual bool holdsOverNonFiniteTime() const { return true; }
    // True where the format carries the song position in fixed point, 2^-31 quarter notes (CLAP): the
    // host can send only positions on that grid, and its renders are compared with the reference's
    // played the same positions rounded to the grid (renderScript's onPositionGrid). Such a host
    // cannot send a position that is not finite either, so the guard cases of those are not its.
    virtual bool positionsOnGrid() const { return false; }

    // No state: the host has no transport to report.
    virtual void transport(const std::optional<TransportState>& state, bool announce) = 0;
    virtual void process(const float* const in[2], float* const out[2], uint32_t frames) = 0;
};

using FormatHostFactory = std::function<std::unique_ptr<FormatHost>()>;

struct RegisteredHost {
    std::string name;
    FormatHostFactory make;
};

// Every registered host, sorted by name, so the order does not hang on static initialisation.
std::vector<RegisteredHost> registeredHosts();

// The host every other is compared with.
inline constexpr const char* kReferenceHost = "VST2";

struct FormatHostRegistration {
    FormatHostRegistration(const char* name, FormatHostFactory make);
};

}  // namespace harness
