// The DPI calls of user32 looked up by name, so the module needs none of them to load.
#include "gui/win32/DpiAwareness.h"

#include <cstdint>

namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using GetDpiForSystemCall = UINT(WINAPI*)();
using SetThreadDpiAwarenessContextCall = void*(WINAPI*)(void*);
using SetThreadDpiHostingBehaviorCall = int(WINAPI*)(int);

// The values of DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE(_V2) and DPI_HOSTING_BEHAVIOR_MIXED.
void* const kPerMonitorAwareV2 = reinterpret_cast<void*>(static_cast<intptr_t>(-4));
void* const kPerMonitorAware = reinterpret_cast<void*>(static_cast<intptr_t>(-3));
constexpr int kMixedHosting = 1;

template <typename Call>
Call user32Call(const char* name) {
    // Takes no reference on the module, so there is nothing to free.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!user32) return nullptr;
    // A name the system lacks comes out as null, which every caller tests before calling.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

unsigned windowDpi(HWND window) {
    if (window) {
        if (auto forWindow = user32Call<GetDpiForWindowCall>("GetDpiForWindow")) {
            // A zero, as for a handle that is no longer a window, falls through to the system's
            // DPI.
            if (const UINT dpi = forWindow(window)) return dpi;
        }
    }
    if (auto forSystem = user32Call<GetDpiForSystemCall>("GetDpiForSystem")) return forSystem();
    return 0;
}

PerMonitorDpiScope::PerMonitorDpiScope() {
    if (auto hosting = user32Call<SetThreadDpiHostingBehaviorCall>("SetThreadDpiHostingBehavior"))
        previousHosting = hosting(kMixedHosting);
    if (auto awareness = user32Call<SetThreadDpiAwarenessContextCall>("SetThreadDpiAwarenessContext")) {
        previousContext = awareness(kPerMonitorAwareV2);
        // A system that knows only the first version refuses V2 with null and changes nothing. If
        // both are refused, previousContext stays null and the destructor has no context to
        // restore.
        if (!previousContext) previousContext = awareness(kPerMonitorAware);
    }
}

// Undoes the constructor's two steps in reverse order, on the same thread, since both settings
// belong to the thread.
PerMonitorDpiScope::~PerMonitorDpiScope() {
    if (previousContext) {
        if (auto awareness = user32Call<SetThreadDpiAwarenessContextCall>("SetThreadDpiAwarenessContext"))
            awareness(previousContext);
    }
    // Zero is a real previous behaviour and has to be restored; only the negative value means
    // nothing was changed.
    if (previousHosting >= 0) {
        if (auto hosting = user32Call<SetThreadDpiHostingBehaviorCall>("SetThreadDpiHostingBehavior"))
            hosting(previousHosting);
    }
}
