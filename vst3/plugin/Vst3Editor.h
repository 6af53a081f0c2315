// The editor as a VST 3 view: the format-free editor embedded in the host's window.
#pragma once

#include "vst3/View.h"

namespace vst3shell {

class KeltoVst3;

// A new view on `instance` (one reference, the caller's); null when the module has no editor.
v3::IPlugView* makeEditorView(KeltoVst3& instance);

}  // namespace vst3shell
