// Kelto_ui.so: the LV2 UI descriptor, the editor embedded in the host's X11 window as a child.
#include <lv2/ui/ui.h>

#include <cstring>
#include <memory>

#include "lv2/KeltoUris.h"
#include "lv2/ui/KeltoUiInstance.h"

namespace {

// User-interface thread, as every function below. Null, and nothing left behind, without a URID
// map, a parent window, a write function or a window that opens on the parent.
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (!widget) return nullptr;
    const KeltoUiFeatures found = readKeltoUiFeatures(features);
    if (!found.parent) return nullptr;
    std::unique_ptr<KeltoUiInstance> ui = KeltoUiInstance::make(pluginUri, write, controller, found, found.resize);
    if (!ui || !ui->open(found.parent)) return nullptr;
    *widget = reinterpret_cast<LV2UI_Widget>(ui->editor->getWindow());
    return ui.release();
}

void cleanup(LV2UI_Handle handle) {
    KeltoUiInstance* ui = static_cast<KeltoUiInstance*>(handle);
    if (!ui) return;
    ui->close();
    delete ui;
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (KeltoUiInstance* ui = static_cast<KeltoUiInstance*>(handle)) ui->portEvent(port, size, format, buffer);
}

// Non-zero once the window is gone (the host destroyed its parent): nothing is left to idle.
int idle(LV2UI_Handle handle) {
    KeltoUiInstance* ui = static_cast<KeltoUiInstance*>(handle);
    if (!ui || !ui->editor) return 1;
    ui->editor->idle();
    return ui->editor->isOpen() ? 0 : 1;
}

const LV2UI_Idle_Interface idleInterface = {idle};

const void* extensionData(const char* uri) {
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor descriptor = {KELTO_UI_URI, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
