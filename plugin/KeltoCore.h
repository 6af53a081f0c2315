// The format-neutral heart of one instance: parameters, engine, LFOs, MIDI map and learn, driven by both shells.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/Engine.h"
#include "mod/LfoState.h"
#include "mod/Rand15.h"
#include "params/ParamState.h"
#include "params/ProgramRecord.h"
#include "trig/TrigTables.h"

// The VST2 effect and the LV2 plug-in each hold one and only translate their host's calls into
// these, so for equal calls both produce the same bits.
class KeltoCore {
public:
    KeltoCore();
    ~KeltoCore();

    KeltoCore(const KeltoCore&) = delete;
    KeltoCore& operator=(const KeltoCore&) = delete;

    // Either thread. Stores the value (an LFO bank quantised) here and in `record` when there is one,
    // and derives the engine and LFO values at once.
    void storeParameter(int32_t index, float value, ProgramRecord* record);

    // Audio thread. One MIDI message: a control change on any channel learns (when learn is on and
    // a target is aimed) and then yields the parameter its controller is bound to and the value to
    // set. False for every other message and for an unbound controller.
    bool controlChange(uint8_t status, uint8_t controller, uint8_t data, int32_t& parameter, float& value);

    // Not while audio runs: the rate, switching on (false when a delay ring could not be had) and off.
    void setRate(float rate);
    bool switchOn(float rate);
    void switchOff();

    // Audio thread: one host block through the engine; `queryTransport` answers the engine's
    // control updates (null: no time information).
    void processBlock(const float* const in[2], float* const out[2], int32_t frames, TransportQuery queryTransport,
                      void* transportContext);

    // User-interface thread, at construction and destruction: the per-user data file shared by both
    // formats. True when the file could be read, or written in full.
    bool readUserData();
    bool writeUserData();

    ParamState params;

    TrigTables tables;
    EngineState engine;

    LfoState lfo[2];  // LFO 1 drives the left channel, LFO 2 the right
    Rand15 lfoRandom;  // the audio thread's own generator for the random shapes

    uint8_t midiMap[128]; // 32 + parameter index binds a controller; below 32 (or 128 and up) unbound
    uint8_t leadingBlock[64]; // head of the user data file, written back as read
    std::atomic<int32_t> learnMode{0};    // written by the editor, read by controlChange
    std::atomic<int32_t> learnTarget{-1}; // parameter for the next learned controller, -1 for none
};
