// Bypass: a 10 ms linear cross-fade between the engine's output and the dry input, while the
// engine runs on underneath, so leaving bypass picks the running effect up without a jump.
#include <algorithm>
#include <cmath>

#include "core/KeltoCore.h"

void KeltoCore::setBypass(bool on) { bypass_.store(on, std::memory_order_relaxed); }

bool KeltoCore::bypass() const { return bypass_.load(std::memory_order_relaxed); }

// Audio thread. The block goes through the engine in pieces of the dry copy's size; each frame is
// then mixed by its place in the fade (which moves one frame per frame towards the switch's side).
// At either end the output is one side exactly: the engine's, or the input itself.
void KeltoCore::processBypassed(const float* const in[2], float* const out[2], int32_t frames, TransportQuery query,
                                void* context) {
    const float rate = rate_ > 0.0f && std::isfinite(rate_) ? rate_ : 44100.0f;
    const int32_t length = std::max<int32_t>(1, static_cast<int32_t>(rate * 0.01f + 0.5f));
    bypassFade_ = std::min(bypassFade_, length);
    const EngineLinks links{&tables_, &params_, lfo_, &lfoRandom_, query, context};
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(kDryPiece, frames - done);
        for (int c = 0; c < 2; ++c) std::copy(in[c] + done, in[c] + done + n, dry_[c]);
        const float* const pieceIn[2] = {in[0] + done, in[1] + done};
        float* const pieceOut[2] = {out[0] + done, out[1] + done};
        engineProcess(engine_, links, pieceIn, pieceOut, n);
        const bool on = bypass_.load(std::memory_order_relaxed);
        for (int32_t i = 0; i < n; ++i) {
            bypassFade_ = on ? std::min(bypassFade_ + 1, length) : std::max(bypassFade_ - 1, 0);
            const float g = static_cast<float>(bypassFade_) / static_cast<float>(length);
            for (int c = 0; c < 2; ++c) {
                const float wet = pieceOut[c][i];
                const float dry = dry_[c][i];
                pieceOut[c][i] = bypassFade_ == length ? dry : bypassFade_ == 0 ? wet : wet + (dry - wet) * g;
            }
        }
        done += n;
    }
}
