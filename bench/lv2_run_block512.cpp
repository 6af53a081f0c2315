// Cost of one 512-frame block through Kelto_dsp.so's run (with and without atom messages) beside Kelto.so's processReplacing.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/Vst2Baseline.h"
#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUris.h"
#include "lv2/atom/forge.h"
#include "lv2/core/lv2.h"
#include "lv2/midi/midi.h"
#include "lv2/time/time.h"
#include "lv2/urid/urid.h"
#include "params/ProgramBank.h"

namespace {

// Both benchmarks use this block length, so their times per iteration compare directly.
constexpr uint32_t kFrames = 512;
constexpr int kProgram = 9;  // notches, feedback, both LFOs and the delays at work

void VstProcessReplacing(benchmark::State& state) {
    bench_support::processVst2Blocks(state, static_cast<int32_t>(kFrames), kProgram);
}

#ifdef KELTO_LV2_DSP_PATH
// A minimal LV2 host for one plugin instance. The members point at each other (map holds this,
// mapFeature holds map's address, features holds mapFeature's), and the plugin's ports point into
// controls, control and notify, so the object must stay at one address while the instance lives.
struct Lv2Binary {
    std::unordered_map<std::string, LV2_URID> ids;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                         auto& ids = static_cast<Lv2Binary*>(h)->ids;
                         // Ids count up from 1, because LV2 reserves URID 0 for a failed mapping.
                         // A URI seen before keeps its first id, since try_emplace leaves an
                         // existing entry alone.
                         return ids.try_emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                     }};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[2] = {&mapFeature, nullptr};
    void* handle = dlopen(KELTO_LV2_DSP_PATH, RTLD_NOW | RTLD_LOCAL);
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    float controls[kNumParams] = {};
    // Elements of uint64_t give the 8-byte alignment atoms need; each buffer holds 1024 * 8 = 8192
    // bytes.
    std::vector<uint64_t> control = std::vector<uint64_t>(1024), notify = std::vector<uint64_t>(1024);

    Lv2Binary() {
        if (!handle) return;
        auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(handle, "lv2_descriptor"));
        descriptor = entry ? entry(0) : nullptr;
        if (!descriptor) return;
        instance = descriptor->instantiate(descriptor, 44100.0, "", features);
        for (int32_t k = 0; k < kNumParams; ++k) {
            // Copies the values of the same factory program that the VST2 side selects by number,
            // so both wrappers give the engine the same settings.
            controls[k] = factoryBank[kProgram].values[k];
            descriptor->connect_port(instance, parameterPort(k), &controls[k]);
        }
        descriptor->connect_port(instance, kPortControl, control.data());
        descriptor->connect_port(instance, kPortNotify, notify.data());
        descriptor->activate(instance);
    }
    ~Lv2Binary() {
        // The instance goes before the library is closed, because cleanup is code inside that
        // library.
        if (instance) descriptor->cleanup(instance);
        if (handle) dlclose(handle);
    }

    // The control sequence: empty, or four control changes and a time position.
    void writeEvents(bool messages, double beat) {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        // Setting the buffer puts the forge back at its start, so each call overwrites the
        // sequence of the block before.
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(control.data()), control.size() * 8);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        if (messages) {
            for (uint8_t c = 0; c < 4; ++c) {
                // Status 0xB0 is a control change on the first MIDI channel; controllers 0 to 3
                // get the values 0, 30, 60 and 90, all within MIDI's 7 bits.
                const uint8_t bytes[3] = {0xB0, c, static_cast<uint8_t>(c * 30)};
                lv2_atom_forge_frame_time(&forge, c);
                lv2_atom_forge_atom(&forge, 3, map.map(map.handle, LV2_MIDI__MidiEvent));
                // The forge pads these 3 bytes to the next 8-byte boundary, where the next event
                // has to begin.
                lv2_atom_forge_write(&forge, bytes, 3);
            }
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &object, 0, map.map(map.handle, LV2_TIME__Position));
            lv2_atom_forge_key(&forge, map.map(map.handle, LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float(&forge, 120.0f);
            lv2_atom_forge_key(&forge, map.map(map.handle, LV2_TIME__beat));
            lv2_atom_forge_double(&forge, beat);
            lv2_atom_forge_key(&forge, map.map(map.handle, LV2_TIME__speed));
            lv2_atom_forge_float(&forge, 1.0f);
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
        // An LV2 host announces the room in an atom output port through the atom's size, here 8192
        // - 8 = 8184 bytes. The plugin may replace that with the size of what it wrote, so it is
        // set again before every run.
        reinterpret_cast<LV2_Atom*>(notify.data())->size = static_cast<uint32_t>(notify.size() * 8 - sizeof(LV2_Atom));
    }
};

void Lv2Run(benchmark::State& state) {
    // Static, so the library is loaded once and the runs with and without messages share one
    // instance, whose state carries over from one to the other.
    static Lv2Binary binary;
    if (!binary.instance) {
        state.SkipWithError("cannot load Kelto_dsp.so");
        return;
    }
    const bool messages = state.range(0) != 0;
    const std::vector<float> noise = bench_support::noiseSignal(static_cast<int32_t>(kFrames));
    std::vector<float> inL = noise, inR = noise, outL(kFrames), outR(kFrames);
    // The audio buffers are local to this call while the instance outlives it, so these four ports
    // must be connected again on each call before run.
    binary.descriptor->connect_port(binary.instance, kPortInputLeft, inL.data());
    binary.descriptor->connect_port(binary.instance, kPortInputRight, inR.data());
    binary.descriptor->connect_port(binary.instance, kPortOutputLeft, outL.data());
    binary.descriptor->connect_port(binary.instance, kPortOutputRight, outR.data());
    double beat = 0.0;
    for (auto _ : state) {
        // Building the sequence is the host's work, so it is kept out of the measured time.
        state.PauseTiming();
        binary.writeEvents(messages, beat);
        state.ResumeTiming();
        binary.descriptor->run(binary.instance, kFrames);
        benchmark::DoNotOptimize(outL.data());
        // Moves the position on by one block at the 120 bpm sent in the message: 512 * 120 / (60 *
        // 44100) is about 0.0232 beats.
        beat += kFrames * 120.0 / (60.0 * 44100.0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}
#endif

}  // namespace

// AMD EPYC (virtual machine, 15 cores shared with other work), release build, medians of five:
// processReplacing 42.3 us, run without messages 43.2 us (the wrapper's ports and empty sequence
// cost about 2 %), run with four control changes and a position 40.4 us (the position gives the
// engine a tempo, which changes its work: not the same load as the first two).
BENCHMARK(VstProcessReplacing);
#ifdef KELTO_LV2_DSP_PATH
BENCHMARK(Lv2Run)->ArgName("messages")->Arg(0)->Arg(1);
#endif
