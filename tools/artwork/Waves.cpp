// The LFO wave strip: 96 frames of 48 x 24, one below the other. Frames 0-63 show the waveforms of
// the two wave banks, drawn from the LFO's own evaluation; frames 64-95 name the 32 note patterns.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "trig/TrigTables.h"
#include "mod/LfoShapes.h"
#include "tools/artwork/Draw.h"
#include "tools/artwork/Pictures.h"

namespace {

struct PatternGroup {
    const char* name;
    int count;
};

// The note patterns in frame order, as their captions read.
constexpr PatternGroup kPatternGroups[] = {
    {"OCTAVE", 16}, {"FIFTHS", 4}, {"MAJOR", 4}, {"MINOR", 4}, {"PEDAL", 4},
};

// Waves that need more than one cycle to show what they do: the random ones, whose character is
// their change from cycle to cycle, and the envelope follower, whose release takes 32 cycles.
// Each gets its own fixed seed, so the picture is the same on every run.
struct LongView {
    int wave;
    int cycles;
    uint32_t seed;
};

constexpr int kEnvWave = 31;

constexpr LongView kLongViews[] = {
    {11, 6, 7},      // S&H-1
    {12, 12, 3},     // S&H-2
    {kEnvWave, 40, 1},
    {43, 4, 5},      // LINEAR
    {44, 16, 11},    // LIN16
    {45, 4, 2},      // SLOPE
    {46, 2, 33},     // SINXFD: harmonics 3, 1, 5
    {47, 3, 94},     // SQR124: 1, 2 and 4 times the rate
    {48, 6, 6},      // ON/OFF
    {63, 16, 8},     // 1/F
};

constexpr int kSamplesPerPixel = 8;
constexpr double kCurveLeft = 2.0;
constexpr double kCurveRight = kWaveFrameWidth - 2.0;
constexpr double kCurveTop = 3.5;     // where the value 1 is drawn, from the frame's top
constexpr double kCurveBottom = 20.5; // where the value 0 is drawn

// Input of the envelope follower as the picture plays it: a loud burst, silence, a shorter burst.
float envelopeInput(double cycle) {
    if (cycle < 1.0) return 1.0f;
    if (cycle >= 27.0 && cycle < 27.6) return 0.8f;
    return 0.0f;
}

// Values of one wave over its view, sampled evenly, each by one sub-block evaluation of the LFO.
std::vector<float> sampleWave(const TrigTables& tables, int wave) {
    LongView view{wave, 1, 1};
    for (const LongView& v : kLongViews)
        if (v.wave == wave) view = v;

    const int count = static_cast<int>((kCurveRight - kCurveLeft) * kSamplesPerPixel);
    const double samplesPerCycle = static_cast<double>(count) / view.cycles;
    constexpr int32_t kFrames = 16;
    // The increment that makes one cycle last `samplesPerCycle` sub-blocks of 16 frames (ENV reads it).
    const auto increment = static_cast<uint32_t>(4294967296.0 / (samplesPerCycle * kFrames));

    LfoState lfo;
    Rand15 random;
    random.state = view.seed;
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint64_t turns = (static_cast<uint64_t>(i) * view.cycles << 32) / static_cast<uint64_t>(count);
        const auto p = static_cast<uint32_t>(turns);
        const double cycle = static_cast<double>(i) / samplesPerCycle;
        evaluateLfo(lfo, tables, random, p, kFrames, envelopeInput(cycle), wave, i == 0, increment, 0);
        lfo.lastPhase = p;
        values[static_cast<size_t>(i)] = lfo.output;
    }
    return values;
}

void drawScreen(cairo_t* cr, double top, bool graticule) {
    cairo_rectangle(cr, 0, top, kWaveFrameWidth, kWaveFrameHeight);
    setColour(cr, palette::screen);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.0);
    if (graticule) {
        // Faint graticule: the middle line and the quarter marks.
        setColour(cr, palette::screenGrid);
        cairo_move_to(cr, 1, top + kWaveFrameHeight / 2.0);
        cairo_line_to(cr, kWaveFrameWidth - 1, top + kWaveFrameHeight / 2.0);
        for (int i = 1; i < 4; ++i) {
            const double x = kWaveFrameWidth * i / 4.0 + 0.5;
            cairo_move_to(cr, x, top + 1);
            cairo_line_to(cr, x, top + kWaveFrameHeight - 1);
        }
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 0.5, top + 0.5, kWaveFrameWidth - 1, kWaveFrameHeight - 1);
    setColour(cr, {0.20, 0.21, 0.22});
    cairo_stroke(cr);
}

void drawCurve(cairo_t* cr, double top, const std::vector<float>& values) {
    cairo_save(cr);
    cairo_rectangle(cr, 1, top + 1, kWaveFrameWidth - 2, kWaveFrameHeight - 2);
    cairo_clip(cr);
    const double step = (kCurveRight - kCurveLeft) / static_cast<double>(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = std::clamp(static_cast<double>(values[i]), 0.0, 1.0);
        const double x = kCurveLeft + (static_cast<double>(i) + 0.5) * step;
        const double y = top + kCurveBottom - v * (kCurveBottom - kCurveTop);
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A soft glow under the trace, as on a lit screen.
    cairo_set_line_width(cr, 3.2);
    setColour(cr, palette::trace, 0.18);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.25);
    setColour(cr, palette::trace);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The caption of a note pattern, with its sixteen notes as a small melody line underneath.
void drawPattern(cairo_t* cr, double top, int row, const char* name, int number) {
    char caption[32];
    std::snprintf(caption, sizeof caption, "%s %d", name, number);
    setColour(cr, palette::trace);
    selectFont(cr, 7.5, true);
    drawText(cr, caption, kWaveFrameWidth / 2.0, top + 7.0, Align::centre);

    // The melody: the row's lowest note at the bottom of the band, its highest at the top, one
    // step after another as a staircase; a pattern of one note is a level line in the middle.
    const auto* notes = patternTable[row];
    const int lowest = *std::min_element(notes, notes + kPatternSteps);
    const int highest = *std::max_element(notes, notes + kPatternSteps);
    const double bandTop = top + 12.5;
    const double bandBottom = top + 20.5;
    const double stepWidth = (kCurveRight - kCurveLeft) / kPatternSteps;
    for (int s = 0; s < kPatternSteps; ++s) {
        const double level = highest == lowest ? 0.5 : static_cast<double>(notes[s] - lowest) / (highest - lowest);
        const double y = bandBottom - level * (bandBottom - bandTop);
        const double x = kCurveLeft + s * stepWidth;
        if (s == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
        cairo_line_to(cr, x + stepWidth, y);
    }
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    setColour(cr, palette::trace, 0.6);
    cairo_stroke(cr);
}

}  // namespace

bool drawWaveStrip(cairo_t* cr, int, int) {
    TrigTables tables;
    buildTrigTables(tables);
    int frame = 0;
    for (; frame < kFirstPatternWave; ++frame) {
        const double top = frame * kWaveFrameHeight;
        drawScreen(cr, top, true);
        drawCurve(cr, top, sampleWave(tables, frame));
    }
    int row = 0;
    for (const PatternGroup& group : kPatternGroups) {
        for (int n = 1; n <= group.count; ++n, ++frame, ++row) {
            const double top = frame * kWaveFrameHeight;
            drawScreen(cr, top, false);
            drawPattern(cr, top, row, group.name, n);
        }
    }
    return true;
}
