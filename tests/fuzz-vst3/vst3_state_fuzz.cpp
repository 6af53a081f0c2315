// libFuzzer target: Kelto.vst3's state calls and process call with whatever the input holds. The
// first byte chooses how the rest is used: as a whole state blob, as the tail of a blob with a
// valid head, or as parameter points (any id, offset and value, NaN included) for a process call.
// A refused state must leave the instance's own state as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/vst3-host/Vst3Host.h"
#include "vst3/plugin/Vst3Factory.h"

namespace {

struct Fixture {
    std::unique_ptr<vst3host::Instance> instance;
    std::vector<float> left = std::vector<float>(1024, 0.25f), right = std::vector<float>(1024, -0.25f);
    Fixture() {
        setenv("XDG_CONFIG_HOME", "/nonexistent-kelto-fuzz", 1);  // no controller file is read or written
        instance = vst3host::Instance::create(vst3host::Module::linked(vst3shell::moduleFactory()));
        if (!instance) std::abort();
        instance->start(44100.0, 1024);
    }
};

std::vector<uint8_t> validHead(vst3host::Instance& instance) { return instance.componentState(); }

void loadAndCheck(vst3host::Instance& instance, const std::vector<uint8_t>& blob) {
    const std::vector<uint8_t> before = instance.componentState();
    vst3host::MemoryStream stream(blob);
    const v3::tresult result = instance.component()->setState(&stream);
    if (result != v3::kResultOk && instance.componentState() != before) std::abort();  // refused, yet changed
    vst3host::MemoryStream again(blob);
    instance.controller()->setComponentState(&again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    vst3host::Instance& instance = *fixture.instance;
    FuzzedDataProvider input(data, size);
    const uint8_t mode = input.ConsumeIntegral<uint8_t>();
    if (mode % 3 == 0) {
        loadAndCheck(instance, input.ConsumeRemainingBytes<uint8_t>());
    } else if (mode % 3 == 1) {
        // A blob whose head is valid, with the fuzzer's bytes over its body from some offset.
        std::vector<uint8_t> blob = validHead(instance);
        const size_t at = input.ConsumeIntegralInRange<size_t>(8, blob.size());
        const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
        blob.resize(at);
        blob.insert(blob.end(), rest.begin(), rest.end());
        loadAndCheck(instance, blob);
    } else {
        vst3host::ParamChanges changes, output;
        const v3::int32 frames = input.ConsumeIntegralInRange<v3::int32>(0, 1024);
        while (input.remaining_bytes() >= 7) {
            const v3::ParamID id = input.ConsumeIntegral<uint16_t>();
            const v3::int32 offset = input.ConsumeIntegralInRange<v3::int32>(-4, 1100);
            const uint32_t bits = input.ConsumeIntegral<uint32_t>();
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof(value));
            if (input.ConsumeBool()) changes.add(id, offset, value);
            else changes.addSeparateQueue(id, offset, value);
        }
        const float* ins[2] = {fixture.left.data(), fixture.right.data()};
        float* outs[2] = {fixture.left.data(), fixture.right.data()};
        vst3host::BlockInput block;
        block.changes = &changes;
        block.outChanges = &output;
        instance.process(frames ? ins : nullptr, frames ? outs : nullptr, frames, block);
        // Keep the shared buffers finite for the next input.
        for (float& s : fixture.left) s = std::isfinite(s) ? std::fmax(-1.0f, std::fmin(1.0f, s)) : 0.0f;
        for (float& s : fixture.right) s = std::isfinite(s) ? std::fmax(-1.0f, std::fmin(1.0f, s)) : 0.0f;
    }
    return 0;
}
