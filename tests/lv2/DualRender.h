// Test helper: one script of host input (program, blocks, transport, controllers, automation) rendered
// through Kelto.lv2 on lilv and through Kelto.so on our VST2 host.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/Stereo.h"
#include "tests/lv2/Lv2Host.h"
#include "tests/midi/ConfigFolder.h"
#include "tests/support/ModuleFixture.h"

namespace lv2_test {

enum class TransportKind { none, everyBlock, firstBlockOnly };
// Where the LV2 side sends the position: the control input, the time input, or both (as a host
// that feeds every input declaring time:Position does).
enum class PositionInput { control, time, both };

// Something the host does at the first block that starts at or after `frame`.
struct ScriptEvent {
    uint32_t frame;
    enum Kind { controller, parameter } kind;
    int32_t number;  // the controller, or the parameter index
    float value;     // the controller's 0-127 data byte, or the parameter value
};

struct Script {
    int program = 0;
    uint32_t blockSize = 512;
    TransportKind transport = TransportKind::none;
    std::vector<ScriptEvent> events;
    uint32_t frames = 3 * 4096 + 777;  // past three control updates at any block size
    double rate = 44100.0;
    double tempo = 132.0;
    double startQuarters = 3.25;
    PositionInput positionInput = PositionInput::control;
};

using harness::Stereo;
using harness::testSignal;

// Controllers the map file binds, and to which parameters.
struct Binding {
    int controller;
    int32_t parameter;
};
inline constexpr Binding kBindings[] = {{1, kFreq}, {7, kMix}, {74, kLfo1Wave}, {75, kDelayTimeL}, {76, kFeedback}};

// Writes the per-user data file that binds kBindings, in a private configuration folder that
// both formats read at instantiation.
inline void bindControllers(const midi_test::ConfigFolder& folder) {
    midi_test::Bytes map = midi_test::unboundMap();
    for (const Binding& b : kBindings) map[b.controller] = static_cast<uint8_t>(32 + b.parameter);
    folder.writeData(midi_test::fileBytes(midi_test::countingBlock(), map));
}

// The events due at a block starting at `start`, from `next` on; advances `next`.
inline std::vector<ScriptEvent> dueEvents(const Script& script, size_t& next, uint32_t start) {
    std::vector<ScriptEvent> due;
    while (next < script.events.size() && script.events[next].frame <= start) due.push_back(script.events[next++]);
    return due;
}

// With `quarters`, the host rolls at the script's tempo and reports the position `quarters(block)`
// at each block, asked for every block in turn; else as the script's transport says.
inline Stereo renderVst(const Script& script, const std::function<double(uint32_t)>& quarters = {}) {
    const Stereo in = testSignal(script.frames, script.rate);
    Stereo out{std::vector<float>(script.frames), std::vector<float>(script.frames)};
    auto fx = testing_support::newInstance();
    if (!fx) {
        ADD_FAILURE() << "no VST2 instance";
        return out;
    }
    fx->start(static_cast<float>(script.rate), static_cast<VstInt32>(script.blockSize));
    fx->setProgram(script.program);
    host::Transport& t = fx->transport();
    t.available = quarters || script.transport == TransportKind::everyBlock ||
                  script.transport == TransportKind::firstBlockOnly;
    t.tempoValid = t.ppqValid = t.playing = t.available;
    t.tempo = script.tempo;
    t.ppqPos = script.startQuarters;
    size_t next = 0;
    for (uint32_t done = 0, block = 0; done < script.frames; ++block) {
        const uint32_t n = std::min(script.blockSize, script.frames - done);
        if (quarters) t.ppqPos = quarters(block);
        for (const ScriptEvent& e : dueEvents(script, next, done)) {
            if (e.kind == ScriptEvent::controller)
                fx->sendMidi(0xB0, static_cast<uint8_t>(e.number), static_cast<uint8_t>(e.value));
            else
                fx->setParameter(e.number, e.value);
        }
        float* inputs[2] = {const_cast<float*>(in.left.data() + done), const_cast<float*>(in.right.data() + done)};
        float* outputs[2] = {out.left.data() + done, out.right.data() + done};
        fx->process(inputs, outputs, static_cast<VstInt32>(n));
        done += n;
    }
    return out;
}

// A new LV2 instance at the script's rate, switched on, with the script's program (check ok()).
inline std::unique_ptr<Instance> started(const Script& script) {
    auto fx = std::make_unique<Instance>(script.rate);
    if (!fx->ok()) return fx;
    fx->activate();
    fx->applyPreset(presetUri(script.program));
    return fx;
}

// Runs the script's signal through `fx` in the script's blocks; `before(block)` may change the
// instance ahead of a run; the first blocks may run with the inputs or the outputs unconnected.
using Before = std::function<void(Instance&, uint32_t block)>;

inline Stereo renderWith(Instance& fx, const Script& script, const Before& before = {}, uint32_t silentInputBlocks = 0,
                         uint32_t deafOutputBlocks = 0) {
    const Stereo in = testSignal(script.frames, script.rate);
    Stereo out{std::vector<float>(script.frames), std::vector<float>(script.frames)};
    for (uint32_t done = 0, block = 0; done < script.frames; ++block) {
        const uint32_t n = std::min(script.blockSize, script.frames - done);
        if (before) before(fx, block);
        const bool silent = block < silentInputBlocks;
        const bool deaf = block < deafOutputBlocks;
        fx.run(silent ? nullptr : in.left.data() + done, silent ? nullptr : in.right.data() + done,
               deaf ? nullptr : out.left.data() + done, deaf ? nullptr : out.right.data() + done, n);
        done += n;
    }
    return out;
}

// The LV2 side: events first, then changed ports, then the block; the position as a time:Position
// at the block's start (every block, or only the first and the plug-in carries it on).
inline Stereo renderLv2(const Script& script) {
    Instance fx(script.rate);
    if (!fx.ok()) {
        ADD_FAILURE() << "no LV2 instance";
        return Stereo{std::vector<float>(script.frames), std::vector<float>(script.frames)};
    }
    fx.activate();
    fx.applyPreset(presetUri(script.program));
    double quarters = script.startQuarters;
    size_t next = 0;
    return renderWith(fx, script, [&](Instance& i, uint32_t block) {
        // As our VST2 host carries its position on: every block before this one was a whole one.
        if (block > 0) quarters += script.blockSize * script.tempo / (60.0 * script.rate);
        const uint32_t done = block * script.blockSize;
        for (const ScriptEvent& e : dueEvents(script, next, done)) {
            if (e.kind == ScriptEvent::controller)
                i.midi(0xB0, static_cast<uint8_t>(e.number), static_cast<uint8_t>(e.value));
            else
                i.control(e.number) = e.value;
        }
        const bool send = script.transport == TransportKind::everyBlock ||
                          (script.transport == TransportKind::firstBlockOnly && block == 0);
        if (send && script.positionInput != PositionInput::time) i.position(script.tempo, quarters, 1.0f);
        if (send && script.positionInput != PositionInput::control)
            i.position(script.tempo, quarters, 1.0f, 0, Instance::Input::time);
    });
}

using harness::firstDifference;

}  // namespace lv2_test
