// The X server is shared by every test process and the pointer with it: a test that puts a window
// on the screen and moves the pointer holds this lock meanwhile, so no other test's window or
// pointer gets in its way.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

class ScreenLock {
public:
    explicit ScreenLock(const std::string& display) {
        std::string name = "/tmp/kelto-editor-test";
        for (char c : display) name += (c == ':' || c == '/' || c == '.') ? '_' : c;
        // Close-on-exec: a child that outlived its test would hold the lock for every other test.
        fd = ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) ::flock(fd, LOCK_EX);
    }
    ~ScreenLock() {
        if (fd >= 0) {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    }
    ScreenLock(const ScreenLock&) = delete;
    ScreenLock& operator=(const ScreenLock&) = delete;

private:
    int fd = -1;
};
