// Shared test helpers: the built module, loaded once per test program, and fresh instances of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/host/PluginHost.h"

namespace testing_support {

inline std::shared_ptr<host::PluginModule> keltoModule() {
    static std::shared_ptr<host::PluginModule> module = [] {
        std::string error;
        auto loaded = host::PluginModule::load(KELTO_MODULE_PATH, &error);
        if (!loaded) ADD_FAILURE() << "cannot load " << KELTO_MODULE_PATH << ": " << error;
        return loaded;
    }();
    return module;
}

// A new instance of the built module, opened; not yet resumed.
inline std::unique_ptr<host::HostedEffect> newInstance(host::HostOptions options = {}) {
    auto fx = host::HostedEffect::create(keltoModule(), options);
    if (fx) fx->dispatch(effOpen);
    return fx;
}

}  // namespace testing_support
