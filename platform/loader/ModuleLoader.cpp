// The system's module loader behind our hosts' plug-in loading.
#include "platform/loader/ModuleLoader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace module_loader {

#ifdef _WIN32
// Wraps the system's loader in three calls with one version per platform: open gives an opaque
// handle, find looks up names in it, and close gives it back. Addresses obtained from find must
// not be used once the module is unloaded.
void* open(const std::string& path, std::string* error) {
    HMODULE handle = LoadLibraryA(path.c_str());
    if (!handle && error) *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(handle);
}

void* find(void* handle, const char* name) {
    return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}

void close(void* handle) {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* open(const std::string& path, std::string* error) {
    // RTLD_NOW resolves undefined symbols here, so a missing function fails the open and not a
    // later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char* text = dlerror();
        *error = text ? text : "dlopen failed";
    }
    return handle;
}

void* find(void* handle, const char* name) { return handle ? dlsym(handle, name) : nullptr; }

void close(void* handle) {
    if (handle) dlclose(handle);
}
#endif

}  // namespace module_loader
