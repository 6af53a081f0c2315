// The desktop's density on X11: GDK_SCALE from the environment, Xft.dpi from the server's resources.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>

#include "gui/ScaleChoice.h"

namespace {

// Xft.dpi as the desktop (xrdb, the settings daemon) published it on the root window; empty when
// there is no server or no such resource.
std::string xftDpi() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return {};
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    std::string found;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr && value.size > 0)
                found.assign(value.addr, strnlen(value.addr, value.size));
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return found;
}

}  // namespace

DesktopScale readDesktopScale(void* /*parentWindow*/) {
    DesktopScale desktop;
    if (const char* gdk = std::getenv("GDK_SCALE")) desktop.gdkScale = gdk;
    desktop.xftDpi = xftDpi();
    return desktop;
}
