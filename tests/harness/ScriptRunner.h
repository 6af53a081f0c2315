// Plays a script through one format host: cuts it into runs, keeps the transport, and stands in
// for learn messages where a format has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/FormatHost.h"
#include "tests/harness/HostScript.h"
#include "tests/harness/Stereo.h"
#include "tests/midi/ConfigFolder.h"

namespace harness {

// One stretch of frames the host processes in one call, with what the host does before it.
struct Run {
    uint32_t start = 0;
    uint32_t frames = 0;
    std::vector<Event> lifecycle;  // switchOff, rate, switchOn
    std::vector<Event> messages;   // learnMode, learnAim, controller
    std::vector<Event> settings;   // program, parameter
    std::optional<TransportState> transport;
    bool announce = false;
    bool switchedOn = true;
};

// The runs of a script, or a description of what makes it unplayable in `problem` (an event out of
// order, a rate change while on, a transport that loses a field, a program reselected after it was
// edited, a learned controller sent before it
// was learned, a controller at the frame of a program selection). `withLearn` false turns learn messages into their equivalent (see FormatHost.h).
struct Plan {
    std::vector<Run> runs;
    std::vector<Binding> bindings;  // the controller file's bindings at instantiation
    std::string problem;
};
Plan planScript(const Script& script, bool withLearn);

// Renders the script through `host`: the plan's controller file written into `folder`, the
// instance opened, every run played (silence while switched off). Failures are recorded with
// gtest and give silence. `onPositionGrid`: every song position is first rounded to the 2^-31
// quarter grid (FormatHost::positionsOnGrid).
Stereo renderScript(FormatHost& host, const Script& script, const midi_test::ConfigFolder& folder,
                    bool onPositionGrid = false);

// The song position as a host of fixed-point positions gives it: the nearest 2^-31 quarter note.
// Doubles of 2^22 and beyond lie on the grid already; what is not finite stays as it is.
double onQuarterGrid(double quarters);

}  // namespace harness
