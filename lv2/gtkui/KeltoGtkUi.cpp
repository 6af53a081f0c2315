// Kelto_gtkui.so: the LV2 UI descriptor of the editor as a GTK 3 widget. The editor's window is an
// X11 child of the widget's own native window, made when the widget is realized and closed when it
// is unrealized; GTK's main loop, the host's, idles it from a timer and from the editor's X
// connection. A GTK 3 host packs the widget itself, so no suil wrapper module is needed (Debian's
// Audacity 3.2.4 points suil at an empty module folder, where no X11 UI can be wrapped).
#include <lv2/ui/ui.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "lv2/KeltoUris.h"
#include "lv2/ui/KeltoUiInstance.h"

// Last: Xlib's macros (Bool, Status) would break the LV2 headers above.
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

namespace {

// The editor idles some 30 to 60 times a second, as the X11 UI's hosts call it.
constexpr guint kIdleMilliseconds = 25;

// Everything runs on GTK's thread (the host's user-interface thread).
struct GtkUi {
    std::unique_ptr<KeltoUiInstance> instance;
    GtkWidget* widget = nullptr;  // our reference keeps it until cleanup, also when the host destroyed it
    guint timer = 0;
    guint connectionWatch = 0;
    LV2UI_Resize resize{};

    void stopIdling() {
        if (timer) g_source_remove(timer);
        if (connectionWatch) g_source_remove(connectionWatch);
        timer = connectionWatch = 0;
    }
};

gboolean onTimer(gpointer data) {
    GtkUi* ui = static_cast<GtkUi*>(data);
    if (ui->instance->editor->isOpen()) ui->instance->editor->idle();
    return G_SOURCE_CONTINUE;
}

gboolean onConnectionReadable(gint, GIOCondition, gpointer data) {
    GtkUi* ui = static_cast<GtkUi*>(data);
    if (ui->instance->editor->isOpen()) ui->instance->editor->idle();
    return G_SOURCE_CONTINUE;
}

void onRealize(GtkWidget* widget, gpointer data) {
    GtkUi* ui = static_cast<GtkUi*>(data);
    GdkWindow* window = gtk_widget_get_window(widget);
    // Only an X11 window can be the editor's parent (not a Wayland one).
    if (!window || !GDK_IS_X11_WINDOW(window) || !gdk_window_ensure_native(window)) return;
    const Window parent = gdk_x11_window_get_xid(window);
    // GTK's requests on this window reach the server before the editor's own connection uses it.
    gdk_display_sync(gdk_window_get_display(window));
    if (!ui->instance->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)))) return;
    ui->timer = g_timeout_add(kIdleMilliseconds, onTimer, ui);
    const int fd = ui->instance->editor->getEventFd();
    if (fd >= 0) ui->connectionWatch = g_unix_fd_add(fd, G_IO_IN, onConnectionReadable, ui);
}

// Before GTK destroys the native window, and the editor's with it.
void onUnrealize(GtkWidget*, gpointer data) {
    GtkUi* ui = static_cast<GtkUi*>(data);
    ui->stopIdling();
    ui->instance->close();
}

// The editor's size in the screen's pixels becomes the widget's size request, which GTK counts in
// its own units: GDK_SCALE of them make one (the editor's window keeps its own pixels).
void requestSize(GtkWidget* widget, int width, int height) {
    const int factor = std::max(1, gtk_widget_get_scale_factor(widget));
    gtk_widget_set_size_request(widget, (width + factor - 1) / factor, (height + factor - 1) / factor);
}

// The editor's size, and a new one when the user picks another scale.
int resizeWidget(LV2UI_Feature_Handle handle, int width, int height) {
    GtkUi* ui = static_cast<GtkUi*>(handle);
    if (!ui->widget || width <= 0 || height <= 0) return 1;
    requestSize(ui->widget, width, height);
    return 0;
}

void cleanup(LV2UI_Handle handle) {
    GtkUi* ui = static_cast<GtkUi*>(handle);
    if (!ui) return;
    ui->stopIdling();
    g_signal_handlers_disconnect_by_data(ui->widget, ui);
    ui->instance->close();
    g_object_unref(ui->widget);
    delete ui;
}

// Null, and nothing left behind, without a URID map, a write function or a GTK widget.
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (!widget) return nullptr;
    std::unique_ptr<GtkUi> ui(new (std::nothrow) GtkUi);
    if (!ui) return nullptr;
    ui->resize.handle = ui.get();
    ui->resize.ui_resize = resizeWidget;
    ui->instance = KeltoUiInstance::make(pluginUri, write, controller, readKeltoUiFeatures(features), &ui->resize);
    if (!ui->instance) return nullptr;
    ui->widget = gtk_drawing_area_new();
    if (!ui->widget) return nullptr;
    g_object_ref_sink(ui->widget);
    const CRect size = ui->instance->editor->getRect();
    requestSize(ui->widget, size.width(), size.height());
    g_signal_connect(ui->widget, "realize", G_CALLBACK(onRealize), ui.get());
    g_signal_connect(ui->widget, "unrealize", G_CALLBACK(onUnrealize), ui.get());
    *widget = ui->widget;
    return ui.release();
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (GtkUi* ui = static_cast<GtkUi*>(handle)) ui->instance->portEvent(port, size, format, buffer);
}

const void* extensionData(const char*) { return nullptr; }

const LV2UI_Descriptor descriptor = {KELTO_GTK_UI_URI, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
