// The audio engine's operations over EngineState: rate set-up, reset, and the processing of host blocks.
#pragma once

#include <cstdint>

#include "dsp/EngineState.h"
#include "dsp/Transport.h"
#include "trig/TrigTables.h"
#include "mod/LfoState.h"
#include "mod/Rand15.h"
#include "params/ParamState.h"

// Everything outside EngineState that a host block reads or advances.
struct EngineLinks {
    const TrigTables* tables;
    const ParamState* params;
    LfoState* lfo;  // two: LFO 1 (left), LFO 2 (right)
    Rand15* random;
    TransportQuery queryTransport;  // may be null: no time information
    void* transportContext;
};

// The rates the engine accepts: 1 Hz up to 3.072 MHz, four times the highest rate hosts offer
// (768 kHz). Anything else (zero, negative, NaN, infinite, or a rate whose four-second rings would
// take gigabytes) is ignored and the previous rate stays.
bool engineRateUsable(double rate);

// setSampleRate: records the rate; the derived values follow at the next resume.
void engineSetSampleRate(EngineState& engine, float rate);

// resume: derives the rate-dependent values from `hostRate`, allocates and clears both delay rings
// and clears the signal state; also re-derives both LFOs' free-running increments. Returns false
// when a ring could not be allocated; the engine then passes audio through until the next resume.
bool engineResume(EngineState& engine, float hostRate, const ParamState& params, LfoState lfo[2]);

// suspend: the oscillator and LFO phases restart from zero; everything else stays.
void engineSuspend(EngineState& engine, LfoState lfo[2]);

// Releases both rings (destruction).
void engineRelease(EngineState& engine);

// Delay-length targets from the host's tempo, as a control update with a valid tempo computes them.
void engineApplyDelayTempo(EngineState& engine, const ParamState& params, double beatsPerSecond);

// Clears the signal state as resume does (filter memories, shifter and delay outputs, ring
// contents) without allocating; used when the feedback loop has left the finite range.
void engineClearSignal(EngineState& engine);

// One host block (audio thread). in/out: two channel pointers each; a channel's output may be its
// input. Before a successful resume the input is copied to the output unchanged.
void engineProcess(EngineState& engine, const EngineLinks& links, const float* const in[2], float* const out[2],
                   int32_t frames);

// The fast loop exists once per instruction set (SSE2, AVX2, AVX-512 on x86-64; NEON on 64-bit ARM),
// every one with the plain loop's bits; engineProcess runs the best one the processor has, chosen
// once when the module loads. A build for any other processor offers the plain loop alone ("plain").
// Kernels are numbered 0 (SSE2, NEON or plain: always supported) to engineFastKernelCount() - 1.
int32_t engineFastKernelCount();
const char* engineFastKernelName(int32_t kernel);
bool engineFastKernelSupported(int32_t kernel);
int32_t engineChosenFastKernel();
// engineProcess with a given kernel (an unsupported one runs kernel 0); tests and benchmarks.
void engineProcessWithKernel(int32_t kernel, EngineState& engine, const EngineLinks& links, const float* const in[2],
                             float* const out[2], int32_t frames);

// The same block computed by the plain one-stage-at-a-time loop: the reference that the fast loop
// matches bit for bit (benchmarks and tests compare the two).
void engineProcessReference(EngineState& engine, const EngineLinks& links, const float* const in[2],
                            float* const out[2], int32_t frames);
