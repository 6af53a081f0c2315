// Cost of setParameter (all 23 indexes in turn), of a program change and of a value text, through
// the built module.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "vst/VstConstants.h"
#include "vst/VstTypes.h"

namespace {

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct Module {
    void* handle = nullptr;
    AEffect* effect = nullptr;
    std::string config;

    Module() {
        // Keep the user data file this instance writes out of the user's own folder.
        char pattern[] = "/tmp/kelto-bench-XXXXXX";
        if (mkdtemp(pattern)) config = pattern;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        handle = dlopen(KELTO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(handle, "VSTPluginMain"));
        if (entry) effect = entry(quietHost);
    }
    ~Module() {
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        if (handle) dlclose(handle);
        std::error_code ignored;
        if (!config.empty()) std::filesystem::remove_all(config, ignored);
    }
};

Module& module() {
    static Module m;
    return m;
}

// One set of each parameter per iteration, with values that move through the whole range.
void SetEveryParameter(benchmark::State& state) {
    AEffect* e = module().effect;
    if (!e) {
        state.SkipWithError("cannot load the module");
        return;
    }
    float value = 0.0f;
    for (auto _ : state) {
        for (VstInt32 i = 0; i < 23; ++i) e->setParameter(e, i, value);
        value = value >= 1.0f ? 0.0f : value + 0.0078125f;
    }
    state.SetItemsProcessed(state.iterations() * 23);
}
BENCHMARK(SetEveryParameter);

void SelectProgram(benchmark::State& state) {
    AEffect* e = module().effect;
    if (!e) {
        state.SkipWithError("cannot load the module");
        return;
    }
    VstIntPtr program = 0;
    for (auto _ : state) {
        e->dispatcher(e, effSetProgram, 0, program, nullptr, 0.0f);
        program = (program + 1) % 32;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SelectProgram);

void DisplayEveryParameter(benchmark::State& state) {
    AEffect* e = module().effect;
    if (!e) {
        state.SkipWithError("cannot load the module");
        return;
    }
    e->dispatcher(e, effSetProgram, 0, 7, nullptr, 0.0f);
    char text[64];
    for (auto _ : state) {
        for (VstInt32 i = 0; i < 23; ++i) {
            e->dispatcher(e, effGetParamDisplay, i, 0, text, 0.0f);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * 23);
}
BENCHMARK(DisplayEveryParameter);

}  // namespace
