// The effect's side of the editor link: every parameter set reaches the editor's controls.
#include "plugin/Kelto.h"

#if KELTO_HAS_EDITOR
#include "editor/KeltoEditor.h"
#endif

// Either thread; the editor only stores values there, so this is safe on the audio thread.
void Kelto::tellEditor(VstInt32 index, float value) {
#if KELTO_HAS_EDITOR
    if (editor) static_cast<KeltoEditor*>(editor)->setParameter(index, value);
#else
    (void)index;
    (void)value;
#endif
}
