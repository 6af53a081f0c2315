// The per-user data file on Linux: its folder from the environment, a non-blocking read, an atomic replace.
#include "platform/userdata/UserData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace userdata {

namespace {

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

bool writeAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; a failure here loses nothing, the new file is in place.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Relative values are ignored, as the base-directory convention asks: a path relative to
// whatever folder the host runs in would scatter the file.
std::string folderFor(const char* xdgConfigHome, const char* home) {
    if (isAbsolute(xdgConfigHome)) return std::string(xdgConfigHome) + "/Kelto";
    if (isAbsolute(home)) return std::string(home) + "/.config/Kelto";
    return {};
}

std::string folder() { return folderFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::string fileIn(const std::string& folder) { return folder + "/Kelto.dat"; }

std::string fileNamed(const std::string& folder, const char* name) { return folder + "/" + name; }

bool makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    // Every prefix that ends before a slash, then the whole path; existing ones are fine.
    for (size_t pos = folder.find('/', 1); pos != std::string::npos; pos = folder.find('/', pos + 1))
        ::mkdir(folder.substr(0, pos).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opened without blocking and checked on the open descriptor, so a FIFO or device that takes
// the file's place between a check and the open can neither block nor be read.
long readFile(const std::string& path, uint8_t* buffer, size_t capacity) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size_t total = 0;
    while (total < capacity) {
        ssize_t n = ::read(fd, buffer + total, capacity - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;  // keep what was read: a short file fills the fields as far as it goes
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    ::close(fd);
    return static_cast<long>(total);
}

bool replaceFile(const std::string& path, const uint8_t* data, size_t size) {
    // A link (say from a dotfile manager) keeps pointing at the file: the file it names is
    // replaced, not the link. A dangling link is left alone.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) return false;
        target = resolved;
        std::free(resolved);
    }

    bool hadFile = false;
    if (::stat(target.c_str(), &st) == 0) {
        // Not ours to replace: a folder, FIFO or device in the file's place, or a file the user
        // made read-only.
        if (!S_ISREG(st.st_mode)) return false;
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
        hadFile = true;
    } else if (errno != ENOENT) {
        return false;
    }

    std::string folder = parentOf(target);
    std::string pattern = folder + "/.Kelto.dat.XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;

    bool ok = writeAll(fd, data, size);
    if (ok && hadFile) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temporary.data(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.data());
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace userdata
