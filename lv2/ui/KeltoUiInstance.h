// One LV2 UI instance, whichever toolkit the host embeds it with (X11 window, GTK 3 widget): the
// editor, its link to the plug-in through ports and messages, and the host's features read from the
// list it gave. The descriptors in Kelto_ui.so and Kelto_gtkui.so only add how the window is placed.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>

#include "editor/KeltoEditor.h"
#include "lv2/ui/KeltoUiLink.h"

// The features a Kelto UI reads; a feature without its functions counts as absent.
struct KeltoUiFeatures {
    LV2_URID_Map* map = nullptr;
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2_Options_Option* options = nullptr;
};

KeltoUiFeatures readKeltoUiFeatures(const LV2_Feature* const* features);

// The host's ui:scaleFactor: a positive, finite float, else none (0).
float keltoUiScaleFactor(const LV2_Options_Option* options, LV2_URID_Map& map);

// User-interface thread, as everything here. The link outlives the editor that reaches the effect
// through it.
struct KeltoUiInstance {
    KeltoUiInstance(const KeltoUiHost& host, LV2_URID_Map& map) : link(host, map) {}
    KeltoUiLink link;
    std::unique_ptr<KeltoEditor> editor;

    // A closed editor for Kelto's plug-in with the host's scale applied and its size decided (as
    // VST2 hosts ask for it before the window opens); null for another plug-in, without a write
    // function or URID map, or out of memory.
    static std::unique_ptr<KeltoUiInstance> make(const char* pluginUri, LV2UI_Write_Function write,
                                                 LV2UI_Controller controller, const KeltoUiFeatures& found,
                                                 const LV2UI_Resize* resize);

    // Opens the editor on the native parent window and asks the plug-in for what the ports may not
    // show (MIDI control, learn); false when no window opens there.
    bool open(void* parent);
    // Closes the window; the link shows nothing until the next open.
    void close();

    // Control ports carry one float (format 0); the notify port carries the plug-in's messages as
    // atoms. Anything else, or a buffer of the wrong size, is ignored.
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
};
