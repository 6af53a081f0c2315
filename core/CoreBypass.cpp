// The audio path: blocks through the engine, bypass's 10 ms linear cross-fade between the engine's
// output and the dry input while the engine runs on, and whether the output can still ring on.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/KeltoCore.h"

void KeltoCore::setBypass(bool on) { bypassOn_.store(on, std::memory_order_relaxed); }

bool KeltoCore::bypass() const { return bypassOn_.load(std::memory_order_relaxed); }

// Audio thread. With bypass off and no fade under way the engine writes the output directly; only
// then is the output the engine's own, bit for bit.
void KeltoCore::process(const float* const in[2], float* const out[2], int32_t frames, TransportQuery query,
                        void* context) {
    const EngineLinks links{&tables_, &params_, lfo_, &lfoRandom_, query, context};
    const bool on = bypassOn_.load(std::memory_order_relaxed);
    const bool usable = frames > 0 && in && out && in[0] && in[1] && out[0] && out[1];
    if (!usable || (!on && bypassPosition_ == 0))
        engineProcess(engine_, links, in, out, frames);
    else
        processBypassed(in, out, frames, on, links);
    loopAudible_.store(std::fabs(engine_.feedbackSmoothed) > kInaudibleGain, std::memory_order_relaxed);
}

// A target the engine does not take up (not finite) leaves the loop where the engine holds it.
bool KeltoCore::ringsOn() const {
    const double target = params_.feedbackTarget.load(std::memory_order_relaxed);
    if (std::isfinite(target) && std::fabs(target) > kInaudibleGain) return true;
    return loopAudible_.load(std::memory_order_relaxed);
}

void KeltoCore::processBypassed(const float* const in[2], float* const out[2], int32_t frames, bool on,
                                const EngineLinks& links) {
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(kDryFrames, frames - done);
        for (int c = 0; c < 2; ++c) std::memcpy(dry_[c], in[c] + done, sizeof(float) * static_cast<size_t>(n));
        const float* sliceIn[2] = {in[0] + done, in[1] + done};
        float* sliceOut[2] = {out[0] + done, out[1] + done};
        engineProcess(engine_, links, sliceIn, sliceOut, n);
        for (int32_t i = 0; i < n; ++i) {
            bypassPosition_ = on ? std::min(bypassPosition_ + 1, bypassLength_) : std::max(bypassPosition_ - 1, 0);
            if (bypassPosition_ == 0) continue;  // the engine's output as it is
            for (int c = 0; c < 2; ++c) {
                if (bypassPosition_ == bypassLength_) {
                    sliceOut[c][i] = dry_[c][i];
                } else {
                    const float g = static_cast<float>(bypassPosition_) / static_cast<float>(bypassLength_);
                    const float wet = sliceOut[c][i];
                    sliceOut[c][i] = wet + (dry_[c][i] - wet) * g;
                }
            }
        }
        done += n;
    }
}
