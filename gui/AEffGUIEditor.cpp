// The toolkit's editor base: registration with the effect and the frame's idle processing.
#include "gui/AEffGUIEditor.h"

#include "gui/CFrame.h"
#include "vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
    if (effect) effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() { delete frame; }

bool AEffGUIEditor::getRect(ERect** result) {
    if (!result) return false;
    *result = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr) {
    AEffEditor::open(ptr);
    return true;
}

void AEffGUIEditor::close() {
    delete frame;
    frame = nullptr;
    AEffEditor::close();
}

void AEffGUIEditor::idle() {
    if (!frame || inIdle) return;
    inIdle = true;
    frame->idle();
    inIdle = false;
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
    knobMode = mode;
    return true;
}

bool AEffGUIEditor::isParameter(VstInt32 index) const {
    return effect && index >= 0 && index < effect->getAeffect()->numParams;
}

void AEffGUIEditor::beginEdit(VstInt32 index) {
    if (isParameter(index)) effect->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index) {
    if (isParameter(index)) effect->endEdit(index);
}
