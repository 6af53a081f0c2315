// The state extension: the core's state blob through the host's streams, which may move fewer bytes than asked.
#include <cstdint>

#include "clap/ClapInstance.h"

namespace kelto_clap {

// Main thread. The blob goes out in as many writes as the stream needs; an error or a stream
// that takes nothing ends the save as failed.
bool ClapInstance::saveState(const clap::OutputStream* stream) const {
    if (!stream || !stream->write || !onMainThread()) return false;
    uint8_t blob[ShellCore::kStateSize];
    const size_t size = core.saveState(blob, sizeof blob);
    if (size == 0) return false;
    for (size_t done = 0; done < size;) {
        const int64_t wrote = stream->write(stream, blob + done, size - done);
        if (wrote <= 0 || static_cast<uint64_t>(wrote) > size - done) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Main thread. Reads to the stream's end (one byte more than a state holds tells a longer, foreign
// stream); a stream error or a blob the core refuses leaves every value as it was.
bool ClapInstance::loadState(const clap::InputStream* stream) {
    if (!stream || !stream->read || !onMainThread()) return false;
    uint8_t blob[ShellCore::kStateSize + 1];
    size_t total = 0;
    while (total < sizeof blob) {
        const int64_t got = stream->read(stream, blob + total, sizeof blob - total);
        if (got < 0 || static_cast<uint64_t>(got) > sizeof blob - total) return false;
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    if (total > ShellCore::kStateSize) return false;
    if (core.loadState(blob, total) != StateResult::loaded) return false;
    tellHostValuesChanged();
    return true;
}

}  // namespace kelto_clap
