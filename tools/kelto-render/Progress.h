// The progress bar on the terminal: share done, speed as a multiple of real time, time left.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace render {

// Frames are counted by the render threads (relaxed atomics); the main thread draws.
class Progress {
public:
    // `enabled` false draws nothing at all; `audioSeconds` is the total length of all jobs.
    Progress(bool enabled, uint64_t totalFrames, double audioSeconds, std::FILE* out = stderr);

    void add(uint64_t frames) { done_.fetch_add(frames, std::memory_order_relaxed); }
    uint64_t done() const { return done_.load(std::memory_order_relaxed); }

    // Redraws the bar (main thread); at most every 100 ms unless `force`.
    void draw(bool force = false);
    // Draws the final state and ends the line.
    void finish();

    // The bar's text for a state, without the carriage return; exposed for its own checks.
    static std::string line(double fraction, double speed, double secondsLeft);

private:
    bool enabled_;
    uint64_t total_;
    double audioSeconds_;
    std::FILE* out_;
    std::atomic<uint64_t> done_{0};
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    bool drawn_ = false;
};

// Whether a progress bar belongs on stderr: a terminal, not --quiet, and a file long enough that
// waiting for it is noticeable.
bool wantProgress(bool quiet, double audioSeconds);

}  // namespace render
