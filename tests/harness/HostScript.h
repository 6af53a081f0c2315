// A script of host actions at frame positions: what every format's test host plays to its plug-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "params/ParamIndex.h"

namespace harness {

// What a host tells the plug-in of its transport at a block's start. The tempo is a float, the
// precision an LV2 time:Position carries it in; quarters is the song position in quarter notes.
struct TransportState {
    std::optional<float> tempo;
    std::optional<double> quarters;
    bool playing = true;
};

// One host action at frame `frame` of the script's signal.
struct Event {
    enum class Kind : uint8_t {
        parameter,   // number = index, value = the normalised value
        controller,  // a MIDI control change: number = controller, value = its 0-127 data byte
        program,     // number = the program 0-31
        learnMode,   // value: 1 switches learn on, 0 off
        learnAim,    // number = index, value: aims learn at the parameter and sets the value
        transport,   // the transport from here on
        switchOff,   // suspend / deactivate
        switchOn,    // resume / activate
        rate,        // rate = the new sample rate; only while switched off
    };
    uint32_t frame = 0;
    Kind kind = Kind::parameter;
    int32_t number = 0;
    float value = 0.0f;
    double rate = 0.0;
    TransportState transport;
};

inline Event eventAt(uint32_t frame, Event::Kind kind, int32_t number = 0, float value = 0.0f) {
    Event e;
    e.frame = frame;
    e.kind = kind;
    e.number = number;
    e.value = value;
    return e;
}
inline Event parameterAt(uint32_t frame, int32_t index, float value) {
    return eventAt(frame, Event::Kind::parameter, index, value);
}
inline Event controllerAt(uint32_t frame, int32_t controller, int32_t data) {
    return eventAt(frame, Event::Kind::controller, controller, static_cast<float>(data));
}
inline Event programAt(uint32_t frame, int32_t program) { return eventAt(frame, Event::Kind::program, program); }
inline Event learnAt(uint32_t frame, bool on) { return eventAt(frame, Event::Kind::learnMode, 0, on ? 1.0f : 0.0f); }
inline Event aimAt(uint32_t frame, int32_t index, float value) {
    return eventAt(frame, Event::Kind::learnAim, index, value);
}
inline Event transportAt(uint32_t frame, TransportState transport) {
    Event e = eventAt(frame, Event::Kind::transport);
    e.transport = transport;
    return e;
}
inline Event switchOffAt(uint32_t frame) { return eventAt(frame, Event::Kind::switchOff); }
inline Event switchOnAt(uint32_t frame) { return eventAt(frame, Event::Kind::switchOn); }
inline Event rateAt(uint32_t frame, double rate) {
    Event e = eventAt(frame, Event::Kind::rate);
    e.rate = rate;
    return e;
}

// A controller that the per-user file binds to a parameter when the instance is made.
struct Binding {
    int32_t controller;
    int32_t parameter;
};

inline const std::vector<Binding> kDefaultBindings = {
    {1, kFreq}, {7, kMix}, {74, kLfo1Wave}, {75, kDelayTimeL}, {76, kFeedback},
};

// The instance starts switched on at `rate` with `program` selected; the host then plays `frames`
// frames of the test signal in blocks of the sizes in `blocks`, taken in turn, with the events at
// their frames. Events come in frame order.
struct Script {
    std::string name;
    int32_t program = 0;
    double rate = 44100.0;
    std::vector<uint32_t> blocks = {512};
    uint32_t frames = 3 * 4096 + 777;  // past three control updates at any block size
    std::optional<TransportState> transport;  // none: the host has no transport to report
    // True: the host reports its position at every block. False: only at the first block and
    // where the script changes it (an LV2 plug-in then carries it on itself).
    bool repeatPosition = true;
    std::vector<Binding> bindings = kDefaultBindings;
    std::vector<Event> events;
};

}  // namespace harness
