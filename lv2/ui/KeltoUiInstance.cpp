// The toolkit-independent part of a Kelto LV2 UI instance: features, the editor's scale and size,
// opening on a parent, port events.
#include "lv2/ui/KeltoUiInstance.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>
#include <new>

#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUris.h"

// Walks the host's array up to its null entry; a null array leaves every field null. If a URI
// comes twice, the later entry wins.
KeltoUiFeatures readKeltoUiFeatures(const LV2_Feature* const* features) {
    KeltoUiFeatures found;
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
    // Later code calls through these pointers after testing at most the pointer itself, so a
    // struct without its function must become null here.
    if (found.map && !found.map->map) found.map = nullptr;
    if (found.resize && !found.resize->ui_resize) found.resize = nullptr;
    if (found.touch && !found.touch->touch) found.touch = nullptr;
    return found;
}

// The first entry with this key in the instance context decides: a wrong type or size gives 0
// without searching further.
float keltoUiScaleFactor(const LV2_Options_Option* options, LV2_URID_Map& map) {
    if (!options) return 0.0f;
    const LV2_URID key = map.map(map.handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map.map(map.handle, LV2_ATOM__Float);
    // The list ends at an entry whose key and value are both zero; a zero key with a value does
    // not stop the walk.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        if (o->key != key || o->context != LV2_OPTIONS_INSTANCE) continue;
        if (o->type != floatType || o->size != sizeof(float) || !o->value) return 0.0f;
        float scale;
        std::memcpy(&scale, o->value, sizeof scale);
        return std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
    }
    return 0.0f;
}

std::unique_ptr<KeltoUiInstance> KeltoUiInstance::make(const char* pluginUri, LV2UI_Write_Function write,
                                                       LV2UI_Controller controller, const KeltoUiFeatures& found,
                                                       const LV2UI_Resize* resize) {
    // Must precede the construction below, which dereferences the map.
    if (!pluginUri || std::strcmp(pluginUri, KELTO_URI) != 0 || !write || !found.map) return nullptr;
    KeltoUiHost host;
    host.write = write;
    host.controller = controller;
    host.touch = found.touch;
    host.resize = resize;
    // The link is built with the instance, before the editor that takes a reference to it; an
    // early return frees both.
    std::unique_ptr<KeltoUiInstance> ui(new (std::nothrow) KeltoUiInstance(host, *found.map));
    if (!ui) return nullptr;
    ui->editor.reset(new (std::nothrow) KeltoEditor(ui->link));
    if (!ui->editor) return nullptr;
    // Set before getRect, so that the size is worked out at this scale; 0 stands for no scale from
    // the host.
    ui->editor->setHostScale(keltoUiScaleFactor(found.options, *found.map));
    // The size is decided now, as VST2 hosts ask for it; should the editor settle on another scale
    // on the parent window, it asks for that size itself while opening.
    ui->editor->getRect();
    return ui;
}

bool KeltoUiInstance::open(void* parent) {
    // The link counts every size request, even one the host cannot serve. A count going from 0 to
    // 1 during open means the editor has asked already; 0 and still 0 means the size is sent
    // below.
    const int requestsBefore = link.windowSizeRequests();
    if (!parent || !editor->open(parent)) return false;
    link.attach(editor.get());
    // Otherwise the window's size is announced here.
    if (link.windowSizeRequests() == requestsBefore) {
        const CRect size = editor->getRect();
        link.requestWindowSize(size.width(), size.height());
    }
    // Comes after attach, so that the answers reach the editor and not the mirror alone.
    link.requestState();
    return true;
}

void KeltoUiInstance::close() {
    // Detached first, so that no value or learn state is passed to an editor whose window is
    // closing.
    link.attach(nullptr);
    editor->close();
}

void KeltoUiInstance::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (!buffer) return;
    if (format == 0) {
        if (size != sizeof(float)) return;
        float value;
        std::memcpy(&value, buffer, sizeof value);
        // The link drops ports outside the parameter range.
        link.portValue(port, value);
        return;
    }
    if (port == kPortNotify && format == link.eventTransferUrid()) link.notifyAtom(buffer, size);
}
