// libFuzzer target: decodes its input into host calls on one Kelto.clap instance — state blobs through short or failing streams, event lists with any sizes, types, times and values, preset keys and value texts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clap/abi/ClapBase.h"
#include "clap/abi/ClapEvents.h"
#include "clap/abi/ClapExtensions.h"
#include "clap/abi/ClapPresets.h"
#include "clap/abi/ClapStreams.h"
#include "core/KeltoCore.h"

// A loop draws a number from 0 to 5, makes the matching kind of host call and repeats until the
// input's bytes are used up. Every call goes to the plug-in that a static Fixture builds on the
// first input, so activation, loaded state and audio buffers carry over into later inputs. Events,
// Stream and the output sinks play the host's side: each passes plain function pointers plus a
// context pointer that leads back to its own data. Results of the calls are ignored, so a bad
// input shows only through what libFuzzer catches, such as a crash.
extern "C" const clap::PluginEntry clap_entry;

namespace {

constexpr uint32_t kMaxFrames = 512;  // the calls are under test, not long blocks
// Also the stride of the list: event i starts at byte i * 128, whatever size its header claims.
constexpr size_t kSlot = 128;         // every event's storage: more than the largest event the plug-in reads

// The plug-in sees a host without extensions, and its requests to that host do nothing.
const void* noExtension(const clap::Host*, const char*) { return nullptr; }
void nothing(const clap::Host*) {}
const clap::Host kHost{clap::kKeltoVersion, nullptr, "fuzz", "Qel Plugins", "", "1", &noExtension, &nothing,
                       &nothing, &nothing};

struct Events {
    std::vector<uint8_t> store;
    uint32_t count = 0;
    // Holds the object's own address, so an Events must stay where it was built: a copy's list
    // would still read the original.
    clap::InputEvents list{this, &Events::size, &Events::get};
    static uint32_t size(const clap::InputEvents* l) { return static_cast<Events*>(l->context)->count; }
    static const clap::EventHeader* get(const clap::InputEvents* l, uint32_t i) {
        auto* self = static_cast<Events*>(l->context);
        // An index at or past count gives null rather than a pointer outside the store.
        return i < self->count ? reinterpret_cast<const clap::EventHeader*>(self->store.data() + i * kSlot) : nullptr;
    }
};

// Reports each outgoing event as accepted and drops it.
bool swallow(const clap::OutputEvents*, const clap::EventHeader*) { return true; }
const clap::OutputEvents kOut{nullptr, &swallow};

// Serves at most chunk bytes a read, then 0 at the end. With size 10 and chunk 4 the reads give 4,
// 4, 2, 0. A chunk of 0 would look like the end at once, so callers pass at least 1.
struct Stream {
    const uint8_t* data;
    size_t size, position = 0, chunk;
    size_t failAt;
    size_t calls = 0;
    static int64_t read(const clap::InputStream* s, void* buffer, uint64_t n) {
        auto* self = static_cast<Stream*>(s->context);
        // failAt counts reads from 0: 0 fails the first one, and SIZE_MAX is out of reach in
        // practice. Only that one read fails; a further read would carry on from the same
        // position.
        if (self->calls++ == self->failAt) return -1;
        const size_t take = static_cast<size_t>(std::min<uint64_t>({n, self->size - self->position, self->chunk}));
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (take > 0) std::memcpy(buffer, self->data + self->position, take);
        self->position += take;
        return static_cast<int64_t>(take);
    }
};

struct Fixture {
    const clap::Plugin* plugin = nullptr;
    const clap::PluginParams* params = nullptr;
    const clap::PluginState* state = nullptr;
    const clap::PluginPresetLoad* presets = nullptr;
    std::vector<float> buffers = std::vector<float>(4 * kMaxFrames);
    // The order is CLAP's: entry init before the factory is asked for, and the plug-in's own init
    // before its extensions are.
    Fixture() {
        clap_entry.init("fuzz");
        const auto* factory = static_cast<const clap::PluginFactory*>(clap_entry.getFactory(clap::kPluginFactoryId));
        plugin = factory->createPlugin(factory, &kHost, "com.qelplugins.kelto");
        plugin->init(plugin);
        params = static_cast<const clap::PluginParams*>(plugin->getExtension(plugin, clap::kExtParams));
        state = static_cast<const clap::PluginState*>(plugin->getExtension(plugin, clap::kExtState));
        presets = static_cast<const clap::PluginPresetLoad*>(plugin->getExtension(plugin, clap::kExtPresetLoad));
    }
};

void fillEvent(FuzzedDataProvider& in, uint8_t* slot) {
    std::memset(slot, 0, kSlot);
    clap::EventHeader header{};
    header.type = in.ConsumeIntegralInRange<uint16_t>(0, 13);
    switch (header.type) {
    case clap::kEventParamValue: header.size = sizeof(clap::EventParamValue); break;
    case clap::kEventMidi: header.size = sizeof(clap::EventMidi); break;
    case clap::kEventTransport: header.size = sizeof(clap::EventTransport); break;
    default: header.size = sizeof(clap::EventParamGesture); break;
    }
    // The claimed size can be too small or too large for the type but stays within the slot, so a
    // reader that trusts it still reads the list's own memory.
    if (in.ConsumeBool()) header.size = in.ConsumeIntegralInRange<uint32_t>(0, kSlot);  // a wrong size
    // Half the times fall in or just past the longest block (0 to 514), where offsets matter; the
    // rest are any 32-bit number.
    header.time = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames + 2) : in.ConsumeIntegral<uint32_t>();
    header.spaceId = in.ConsumeBool() ? 0 : in.ConsumeIntegral<uint16_t>();
    std::memcpy(slot, &header, sizeof header);
    // The body starts after the 16 header bytes and holds at most 112, which ends exactly at the
    // slot's 128. Bytes not given stay zero from the memset.
    const std::vector<uint8_t> body = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, kSlot - 16));
    if (!body.empty()) std::memcpy(slot + 16, body.data(), body.size());
    // Random body bytes would seldom form a known parameter id, so half of these events get one
    // from a range that runs a little past kNumParams. It must follow the body copy, which would
    // overwrite it.
    if (header.type == clap::kEventParamValue && in.ConsumeBool()) {
        clap::Id id = in.ConsumeIntegralInRange<clap::Id>(0, kNumParams + 1);
        std::memcpy(slot + offsetof(clap::EventParamValue, paramId), &id, sizeof id);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fx;
    FuzzedDataProvider in(data, size);
    const clap::Plugin* p = fx.plugin;
    // The pick of a case uses up input, so the loop ends. If the bytes run out inside a case,
    // later picks give false or the low end of their range, and the case still completes.
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: {  // a state blob, maybe a damaged saved one
            struct Out {
                std::vector<uint8_t>* bytes;
                // A static function has no access to saved, so it reaches the vector through the
                // stream's context.
                static int64_t write(const clap::OutputStream* s, const void* b, uint64_t n) {
                    auto* v = static_cast<Out*>(s->context)->bytes;
                    if (n == 0) return 0;
                    v->insert(v->end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + n);
                    return static_cast<int64_t>(n);
                }
            };
            std::vector<uint8_t> saved;
            Out sink{&saved};
            const clap::OutputStream out{&sink, &Out::write};
            fx.state->save(p, &out);
            const size_t flips = in.ConsumeIntegralInRange<size_t>(0, 8);
            // The empty check keeps saved.size() - 1 from wrapping. A flip by 0 leaves its byte as
            // it was.
            for (size_t i = 0; i < flips && !saved.empty(); ++i)
                saved[in.ConsumeIntegralInRange<size_t>(0, saved.size() - 1)] ^= in.ConsumeIntegral<uint8_t>();
            // Keeps the length, cuts it, or adds up to 8 zero bytes. It comes before the Stream is
            // made, because a resize may move the data.
            saved.resize(in.ConsumeBool() ? saved.size() : in.ConsumeIntegralInRange<size_t>(0, saved.size() + 8));
            // The braces evaluate left to right, so the chunk size is always drawn before the
            // failing read.
            Stream stream{saved.data(), saved.size(), 0, in.ConsumeIntegralInRange<size_t>(1, 5000),
                          in.ConsumeBool() ? SIZE_MAX : in.ConsumeIntegralInRange<size_t>(0, 8)};
            const clap::InputStream input{&stream, &Stream::read};
            fx.state->load(p, &input);
            break;
        }
        case 1: {  // raw bytes as a state
            const std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4000));
            Stream stream{raw.data(), raw.size(), 0, in.ConsumeIntegralInRange<size_t>(1, 64), SIZE_MAX};
            const clap::InputStream input{&stream, &Stream::read};
            fx.state->load(p, &input);
            break;
        }
        case 2: {  // one block with an event list, active or not
            // The maximum block size is drawn apart from framesCount below, so a block can be
            // longer than the plug-in was told to expect.
            if (in.ConsumeBool()) p->activate(p, in.ConsumeBool() ? 44100.0 : in.ConsumeFloatingPoint<double>(), 1,
                                              in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames));
            Events events;
            events.count = in.ConsumeIntegralInRange<uint32_t>(0, 24);
            // Sized once before filling, so the slot pointers stay valid; 24 events take 3072
            // bytes.
            events.store.resize(events.count * kSlot);
            for (uint32_t i = 0; i < events.count; ++i) fillEvent(in, events.store.data() + i * kSlot);
            float* channels[4] = {fx.buffers.data(), fx.buffers.data() + kMaxFrames, fx.buffers.data() + 2 * kMaxFrames,
                                  fx.buffers.data() + 3 * kMaxFrames};
            clap::AudioBuffer inBuffer{channels, nullptr, in.ConsumeIntegralInRange<uint32_t>(0, 2), 0, 0};
            // Offset 0 gives the output the input's own channels, so the block runs in place and
            // its result is the input of a later block; offset 2 keeps them apart.
            clap::AudioBuffer outBuffer{channels + (in.ConsumeBool() ? 2 : 0), nullptr, 2, 0, 0};
            clap::EventTransport transport{};
            transport.header = {sizeof transport, 0, 0, clap::kEventTransport, 0};
            transport.flags = in.ConsumeIntegral<uint32_t>();
            transport.tempo = in.ConsumeFloatingPoint<double>();
            transport.songPosBeats = in.ConsumeIntegral<int64_t>();
            clap::Process process{};
            process.framesCount = in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
            // In CLAP a null transport means the host is free-running.
            process.transport = in.ConsumeBool() ? &transport : nullptr;
            process.audioInputs = &inBuffer;
            process.audioOutputs = &outBuffer;
            process.audioInputsCount = in.ConsumeIntegralInRange<uint32_t>(0, 1);
            process.audioOutputsCount = 1;
            process.inEvents = &events.list;
            process.outEvents = &kOut;
            p->process(p, &process);
            // The same list is delivered a second time, through flush, whether or not the plug-in
            // is active.
            if (in.ConsumeBool()) fx.params->flush(p, &events.list, &kOut);
            // Optional, so the next block may find the plug-in still active, even in a later
            // input.
            if (in.ConsumeBool()) p->deactivate(p);
            break;
        }
        case 3: {  // a preset key
            const std::string key = in.ConsumeRandomLengthString(12);
            fx.presets->fromLocation(p, in.ConsumeIntegralInRange<uint32_t>(0, 2), nullptr, key.c_str());
            break;
        }
        case 4: {  // a text read as a value, and a value shown as text
            const clap::Id id = in.ConsumeIntegralInRange<clap::Id>(0, kNumParams + 1);
            const std::string text = in.ConsumeRandomLengthString(40);
            // Set beforehand so that valueToText gets a defined number when the text isn't
            // accepted.
            double value = 0.0;
            fx.params->textToValue(p, id, text.c_str(), &value);
            char shown[64];
            // The stated capacity runs from 0 to 64 and so never exceeds the real buffer.
            fx.params->valueToText(p, id, in.ConsumeBool() ? value : in.ConsumeFloatingPoint<double>(), shown,
                                   in.ConsumeIntegralInRange<uint32_t>(0, sizeof shown));
            break;
        }
        default: {
            clap::ParamInfo info;
            // The remainder keeps the index at or below kNumParams + 2, so most draws hit real
            // parameters while a few lie past the end.
            fx.params->getInfo(p, in.ConsumeIntegral<uint32_t>() % (kNumParams + 3), &info);
            break;
        }
        }
    }
    return 0;
}
