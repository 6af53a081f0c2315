// The VST2 editor adapter: the ERect and the window calls.
#include "vst2/KeltoVstEditor.h"

KeltoVstEditor::KeltoVstEditor(AudioEffect* effect, EffectLink& link) : AEffEditor(effect), editor(link) {}

void KeltoVstEditor::refreshRect() {
    const CRect size = editor.getRect();
    rect = ERect{static_cast<VstInt16>(size.top), static_cast<VstInt16>(size.left), static_cast<VstInt16>(size.bottom),
                 static_cast<VstInt16>(size.right)};
}

// The rectangle stays valid for the editor's life, so hosts may ask before and after open.
bool KeltoVstEditor::getRect(ERect** result) {
    if (!result) return false;
    refreshRect();
    *result = &rect;
    return true;
}

bool KeltoVstEditor::open(void* ptr) {
    AEffEditor::open(ptr);
    const bool opened = editor.open(ptr);
    refreshRect();
    if (opened) return true;
    AEffEditor::close();
    return false;
}

void KeltoVstEditor::idle() {
    editor.idle();
    refreshRect();
}

void KeltoVstEditor::close() {
    editor.close();
    AEffEditor::close();
}
