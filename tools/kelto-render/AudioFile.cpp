// Stereo reading and safe writing of audio files through libsndfile.
#include "tools/kelto-render/AudioFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

namespace {

constexpr size_t kChunk = 4096;

std::string lowerExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

struct Container {
    const char* extension;
    int format;
    int defaultBits;
    bool hasFloat;
};

constexpr Container kContainers[] = {
    {"wav", SF_FORMAT_WAV, 32, true},
    {"aiff", SF_FORMAT_AIFF, 32, true},
    {"aif", SF_FORMAT_AIFF, 32, true},
    {"flac", SF_FORMAT_FLAC, 24, false},
};

// The process's file-creation mask, read once: umask() can only be read by setting it.
mode_t processUmask() {
    static const mode_t mask = [] {
        mode_t m = umask(022);
        umask(m);
        return m;
    }();
    return mask;
}

// The temporary files being written. Creating and registering one, and renaming or removing and
// unregistering it, each happen under the lock, so the signal thread never misses a file.
std::mutex tempMutex;
std::vector<std::string> tempFiles;

void unregisterTempLocked(const std::string& path) {
    auto it = std::find(tempFiles.begin(), tempFiles.end(), path);
    if (it != tempFiles.end()) tempFiles.erase(it);
}

}  // namespace

void removeTempFilesOnSignal() {
    // The signals are blocked in this thread and so in every thread started after it; one thread
    // of our own waits for them instead of a handler, so that it may take the lock.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread([signals] {
        int received = 0;
        if (sigwait(&signals, &received) != 0) return;
        // The lock stays held until the process is gone: no new temporary file can appear.
        tempMutex.lock();
        for (const std::string& path : tempFiles) unlink(path.c_str());
        // End by the same signal, so that the caller sees how the process ended.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigaction(received, &action, nullptr);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, received);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(received);
    }).detach();
}

void discardTemp(const std::string& tempPath) {
    std::lock_guard<std::mutex> lock(tempMutex);
    unlink(tempPath.c_str());
    unregisterTempLocked(tempPath);
}

bool outputFormatFor(const std::string& path, int bits, OutputFormat& format, std::string& error) {
    std::string ext = lowerExtension(path);
    const Container* container = nullptr;
    for (const Container& c : kContainers)
        if (ext == c.extension) container = &c;
    if (!container) {
        error = "cannot tell the output format of " + path + " (use .wav, .aiff, .aif or .flac)";
        return false;
    }
    if (bits == 0) bits = container->defaultBits;
    int encoding = 0;
    if (bits == 16)
        encoding = SF_FORMAT_PCM_16;
    else if (bits == 24)
        encoding = SF_FORMAT_PCM_24;
    else if (bits == 32 && container->hasFloat)
        encoding = SF_FORMAT_FLOAT;
    else if (bits == 32) {
        error = "FLAC holds at most 24 bits; use --bits 16 or 24 for " + path;
        return false;
    } else {
        error = "--bits must be 16, 24 or 32";
        return false;
    }
    SF_INFO check{};
    check.samplerate = 44100;
    check.channels = 2;
    check.format = container->format | encoding;
    if (!sf_format_check(&check)) {
        error = "libsndfile cannot write " + std::to_string(bits) + "-bit " + ext + " files";
        return false;
    }
    format.sndfileFormat = check.format;
    format.bits = bits;
    return true;
}

StereoReader::~StereoReader() {
    if (file_) sf_close(file_);
}

bool StereoReader::open(const std::string& path, std::string& error) {
    path_ = path;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "cannot read " + path + ": it is a folder";
        return false;
    }
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (!file_) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2) {
        error =
            path + " has " + std::to_string(info.channels) + " channels; only mono and stereo files can be rendered";
        return false;
    }
    if (info.samplerate < 1000 || info.samplerate > 768000) {
        error = path + " has an unusable sample rate of " + std::to_string(info.samplerate) + " Hz";
        return false;
    }
    rate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames > 0 ? static_cast<size_t>(info.frames) : 0;
    return true;
}

bool StereoReader::read(float* left, float* right, size_t count, size_t& got, std::string& error) {
    got = 0;
    while (got < count) {
        size_t want = std::min(kChunk, count - got);
        sf_count_t n = sf_readf_float(file_, interleaved_, static_cast<sf_count_t>(want));
        if (n < 0 || (n == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
            error = "cannot read " + path_ + ": " + sf_strerror(file_);
            return false;
        }
        if (n == 0) break;
        float* l = left + got;
        float* r = right + got;
        if (channels_ == 1) {
            std::copy(interleaved_, interleaved_ + n, l);
            std::copy(interleaved_, interleaved_ + n, r);
        } else {
            for (sf_count_t i = 0; i < n; ++i) {
                l[i] = interleaved_[2 * i];
                r[i] = interleaved_[2 * i + 1];
            }
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

std::string createTempBeside(const std::string& path, int& fd, std::string& error) {
    fd = -1;
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (folder.back() != '/') folder += '/';
    std::string pattern = folder + "." + name + ".partial-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    std::lock_guard<std::mutex> lock(tempMutex);
    fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return "";
    }
    tempFiles.push_back(buffer.data());
    // mkstemp makes the file private; the finished output gets the permissions of a new file.
    fchmod(fd, 0666 & ~processUmask());
    return buffer.data();
}

bool replaceWith(const std::string& tempPath, const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(tempMutex);
    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        unlink(tempPath.c_str());
        unregisterTempLocked(tempPath);
        return false;
    }
    unregisterTempLocked(tempPath);
    return true;
}

StereoWriter::~StereoWriter() {
    discard();
}

void StereoWriter::discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) discardTemp(tempPath_);
    tempPath_.clear();
}

bool StereoWriter::open(const std::string& path, int sampleRate, const OutputFormat& format, std::string& error) {
    path_ = path;
    tempPath_ = createTempBeside(path, fd_, error);
    if (tempPath_.empty()) return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = format.sndfileFormat;
    file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (!file_) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        discard();
        return false;
    }
    // The PEAK chunk carries the time of writing; without it equal renders give equal files.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Integer encodings clip instead of wrapping around when the signal exceeds full scale.
    if (format.bits != 32) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool StereoWriter::write(const float* left, const float* right, size_t count, std::string& error) {
    size_t done = 0;
    while (done < count) {
        size_t n = std::min(kChunk, count - done);
        for (size_t i = 0; i < n; ++i) {
            interleaved_[2 * i] = left[done + i];
            interleaved_[2 * i + 1] = right[done + i];
        }
        if (sf_writef_float(file_, interleaved_, static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
            error = "cannot write " + path_ + ": " + sf_strerror(file_);
            discard();
            return false;
        }
        done += n;
    }
    return true;
}

bool StereoWriter::commit(std::string& error) {
    if (!file_) {
        error = "cannot write " + path_;
        return false;
    }
    int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) {
        error = "cannot write " + path_ + ": " + sf_error_number(closed);
        discard();
        return false;
    }
    // The descriptor's own close reports what the file system could not store.
    const int descriptor = fd_;
    fd_ = -1;
    if (close(descriptor) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        discard();
        return false;
    }
    std::string temp = tempPath_;
    tempPath_.clear();
    return replaceWith(temp, path_, error);
}

}  // namespace render
