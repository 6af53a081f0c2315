// Cost of processEvents per list of bound and unbound control changes, learn off, through the built module.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/QuietModule.h"
#include "vst2/abi/VstConstants.h"
#include "vst2/abi/VstTypes.h"

namespace {

// Controllers 0-63 bound to the 23 parameters in turn, 64-127 unbound.
void writeBindings(const std::string& config) {
    std::filesystem::create_directories(config + "/Kelto");
    if (FILE* file = std::fopen((config + "/Kelto/Kelto.dat").c_str(), "wb")) {
        unsigned char bytes[192] = {};
        for (int c = 0; c < 128; ++c) bytes[64 + c] = static_cast<unsigned char>(c < 64 ? 32 + c % 23 : 31);
        std::fwrite(bytes, 1, sizeof bytes, file);
        std::fclose(file);
    }
}

void ControlChangeList(benchmark::State& state) {
    static bench_support::QuietModule module(writeBindings);
    if (!module.effect) {
        state.SkipWithError("cannot load the module");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<VstMidiEvent> events(count);
    for (size_t i = 0; i < count; ++i) {
        events[i].type = kVstMidiType;
        events[i].byteSize = sizeof(VstMidiEvent);
        events[i].midiData[0] = static_cast<char>(0xB0 | (i & 15));
        events[i].midiData[1] = static_cast<char>(i & 127);
        events[i].midiData[2] = static_cast<char>((i * 5) & 127);
    }
    std::vector<unsigned char> storage(offsetof(VstEvents, events) + (count < 2 ? 2 : count) * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(count);
    for (size_t i = 0; i < count; ++i) list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);

    for (auto _ : state) benchmark::DoNotOptimize(module.effect->dispatcher(module.effect, effProcessEvents, 0, 0, list, 0.0f));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

}  // namespace

// AMD EPYC (virtual machine), release build: 31 ns for one event, 2.7 us for 256 (about 11 ns per
// event, half of them bound and so passing through setParameter's conversion).
BENCHMARK(ControlChangeList)->Arg(1)->Arg(16)->Arg(256);
