// Drawing of the progress bar.
#include "tools/kelto-render/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace render {

namespace {
// Measured in seconds of audio, not of rendering; exactly 5 s gets no bar.
constexpr double kMinimumSeconds = 5.0;  // shorter renders finish before a bar helps
constexpr int kBarWidth = 30;
}  // namespace

bool wantProgress(bool quiet, double audioSeconds) {
    return !quiet && audioSeconds > kMinimumSeconds && isatty(STDERR_FILENO) == 1;
}

// Speed is averaged from construction on. lastDraw_ can copy start_ because start_ is declared
// before it.
Progress::Progress(bool enabled, uint64_t totalFrames, double audioSeconds, std::FILE* out)
    : enabled_(enabled),
      total_(totalFrames),
      audioSeconds_(audioSeconds),
      out_(out),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

std::string Progress::line(double fraction, double speed, double secondsLeft) {
    // NaN has to go before the clamp, which would pass it on to the integer cast. The clamp keeps
    // both cell counts from going negative.
    fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    int filled = static_cast<int>(fraction * kBarWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    char text[128];
    if (speed > 0.0 && std::isfinite(speed) && std::isfinite(secondsLeft)) {
        // Rounding before the split keeps the seconds below 60: 119.6 gives 2:00.
        long left = std::lround(std::max(0.0, secondsLeft));
        std::snprintf(text, sizeof text, "[%s] %3d%%  %6.1fx real time  %ld:%02ld left", bar.c_str(),
                      static_cast<int>(fraction * 100.0), speed, left / 60, left % 60);
    } else {
        std::snprintf(text, sizeof text, "[%s] %3d%%", bar.c_str(), static_cast<int>(fraction * 100.0));
    }
    return text;
}

void Progress::draw(bool force) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    // drawn_ lets the first call through, however soon after construction.
    if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    drawn_ = true;
    double elapsed = std::chrono::duration<double>(now - start_).count();
    // With no frames planned the bar counts as full, which avoids 0/0.
    double fraction = total_ ? static_cast<double>(done()) / static_cast<double>(total_) : 1.0;
    // A quarter of 240 s done in 3 s is 60 / 3 = 20x, leaving 180 / 20 = 9 s.
    double speed = elapsed > 0.0 ? fraction * audioSeconds_ / elapsed : 0.0;
    double left = speed > 0.0 ? (1.0 - fraction) * audioSeconds_ / speed : INFINITY;
    // The escape sequence erases what a longer previous text left behind.
    std::fprintf(out_, "\r%s\033[K", line(fraction, speed, left).c_str());
    std::fflush(out_);
}

void Progress::finish() {
    if (!enabled_) return;
    // Forced, or the 100 ms limit could drop the last state.
    draw(true);
    std::fputc('\n', out_);
    std::fflush(out_);
}

}  // namespace render
