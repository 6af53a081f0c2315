// The built module loaded by a host that answers nothing but its version, so the host's side of
// automation costs nothing in a measurement; its user data file goes to a folder of its own.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "vst2/abi/VstConstants.h"
#include "vst2/abi/VstTypes.h"

namespace bench_support {

inline VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct QuietModule {
    void* handle = nullptr;
    AEffect* effect = nullptr;
    std::string config;  // XDG_CONFIG_HOME of the instance

    // `prepare` may put files into the configuration folder before the instance reads them; `host`
    // replaces the quiet host where a benchmark needs an answer to more than the version, `module`
    // the built module where it measures another build.
    explicit QuietModule(const std::function<void(const std::string& config)>& prepare = {},
                         audioMasterCallback host = quietHost, const char* module = KELTO_MODULE_PATH) {
        char pattern[] = "/tmp/kelto-bench-XXXXXX";
        if (mkdtemp(pattern)) config = pattern;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (prepare) prepare(config);
        handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(handle, "VSTPluginMain"));
        if (entry) effect = entry(host);
    }
    ~QuietModule() {
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        if (handle) dlclose(handle);
        std::error_code ignored;
        if (!config.empty()) std::filesystem::remove_all(config, ignored);
    }
    QuietModule(const QuietModule&) = delete;
    QuietModule& operator=(const QuietModule&) = delete;
};

}  // namespace bench_support
