// The module's entry state, which the factories consult: init and deinit may come more than once.
#pragma once

#include "clap/abi/ClapPresets.h"

namespace kelto_clap {

// True between a host's first init and its matching last deinit.
bool entryInitialised();

extern const clap::PresetDiscoveryFactory kPresetDiscoveryFactory;

}  // namespace kelto_clap
