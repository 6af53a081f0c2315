// Kelto_ui.so: the LV2 UI descriptor, the editor embedded in the host's X11 window as a child.
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "editor/KeltoEditor.h"
#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUris.h"
#include "lv2/ui/KeltoUiLink.h"

namespace {

// One UI instance: the link outlives the editor that reaches the effect through it.
struct KeltoUi {
    KeltoUi(const KeltoUiHost& host, LV2_URID_Map& map) : link(host, map) {}
    KeltoUiLink link;
    std::unique_ptr<KeltoEditor> editor;
};

struct HostFeatures {
    LV2_URID_Map* map = nullptr;
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2_Options_Option* options = nullptr;
};

HostFeatures readFeatures(const LV2_Feature* const* features) {
    HostFeatures found;
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        const LV2_Feature& feature = **f;
        if (!feature.URI) continue;
        if (std::strcmp(feature.URI, LV2_URID__map) == 0)
            found.map = static_cast<LV2_URID_Map*>(feature.data);
        else if (std::strcmp(feature.URI, LV2_UI__parent) == 0)
            found.parent = feature.data;
        else if (std::strcmp(feature.URI, LV2_UI__resize) == 0)
            found.resize = static_cast<const LV2UI_Resize*>(feature.data);
        else if (std::strcmp(feature.URI, LV2_UI__touch) == 0)
            found.touch = static_cast<const LV2UI_Touch*>(feature.data);
        else if (std::strcmp(feature.URI, LV2_OPTIONS__options) == 0)
            found.options = static_cast<const LV2_Options_Option*>(feature.data);
    }
    // A feature without its functions counts as absent.
    if (found.map && !found.map->map) found.map = nullptr;
    if (found.resize && !found.resize->ui_resize) found.resize = nullptr;
    if (found.touch && !found.touch->touch) found.touch = nullptr;
    return found;
}

// The host's ui:scaleFactor: a positive, finite float, else none (0).
float scaleFactor(const LV2_Options_Option* options, LV2_URID_Map& map) {
    if (!options) return 0.0f;
    const LV2_URID key = map.map(map.handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map.map(map.handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        if (o->key != key || o->context != LV2_OPTIONS_INSTANCE) continue;
        if (o->type != floatType || o->size != sizeof(float) || !o->value) return 0.0f;
        float scale;
        std::memcpy(&scale, o->value, sizeof scale);
        return std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
    }
    return 0.0f;
}

// User-interface thread, as every function below. Null, and nothing left behind, without a URID
// map, a parent window, a write function or a window that opens on the parent.
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (!pluginUri || std::strcmp(pluginUri, KELTO_URI) != 0 || !write || !widget) return nullptr;
    const HostFeatures found = readFeatures(features);
    if (!found.map || !found.parent) return nullptr;

    KeltoUiHost host;
    host.write = write;
    host.controller = controller;
    host.touch = found.touch;
    host.resize = found.resize;

    std::unique_ptr<KeltoUi> ui(new (std::nothrow) KeltoUi(host, *found.map));
    if (!ui) return nullptr;
    ui->editor.reset(new (std::nothrow) KeltoEditor(ui->link));
    if (!ui->editor) return nullptr;
    ui->editor->setHostScale(scaleFactor(found.options, *found.map));
    // The size is asked for before the window opens, as VST2 hosts ask, so the editor decides its
    // scale then; should it settle on another one on the parent window, it asks for that size
    // itself while opening. Otherwise the window's size is announced here.
    ui->editor->getRect();
    if (!ui->editor->open(found.parent)) return nullptr;
    ui->link.attach(ui->editor.get());
    *widget = reinterpret_cast<LV2UI_Widget>(ui->editor->getWindow());
    if (ui->link.windowSizeRequests() == 0) {
        const CRect size = ui->editor->getRect();
        ui->link.requestWindowSize(size.width(), size.height());
    }
    // The ports may not show what the plug-in holds (MIDI control, learn): it answers with its own.
    ui->link.requestState();
    return ui.release();
}

void cleanup(LV2UI_Handle handle) {
    KeltoUi* ui = static_cast<KeltoUi*>(handle);
    if (!ui) return;
    ui->link.attach(nullptr);
    ui->editor.reset();  // closes the window first
    delete ui;
}

// Control ports carry one float (format 0); the notify port carries the plug-in's messages as
// atoms. Anything else, or a buffer of the wrong size, is ignored.
void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    KeltoUi* ui = static_cast<KeltoUi*>(handle);
    if (!ui || !buffer) return;
    if (format == 0) {
        if (size != sizeof(float)) return;
        float value;
        std::memcpy(&value, buffer, sizeof value);
        ui->link.portValue(port, value);
        return;
    }
    if (port == kPortNotify && format == ui->link.eventTransferUrid()) ui->link.notifyAtom(buffer, size);
}

// Non-zero once the window is gone (the host destroyed its parent): nothing is left to idle.
int idle(LV2UI_Handle handle) {
    KeltoUi* ui = static_cast<KeltoUi*>(handle);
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
