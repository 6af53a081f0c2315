// The seed of the random generators: KELTO_SEED when set, else the wall clock.
#include "mod/Rand15.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

uint32_t initialRandomSeed() {
    if (const char* text = std::getenv("KELTO_SEED")) {
        char* end = nullptr;
        errno = 0;
        unsigned long long value = std::strtoull(text, &end, 10);
        if (end != text && *end == 0 && errno == 0) return static_cast<uint32_t>(value);
    }
    return static_cast<uint32_t>(std::time(nullptr));
}
