// Audio files for the renderer: stereo reading through libsndfile and writing into a temporary
// file that replaces the output only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace render {

// Output encodings the renderer writes; the container comes from the file name's extension.
struct OutputFormat {
    int sndfileFormat = 0;  // SF_FORMAT_* container | encoding
    int bits = 32;
};

// Picks the container by extension (.wav .aiff .aif .flac, any case) and the encoding by bits
// (16, 24 or 32; 0 = the container's default: 32-bit float, 24-bit for FLAC). False with a
// one-line reason when the combination cannot be written.
bool outputFormatFor(const std::string& path, int bits, OutputFormat& format, std::string& error);

// A WAV, AIFF or FLAC file of one or two channels, read as two channels (mono feeds both).
class StereoReader {
public:
    StereoReader() = default;
    ~StereoReader();
    StereoReader(const StereoReader&) = delete;
    StereoReader& operator=(const StereoReader&) = delete;

    bool open(const std::string& path, std::string& error);
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    size_t frames() const { return frames_; }
    const std::string& path() const { return path_; }

    // Opening refuses a WAV or AIFF file whose audio data ends before its header says.
    // Reads up to `count` frames; returns how many it read (short only at the end of the data).
    // False on a read error, with the reason in `error`.
    bool read(float* left, float* right, size_t count, size_t& got, std::string& error);

private:
    SNDFILE* file_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
    std::string path_;
    float interleaved_[2 * 4096];
};

// Writes a stereo file under a temporary name in the output's folder; commit() renames it into
// place. A writer destroyed without commit() removes its temporary file, so an existing output
// stays as it was and no partial file is left behind.
class StereoWriter {
public:
    StereoWriter() = default;
    ~StereoWriter();
    StereoWriter(const StereoWriter&) = delete;
    StereoWriter& operator=(const StereoWriter&) = delete;

    bool open(const std::string& path, int sampleRate, const OutputFormat& format, std::string& error);
    bool write(const float* left, const float* right, size_t count, std::string& error);
    bool commit(std::string& error);

    // For an integer encoding: the samples written beyond full scale, which the file holds clipped,
    // and the largest magnitude written (a float encoding holds every value: 0 and 0).
    size_t clippedSamples() const { return clipped_; }
    float peak() const { return clips_ ? peak_ : 0.0f; }

private:
    void discard();
    bool writeFloatWavHeader(uint64_t dataBytes, std::string& error);

    static constexpr size_t kFloatWavHeader = 58;
    bool floatWav_ = false;  // written here, not by libsndfile
    int rate_ = 0;
    uint64_t dataBytes_ = 0;
    bool clips_ = false;
    size_t clipped_ = 0;
    float peak_ = 0.0f;

    SNDFILE* file_ = nullptr;
    int fd_ = -1;  // the temporary file, written through libsndfile
    std::string path_;
    std::string tempPath_;
    float interleaved_[2 * 4096];
};

// A temporary file beside `path` (same folder, so rename() is atomic), created with the
// permissions a new file would get and left open as `fd`, which the caller writes through and
// closes. Writing never reopens the file by name: an interrupt that removes the name in between
// would otherwise see it made again. Empty with a reason on failure.
std::string createTempBeside(const std::string& path, int& fd, std::string& error);

// Moves a finished temporary file over `path`; false with a reason (and the temporary removed).
bool replaceWith(const std::string& tempPath, const std::string& path, std::string& error);

// Removes a temporary file that will not be completed.
void discardTemp(const std::string& tempPath);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files still being written before the
// process ends by the signal, so that an interrupted render leaves nothing behind. Call it on the
// main thread before any other thread starts: it blocks those signals for the threads to come.
void removeTempFilesOnSignal();

}  // namespace render
