// Shared test helpers: the built module, loaded once per test program, and fresh instances of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tools/host/PluginHost.h"

namespace testing_support {

// KELTO_TEST_MODULE, when set, names another build's module to load instead (scripts/compare-base.sh
// renders an older commit's module through the same tests).
inline const char* keltoModulePath() {
    const char* other = std::getenv("KELTO_TEST_MODULE");
    return other && *other ? other : KELTO_MODULE_PATH;
}

inline std::shared_ptr<host::PluginModule> keltoModule() {
    static std::shared_ptr<host::PluginModule> module = [] {
        std::string error;
        auto loaded = host::PluginModule::load(keltoModulePath(), &error);
        if (!loaded) ADD_FAILURE() << "cannot load " << keltoModulePath() << ": " << error;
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
