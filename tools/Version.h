// The version every tool prints for --version: the project's own, handed in by the build.
#pragma once

#include <cstdio>
#include <cstring>

#ifndef KELTO_VERSION
#error "the build defines KELTO_VERSION"
#endif

namespace tools {

inline constexpr const char* kVersion = KELTO_VERSION;

// True when the command line is just `--version`, which tools answer before anything else.
inline bool asksForVersion(int argc, const char* const* argv) {
    return argc == 2 && argv[1] && std::strcmp(argv[1], "--version") == 0;
}

// "NAME VERSION" on one line, as help2man and packaging scripts read it; returns the exit status.
inline int printVersion(const char* name) {
    std::printf("%s %s\n", name, kVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tools
