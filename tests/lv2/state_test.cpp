// Kelto.lv2's state:interface through lilv as hosts use it: the user's bank survives a saved
// session, the host's ports win after a restore, and a blob that is not a whole current one is
// refused without a change.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <stdlib.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/KeltoCore.h"
#include "lv2/state/state.h"
#include "params/ParamIndex.h"
#include "tests/harness/Stereo.h"
#include "tests/lv2/Lv2Host.h"
#include "tests/midi/ConfigFolder.h"

namespace {

using lv2_test::Instance;
using lv2_test::World;
using Bytes = std::vector<uint8_t>;

// The blob's layout, restated so that the damaged cases do not lean on the code under test:
// magic, version, 23 current values, the current program, then 32 records of 23 values and a
// 24-byte name, every word little-endian.
constexpr size_t kVersionAt = 4;
constexpr size_t kValuesAt = 8;
constexpr size_t kProgramAt = kValuesAt + 4 * kNumParams;
constexpr size_t kRecordsAt = kProgramAt + 4;
constexpr size_t kRecordBytes = 4 * kNumParams + 24;
constexpr size_t kBlobBytes = kRecordsAt + kNumPrograms * kRecordBytes;

void putWord(Bytes& b, size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(word >> (8 * i));
}

class Lv2State : public ::testing::Test {
protected:
    // Random shapes seeded alike in every instance, so equal states render equal bits.
    static void SetUpTestSuite() { setenv("KELTO_SEED", "20261226", 1); }

    midi_test::ConfigFolder folder;

    static const LV2_State_Interface* stateOf(Instance& fx) {
        return static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(fx.lilvInstance(), LV2_STATE__interface));
    }

    // What the plug-in stores under its key (empty when it stores nothing), and save's answer.
    struct Saved {
        LV2_State_Status status = LV2_STATE_ERR_UNKNOWN;
        Bytes blob;
        uint32_t type = 0;
        uint32_t flags = 0;
        LV2_URID key = 0;
        int stores = 0;
    };
    static Saved save(Instance& fx) {
        Saved saved;
        const LV2_State_Interface* state = stateOf(fx);
        if (!state) {
            ADD_FAILURE() << "no state interface";
            return saved;
        }
        saved.key = fx.urid(KELTO__state);
        const auto store = [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                              uint32_t flags) {
            auto* s = static_cast<Saved*>(h);
            ++s->stores;
            if (key != s->key) return LV2_STATE_ERR_NO_PROPERTY;
            const auto* bytes = static_cast<const uint8_t*>(value);
            s->blob.assign(bytes, bytes + size);
            s->type = type;
            s->flags = flags;
            return LV2_STATE_SUCCESS;
        };
        saved.status = state->save(lilv_instance_get_handle(fx.lilvInstance()), store, &saved, LV2_STATE_IS_POD, nullptr);
        return saved;
    }
    static Bytes blobOf(Instance& fx) {
        const Saved saved = save(fx);
        EXPECT_EQ(saved.status, LV2_STATE_SUCCESS);
        return saved.blob;
    }

    // Restore with one property under the plug-in's key, or none when `blob` is null.
    static LV2_State_Status restore(Instance& fx, const Bytes* blob, const char* typeUri = LV2_ATOM__Chunk) {
        struct Offer {
            const Bytes* blob;
            LV2_URID key, type;
        } offer{blob, fx.urid(KELTO__state), fx.urid(typeUri)};
        const auto retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                                 uint32_t* flags) -> const void* {
            const auto* o = static_cast<const Offer*>(h);
            if (!o->blob || key != o->key) return nullptr;
            if (size) *size = o->blob->size();
            if (type) *type = o->type;
            if (flags) *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return o->blob->data();
        };
        return stateOf(fx)->restore(lilv_instance_get_handle(fx.lilvInstance()), retrieve, &offer, 0, nullptr);
    }

    // Activated, then 3 control cycles and a bit of the test signal in blocks of 512.
    static harness::Stereo render(Instance& fx) {
        constexpr uint32_t kFrames = 3 * 4096 + 300;
        const harness::Stereo in = harness::testSignal(kFrames, 44100.0);
        harness::Stereo out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
        fx.activate();
        for (uint32_t at = 0; at < kFrames; at += 512) {
            const uint32_t n = std::min<uint32_t>(512, kFrames - at);
            fx.run(in.left.data() + at, in.right.data() + at, out.left.data() + at, out.right.data() + at, n);
        }
        return out;
    }

    // A bank the user edited through a core (as the VST2 module or the editor would): program 6
    // changed and renamed, then program 18 changed, renamed and left current.
    static Bytes editedBank() {
        KeltoCore core;
        core.selectProgram(5);
        core.setParameter(kFreq, 0.61f);
        core.setParameter(kDelayMix, 0.35f);
        core.renameProgram("Edited six");
        core.selectProgram(17);
        core.setParameter(kLfo1Rate, 0.3f);
        core.setParameter(kFeedback, 0.45f);
        core.setParameter(kFreq, 0.57f);
        core.renameProgram("My eighteen");
        Bytes blob(KeltoCore::kStateSize);
        EXPECT_EQ(core.saveState(blob.data(), blob.size()), kBlobBytes);
        return blob;
    }

    // The current values a blob holds, as a host saved them from the ports.
    static float valueIn(const Bytes& blob, int32_t index) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(blob[kValuesAt + 4 * index + i]) << (8 * i);
        return std::bit_cast<float>(bits);
    }
    static void portsFrom(Instance& fx, const Bytes& blob) {
        for (int32_t k = 0; k < kNumParams; ++k) fx.control(k) = valueIn(blob, k);
    }
};

// lilv's port callbacks: the instance's control ports by symbol.
int32_t parameterOfSymbol(const char* symbol) {
    World& w = World::get();
    lv2_test::Node sym(lilv_new_string(w.world, symbol));
    const LilvPort* port = lilv_plugin_get_port_by_symbol(w.plugin, sym.get());
    if (!port) return -1;
    const int32_t index = static_cast<int32_t>(lilv_port_get_index(w.plugin, port)) - kPortFirstParameter;
    return index >= 0 && index < kNumParams ? index : -1;
}

const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type) {
    const int32_t k = parameterOfSymbol(symbol);
    if (k < 0) return nullptr;
    auto* fx = static_cast<Instance*>(self);
    *size = sizeof(float);
    *type = fx->urid(LV2_ATOM__Float);
    return &fx->control(k);
}

void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
    const int32_t k = parameterOfSymbol(symbol);
    auto* fx = static_cast<Instance*>(self);
    ASSERT_GE(k, 0) << symbol;
    ASSERT_EQ(size, sizeof(float));
    ASSERT_EQ(type, fx->urid(LV2_ATOM__Float));
    std::memcpy(&fx->control(k), value, sizeof(float));
}

// A session as a host writes it to disk: the state and the ports, through Turtle.
std::string sessionText(Instance& fx) {
    World& w = World::get();
    LilvState* state = lilv_state_new_from_instance(w.plugin, fx.lilvInstance(), w.urids.mapFeature(), nullptr,
                                                    nullptr, nullptr, nullptr, portValue, &fx,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    if (!state) {
        ADD_FAILURE() << "lilv saved no state";
        return {};
    }
    char* text = lilv_state_to_string(w.world, w.urids.mapFeature(), w.urids.unmapFeature(), state,
                                      "urn:kelto-test:session", nullptr);
    std::string out = text ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return out;
}

// Restores a session's text as a host loads it: state first, then (with `ports`) the port values.
bool restoreSession(Instance& fx, const std::string& text, bool ports) {
    World& w = World::get();
    LilvState* state = lilv_state_new_from_string(w.world, w.urids.mapFeature(), text.c_str());
    if (!state) return false;
    lilv_state_restore(state, fx.lilvInstance(), ports ? setPortValue : nullptr, &fx, 0, nullptr);
    lilv_state_free(state);
    return true;
}

TEST_F(Lv2State, TheDescriptionOffersTheInterfaceWithoutThreadSafeRestore) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    lv2_test::Node iface(w.uri(LV2_STATE__interface));
    lv2_test::Node threadSafe(w.uri(LV2_STATE__threadSafeRestore));
    EXPECT_TRUE(lilv_plugin_has_extension_data(w.plugin, iface.get()));
    EXPECT_FALSE(lilv_plugin_has_feature(w.plugin, threadSafe.get()));
    Instance fx;
    ASSERT_TRUE(fx.ok());
    EXPECT_NE(stateOf(fx), nullptr);
}

TEST_F(Lv2State, SaveStoresTheWholeBlobAsOnePortableChunk) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    const Saved saved = save(fx);
    EXPECT_EQ(saved.status, LV2_STATE_SUCCESS);
    EXPECT_EQ(saved.stores, 1);
    EXPECT_EQ(saved.type, fx.urid(LV2_ATOM__Chunk));
    EXPECT_EQ(saved.flags, uint32_t{LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE});
    ASSERT_EQ(saved.blob.size(), kBlobBytes);
    EXPECT_EQ(std::memcmp(saved.blob.data(), "Kelt", 4), 0);
}

// The bank a user edited, restored once, goes through a session file into a fresh instance: the
// bank comes back byte for byte and the two instances render the same bits, which a fresh one
// does not.
TEST_F(Lv2State, AnEditedBankSurvivesASessionFile) {
    const Bytes bank = editedBank();
    Instance first;
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(restore(first, &bank), LV2_STATE_SUCCESS);
    portsFrom(first, bank);  // the host writes the ports it saved with the state
    EXPECT_EQ(blobOf(first), bank);

    const std::string text = sessionText(first);
    ASSERT_NE(text.find(KELTO__state), std::string::npos) << text;
    Instance second;
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(restoreSession(second, text, true));
    EXPECT_EQ(blobOf(second), bank);

    Instance fresh;
    ASSERT_TRUE(fresh.ok());
    const harness::Stereo a = render(first), b = render(second), c = render(fresh);
    EXPECT_EQ(harness::firstDifference(a, b), -1);
    EXPECT_NE(harness::firstDifference(a, c), -1) << "the restored values must change the sound";
    // Running changed no record: the bank saved after the render is the one restored.
    EXPECT_EQ(blobOf(second), bank);
}

// A port the host sets after restore to another value than the restored one is taken up at the
// next run; ports left at the restored values change nothing.
TEST_F(Lv2State, PortsTheHostSetsAfterRestoreWin) {
    const Bytes bank = editedBank();
    Instance restored;
    ASSERT_TRUE(restored.ok());
    ASSERT_EQ(restore(restored, &bank), LV2_STATE_SUCCESS);
    portsFrom(restored, bank);
    restored.control(kFreq) = 0.2f;

    Instance portsOnly;  // no state: the same values through the ports alone
    ASSERT_TRUE(portsOnly.ok());
    portsFrom(portsOnly, bank);
    portsOnly.control(kFreq) = 0.2f;

    Instance unchanged;
    ASSERT_TRUE(unchanged.ok());
    ASSERT_EQ(restore(unchanged, &bank), LV2_STATE_SUCCESS);
    portsFrom(unchanged, bank);

    const harness::Stereo a = render(restored), b = render(portsOnly), c = render(unchanged);
    EXPECT_EQ(harness::firstDifference(a, b), -1);
    EXPECT_NE(harness::firstDifference(a, c), -1) << "FREQ at 0.2 must sound otherwise";
    // The set went into the current program's record, as any port change does.
    Bytes expected = bank;
    const uint32_t freqBits = std::bit_cast<uint32_t>(0.2f);
    putWord(expected, kValuesAt + 4 * kFreq, freqBits);
    putWord(expected, kRecordsAt + 17 * kRecordBytes + 4 * kFreq, freqBits);
    EXPECT_EQ(blobOf(restored), expected);
}

// Which value wins does not hang on what the port held before the restore: a port that the host
// sets back to the value it held before still counts as set after the restore.
TEST_F(Lv2State, APortBackAtItsEarlierValueStillWins) {
    const Bytes bank = editedBank();
    Instance fx;
    ASSERT_TRUE(fx.ok());
    portsFrom(fx, bank);
    fx.control(kFreq) = 0.2f;
    render(fx);  // the plug-in has read FREQ at 0.2 from its port
    ASSERT_EQ(restore(fx, &bank), LV2_STATE_SUCCESS);
    EXPECT_EQ(valueIn(blobOf(fx), kFreq), valueIn(bank, kFreq)) << "restore sets the bank's value";
    fx.control(kFreq) = 0.2f;  // the host's saved port, which a controller had left behind
    const harness::Stereo in = harness::testSignal(64, 44100.0);
    harness::Stereo out{std::vector<float>(64), std::vector<float>(64)};
    fx.run(in.left.data(), in.right.data(), out.left.data(), out.right.data(), 64);
    EXPECT_EQ(valueIn(blobOf(fx), kFreq), 0.2f);
}

// A state without the plug-in's property (a factory preset, a host that saved only the ports)
// restores successfully and leaves the instance to its ports.
TEST_F(Lv2State, AStateWithoutTheBlobLeavesTheInstanceAlone) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    const Bytes before = blobOf(fx);
    EXPECT_EQ(restore(fx, nullptr), LV2_STATE_SUCCESS);
    EXPECT_EQ(blobOf(fx), before);
}

struct Refused {
    const char* name;
    void (*damage)(Bytes&);
    const char* typeUri;
    LV2_State_Status expected;
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

const Refused kRefused[] = {
    {"Empty", [](Bytes& b) { b.clear(); }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"HeaderOnly", [](Bytes& b) { b.resize(8); }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"OneByteShort", [](Bytes& b) { b.pop_back(); }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"OneByteLong", [](Bytes& b) { b.push_back(0); }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"ForeignMagic", [](Bytes& b) { b[0] = 'X'; }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"NewerVersion", [](Bytes& b) { putWord(b, kVersionAt, 2); }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"VersionZero", [](Bytes& b) { putWord(b, kVersionAt, 0); }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"NaNValue", [](Bytes& b) { putWord(b, kValuesAt + 4 * kMix, 0x7FC00000u); }, LV2_ATOM__Chunk,
     LV2_STATE_ERR_UNKNOWN},
    {"InfiniteRecordValue", [](Bytes& b) { putWord(b, kRecordsAt + 31 * kRecordBytes + 4 * kFreq, 0x7F800000u); },
     LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"ProgramOutsideTheBank", [](Bytes& b) { putWord(b, kProgramAt, 32); }, LV2_ATOM__Chunk, LV2_STATE_ERR_UNKNOWN},
    {"NotAChunk", [](Bytes&) {}, LV2_ATOM__String, LV2_STATE_ERR_BAD_TYPE},
};

class Lv2StateRefused : public Lv2State, public ::testing::WithParamInterface<Refused> {};

// The instance keeps its edited bank and its sound after a refused restore.
TEST_P(Lv2StateRefused, ChangesNothing) {
    const Bytes bank = editedBank();
    Instance fx, twin;
    ASSERT_TRUE(fx.ok() && twin.ok());
    for (Instance* i : {&fx, &twin}) {
        ASSERT_EQ(restore(*i, &bank), LV2_STATE_SUCCESS);
        portsFrom(*i, bank);
    }
    // Another bank, the current program 3 with every value changed: loading it would show.
    Bytes other = bank;
    putWord(other, kProgramAt, 2);
    for (int32_t k = 0; k < kNumParams; ++k) putWord(other, kValuesAt + 4 * k, std::bit_cast<uint32_t>(0.25f));
    GetParam().damage(other);
    EXPECT_EQ(restore(fx, &other, GetParam().typeUri), GetParam().expected);
    EXPECT_EQ(blobOf(fx), bank);
    EXPECT_EQ(harness::firstDifference(render(fx), render(twin)), -1);
}

INSTANTIATE_TEST_SUITE_P(Blobs, Lv2StateRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// The same through a session file whose chunk was damaged on disk: its magic ("Kelt", base64
// "S2VsdA") overwritten. lilv reports the refusal; the instance keeps its bank.
TEST_F(Lv2State, ADamagedSessionFileIsRefused) {
    const Bytes bank = editedBank();
    Instance source;
    ASSERT_TRUE(source.ok());
    ASSERT_EQ(restore(source, &bank), LV2_STATE_SUCCESS);
    std::string text = sessionText(source);
    Instance intact;  // the undamaged file does load the bank, without the ports
    ASSERT_TRUE(intact.ok());
    ASSERT_TRUE(restoreSession(intact, text, false));
    EXPECT_EQ(blobOf(intact), bank);
    const size_t at = text.find("S2VsdA");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 6, "WFhYeA");  // "XXXx"

    Instance fx;
    ASSERT_TRUE(fx.ok());
    const Bytes before = blobOf(fx);
    ASSERT_TRUE(restoreSession(fx, text, false));
    EXPECT_EQ(blobOf(fx), before);
}

// Hosts may save while the audio thread runs (save is not in the instantiation class): every blob
// saved while the ports keep changing loads, and holds one of the values the ports took, in the
// current values and in the current program's record. ThreadSanitizer runs this too.
using Threads = Lv2State;
TEST_F(Threads, Lv2StateSavesWhileTheAudioThreadRuns) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    const float initial = valueIn(blobOf(fx), kFreq);
    fx.activate();
    const float taken[3] = {initial, 0.25f, 0.75f};
    const auto known = [&](float v) { return v == taken[0] || v == taken[1] || v == taken[2]; };
    std::atomic<bool> go{false}, done{false};
    std::thread audio([&] {
        const harness::Stereo in = harness::testSignal(256, 44100.0);
        harness::Stereo out{std::vector<float>(256), std::vector<float>(256)};
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 400; ++i) {
            fx.control(kFreq) = taken[1 + i % 2];
            fx.run(in.left.data(), in.right.data(), out.left.data(), out.right.data(), 256);
        }
        done.store(true);
    });
    go.store(true);
    // At least 50 saves, however the two threads are scheduled; a failure waits for the audio thread.
    for (int saves = 0; !done.load() || saves < 50; ++saves) {
        const Bytes blob = blobOf(fx);
        KeltoCore core;
        ProgramRecord record{};
        const bool loads = blob.size() == kBlobBytes && core.loadState(blob.data(), blob.size()) == StateResult::loaded &&
                           core.programRecord(0, record);
        EXPECT_TRUE(loads);
        if (!loads) break;
        EXPECT_TRUE(known(valueIn(blob, kFreq))) << valueIn(blob, kFreq);
        EXPECT_TRUE(known(record.values[kFreq])) << record.values[kFreq];
    }
    audio.join();
}

// Without a URID map there is no key: both calls say which feature is missing and change nothing.
TEST_F(Lv2State, WithoutAMapNothingIsSavedOrRestored) {
    Instance fx(44100.0, false);
    ASSERT_TRUE(fx.ok());
    const Saved saved = save(fx);
    EXPECT_EQ(saved.status, LV2_STATE_ERR_NO_FEATURE);
    EXPECT_EQ(saved.stores, 0);
    const Bytes bank = editedBank();
    EXPECT_EQ(restore(fx, &bank), LV2_STATE_ERR_NO_FEATURE);
}

}  // namespace
