// The editor as a VST 3 view: the format-free editor embedded in the host's window, its X events
// and redraws carried by the host's run loop (Linux) or its message loop (Windows).
#pragma once

#include <cstdint>

#include "vst3/View.h"

class KeltoCore;

namespace vst3shell {

class KeltoVst3;

// The instance's side of its editor, for the instance's whole life: the core's parameter observer
// (which passes sets on to the editor's controls from any thread) and the link the editor reaches
// the instance and the host through. The editor itself is made at the first view (user-interface
// thread), not with the instance, so hosts that never show it pay nothing for it.
class EditorSide;

// Made by the instance's constructor and deleted by its destructor; null in a build without the
// editor.
EditorSide* makeEditorSide(KeltoVst3& instance);
void deleteEditorSide(EditorSide* side);

// createView: a new view (one reference, the caller's); null without an editor, and while another
// view of the instance exists (one editor, one window).
v3::IPlugView* makeEditorView(EditorSide* side);

}  // namespace vst3shell
