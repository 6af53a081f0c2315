// The per-user controller file seen from the instance: the controller map and the leading block, read and written whole.
#include "platform/userdata/UserData.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/KeltoCore.h"

// User-interface thread, once at the shell's construction. The file's bytes replace the fields in
// file order as far as the file goes; the rest of each field keeps its initial value.
bool KeltoCore::readControllerFile() {
    static_assert(sizeof leadingBlock_ == userdata::kLeadingBlockSize);
    static_assert(sizeof midiMap_ == userdata::kMapSize);
    std::string folder = userdata::folder();
    if (folder.empty()) return false;
    userdata::makeFolders(folder);  // an error here shows up as a missing file below

    uint8_t bytes[userdata::kFileSize];
    long count = userdata::readFile(userdata::fileIn(folder), bytes, sizeof bytes);
    if (count < 0) return false;

    size_t total = static_cast<size_t>(count);
    size_t leading = std::min(total, sizeof leadingBlock_);
    std::memcpy(leadingBlock_, bytes, leading);
    std::memcpy(midiMap_, bytes + leading, total - leading);
    return true;
}

// User-interface thread, once at the shell's destruction. The map is saved even when it never changed.
bool KeltoCore::writeControllerFile() {
    std::string folder = userdata::folder();
    if (folder.empty()) return false;
    userdata::makeFolders(folder);

    uint8_t bytes[userdata::kFileSize];
    std::memcpy(bytes, leadingBlock_, sizeof leadingBlock_);
    std::memcpy(bytes + sizeof leadingBlock_, midiMap_, sizeof midiMap_);
    return userdata::replaceFile(userdata::fileIn(folder), bytes, sizeof bytes);
}
