// The per-user data file seen from the instance core: the controller map and the leading block, read and written whole.
#include "platform/userdata/UserData.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "plugin/KeltoCore.h"

static_assert(sizeof(KeltoCore::leadingBlock) == userdata::kLeadingBlockSize);
static_assert(sizeof(KeltoCore::midiMap) == userdata::kMapSize);

// User-interface thread, once from the constructor. The file's bytes replace the fields in file
// order as far as the file goes; the rest of each field keeps its initial value.
bool KeltoCore::readUserData() {
    std::string folder = userdata::folder();
    if (folder.empty()) return false;
    userdata::makeFolders(folder);  // an error here shows up as a missing file below

    uint8_t bytes[userdata::kFileSize];
    long count = userdata::readFile(userdata::fileIn(folder), bytes, sizeof bytes);
    if (count < 0) return false;

    size_t total = static_cast<size_t>(count);
    size_t leading = std::min(total, sizeof leadingBlock);
    std::memcpy(leadingBlock, bytes, leading);
    std::memcpy(midiMap, bytes + leading, total - leading);
    return true;
}

// User-interface thread, once from the destructor. The map is saved even when it never changed.
bool KeltoCore::writeUserData() {
    std::string folder = userdata::folder();
    if (folder.empty()) return false;
    userdata::makeFolders(folder);

    uint8_t bytes[userdata::kFileSize];
    std::memcpy(bytes, leadingBlock, sizeof leadingBlock);
    std::memcpy(bytes + sizeof leadingBlock, midiMap, sizeof midiMap);
    return userdata::replaceFile(userdata::fileIn(folder), bytes, sizeof bytes);
}
