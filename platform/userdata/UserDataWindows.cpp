// The per-user data file on Windows: the application-data folder from the shell, a plain read, an atomic replace.
#include "platform/userdata/UserData.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>

namespace userdata {

namespace {

// MAX_PATH counts the terminator: the longest path the ANSI calls take has 259 characters.
constexpr size_t kPathLimit = MAX_PATH;
constexpr char kFolderName[] = "\\Kelto";
constexpr char kFileName[] = "\\Kelto.dat";

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool writeAll(HANDLE file, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(size - done);
        if (!WriteFile(file, data + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

// Not used on Windows, where the shell knows the folder; kept so the interface is the same.
std::string folderFor(const char*, const char*) { return {}; }

std::string folder() {
    char appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return {};
    if (appData[0] == '\0') return {};
    std::string result = std::string(appData) + kFolderName;
    // A path the ANSI file calls would cut short is neither read nor written.
    if (result.size() + sizeof kFileName - 1 >= kPathLimit) return {};
    return result;
}

std::string fileIn(const std::string& folder) { return folder + kFileName; }

std::string fileNamed(const std::string& folder, const char* name) {
    std::string path = folder + "\\" + name;
    if (path.size() >= kPathLimit) return {};
    return path;
}

bool makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    // Makes every missing parent; "already exists" and real failures alike are judged below.
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    return isFolder(folder);
}

long readFile(const std::string& path, uint8_t* buffer, size_t capacity) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    // A folder cannot be opened this way; a pipe or a device could, and is not ours to read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return -1;
    }
    size_t total = 0;
    while (total < capacity) {
        DWORD got = 0;
        DWORD chunk = static_cast<DWORD>(capacity - total);
        if (!ReadFile(file, buffer + total, chunk, &got, nullptr) || got == 0) break;  // keep what was read
        total += got;
    }
    CloseHandle(file);
    return static_cast<long>(total);
}

bool replaceFile(const std::string& path, const uint8_t* data, size_t size) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Not ours to replace: a folder in the file's place, or a file the user made read-only.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
    } else {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    }

    // A name of our own beside the file: the process and a counter keep two instances (or two
    // processes) from sharing one; CREATE_NEW makes sure nothing there is overwritten.
    static std::atomic<unsigned> counter{0};
    char name[32];
    std::snprintf(name, sizeof name, "\\Kelto.dat.%lx.%x.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                  counter.fetch_add(1, std::memory_order_relaxed));
    std::string temporary = parentOf(path) + name;
    if (temporary.size() >= kPathLimit) return false;

    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = writeAll(file, data, size);
    if (ok) ok = FlushFileBuffers(file) != 0;
    if (!CloseHandle(file)) ok = false;
    if (ok) ok = MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace userdata
