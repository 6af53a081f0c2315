// The effect's side of the editor link: every parameter set reaches the editor's controls, and the
// editor's gestures, sets and learn calls reach the effect and the host.
#include "vst2/KeltoEditorLink.h"

#include "vst2/Kelto.h"

#if KELTO_HAS_EDITOR
#include "vst2/KeltoVstEditor.h"
#endif

// Either thread; the editor only stores values there, so this is safe on the audio thread.
void Kelto::tellEditor(VstInt32 index, float value) {
#if KELTO_HAS_EDITOR
    if (editor) static_cast<KeltoVstEditor*>(editor)->setParameter(index, value);
#else
    (void)index;
    (void)value;
#endif
}

void KeltoEditorLink::parameterChanged(int32_t index, float value) { kelto.tellEditor(index, value); }

float KeltoEditorLink::parameterValue(int32_t index) { return kelto.core().parameter(index); }

ParamState& KeltoEditorLink::parameterState() { return kelto.core().parameterState(); }

void KeltoEditorLink::beginGesture(int32_t index) { kelto.beginEdit(index); }

void KeltoEditorLink::setFromEditor(int32_t index, float value) { kelto.setParameterAutomated(index, value); }

void KeltoEditorLink::endGesture(int32_t index) { kelto.endEdit(index); }

void KeltoEditorLink::setLearnMode(bool on) { kelto.core().setLearnMode(on); }

// The host is not told: the value only shows which parameter the next learned controller drives.
void KeltoEditorLink::aimLearn(int32_t index, float value) { kelto.core().aimLearn(index, value); }

bool KeltoEditorLink::requestWindowSize(int32_t width, int32_t height) { return kelto.sizeWindow(width, height); }
