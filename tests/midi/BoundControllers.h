// Test helper: which controllers an instance's map binds, found by sending each one.
#pragma once

#include <vector>

#include "tools/host/PluginHost.h"

namespace midi_test {

// Controllers whose control change reached a parameter, in controller order.
inline std::vector<int> boundControllers(host::HostedEffect& fx) {
    std::vector<int> bound;
    for (int controller = 0; controller < 128; ++controller) {
        fx.clearCalls();
        fx.sendMidi(0xB0, static_cast<uint8_t>(controller), 127);
        if (!fx.calls(audioMasterAutomate).empty()) bound.push_back(controller);
    }
    fx.clearCalls();
    return bound;
}

}  // namespace midi_test
