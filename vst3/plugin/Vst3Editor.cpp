// The editor as a VST 3 view.
#include "vst3/plugin/Vst3Editor.h"

namespace vst3shell {

v3::IPlugView* makeEditorView(KeltoVst3&) { return nullptr; }

}  // namespace vst3shell
