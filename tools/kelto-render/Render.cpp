// Rendering files through instances of the module, in host blocks, on a pool of threads.
#include "tools/kelto-render/Render.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tools/kelto-render/AudioFile.h"
#include "tools/kelto-render/Options.h"
#include "tools/kelto-render/Progress.h"

namespace render {

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// About 0.37 s of audio at 44.1 kHz per read and write, rounded to whole host blocks so that the
// host block sequence is the same as for one call over the whole signal.
size_t chunkFrames(int block) {
    size_t b = static_cast<size_t>(std::max(block, 1));
    return b * std::max<size_t>(1, 16384 / b);
}

// Feeds `frames` frames in host blocks of `setup.block`; this job's thread is the instance's audio
// thread, on which the module also calls back for the time information. Like a DAW, the host
// states each block's song position from its first frame's sample position rather than by summing
// block lengths, so the position the module reads does not depend on how the signal was cut.
// Frames before the first output frame (the pre-roll) have negative positions.
void processHostBlocks(host::HostedEffect& fx, const RenderSetup& setup, int rate, long long firstFrame, float* inL,
                       float* inR, float* outL, float* outR, size_t frames) {
    host::Transport& t = fx.transport();
    const size_t block = static_cast<size_t>(std::max(setup.block, 1));
    for (size_t done = 0; done < frames; done += block) {
        const size_t n = std::min(block, frames - done);
        const double samplePos = static_cast<double>(firstFrame + static_cast<long long>(done));
        t.samplePos = samplePos;
        if (setup.tempo) t.ppqPos = setup.position + samplePos * *setup.tempo / (60.0 * rate);
        float* inputs[2] = {inL + done, inR + done};
        float* outputs[2] = {outL + done, outR + done};
        fx.process(inputs, outputs, static_cast<VstInt32>(n));
    }
}

// Feeds the pre-roll's silence in host blocks, its output dropped.
void preroll(host::HostedEffect& fx, const RenderSetup& setup, int rate) {
    const size_t frames = prerollFrames(rate);
    const size_t block = static_cast<size_t>(std::max(setup.block, 1));
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    for (size_t done = 0; done < frames; done += block) {
        std::fill(inL.begin(), inL.end(), 0.0f);
        std::fill(inR.begin(), inR.end(), 0.0f);
        processHostBlocks(fx, setup, rate, static_cast<long long>(done) - static_cast<long long>(frames), inL.data(),
                          inR.data(), outL.data(), outR.data(), std::min(block, frames - done));
    }
}

}  // namespace

// A fresh instance plans its ramps at its first sub-block (its control counter starts at 0); they
// stand at their targets 256 sub-blocks later, which is at most 4096 frames since a sub-block holds
// at most 16; the notch and delay cross-fades that the same update starts take 10 ms. Whole
// 4096-frame control periods, so that every host block size that shares a schedule without the
// pre-roll (the multiples of 16) shares one with it.
size_t prerollFrames(int rate) {
    const size_t needed = 4096 + static_cast<size_t>(std::max(rate, 0)) / 100 + 2;
    return (needed + 4095) / 4096 * 4096;
}

std::string defaultPluginPath() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::string installed = std::string(home) + "/.vst/Kelto.so";
        if (isFile(installed)) return installed;
    }
    std::string folder = executableFolder();
    if (folder.empty()) return "";
    // An install puts the module in lib/vst/ beside bin/; the build puts it at the top of the build
    // folder and this tool in tools/kelto-render/.
    for (const char* relative : {"/../lib/vst/Kelto.so", "/Kelto.so", "/../../Kelto.so"}) {
        std::string candidate = folder + relative;
        if (isFile(candidate)) return candidate;
    }
    return "";
}

int findProgram(host::HostedEffect& fx, const std::string& text, std::string& error) {
    int count = fx.effect() ? fx.effect()->numPrograms : 0;
    bool numeric = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (numeric) {
        long number = text.size() <= 9 ? std::strtol(text.c_str(), nullptr, 10) : LONG_MAX;
        if (number < count) return static_cast<int>(number);
        error = "there is no program " + text + " (programs are numbered 0 to " + std::to_string(count - 1) + ")";
        return -1;
    }
    for (int i = 0; i < count; ++i)
        if (fx.programNameIndexed(i) == text) return i;
    error = "unknown program '" + text + "' (see --list-programs)";
    return -1;
}

VstInt32 findParameter(host::HostedEffect& fx, const std::string& name, std::string& error) {
    int count = fx.effect() ? fx.effect()->numParams : 0;
    for (VstInt32 i = 0; i < count; ++i)
        if (fx.parameterName(i) == name) return i;
    error = "unknown parameter '" + name + "' (see --list-params)";
    return -1;
}

// On the job's thread, which is then the instance's user-interface thread as well as its audio thread:
// the calls never overlap.
void startEffect(host::HostedEffect& fx, const RenderSetup& setup, float sampleRate) {
    fx.dispatch(effOpen);
    fx.setSampleRate(sampleRate);
    fx.setBlockSize(setup.block);
    if (setup.program >= 0) fx.setProgram(setup.program);
    for (const auto& [index, value] : setup.values) fx.setParameter(index, value);
    host::Transport& t = fx.transport();
    t.available = true;
    t.tempoValid = t.ppqValid = t.playing = setup.tempo.has_value();
    t.tempo = setup.tempo.value_or(120.0);
    t.ppqPos = setup.tempo ? setup.position : 0.0;
    t.samplePos = 0.0;
    fx.resume();
    fx.dispatch(effStartProcess);
}

bool plannedFrames(const std::string& input, double tailSeconds, size_t& frames, double& seconds, std::string& error) {
    StereoReader reader;
    if (!reader.open(input, error)) return false;
    size_t tail = static_cast<size_t>(std::llround(tailSeconds * reader.sampleRate()));
    frames = reader.frames() + tail;
    seconds = static_cast<double>(frames) / reader.sampleRate();
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa = {};
    struct stat sb = {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// One chunk of the stream: its input, the module's output, and where it lies in the signal.
struct Chunk {
    std::vector<float> inL, inR, outL, outR;
    size_t first = 0;  // frame index of its first frame
    size_t frames = 0;
};

// Reads chunks ahead of the render and writes rendered ones behind it on a helper thread, so that
// file work overlaps the module's work instead of adding to it. Chunks pass through a ring of
// kSlots buffers: [written, read) are in use, the one at `rendered` is the module's.
class FileStream {
public:
    FileStream(StereoReader& reader, StereoWriter& writer, size_t inputFrames, size_t tailFrames, size_t chunkFrames,
               Capture* capture, Progress* progress)
        : reader_(reader),
          writer_(writer),
          inputFrames_(inputFrames),
          tailFrames_(tailFrames),
          capture_(capture),
          progress_(progress) {
        for (Chunk& c : slots_) {
            for (std::vector<float>* v : {&c.inL, &c.inR, &c.outL, &c.outR}) v->resize(chunkFrames);
        }
        helper_ = std::thread([this] { run(); });
    }

    ~FileStream() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (helper_.joinable()) helper_.join();
    }

    // The next chunk to render, or null at the end of the signal or after a file error.
    Chunk* next() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || read_ > rendered_ || (endOfInput_ && rendered_ == read_); });
        if (failed_ || rendered_ == read_) return nullptr;
        return &slots_[rendered_ % kSlots];
    }

    // Hands the chunk from next() to the writer.
    void rendered() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++rendered_;
        }
        changed_.notify_all();
    }

    // Waits until every rendered chunk is written; false with the reason after a file error.
    bool finish(std::string& error) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            renderDone_ = true;
        }
        changed_.notify_all();
        helper_.join();
        if (failed_) error = error_;
        return !failed_;
    }

private:
    static constexpr size_t kSlots = 4;

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (failed_ || stopping_) break;
            if (written_ < rendered_) {
                Chunk& c = slots_[written_ % kSlots];
                lock.unlock();
                bool ok = write(c);
                lock.lock();
                if (!ok) break;
                ++written_;
            } else if (!endOfInput_ && read_ < written_ + kSlots) {
                Chunk& c = slots_[read_ % kSlots];
                lock.unlock();
                int got = fill(c);
                lock.lock();
                if (got < 0) break;
                if (got > 0)
                    ++read_;
                else
                    endOfInput_ = true;
            } else if ((endOfInput_ || renderDone_) && written_ == rendered_ && (renderDone_ || rendered_ == read_)) {
                break;
            } else {
                changed_.wait(lock);
                continue;
            }
            changed_.notify_all();
        }
        lock.unlock();
        changed_.notify_all();
    }

    // 1: a chunk is ready; 0: the signal has ended; -1: read error (failed_ set).
    int fill(Chunk& c) {
        const size_t total = inputFrames_ + tailFrames_;
        if (position_ >= total) return 0;
        size_t n = std::min(c.inL.size(), total - position_);
        size_t got = 0;
        if (position_ < inputFrames_) {
            size_t want = std::min(n, inputFrames_ - position_);
            std::string error;
            if (!reader_.read(c.inL.data(), c.inR.data(), want, got, error))
                return fail(reader_.path() + " is shorter than its header declares or damaged: its audio breaks off after " +
                            std::to_string(position_ + got) + " of " + std::to_string(inputFrames_) + " frames (" +
                            error + ")");
            if (got < want)
                return fail(reader_.path() + " is shorter than its header declares (" +
                            std::to_string(position_ + got) + " of " + std::to_string(inputFrames_) +
                            " frames): the file is truncated or damaged");
        }
        std::fill(c.inL.begin() + static_cast<long>(got), c.inL.begin() + static_cast<long>(n), 0.0f);
        std::fill(c.inR.begin() + static_cast<long>(got), c.inR.begin() + static_cast<long>(n), 0.0f);
        // A plug-in that leaves a sample unwritten gives silence there, not an earlier chunk's audio.
        std::fill(c.outL.begin(), c.outL.begin() + static_cast<long>(n), 0.0f);
        std::fill(c.outR.begin(), c.outR.begin() + static_cast<long>(n), 0.0f);
        c.first = position_;
        c.frames = n;
        position_ += n;
        return 1;
    }

    bool write(const Chunk& c) {
        std::string error;
        if (!writer_.write(c.outL.data(), c.outR.data(), c.frames, error)) {
            fail(error);
            return false;
        }
        if (capture_) {
            const auto frames = static_cast<long>(c.frames);
            capture_->input.left.insert(capture_->input.left.end(), c.inL.begin(), c.inL.begin() + frames);
            capture_->input.right.insert(capture_->input.right.end(), c.inR.begin(), c.inR.begin() + frames);
            capture_->output.left.insert(capture_->output.left.end(), c.outL.begin(), c.outL.begin() + frames);
            capture_->output.right.insert(capture_->output.right.end(), c.outR.begin(), c.outR.begin() + frames);
        }
        if (progress_) progress_->add(c.frames);
        return true;
    }

    int fail(const std::string& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = error;
        failed_ = true;
        return -1;
    }

    StereoReader& reader_;
    StereoWriter& writer_;
    size_t inputFrames_;
    const size_t tailFrames_;
    Capture* capture_;
    Progress* progress_;
    size_t position_ = 0;  // helper thread only
    Chunk slots_[kSlots];

    std::mutex mutex_;
    std::condition_variable changed_;
    size_t read_ = 0, rendered_ = 0, written_ = 0;
    bool endOfInput_ = false, renderDone_ = false, stopping_ = false, failed_ = false;
    std::string error_;
    std::thread helper_;
};

}  // namespace

bool renderFile(const std::shared_ptr<host::PluginModule>& module, const RenderSetup& setup, const std::string& input,
                const std::string& output, Progress* progress, Capture* capture, std::string& error,
                Clipping* clipping) {
    if (sameFile(input, output)) {
        error = "the output " + output + " is the input file; choose another name";
        return false;
    }
    StereoReader reader;
    if (!reader.open(input, error)) return false;
    OutputFormat format;
    if (!outputFormatFor(output, setup.bits, format, error)) return false;

    auto fx = host::HostedEffect::create(module);
    if (!fx) {
        error = "the module " + module->path() + " returned no effect";
        return false;
    }
    const int rate = reader.sampleRate();
    startEffect(*fx, setup, static_cast<float>(rate));
    if (setup.preroll) preroll(*fx, setup, rate);

    StereoWriter writer;
    if (!writer.open(output, rate, format, error)) return false;

    const size_t tailFrames = static_cast<size_t>(std::llround(setup.tail * rate));
    if (capture) {
        capture->sampleRate = rate;
        for (std::vector<float>* v : {&capture->input.left, &capture->input.right, &capture->output.left,
                                      &capture->output.right}) {
            v->clear();
            v->reserve(reader.frames() + tailFrames);
        }
    }
    {
        FileStream stream(reader, writer, reader.frames(), tailFrames, chunkFrames(setup.block), capture, progress);
        while (Chunk* c = stream.next()) {
            processHostBlocks(*fx, setup, rate, static_cast<long long>(c->first), c->inL.data(), c->inR.data(), c->outL.data(), c->outR.data(),
                              c->frames);
            stream.rendered();
        }
        if (!stream.finish(error)) return false;
    }
    fx->dispatch(effStopProcess);
    fx->suspend();
    fx->close();
    if (clipping) {
        clipping->samples = writer.clippedSamples();
        clipping->peak = writer.peak();
        clipping->total = 2 * (reader.frames() + tailFrames);
    }
    return writer.commit(error);
}

std::string clippingWarning(const std::string& output, const Clipping& c) {
    if (c.samples == 0) return "";
    char text[400];
    std::snprintf(text, sizeof text,
                  "%s: %zu of %zu samples were beyond full scale and are clipped (peak %.3f, %+.1f dBFS); write "
                  "float (--bits 32 in WAV or AIFF) or lower the level (MIX, FEEDBACK or the input)",
                  output.c_str(), c.samples, c.total, static_cast<double>(c.peak),
                  20.0 * std::log10(static_cast<double>(c.peak)));
    return text;
}

void runParallel(size_t count, int threads, const std::function<void(size_t)>& work,
                 const std::function<void()>& idle) {
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    size_t workers = std::min(count, static_cast<size_t>(std::max(threads, 1)));
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (size_t w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t job = next.fetch_add(1, std::memory_order_relaxed); job < count;
                 job = next.fetch_add(1, std::memory_order_relaxed)) {
                work(job);
                finished.fetch_add(1, std::memory_order_release);
            }
        });
    }
    while (finished.load(std::memory_order_acquire) < count) {
        if (idle) idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& t : pool) t.join();
}

}  // namespace render
