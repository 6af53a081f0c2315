// libFuzzer target: decodes its input into the calls a host makes, including the user data file
// read at construction, and makes them on one effect instance under the sanitizers.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "vst2/Kelto.h"

namespace {

namespace fs = std::filesystem;

// What the host callback reports; the input may change it between calls.
VstTimeInfo timeInfo{};
bool timeAvailable = true;

VstIntPtr fuzzHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
    case audioMasterVersion: return kVstVersion;
    case audioMasterGetTime: return timeAvailable ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0;
    default: return 0;
    }
}

// Work per input is capped so that the fuzzer tries many inputs rather than long ones: the
// validator covers long runs; here every call sequence matters, not its length in seconds.
constexpr long kFramesPerInput = 16384;
constexpr int kResumesPerInput = 3;
long framesLeft = 0;
int resumesLeft = 0;

fs::path userDataFile;
fs::path privateFolder;

// Calls made into the effect in this process, for the figure printed at exit.
unsigned long long callsMade = 0;
unsigned long long inputsRun = 0;

void atExit() {
    std::error_code ignored;
    fs::remove_all(privateFolder, ignored);
    if (inputsRun) std::fprintf(stderr, "kelto_fuzz: %llu calls into the effect over %llu inputs\n", callsMade, inputsRun);
}

const VstInt32 kIndexes[] = {0, 1, 6, 7, 12, 13, 22, 23, 31, 32, -1, INT32_MAX, INT32_MIN};
// Low rates keep the delay rings, allocated and cleared at every resume, small: the fuzzer tries
// more inputs. The validator covers every rate up to 384 kHz.
const float kRates[] = {8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f};
const int kBlocks[] = {1, 15, 16, 17, 64, 256, 512, 4096, 8192};

VstInt32 pickIndex(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.PickValueInArray(kIndexes) : in.ConsumeIntegral<VstInt32>();
}

float anyFloat(FuzzedDataProvider& in) {
    uint32_t bits = in.ConsumeIntegral<uint32_t>();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double anyDouble(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return in.ConsumeFloatingPointInRange(-400.0, 400.0);
    uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Any bit pattern, but no finite rate above 200 kHz: the effect accepts rates up to 2^29 Hz and
// resume then allocates and clears four seconds of delay at that rate, which only measures the
// machine's memory and time.
float hostileRate(FuzzedDataProvider& in) {
    float rate = anyFloat(in);
    if (std::isfinite(rate) && std::fabs(rate) > 2.0e5f) rate = std::copysign(2.0e5f, rate);
    return rate;
}

// A value in [0, 1] most of the time, any bit pattern otherwise.
float parameterValue(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeProbability<float>() : anyFloat(in);
}

// An event list as a host builds it: real records behind real pointers, with any type, size,
// offset and bytes, and any count up to the number of records.
void sendEvents(AEffect* e, FuzzedDataProvider& in) {
    const size_t count = in.ConsumeIntegralInRange<size_t>(0, 24);
    std::vector<VstMidiSysexEvent> records(count);
    std::vector<std::vector<char>> dumps(count);
    std::vector<unsigned char> listBytes(sizeof(VstEvents) + count * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
    // The list runs past the two declared slots, as hosts allocate it.
    VstEvent** slots = list->events;
    for (size_t i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(sizeof(VstMidiSysexEvent));
        if (!bytes.empty()) std::memcpy(&records[i], bytes.data(), bytes.size());
        if (in.ConsumeBool()) records[i].type = in.ConsumeBool() ? kVstMidiType : kVstSysExType;
        if (records[i].type == kVstSysExType) {
            // A host's sysex event points at its bytes.
            dumps[i] = in.ConsumeBytes<char>(in.ConsumeIntegralInRange<size_t>(0, 64));
            records[i].dumpBytes = static_cast<VstInt32>(dumps[i].size());
            records[i].sysexDump = dumps[i].data();
        }
        slots[i] = reinterpret_cast<VstEvent*>(&records[i]);
    }
    list->numEvents = in.ConsumeBool() ? static_cast<VstInt32>(count) : in.ConsumeIntegralInRange<VstInt32>(INT32_MIN, static_cast<VstInt32>(count));
    e->dispatcher(e, effProcessEvents, pickIndex(in), in.ConsumeIntegral<VstIntPtr>(), list, anyFloat(in));
}

void process(AEffect* e, FuzzedDataProvider& in) {
    int frames = in.ConsumeBool() ? in.PickValueInArray(kBlocks) : in.ConsumeIntegralInRange<int>(-4, 600);
    if (frames > framesLeft) frames = static_cast<int>(framesLeft);
    if (frames > 0) framesLeft -= frames;
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
    std::vector<float> l(n + 1), r(n + 1), ol(n + 1), orr(n + 1);
    // Samples from the input, any bit pattern; the rest a quiet ramp.
    size_t filled = 0;
    const size_t take = in.ConsumeIntegralInRange<size_t>(0, 64);
    for (; filled < std::min(n, take); ++filled) {
        l[filled] = in.ConsumeBool() ? anyFloat(in) : in.ConsumeFloatingPointInRange(-1.0f, 1.0f);
        r[filled] = l[filled] * 0.5f;
    }
    for (size_t i = filled; i < n; ++i) l[i] = r[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
    float* inputs[2] = {l.data(), r.data()};
    float* separate[2] = {ol.data(), orr.data()};
    e->processReplacing(e, inputs, in.ConsumeBool() ? inputs : separate, frames);
}

// Any dispatcher opcode but close, with a null pointer, a text, a zeroed record or a pointer slot.
void dispatch(AEffect* e, FuzzedDataProvider& in) {
    VstInt32 opcode = in.ConsumeIntegralInRange<VstInt32>(-1, 81);
    if (opcode == effClose) opcode = effOpen;
    // No host passes a made-up window: opening needs the host's real parent window and an X
    // server, and without one the editor waits a tenth of a second for a server to appear. The
    // editor's own tests open it in a real server; here its other calls run without a window.
    if (opcode == effEditOpen) opcode = effEditIdle;
    if (opcode == effProcessEvents) return sendEvents(e, in);
    // Resume allocates and clears four seconds of delay per channel.
    if (opcode == effMainsChanged && resumesLeft-- <= 0) return;
    const VstInt32 index = pickIndex(in);
    VstIntPtr value = in.ConsumeBool() ? in.ConsumeIntegralInRange<VstIntPtr>(-2, 40) : in.ConsumeIntegral<VstIntPtr>();
    const float opt = in.ConsumeBool() ? in.PickValueInArray(kRates) : opcode == effSetSampleRate ? hostileRate(in) : anyFloat(in);
    alignas(16) char record[4096] = {};
    void* slot = nullptr;
    std::string text;
    void* ptr = nullptr;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: break;
    case 1:
        text = in.ConsumeRandomLengthString(300);
        std::memcpy(record, text.c_str(), text.size() + 1);
        ptr = record;
        // A chunk comes with its true size.
        if (opcode == effSetChunk) value = static_cast<VstIntPtr>(text.size());
        break;
    case 2: ptr = record; break;
    default:
        // Only the chunk and rectangle calls take the address of a pointer; every other record is
        // larger, and a host passes one of the right size.
        ptr = (opcode == effGetChunk || opcode == effEditGetRect) ? static_cast<void*>(&slot) : record;
        break;
    }
    e->dispatcher(e, opcode, index, value, ptr, opt);
}

void writeUserData(FuzzedDataProvider& in) {
    std::error_code ignored;
    if (!in.ConsumeBool()) {
        fs::remove(userDataFile, ignored);
        return;
    }
    std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 300));
    fs::create_directories(userDataFile.parent_path(), ignored);
    if (std::FILE* f = std::fopen(userDataFile.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private configuration folder for the user data file, no display for the editor, and a
    // fixed seed for the random shapes so that every input replays the same way.
    // In memory when the system has a tmpfs: every close writes the file and syncs it.
    char pattern[] = "/dev/shm/kelto-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 0;
    const fs::path base(dir);
    privateFolder = base;
    std::atexit(atExit);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("HOME", (base / "home").c_str(), 1);
    unsetenv("DISPLAY");
    setenv("KELTO_SEED", "99", 1);
    userDataFile = base / "config" / "Kelto" / "Kelto.dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    writeUserData(in);
    timeInfo = VstTimeInfo{};
    timeAvailable = true;
    framesLeft = kFramesPerInput;
    resumesLeft = kResumesPerInput;

    Kelto* effect = new Kelto(fuzzHost);
    AEffect* e = effect->getAeffect();
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    // Most hosts switch the effect on at a usual rate before anything else.
    if (in.ConsumeBool()) {
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, in.PickValueInArray(kRates));
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
    ++inputsRun;
    callsMade += 2;  // construction with effOpen, and effClose
    for (int call = 0; call < 256 && in.remaining_bytes() > 0; ++call, ++callsMade) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0:
        case 1: dispatch(e, in); break;
        case 2: e->setParameter(e, pickIndex(in), parameterValue(in)); break;
        case 3: (void)e->getParameter(e, pickIndex(in)); break;
        case 4: sendEvents(e, in); break;
        case 5:
        case 6: process(e, in); break;
        case 7: {
            const float rate = in.ConsumeBool() ? in.PickValueInArray(kRates) : hostileRate(in);
            e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
            if (resumesLeft-- > 0) e->dispatcher(e, effMainsChanged, 0, in.ConsumeBool() ? 1 : 0, nullptr, 0.0f);
            break;
        }
        case 8:
            timeAvailable = in.ConsumeIntegralInRange(0, 7) != 0;
            timeInfo.flags = in.ConsumeIntegral<VstInt32>();
            timeInfo.tempo = anyDouble(in);
            timeInfo.ppqPos = anyDouble(in);
            break;
        default: e->dispatcher(e, effSetProgram, 0, in.ConsumeIntegralInRange<VstIntPtr>(-2, 33), nullptr, 0.0f); break;
        }
    }
    // Closing writes the user data file and deletes the effect.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
