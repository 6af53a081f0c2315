// Opening a plug-in module and finding its symbols, the same way on every system our hosts run on:
// dlopen on Linux, LoadLibraryA on Windows.
#pragma once

#include <string>

namespace module_loader {

// The module's handle, or null with the loader's reason in `error` (when given).
void* open(const std::string& path, std::string* error);
// The symbol's address, or null when the module has none of that name (or `handle` is null).
void* find(void* handle, const char* name);
// Closes what open gave; null is allowed.
void close(void* handle);

}  // namespace module_loader
