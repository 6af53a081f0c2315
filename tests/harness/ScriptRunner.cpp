// Cutting a script into runs and playing them through a format host in the order every host shares.
#include "tests/harness/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "params/ParamIndex.h"

namespace harness {

namespace {

using Kind = Event::Kind;


// The checks that make a script mean the same to every format, and the learn stand-in.
class ScriptCheck {
public:
    // Works on the caller's plan while the events are fed in one by one, so the bindings start as
    // a copy of the script's own before any learned ones join them.
    ScriptCheck(const Script& script, bool withLearn, Plan& plan)
        : script_(script), withLearn_(withLearn), plan_(plan), transport_(script.transport) {
        plan_.bindings = script.bindings;
        selectProgram(script.program);
    }

    // The event as the plan plays it: false when it is dropped.
    bool take(Event& e) {
        // Events at the same frame are allowed and keep their list order. Only a step back in
        // frames is refused, because the planner walks the list once and never looks back.
        if (e.frame < lastFrame_) return fail("an event out of frame order");
        if (e.frame >= script_.frames) return fail("an event after the script's end");
        lastFrame_ = e.frame;
        switch (e.kind) {
        case Kind::parameter:
            // An index outside the parameters is still played, but it does not mark the program as
            // edited.
            if (e.number < 0 || e.number >= kNumParams) return true;
            edited_.insert(program_);
            return true;
        case Kind::program:
            if (e.number < 0 || e.number >= kNumPrograms) return fail("a program outside the bank");
            if (lastController_ && *lastController_ == e.frame) return fail("a controller at a program's frame");
            programFrame_ = e.frame;
            // The VST2 bank keeps edits in the records; an LV2 preset is the factory's.
            if (edited_.count(e.number)) return fail("a program selected again after it was edited");
            selectProgram(e.number);
            return true;
        case Kind::controller:
            return takeController(e);
        case Kind::learnMode:
            // Learn mode is followed even where the format has no learn message. The event itself
            // is then dropped, and its effect lives on in the bindings that takeController() adds.
            learning_ = e.value != 0.0f;
            return withLearn_;
        case Kind::learnAim:
            target_ = e.number;
            // An aim also sets the parameter's value, so it counts as an edit, and without learn
            // messages it is played as a plain parameter set.
            edited_.insert(program_);
            if (!withLearn_) e.kind = Kind::parameter;
            return true;
        case Kind::transport:
            // A field once told may change but not vanish: the LV2 host leaves an unknown field
            // out of its message, while the VST2 host marks it invalid. Gaining a field later is
            // fine.
            if (transport_ && ((transport_->tempo && !e.transport.tempo) || (transport_->quarters && !e.transport.quarters)))
                return fail("a transport that forgets what the host told before");
            transport_ = e.transport;
            return true;
        case Kind::switchOff:
            on_ = false;
            return true;
        case Kind::switchOn:
            on_ = true;
            return true;
        case Kind::rate:
            if (on_) return fail("a rate change while switched on");
            return true;
        }
        return true;
    }

private:
    bool fail(const char* what) {
        // The first problem is kept. Checking goes on after it, but planScript() then returns no
        // runs.
        if (plan_.problem.empty()) plan_.problem = what;
        return false;
    }

    void selectProgram(int32_t program) { program_ = program; }

    bool takeController(const Event& e) {
        // An LV2 plug-in takes the controller first and then only the ports the preset changed;
        // a VST2 module's program sets every parameter.
        if (e.frame == programFrame_) return fail("a controller at a program's frame");
        lastController_ = e.frame;
        const int32_t controller = e.number & 0x7F;
        edited_.insert(program_);
        // An aim is used up by one controller. With learn on and parameter 5 aimed at, controller
        // 20 is bound to 5 and the target returns to -1, so the next controller binds nothing
        // until another aim.
        if (learning_ && target_ >= 0 && target_ < kNumParams) {
            // The stand-in binds the controller from the start, which only agrees when the
            // controller was not sent before.
            if (sent_.count(controller)) return fail("a controller learned after it was sent");
            if (!withLearn_) {
                auto& b = plan_.bindings;
                // A controller has one binding, so its older one goes first. Other controllers
                // bound to the same parameter keep theirs.
                b.erase(std::remove_if(b.begin(), b.end(), [&](const Binding& x) { return x.controller == controller; }),
                        b.end());
                b.push_back({controller, target_});
            }
            target_ = -1;
        }
        // Noted only after the check above, so that the message which does the learning is not
        // taken for an earlier one.
        sent_.insert(controller);
        return true;
    }

    const Script& script_;
    const bool withLearn_;
    Plan& plan_;
    int32_t program_ = 0;
    std::set<int32_t> edited_;
    std::set<int32_t> sent_;
    bool learning_ = false;
    int32_t target_ = -1;
    // Starts true because the plan's first run begins with a switch-on.
    bool on_ = true;
    std::optional<TransportState> transport_;
    uint32_t lastFrame_ = 0;
    uint32_t programFrame_ = 0;  // the first program is selected at frame 0
    // Empty until a controller comes, so that a program selected at frame 0 does not seem to clash
    // with one.
    std::optional<uint32_t> lastController_;
};

// Quarter notes after `frames` more frames, as a rolling host counts them.
void advance(std::optional<TransportState>& t, uint32_t frames, double rate) {
    // A stopped transport, or one lacking tempo or position, stays as it is. At 120 beats per
    // minute and a rate of 44100, 22050 frames add 22050 * 120 / (60 * 44100) = 1 quarter note.
    if (!t || !t->tempo || !t->quarters || !t->playing) return;
    *t->quarters += static_cast<double>(frames) * static_cast<double>(*t->tempo) / (60.0 * rate);
}

// Order is kept within each of the three groups but not between them: renderScript() plays
// lifecycle, then messages, then settings.
void sortInto(Run& run, const Event& e) {
    switch (e.kind) {
    case Kind::switchOff:
    case Kind::switchOn:
    case Kind::rate:
        run.lifecycle.push_back(e);
        return;
    case Kind::learnMode:
    case Kind::learnAim:
    case Kind::controller:
        run.messages.push_back(e);
        return;
    case Kind::program:
    case Kind::parameter:
        run.settings.push_back(e);
        return;
    case Kind::transport:
        return;  // taken into the run's transport
    }
}

}  // namespace

Plan planScript(const Script& script, bool withLearn) {
    Plan plan;
    // An empty list would make the modulo below divide by zero, and a list of zeros would never
    // move past its first frame.
    if (script.blocks.empty() || std::count(script.blocks.begin(), script.blocks.end(), 0u) > 0) {
        plan.problem = "a block list that is empty or holds a block of 0 frames";
        return plan;
    }
    if (script.program < 0 || script.program >= kNumPrograms) {
        plan.problem = "a program outside the bank";
        return plan;
    }
    ScriptCheck check(script, withLearn, plan);
    std::vector<Event> events;
    // Taken by copy, since take() may turn an aim into a parameter set.
    for (Event e : script.events)
        if (check.take(e)) events.push_back(e);
    if (!plan.problem.empty()) return plan;

    std::optional<TransportState> transport = script.transport;
    double rate = script.rate;
    bool on = true;
    bool changed = true;
    size_t next = 0;
    size_t block = 0;
    for (uint32_t done = 0; done < script.frames;) {
        // The block list repeats until the script ends, and the last block is cut short there.
        // Sizes 1, 17 and 300 start blocks at 0, 1 and 18.
        const uint32_t blockEnd = std::min(done + script.blocks[block++ % script.blocks.size()], script.frames);
        for (uint32_t start = done; start < blockEnd;) {
            Run run;
            run.start = start;
            // These go in ahead of the script's own events at frame 0, which therefore act on the
            // program already selected.
            if (plan.runs.empty()) {
                run.lifecycle.push_back(switchOnAt(0));
                run.settings.push_back(programAt(0, script.program));
            }
            // What happens at the run's start; the next event cuts the block.
            uint32_t end = blockEnd;
            // With a block from 1000 to 2000 and an event at 1500, the first pass ends its run at
            // 1500 and leaves the event waiting. The second starts there, takes the event and runs
            // to 2000. An event at 2000 belongs to the next block.
            for (; next < events.size() && events[next].frame < blockEnd; ++next) {
                const Event& e = events[next];
                if (e.frame > start) {
                    end = e.frame;
                    break;
                }
                if (e.kind == Kind::transport) {
                    transport = e.transport;
                    changed = true;
                }
                if (e.kind == Kind::rate) rate = e.rate;
                if (e.kind == Kind::switchOff) on = false;
                if (e.kind == Kind::switchOn) on = true;
                sortInto(run, e);
            }
            run.frames = end - start;
            // The run gets the position at its own start, and only then does the transport move
            // on, at the rate just set. It keeps rolling through runs that are switched off.
            run.transport = transport;
            run.announce = changed || script.repeatPosition;
            run.switchedOn = on;
            changed = false;
            advance(transport, run.frames, rate);
            plan.runs.push_back(std::move(run));
            start = end;
        }
        done = blockEnd;
    }
    return plan;
}

double onQuarterGrid(double quarters) {
    // Written as a negation so that NaN, which fails every comparison, is returned unchanged too.
    if (!(std::abs(quarters) < 4194304.0)) return quarters;
    // Below 2^22 the scaled value stays under 2^53, so scaling is exact and only the rounding
    // changes it. 3.25 comes back as it was, while 0.1 scales to 214748364.8 and becomes 214748365
    // / 2^31.
    return std::nearbyint(std::ldexp(quarters, 31)) / 2147483648.0;
}

Stereo renderScript(FormatHost& host, const Script& script, const midi_test::ConfigFolder& folder,
                    bool onPositionGrid) {
    // Both channels start as zeros, so an early return or a run that is skipped leaves silence.
    Stereo out{std::vector<float>(script.frames), std::vector<float>(script.frames)};
    const Plan plan = planScript(script, host.performsLearn());
    if (!plan.problem.empty()) {
        ADD_FAILURE() << script.name << ": the script holds " << plan.problem;
        return out;
    }
    midi_test::Bytes map = midi_test::unboundMap();
    for (const Binding& b : plan.bindings) map[b.controller & 0x7F] = static_cast<uint8_t>(32 + b.parameter);
    // Written before the host opens, because the plug-in reads its controller file when it is
    // instantiated.
    folder.writeData(midi_test::fileBytes(midi_test::countingBlock(), map));
    if (!host.open(script.rate)) return out;

    const Stereo in = testSignal(script.frames, script.rate);
    // What comes while the plug-in is off waits for the next run it processes, as an LV2 plug-in
    // can take it only then: every host gets it there, after switching on.
    std::vector<Event> messages, settings;
    // Held over skipped runs as well, so a transport change made while off is still announced at
    // the first run after switching on, with the position reached by then.
    bool announce = false;
    for (const Run& run : plan.runs) {
        for (const Event& e : run.lifecycle) {
            if (e.kind == Kind::switchOff) host.switchOff();
            if (e.kind == Kind::switchOn) host.switchOn();
            if (e.kind == Kind::rate) host.setRate(e.rate);
        }
        messages.insert(messages.end(), run.messages.begin(), run.messages.end());
        settings.insert(settings.end(), run.settings.begin(), run.settings.end());
        announce = announce || run.announce;
        if (!run.switchedOn) continue;
        // Messages go before settings whatever their frames. If a parameter is set at 3200 and a
        // controller sent at 3300 while off, switching on at 3500 delivers the controller first.
        for (const Event& e : messages) {
            if (e.kind == Kind::learnMode) host.learnMode(e.value != 0.0f);
            if (e.kind == Kind::learnAim) host.learnAim(e.number, e.value);
            if (e.kind == Kind::controller) host.controlChange(static_cast<uint8_t>(e.number), static_cast<uint8_t>(e.value));
        }
        for (const Event& e : settings) {
            if (e.kind == Kind::program) host.selectProgram(e.number);
            if (e.kind == Kind::parameter) host.setParameter(e.number, e.value);
        }
        messages.clear();
        settings.clear();
        std::optional<TransportState> transport = run.transport;
        // Only this run's copy is rounded. The plan counts on from unrounded positions, so
        // rounding errors do not add up.
        if (onPositionGrid && transport && transport->quarters) *transport->quarters = onQuarterGrid(*transport->quarters);
        host.transport(transport, announce);
        announce = false;
        // Each run reads and writes its own stretch of the whole signal, so the input at a given
        // frame is the same however the script is cut.
        const float* inputs[2] = {in.left.data() + run.start, in.right.data() + run.start};
        float* outputs[2] = {out.left.data() + run.start, out.right.data() + run.start};
        host.process(inputs, outputs, run.frames);
    }
    return out;
}

}  // namespace harness
