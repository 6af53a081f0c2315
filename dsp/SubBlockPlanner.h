// The controls of each sub-block (control updates, ramps, LFOs), worked out ahead of its frames.
#pragma once

#include <cstdint>

#include "dsp/EngineState.h"

struct EngineLinks;

// The controls in force during one sub-block. EngineState's ramped values are the planner's; the
// frames read these.
struct SubBlockControls {
    int32_t frames;           // 1 to kSubBlockFrames
    int32_t oscIncrement[2];  // the shift oscillators' phase increments per frame, left and right
    double mix;
    double feedback;
    double crossfeed;
    double delayMix;
    double invert;
    double denormalOffset;
};

// Plans the sub-blocks of one host block in order (audio thread): the control update every 256
// sub-blocks, then per sub-block the ramp steps, both LFOs with the shift increments, and the
// denormal guard's sign. Nothing of this reads the signal path, so a sub-block may be planned while
// the frames before it still run, except for a control update: it reads what those frames leave
// (the notch and delay fades), so a sub-block that starts with one is planned only between frames.
// The LFOs read the first input sample of their sub-block, which no earlier frame's output
// overwrites, also when the host processes in place.
class SubBlockPlanner {
public:
    SubBlockPlanner(EngineState& engine, const EngineLinks& links, double phaseFactor, const float* inL,
                    const float* inR, int32_t frames)
        : e_(engine), links_(links), phaseFactor_(phaseFactor), inL_(inL), inR_(inR), frames_(frames) {}

    // The next sub-block's controls, planned now unless they already are; null at the block's end,
    // and (with betweenFrames false) when the next sub-block starts with a control update. They stay
    // in place while that sub-block runs and the one after it is planned.
    const SubBlockControls* next(bool betweenFrames) {
        if (!planned_) {
            // Checked here, inline: a kernel that asks between its frames calls plan() only when
            // there is a sub-block to plan (the call costs it its registers).
            if (at_ >= frames_) return nullptr;
            const bool controlDue = (e_.controlCounter & kControlMask) == 0;
            if (controlDue && !betweenFrames) return nullptr;
            plan(controlDue);
        }
        return &slots_[slot_];
    }
    // The sub-block that next() returned starts: the one after it is planned next, in the other slot.
    void take() {
        planned_ = false;
        slot_ ^= 1;
    }

private:
    static constexpr uint32_t kControlMask = 0xFF;  // a control update every 256 sub-blocks

    void plan(bool controlUpdate);

    EngineState& e_;
    const EngineLinks& links_;
    const double phaseFactor_;
    const float* const inL_;
    const float* const inR_;
    const int32_t frames_;
    int32_t at_ = 0;  // frames planned
    bool planned_ = false;
    int32_t slot_ = 0;
    // The running sub-block's controls and the next one's. Callers read them in place: a copy would
    // read the fields just written one by one in wider loads, which the processor cannot forward
    // from its store queue, and would wait until those stores are done.
    SubBlockControls slots_[2]{};
};
