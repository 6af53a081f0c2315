// Stereo reading and safe writing of audio files through libsndfile.
#include "tools/kelto-render/AudioFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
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

// libsndfile counts only the frames a cut-off WAV or AIFF file still holds; its log of the header
// tells the audio chunk's declared length and the one the file has room for ("data : 99764 (should
// be 56)", for AIFF the two frame counts). "" when the audio chunk is whole, else the two lengths in words. A declared length of
// 0 or 0xFFFFFFFF is the mark of a file written as a stream, whose length was never filled in.
std::string missingAudioData(SNDFILE* file) {
    char log[8192] = {0};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    const std::string text = log;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // AIFF: the frame count of the header against the one its sound data has room for.
        unsigned long long frames = 0;
        if (std::sscanf(line.c_str(), "*** Frame count read from 'COMM' chunk (%llu)", &frames) == 1) {
            const size_t next = text.find("(", end);
            unsigned long long present = 0;
            if (next != std::string::npos && std::sscanf(text.c_str() + next, "(%llu)", &present) == 1 &&
                present < frames)
                return "its audio data has " + std::to_string(present) + " of " + std::to_string(frames) + " frames";
            continue;
        }
        if (line.rfind("data ", 0) != 0 && line.rfind("SSND ", 0) != 0) continue;
        unsigned long long declared = 0, present = 0;
        if (std::sscanf(line.c_str(), "%*4s : %llu (should be %llu)", &declared, &present) != 2) continue;
        if (declared == 0 || declared == 0xFFFFFFFFull || present >= declared) continue;
        return "its audio data has " + std::to_string(present) + " of " + std::to_string(declared) + " bytes";
    }
    return "";
}

// Writes all `size` bytes at the descriptor's position; false with the reason.
bool writeAll(int fd, const void* bytes, size_t size, std::string& error) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A WAV file's sizes are 32-bit: its data stays below 4 GiB.
constexpr uint64_t kMaxFloatWavData = 0xFFFFFFFFull - 64;

bool tooLong(std::string& error) {
    error = "a WAV file holds at most 4 GiB of samples; write .flac or .aiff, or fewer bits";
    return false;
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
    if (const std::string missing = missingAudioData(file_); !missing.empty()) {
        error = path + " is shorter than its header declares (" + missing + "): the file is truncated or damaged";
        return false;
    }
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
    if (format.sndfileFormat == (SF_FORMAT_WAV | SF_FORMAT_FLOAT)) {
        floatWav_ = true;
        rate_ = sampleRate;
        if (!writeFloatWavHeader(0, error)) {
            discard();
            return false;
        }
        return true;
    }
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
    clips_ = format.bits != 32;
    if (clips_) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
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
        if (clips_) {
            for (size_t i = 0; i < 2 * n; ++i) {
                const float level = std::fabs(interleaved_[i]);
                if (level > 1.0f) ++clipped_;
                if (level > peak_) peak_ = level;
            }
        }
        if (floatWav_) {
            if (!writeAll(fd_, interleaved_, 2 * n * sizeof(float), error) ||
                !(dataBytes_ + 2 * n * sizeof(float) <= kMaxFloatWavData || tooLong(error))) {
                error = "cannot write " + path_ + ": " + error;
                discard();
                return false;
            }
            dataBytes_ += 2 * n * sizeof(float);
        } else if (sf_writef_float(file_, interleaved_, static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
            error = "cannot write " + path_ + ": " + sf_strerror(file_);
            discard();
            return false;
        }
        done += n;
    }
    return true;
}

// The header of a 32-bit float WAV as readers expect it of a format other than integer PCM: a
// format chunk of 18 bytes whose last field says that no extension follows, and a fact chunk with
// the length in frames. libsndfile writes the format chunk without that field, and its extensible
// form makes sox warn as well, so this one file type is written here; the samples are the host's
// little-endian floats as they are.
bool StereoWriter::writeFloatWavHeader(uint64_t dataBytes, std::string& error) {
    static_assert(std::endian::native == std::endian::little, "float WAV samples are written as they lie in memory");
    unsigned char header[kFloatWavHeader];
    size_t at = 0;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at++] = static_cast<unsigned char>(value >> (8 * i));
    };
    auto tag = [&](const char* four) {
        for (int i = 0; i < 4; ++i) header[at++] = static_cast<unsigned char>(four[i]);
    };
    const auto data = static_cast<uint32_t>(dataBytes);
    tag("RIFF");
    put(static_cast<uint32_t>(kFloatWavHeader - 8) + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(18, 4);
    put(3, 2);  // IEEE float
    put(2, 2);  // channels
    put(static_cast<uint32_t>(rate_), 4);
    put(static_cast<uint32_t>(rate_) * 8, 4);  // bytes per second
    put(8, 2);                                 // bytes per frame
    put(32, 2);                                // bits per sample
    put(0, 2);                                 // no extension
    tag("fact");
    put(4, 4);
    put(data / 8, 4);  // frames
    tag("data");
    put(data, 4);
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!writeAll(fd_, header, sizeof header, error)) return false;
    if (::lseek(fd_, 0, SEEK_END) < 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool StereoWriter::commit(std::string& error) {
    if (floatWav_ && fd_ >= 0) {
        if (!writeFloatWavHeader(dataBytes_, error)) {
            error = "cannot write " + path_ + ": " + error;
            discard();
            return false;
        }
    } else if (!file_) {
        error = "cannot write " + path_;
        return false;
    }
    int closed = file_ ? sf_close(file_) : 0;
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
