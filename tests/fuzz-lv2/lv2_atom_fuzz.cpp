// libFuzzer target: decodes its input into LV2 runs, each with a control sequence of whatever bytes
// the input holds (damaged sizes, unknown types, events past the block), on one instance.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "lv2/KeltoPorts.h"
#include "lv2/atom/atom.h"
#include "lv2/core/lv2.h"
#include "lv2/urid/urid.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

// URIs get the small numbers 1, 2, ... in the order the plug-in asks, so that type and key fields
// the fuzzer writes hit them often.
std::unordered_map<std::string, LV2_URID> uris;
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
    auto [it, added] = uris.try_emplace(uri, static_cast<LV2_URID>(uris.size() + 1));
    return it->second;
}
LV2_URID_Map map{nullptr, mapUri};
const LV2_Feature mapFeature{LV2_URID__map, &map};
const LV2_Feature* const features[] = {&mapFeature, nullptr};

constexpr size_t kBufferBytes = 8192;
constexpr uint32_t kMaxFrames = 512;  // the atoms are under test, not long blocks

struct Fixture {
    const LV2_Descriptor* descriptor = lv2_descriptor(0);
    LV2_Handle instance = nullptr;
    // 8-byte aligned, as hosts give atom buffers.
    std::vector<uint64_t> control = std::vector<uint64_t>(kBufferBytes / 8);
    std::vector<uint64_t> notify = std::vector<uint64_t>(kBufferBytes / 8);
    std::vector<float> audio[4];
    float controls[kNumParams] = {};

    Fixture() {
        setenv("XDG_CONFIG_HOME", "/nonexistent-kelto-fuzz", 1);  // no user data file is read or left
        instance = descriptor->instantiate(descriptor, 22050.0, "/", features);
        for (auto& channel : audio) channel.assign(kMaxFrames, 0.0f);
        descriptor->activate(instance);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fx;
    if (!fx.instance) return 0;
    FuzzedDataProvider in(data, size);
    while (in.remaining_bytes() > 0) {
        const uint32_t frames = in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
        const uint8_t connected = in.ConsumeIntegral<uint8_t>();
        for (uint32_t port = 0; port < 4; ++port)
            fx.descriptor->connect_port(fx.instance, port, connected & (1u << port) ? fx.audio[port].data() : nullptr);
        fx.descriptor->connect_port(fx.instance, kPortControl, connected & 0x10 ? fx.control.data() : nullptr);
        // The time input reads the same bytes, through its own walk.
        fx.descriptor->connect_port(fx.instance, kPortTime, connected & 0x10 ? fx.control.data() : nullptr);
        fx.descriptor->connect_port(fx.instance, kPortNotify, connected & 0x20 ? fx.notify.data() : nullptr);
        if (connected & 0x40) {
            const int32_t k = in.ConsumeIntegralInRange<int32_t>(0, kNumParams - 1);
            fx.controls[k] = in.ConsumeFloatingPoint<float>();
            fx.descriptor->connect_port(fx.instance, parameterPort(k), &fx.controls[k]);
        }

        // The sequence: its header says Sequence (or, rarely, not) and claims a body size near the
        // bytes given; the body is the input's bytes as they come.
        auto* bytes = reinterpret_cast<uint8_t*>(fx.control.data());
        const std::vector<uint8_t> body = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, kBufferBytes - 8));
        std::memset(bytes, 0, kBufferBytes);
        if (!body.empty()) std::memcpy(bytes + 8, body.data(), body.size());
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(bytes);
        sequence->atom.type = in.ConsumeBool() ? 0xFFFFu : mapUri(nullptr, LV2_ATOM__Sequence);
        const int32_t slack = in.ConsumeIntegralInRange<int32_t>(-16, 16);
        sequence->atom.size = static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(body.size()) + slack));
        if (sequence->atom.size > kBufferBytes - 8) sequence->atom.size = kBufferBytes - 8;

        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(fx.notify.data());
        out->atom.size = in.ConsumeIntegralInRange<uint32_t>(0, kBufferBytes - 8);
        out->atom.type = 0;
        fx.descriptor->run(fx.instance, frames);
        if (connected & 0x80) {
            fx.descriptor->deactivate(fx.instance);
            fx.descriptor->activate(fx.instance);
        }
    }
    return 0;
}
