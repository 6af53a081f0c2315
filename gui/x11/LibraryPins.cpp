// Marks the already loaded drawing libraries as never to be unloaded.
#include "gui/x11/LibraryPins.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The libraries the toolkit's drawing brings into the process, by their run-time names.
constexpr const char* kPinnedLibraries[] = {"libcairo.so.2", "libpixman-1.so.0", "libfontconfig.so.1",
                                            "libfreetype.so.6"};

}  // namespace

// Also at load time: the libraries' own start-up (pixman's) allocates already, so they must stay
// even if no editor is ever made.
__attribute__((constructor)) void keepDrawingLibrariesLoaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : kPinnedLibraries) {
            // RTLD_NOLOAD: only libraries that are already there; the handle's reference stays.
            dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    });
}
