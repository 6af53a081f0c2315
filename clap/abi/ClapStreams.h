// Our declarations of CLAP's byte streams, through which state is saved and loaded.
#pragma once

#include <cstdint>

namespace clap {

// Either call may move fewer bytes than asked. Read answers the count read, 0 at the end, -1 on error.
struct InputStream {
    void* context;
    int64_t (*read)(const InputStream* stream, void* buffer, uint64_t size);
};

// Write answers the count written, -1 on error.
struct OutputStream {
    void* context;
    int64_t (*write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

}  // namespace clap
