// The names of the 96 LFO shapes: 64 fixed wave names and the numbered forms of the note patterns.
#pragma once

#include <cstddef>
#include <cstdint>

// Combined wave indexes 0-63 (banks 1 and 2).
inline constexpr int32_t kNumNamedWaves = 64;
inline constexpr const char* waveNames[kNumNamedWaves] = {
    "SINE",   "2SINE1", "2SINE2", "2SINE3", "TRI",    "TRAPEZ", "PULSE1", "PULSE2", "SQUARE", "PULSE3", "PULSE4",
    "S&H-1",  "S&H-2",  "RAMP1U", "RAMP2U", "RAMP3U", "RAMP3D", "RAMP2D", "RAMP1D", "4SAWS1", "4SAWS2", "STEP1U",
    "STEP2U", "STEP3U", "STEP3D", "STEP2D", "STEP1D", "PTRN-1", "PTRN-2", "PTRN-3", "PTRN-4", "ENV",    "RECT-1",
    "RECT-2", "16SIN1", "16SIN2", "SQRTRI", "TRAP-2", "STEPS1", "STEPS2", "STEPS3", "VCS3-1", "VCS3-2", "LINEAR",
    "LIN16",  "SLOPE",  "SINXFD", "SQR124", "ON/OFF", "ASSYM1", "ASSYM2", "ASSYM3", "ASSYM4", "EXP1UP", "EXP2UP",
    "EXP2DN", "EXP1DN", "SAW4UP", "SAW8UP", "SAW16U", "SAW16D", "SAW8DN", "SAW4DN", "1/F",
};

// The note patterns (combined indexes 64-95) are named by family, numbered from 1 within each.
struct PatternNameForm {
    int32_t first;       // first combined index of the family
    int32_t last;        // last combined index, inclusive
    const char* format;  // printf form taking the number index - first + 1
};

inline constexpr PatternNameForm patternNameForms[] = {
    {64, 79, "OCTAVE %d"},
    {80, 83, "FIFTH %d"},
    {84, 87, "MAJOR %d"},
    {88, 91, "MINOR %d"},
    {92, 95, "DRONE %d"},
};

// Writes the name of combined wave index `index` (at most 9 characters and the terminator) into
// text[size]; returns false and writes nothing for an index outside 0-95 or a null buffer.
bool formatWaveName(int32_t index, char* text, size_t size);
