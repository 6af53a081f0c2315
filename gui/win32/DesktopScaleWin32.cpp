// The desktop's density on Windows: the DPI of the host's window, where the system can tell it.
#include <windows.h>

#include "gui/ScaleChoice.h"
#include "gui/win32/DpiAwareness.h"

DesktopScale readDesktopScale(void* parentWindow) {
    DesktopScale desktop;
    desktop.windowDpi = static_cast<double>(windowDpi(static_cast<HWND>(parentWindow)));
    return desktop;
}
