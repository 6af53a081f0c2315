// The wave strip's frames 0-63: each draws its waveform over the frame, one cycle from left to right
// for the periodic waves, so the trace's height follows the wave's definition column by column.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

#include "tests/resources/DecodedPicture.h"

using testing_support::decodePicture;
using testing_support::DecodedPicture;

namespace {

constexpr int kFrameHeight = 24;
// The trace spans x = 2 to 46; the value 1 is drawn about 3.5 rows below the frame's top, the
// value 0 about 20.5 rows below it.
constexpr double kLeft = 2.0;
constexpr double kRight = 46.0;
constexpr double kRowOfOne = 3.5;
constexpr double kRowOfZero = 20.5;

// How much of the yellow trace a pixel holds: the screen and its graticule are grey (red and blue
// equal), the trace is yellow (red far above blue); its faint glow falls below the floor.
double traceWeight(const uint8_t* p) { return std::fmax(0.0, (p[0] - p[2]) - 40.0); }

// Height of the trace in one column: the weighted mean row of its pixels within the frame, or -1
// when the column holds no trace.
double traceRow(const DecodedPicture& p, int frame, int x) {
    double sum = 0, weight = 0;
    for (int y = 1; y < kFrameHeight - 1; ++y) {
        const double w = traceWeight(p.at(x, frame * kFrameHeight + y));
        sum += (y + 0.5) * w;
        weight += w;
    }
    return weight > 60.0 ? sum / weight : -1.0;
}

double rowOf(double value) { return kRowOfZero - value * (kRowOfZero - kRowOfOne); }

// Phase (0-1) at the centre of a column.
double phaseAt(int x) { return (x + 0.5 - kLeft) / (kRight - kLeft); }

struct PeriodicCase {
    int wave;
    const char* name;
    double (*value)(double t);
    std::vector<double> jumps;  // phases where the wave jumps; columns next to them are skipped
};

std::ostream& operator<<(std::ostream& out, const PeriodicCase& c) { return out << "wave " << c.wave << " " << c.name; }

const double kPi = 3.14159265358979323846;

const PeriodicCase kPeriodic[] = {
    {0, "Sine", [](double t) { return 0.5 + 0.5 * std::sin(2 * kPi * t); }, {}},
    {4, "Tri", [](double t) { return t < 0.5 ? 2 * t : 2 - 2 * t; }, {}},
    {5, "Trapez", [](double t) { return t < 0.25 ? 4 * t : t < 0.5 ? 1.0 : t < 0.75 ? 3 - 4 * t : 0.0; }, {}},
    {6, "Pulse1", [](double t) { return t < 0.125 ? 1.0 : 0.0; }, {0.125}},
    {8, "Square", [](double t) { return t < 0.5 ? 1.0 : 0.0; }, {0.5}},
    {10, "Pulse4", [](double t) { return t < 0.875 ? 1.0 : 0.0; }, {0.875}},
    {13, "Ramp1Up", [](double t) { return t; }, {}},
    {14, "Ramp2Up", [](double t) { return t < 0.5 ? 2 * t : 1.0; }, {}},
    {18, "Ramp1Down", [](double t) { return 1 - t; }, {}},
    {21, "Step1Up", [](double t) { return std::floor(4 * t) / 3.0; }, {0.25, 0.5, 0.75}},
    {26, "Step1Down", [](double t) { return (3.0 - std::floor(4 * t)) / 3.0; },
     {0.25, 0.5, 0.75}},
    {32, "Rect1", [](double t) { return std::sin(kPi * t); }, {}},
    {38, "Steps1", [](double t) { const double l[4] = {0, 0.5, 1, 0.5}; return l[static_cast<int>(4 * t) & 3]; },
     {0.25, 0.5, 0.75}},
    {53, "Exp1Up", [](double t) { return t * t * t * t; }, {}},
    {55, "Exp2Down", [](double t) { return 1 - t * t * t * t; }, {}},
};

class PeriodicWave : public ::testing::TestWithParam<PeriodicCase> {};

TEST_P(PeriodicWave, TraceFollowsTheDefinition) {
    const PeriodicCase& c = GetParam();
    const auto picture = decodePicture(132);
    ASSERT_TRUE(picture.ok);
    int checked = 0;
    for (int x = 3; x < 45; ++x) {
        const double t = phaseAt(x);
        bool nearJump = false;
        for (double j : c.jumps) nearJump = nearJump || std::fabs(t - j) < 2.0 / (kRight - kLeft);
        if (nearJump) continue;
        const double row = traceRow(picture, c.wave, x);
        ASSERT_GE(row, 0.0) << "no trace in column " << x;
        EXPECT_NEAR(row, rowOf(c.value(t)), 2.0) << "column " << x << ", phase " << t;
        ++checked;
    }
    EXPECT_GT(checked, 25);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PeriodicWave, ::testing::ValuesIn(kPeriodic),
                         [](const auto& info) { return std::string(info.param.name); });

struct MonotonicCase {
    int wave;
    const char* name;
    int direction;  // +1 rising, -1 falling
};

std::ostream& operator<<(std::ostream& out, const MonotonicCase& c) { return out << "wave " << c.wave << " " << c.name; }

class RampWave : public ::testing::TestWithParam<MonotonicCase> {};

// The ramps rise (or fall) over the whole frame: the trace never turns back.
TEST_P(RampWave, Monotonic) {
    const MonotonicCase& c = GetParam();
    const auto picture = decodePicture(132);
    ASSERT_TRUE(picture.ok);
    double previous = c.direction > 0 ? 1e9 : -1e9;
    for (int x = 3; x < 45; ++x) {
        const double row = traceRow(picture, c.wave, x);
        ASSERT_GE(row, 0.0) << "column " << x;
        // Rising means the row number falls (the top of the frame is row 0).
        if (c.direction > 0) EXPECT_LE(row, previous + 0.35) << "column " << x;
        else EXPECT_GE(row, previous - 0.35) << "column " << x;
        previous = row;
    }
    const double first = traceRow(picture, c.wave, 3);
    const double last = traceRow(picture, c.wave, 44);
    EXPECT_GT((first - last) * c.direction, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Ramps, RampWave,
                         ::testing::Values(MonotonicCase{13, "Ramp1Up", 1}, MonotonicCase{18, "Ramp1Down", -1},
                                           MonotonicCase{23, "Step3Up", 1}, MonotonicCase{24, "Step3Down", -1},
                                           MonotonicCase{53, "Exp1Up", 1}, MonotonicCase{56, "Exp1Down", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFrames, EveryWaveframeCarriesATrace) {
    const auto picture = decodePicture(132);
    ASSERT_TRUE(picture.ok);
    for (int frame = 0; frame < 64; ++frame) {
        int columns = 0;
        for (int x = 2; x < 46; ++x) columns += traceRow(picture, frame, x) >= 0;
        EXPECT_GE(columns, 40) << "frame " << frame;
    }
}

// S&H-1 holds a random level for a whole cycle: the picture shows several cycles, each flat, and
// not all at the same level.
TEST(WaveFrames, SampleAndHoldShowsFlatRandomSteps) {
    const auto picture = decodePicture(132);
    ASSERT_TRUE(picture.ok);
    const int frame = 11;
    std::vector<double> rows;
    for (int x = 3; x < 45; ++x) rows.push_back(traceRow(picture, frame, x));
    int flatNeighbours = 0;
    double lowest = 1e9, highest = -1e9;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_GE(rows[i], 0.0);
        flatNeighbours += std::fabs(rows[i] - rows[i - 1]) < 0.5;
        lowest = std::fmin(lowest, rows[i]);
        highest = std::fmax(highest, rows[i]);
    }
    EXPECT_GT(flatNeighbours, static_cast<int>(rows.size()) * 2 / 3);
    EXPECT_GT(highest - lowest, 3.0);
}

}  // namespace
