// The per-user files (the MIDI controller map, the editor's settings): where they live, reading, safe replacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace userdata {

constexpr size_t kLeadingBlockSize = 64;
constexpr size_t kMapSize = 128;
constexpr size_t kFileSize = kLeadingBlockSize + kMapSize;  // no header, version or checksum

// Linux: the folder that holds the file: $XDG_CONFIG_HOME/Kelto, or $HOME/.config/Kelto when
// XDG_CONFIG_HOME is unset, empty or relative. Empty when neither gives an absolute folder.
std::string folderFor(const char* xdgConfigHome, const char* home);
// The folder from the process environment on Linux; on Windows the user's application-data
// folder (CSIDL_APPDATA) followed by \Kelto. Empty when there is none, and on Windows also when
// the file's whole path would not fit in 260 characters (MAX_PATH, terminator included).
std::string folder();
// The file inside a folder given by folder().
std::string fileIn(const std::string& folder);
// Another file of ours, by its bare name, inside a folder given by folder(); empty on Windows when
// the path would not fit in 260 characters.
std::string fileNamed(const std::string& folder, const char* name);

// Creates the folder with every missing parent (on Linux mode 0700 for the ones made here). True
// when it exists as a folder afterwards.
bool makeFolders(const std::string& folder);

// Reads at most `capacity` bytes of a regular file into `buffer`. Returns the number of bytes read,
// or -1 when there is no regular file to open (missing, a folder, a FIFO or pipe, a device, no
// permission). Never blocks on a FIFO.
long readFile(const std::string& path, uint8_t* buffer, size_t capacity);

// Replaces the file's contents with `size` bytes: written to a fresh temporary file in the same
// folder, flushed to disk, then renamed over the file (MoveFileExA on Windows), so a reader sees
// the old or the new contents, never a mix. On any failure the old file stays as it was and the temporary file is
// removed. Something other than a regular file in its place, or a file we may not write, is left
// alone. True when the new contents are in place.
bool replaceFile(const std::string& path, const uint8_t* data, size_t size);

}  // namespace userdata
