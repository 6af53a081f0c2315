// Per-monitor DPI awareness through the system's DPI calls, found at run time: systems without
// them (older Windows, wine) load the module all the same and stay at 96 DPI.
#pragma once

#include <windows.h>

// The DPI of the window (GetDpiForWindow), else of the system (GetDpiForSystem); 0 where neither
// call exists or no window is given and the system cannot tell.
unsigned windowDpi(HWND window);

// While it lives, windows this thread creates are per-monitor DPI aware (version 2 where there is
// one), as children of a host's window of another awareness too; the thread's own awareness and
// hosting behaviour come back afterwards. Does nothing where the calls do not exist.
class PerMonitorDpiScope {
public:
    PerMonitorDpiScope();
    ~PerMonitorDpiScope();

    PerMonitorDpiScope(const PerMonitorDpiScope&) = delete;
    PerMonitorDpiScope& operator=(const PerMonitorDpiScope&) = delete;

private:
    void* previousContext = nullptr;
    int previousHosting = -1;
};
