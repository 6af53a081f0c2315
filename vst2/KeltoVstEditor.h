// The VST2 editor: the host's editor calls (AEffEditor) turned into the format-free editor's.
#pragma once

#include "editor/KeltoEditor.h"
#include "vst2/abi/AEffEditor.h"
#include "vst2/abi/VstTypes.h"

class AudioEffect;
class EffectLink;

// Made by the effect's constructor and deleted by the effect; the host's editor calls arrive on its
// user-interface thread, setParameter on whichever thread set the parameter.
class KeltoVstEditor final : public AEffEditor {
public:
    // For `effect`, which registers it (AudioEffect::setEditor) and deletes it; `link` reaches the
    // effect and must outlive the editor.
    KeltoVstEditor(AudioEffect* effect, EffectLink& link);

    // effEditGetRect: the editor's size in pixels at its scale, in the editor-owned rectangle.
    bool getRect(ERect** rect) override;
    // effEditOpen: `ptr` is the host's window (an X11 Window id, or an HWND).
    bool open(void* ptr) override;
    void close() override;
    bool isOpen() override { return editor.isOpen(); }
    void idle() override;
    bool setKnobMode(VstInt32 mode) override { return editor.setKnobMode(mode); }

    // Any thread: the effect tells of every parameter set.
    void setParameter(VstInt32 index, float value) { editor.setParameter(index, value); }
    KeltoEditor& getEditor() { return editor; }

private:
    // The rectangle follows the editor's scale, which open and idle may change: hosts that keep the
    // rectangle's address read the size of the window as it is.
    void refreshRect();

    KeltoEditor editor;
    ERect rect{0, 0, 0, 0};
};
