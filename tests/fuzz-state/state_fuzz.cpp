// libFuzzer target: the core's state loader given any bytes, under the sanitizers. A refused blob
// must leave the instance as it was; an accepted one must save back to a blob that loads to the
// same state; and the running engine then plays whatever values were loaded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/KeltoCore.h"

namespace {

// One instance for the whole run, switched on once: a switch-on allocates four-second rings,
// which would cost more than the load itself.
KeltoCore* core = nullptr;

std::vector<uint8_t> saved(const KeltoCore& instance) {
    std::vector<uint8_t> blob(KeltoCore::kStateSize);
    if (instance.saveState(blob.data(), blob.size()) != KeltoCore::kStateSize) {
        std::fprintf(stderr, "saveState wrote a short blob\n");
        std::abort();
    }
    return blob;
}

void expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "state fuzz: %s\n", what);
    std::abort();
}

// A few small blocks, so the loaded values reach the engine's control updates and ramps.
void play() {
    static float left[256], right[256];
    for (int i = 0; i < 256; ++i) {
        left[i] = static_cast<float>(i % 61) / 61.0f - 0.5f;
        right[i] = -left[i];
    }
    const float* in[2] = {left, right};
    float* out[2] = {left, right};
    for (int block = 0; block < 3; ++block) core->process(in, out, 256, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No controller file is read: the loader alone is under test.
    core = new KeltoCore();
    core->setRate(44100.0f);
    core->switchOn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> before = saved(*core);
    // The loader must read only the bytes it is given: a copy of exactly that size lets
    // AddressSanitizer see a read past its end.
    std::vector<uint8_t> blob(data, data + size);
    const StateResult result = core->loadState(size ? blob.data() : nullptr, size);
    if (result != StateResult::loaded) {
        expect(saved(*core) == before, "a refused blob changed the instance");
        return 0;
    }
    expect(size == KeltoCore::kStateSize, "a blob of another size was loaded");
    const std::vector<uint8_t> first = saved(*core);
    expect(core->loadState(first.data(), first.size()) == StateResult::loaded, "a saved blob was refused");
    expect(saved(*core) == first, "a saved blob loaded to another state");
    play();
    return 0;
}
