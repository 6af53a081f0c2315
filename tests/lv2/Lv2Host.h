// Test helper: a small LV2 host on lilv that finds Kelto.lv2 as hosts do, and drives instances of it.
#pragma once

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUris.h"
#include "lv2/atom/forge.h"
#include "lv2/atom/util.h"
#include "lv2/midi/midi.h"
#include "lv2/presets/presets.h"
#include "lv2/time/time.h"
#include "lv2/urid/urid.h"

namespace lv2_test {

// URIs mapped to 1, 2, ... in the order first asked; thread-safe, as the feature requires.
class UridMap {
public:
    // Both C structs carry `this` as their handle, and the captureless lambdas decay to the plain
    // function pointers LV2 expects. The object must therefore stay at its address for as long as
    // a plug-in or forge holds either struct.
    UridMap() {
        map_.handle = this;
        map_.map = [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); };
        unmap_.handle = this;
        unmap_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*>(h)->unmap(urid); };
    }
    LV2_URID map(const char* uri) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The candidate id is computed before the insertion and dropped when the URI is already
        // known. The id is always one more than the string's place in uris_: the first URI gets 1,
        // the second 2, and asking for the first again gives 1. Id 0 is never handed out.
        auto [it, added] = ids_.try_emplace(uri, static_cast<LV2_URID>(uris_.size() + 1));
        if (added) uris_.push_back(uri);
        return it->second;
    }
    const char* unmap(LV2_URID urid) {
        std::lock_guard<std::mutex> lock(mutex_);
        return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
    }
    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
};

// One lilv world per test program, loaded from LV2_PATH pointing at a folder that holds only the
// bundle, as a host's scan finds it. KELTO_TEST_LV2_PATH, when set, is such a folder of another
// build (scripts/compare-base.sh).
struct World {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;

    static World& get() {
        // Built on the first call and never deleted, so the lilv world and the plugin pointer it
        // owns outlive every Instance.
        static World* instance = [] {
            const char* other = std::getenv("KELTO_TEST_LV2_PATH");
            // This must come before lilv_world_load_all, which reads LV2_PATH. An empty override
            // counts as unset, and a value already in the environment is overwritten.
            setenv("LV2_PATH", other && *other ? other : KELTO_LV2_PATH, 1);
            auto* w = new World;
            w->world = lilv_world_new();
            lilv_world_load_all(w->world);
            LilvNode* uri = lilv_new_uri(w->world, KELTO_URI);
            // Null when the scan did not find the plug-in; Instance checks for that before it
            // instantiates. The plugin belongs to the world, so only the lookup node is freed
            // here.
            w->plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w->world), uri);
            lilv_node_free(uri);
            return w;
        }();
        return *instance;
    }

    // The caller owns the returned node; wrap it in a Node to have it freed.
    LilvNode* uri(const char* text) { return lilv_new_uri(world, text); }
};

// A node list owned here.
struct NodeFree {
    void operator()(LilvNode* n) const { lilv_node_free(n); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

// What the plug-in told its UI in one run.
struct Notification {
    std::string type;  // the object type's URI
    // Stays -1 when the message has no integer index property.
    int32_t index = -1;
    float value = 0.0f;
    // Tells a sent value of 0.0 from a message without one.
    bool hasValue = false;
    int32_t on = -1;   // LearnState: 0 or 1
};

// An instance with every port connected to buffers of its own (audio ports are connected per run).
class Instance {
public:
    static constexpr uint32_t kAtomCapacity = 8192;

    explicit Instance(double rate = 44100.0, bool withMap = true) : world_(World::get()) {
        features_.push_back(&mapFeature_);
        features_.push_back(nullptr);
        // The feature list ends at its first null, so this makes it empty and the plug-in is
        // instantiated without a URID map.
        if (!withMap) features_[0] = nullptr;
        instance_ = world_.plugin ? lilv_plugin_instantiate(world_.plugin, rate, features_.data()) : nullptr;
        // After a failure no port is connected and neither forge is set up; only ok() and the
        // destructor are then meaningful.
        if (!instance_) return;
        for (int32_t k = 0; k < kNumParams; ++k) {
            Node def;
            const LilvPort* port = lilv_plugin_get_port_by_index(world_.plugin, parameterPort(k));
            LilvNode *d = nullptr, *mn = nullptr, *mx = nullptr;
            // lilv hands over ownership of all three nodes, so minimum and maximum are freed too
            // although only the default is used. A port without a default starts at 0.
            lilv_port_get_range(world_.plugin, port, &d, &mn, &mx);
            controls_[k] = d ? lilv_node_as_float(d) : 0.0f;
            lilv_node_free(d);
            lilv_node_free(mn);
            lilv_node_free(mx);
            connect(parameterPort(k), &controls_[k]);
        }
        connect(kPortControl, control_.data());
        connect(kPortNotify, notify_.data());
        connect(kPortTime, time_.data());
        // The forges look up their atom types through the map here, so this has to precede
        // clearEvents, which writes the first sequence headers.
        lv2_atom_forge_init(&forge_, world_.urids.mapFeature());
        lv2_atom_forge_init(&timeForge_, world_.urids.mapFeature());
        clearEvents();
    }
    ~Instance() {
        if (!instance_) return;
        // LV2 requires an activated instance to be deactivated before it is freed; active_ records
        // whether a test already did so.
        if (active_) lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    // A copy would free the same instance twice, and the ports would still point into the first
    // object's buffers.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return instance_ != nullptr; }
    LilvInstance* lilvInstance() { return instance_; }
    void activate() {
        lilv_instance_activate(instance_);
        active_ = true;
    }
    void deactivate() {
        lilv_instance_deactivate(instance_);
        active_ = false;
    }
    void connect(uint32_t port, void* data) { lilv_instance_connect_port(instance_, port, data); }

    // The port stays connected to this float, so a value written through the reference is what the
    // next run reads. The index is not checked and must lie in 0 to kNumParams - 1.
    float& control(int32_t index) { return controls_[index]; }

    // The values of a preset, set on the control ports as a host applies it.
    void applyPreset(const std::string& presetUri) {
        Node uri(world_.uri(presetUri.c_str()));
        // Discovery does not read a preset's own data, so it is loaded into the world before a
        // state can be made from it.
        lilv_world_load_resource(world_.world, uri.get());
        LilvState* state = lilv_state_new_from_world(world_.world, world_.urids.mapFeature(), uri.get());
        ASSERT_NE(state, nullptr) << presetUri;
        // Each port value goes to setBySymbol, with `this` passed through as user data. A failed
        // assertion there leaves only that one call, so the remaining ports are still set.
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
                static_cast<Instance*>(self)->setBySymbol(symbol, value, size, type);
            },
            this);
        lilv_state_free(state);
    }

    // Events for the next run; each is stamped at `frame`.
    void clearEvents() {
        // Setting the buffer rewinds the forge and empties its frame stack, so it comes before the
        // sequence head. The sequence frame is then left open on purpose: each later write also
        // grows the sequence's size, which keeps the buffer valid for a run at any moment.
        lv2_atom_forge_set_buffer(&forge_, control_.data(), kAtomCapacity);
        lv2_atom_forge_sequence_head(&forge_, &sequence_, 0);
        lv2_atom_forge_set_buffer(&timeForge_, time_.data(), kAtomCapacity);
        lv2_atom_forge_sequence_head(&timeForge_, &timeSequence_, 0);
    }
    void midi(uint8_t status, uint8_t data1, uint8_t data2, int64_t frame = 0) {
        const uint8_t bytes[3] = {status, data1, data2};
        // Events are appended in call order and not sorted, so callers must add them with frames
        // that do not decrease. One MIDI event takes 24 bytes: 8 of time stamp, 8 of atom header,
        // 3 of data and 5 of padding. With the 16-byte sequence header, 340 of them fit into 8192
        // bytes.
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_atom(&forge_, 3, urid(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge_, bytes, 3);
    }
    // A time:Position with the position as time:beat, on the control input or the time input.
    enum class Input { control, time };
    void position(double bpm, double beat, float speed, int64_t frame = 0, Input input = Input::control) {
        // A reference, because the forge's write offset and open frames must advance in the
        // original.
        LV2_Atom_Forge& forge = input == Input::time ? timeForge_ : forge_;
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, frame);
        lv2_atom_forge_object(&forge, &object, 0, urid(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, static_cast<float>(bpm));
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beat));
        lv2_atom_forge_double(&forge, beat);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, speed);
        // The forge holds a pointer to the local frame until this pop. Without it, later events
        // would be counted into this object and the pointer would outlive the function.
        lv2_atom_forge_pop(&forge, &object);
    }
    void learnMode(bool on) {
        LV2_Atom_Forge_Frame object;
        // Stamped at frame 0, so call this before adding events at later frames.
        lv2_atom_forge_frame_time(&forge_, 0);
        lv2_atom_forge_object(&forge_, &object, 0, urid(KELTO__LearnMode));
        lv2_atom_forge_key(&forge_, urid(KELTO__on));
        lv2_atom_forge_bool(&forge_, on);
        lv2_atom_forge_pop(&forge_, &object);
    }
    void learnAim(int32_t index, float value) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, 0);
        lv2_atom_forge_object(&forge_, &object, 0, urid(KELTO__LearnAim));
        lv2_atom_forge_key(&forge_, urid(KELTO__index));
        lv2_atom_forge_int(&forge_, index);
        lv2_atom_forge_key(&forge_, urid(KELTO__value));
        lv2_atom_forge_float(&forge_, value);
        lv2_atom_forge_pop(&forge_, &object);
    }
    void stateRequest(int64_t frame = 0) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, frame);
        // An object without properties: its type is the whole message.
        lv2_atom_forge_object(&forge_, &object, 0, urid(KELTO__StateRequest));
        lv2_atom_forge_pop(&forge_, &object);
    }
    LV2_Atom_Forge& forge() { return forge_; }
    LV2_Atom_Forge& timeForge() { return timeForge_; }
    uint8_t* controlBuffer() { return control_.data(); }
    const uint8_t* notifyBuffer() const { return notify_.data(); }

    // One run over `frames` frames of the given channels (null: the port is left unconnected).
    // The events are consumed; the notify port gets `notifyCapacity` bytes.
    void run(const float* inL, const float* inR, float* outL, float* outR, uint32_t frames,
             uint32_t notifyCapacity = kAtomCapacity) {
        connect(kPortInputLeft, const_cast<float*>(inL));
        connect(kPortInputRight, const_cast<float*>(inR));
        connect(kPortOutputLeft, outL);
        connect(kPortOutputRight, outR);
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(notify_.data());
        // Before a run, the header's size tells the plug-in how much room follows it: 8192 - 8 =
        // 8184 bytes by default. notifyCapacity must be at least the 8 header bytes, or the
        // subtraction wraps, and at most kAtomCapacity. Type 0 matches no mapped URID, so
        // notifications() can tell when the run wrote no sequence.
        out->atom.type = 0;
        out->atom.size = notifyCapacity - sizeof(LV2_Atom);
        lilv_instance_run(instance_, frames);
        // Clearing after the run, not before it, lets events be queued ahead of the next one. The
        // notify buffer is untouched and stays readable until then.
        clearEvents();
    }

    // A run with the ports as they are connected now, the events consumed.
    void runAsConnected(uint32_t frames) {
        // Unlike run(), this does not refill the notify header, so the capacity it states is up to
        // the caller.
        lilv_instance_run(instance_, frames);
        clearEvents();
    }

    // The notify port's contents after the last run.
    std::vector<Notification> notifications() {
        std::vector<Notification> list;
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data());
        if (seq->atom.type != urid(LV2_ATOM__Sequence)) {
            // A non-fatal failure, since gtest's ASSERT macros cannot return from a function with
            // a result.
            ADD_FAILURE() << "the notify port holds no sequence";
            return list;
        }
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            if (ev->body.type != urid(LV2_ATOM__Object)) {
                ADD_FAILURE() << "a notification that is not an object";
                continue;
            }
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            Notification n;
            // unmap gives null for an unknown id, which must not reach std::string.
            n.type = world_.urids.unmap(obj->body.otype) ? world_.urids.unmap(obj->body.otype) : "";
            LV2_ATOM_OBJECT_FOREACH(obj, prop) {
                // Key and value type must both match. A property of the wrong type is skipped, so
                // its field keeps the default and the test sees it as absent.
                if (prop->key == urid(KELTO__index) && prop->value.type == urid(LV2_ATOM__Int))
                    n.index = reinterpret_cast<const LV2_Atom_Int*>(&prop->value)->body;
                if (prop->key == urid(KELTO__value) && prop->value.type == urid(LV2_ATOM__Float)) {
                    n.value = reinterpret_cast<const LV2_Atom_Float*>(&prop->value)->body;
                    n.hasValue = true;
                }
                if (prop->key == urid(KELTO__on) && prop->value.type == urid(LV2_ATOM__Bool))
                    n.on = reinterpret_cast<const LV2_Atom_Bool*>(&prop->value)->body != 0;
            }
            list.push_back(n);
        }
        return list;
    }

    // The same map the plug-in was given, so ids on both sides agree.
    LV2_URID urid(const char* uri) { return world_.urids.map(uri); }

private:
    void setBySymbol(const char* symbol, const void* value, uint32_t size, uint32_t type) {
        Node sym(lilv_new_string(world_.world, symbol));
        const LilvPort* port = lilv_plugin_get_port_by_symbol(world_.plugin, sym.get());
        ASSERT_NE(port, nullptr) << symbol;
        ASSERT_EQ(type, urid(LV2_ATOM__Float)) << symbol;
        ASSERT_EQ(size, sizeof(float));
        const uint32_t index = lilv_port_get_index(world_.plugin, port);
        // Only parameter ports are accepted, since the index becomes an offset into controls_:
        // port kPortFirstParameter + 3 writes controls_[3]. Audio and atom ports fall outside the
        // range and fail here before the copy.
        ASSERT_GE(index, kPortFirstParameter);
        ASSERT_LT(index, kPortControl);
        std::memcpy(&controls_[index - kPortFirstParameter], value, sizeof(float));
    }

    World& world_;
    // Declared before features_, which stores its address, and kept for the whole life of the
    // instance.
    LV2_Feature mapFeature_{LV2_URID__map, World::get().urids.mapFeature()};
    std::vector<const LV2_Feature*> features_;
    LilvInstance* instance_ = nullptr;
    bool active_ = false;
    float controls_[kNumParams] = {};
    // The three atom buffers are never resized, so the addresses given to the ports and forges
    // stay valid.
    std::vector<uint8_t> control_ = std::vector<uint8_t>(kAtomCapacity);
    std::vector<uint8_t> notify_ = std::vector<uint8_t>(kAtomCapacity);
    std::vector<uint8_t> time_ = std::vector<uint8_t>(kAtomCapacity);
    LV2_Atom_Forge forge_{};
    // A member, not a local, because the forge keeps pointing at the open frame between calls.
    LV2_Atom_Forge_Frame sequence_{};
    LV2_Atom_Forge timeForge_{};
    LV2_Atom_Forge_Frame timeSequence_{};
};

// The URI of factory preset `program` (0-31).
inline std::string presetUri(int program) {
    char text[64];
    // Programs count from 0 but the fragments from 1, padded to two digits: 0 gives "#program-01"
    // and 31 gives "#program-32".
    std::snprintf(text, sizeof text, KELTO_URI "#program-%02d", program + 1);
    return text;
}

}  // namespace lv2_test
