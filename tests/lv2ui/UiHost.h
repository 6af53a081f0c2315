// A small LV2 UI host for the tests: loads the bundle's Kelto_ui.so with dlopen, offers the
// features a test chooses, and records every port write, touch and resize the UI makes.
#pragma once

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUris.h"

namespace lv2ui_test {

// URIs to numbers, as a host maps them; 0 is never given out.
class UridMap {
public:
    // The feature carries this object's address, so the map must stay where it is while a UI or a
    // forge uses it. A copy's feature would still lead to the first object.
    UridMap() : feature{handle(), &UridMap::mapUri} {}
    LV2_URID map(const std::string& uri) {
        // A number is the URI's position plus one: the first URI mapped gets 1, the second 2, and
        // asking again for the first gives 1 again.
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.push_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    // A number that was never given out, 0 included, yields an empty string.
    std::string unmap(LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : ""; }
    LV2_URID_Map feature;

private:
    LV2_URID_Map_Handle handle() { return this; }
    static LV2_URID mapUri(LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); }
    std::vector<std::string> uris;
};

// One call the UI made into the host, in the order made.
struct HostEvent {
    enum Kind { kWrite, kTouch, kResize } kind = kWrite;
    uint32_t port = 0;      // write and touch
    uint32_t format = 0;    // write
    std::vector<uint8_t> bytes;  // write
    bool grabbed = false;   // touch
    int width = 0, height = 0;  // resize

    // Gives 0 when the write is not exactly four bytes long, so a test that must tell that from a
    // real 0 checks `bytes` too. The copy avoids reading a float at an address that may not suit
    // it.
    float floatValue() const {
        float v = 0.0f;
        if (bytes.size() == sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
};

// A message the UI sent on the control port, read back: its type and its 32-bit properties.
struct SentMessage {
    std::string type;  // URI of the object's type; empty when the bytes are no atom:Object
    // The value stays as raw bits, and the reader picks intValue or floatValue to match the type
    // URI. A key that occurs twice keeps its last value.
    std::map<std::string, std::pair<std::string, uint32_t>> properties;  // key -> (type URI, body bits)
    bool has(const char* key) const { return properties.count(key) != 0; }
    // A missing key makes `at` throw, here and in floatValue, so a test asks `has` first when the
    // key may be absent.
    int32_t intValue(const char* key) const { return static_cast<int32_t>(properties.at(key).second); }
    float floatValue(const char* key) const {
        float v;
        const uint32_t bits = properties.at(key).second;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

// Which features instantiate offers.
struct FeatureChoice {
    bool map = true;
    bool parent = true;
    bool resize = true;
    bool touch = true;
    bool idleFeature = true;
    bool writeFunction = true;
    float scaleFactor = 0.0f;  // 0: no options feature
    const char* pluginUri = KELTO_URI;
};

// Owns the library and at most one UI instance in it. Check `loaded` before instantiating, as the
// descriptor is used without a test. The UI receives this object's address as its controller and
// inside the features, so the callbacks can find `events`.
class UiHost {
public:
    explicit UiHost(const char* path) {
        // RTLD_NOW resolves the functions at once, so a missing one fails here with a message in
        // `loadError` and not later in a test. RTLD_LOCAL keeps the UI's symbols from serving
        // other libraries.
        library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            loadError = dlerror();
            return;
        }
        // If the library opens but lacks this symbol, `descriptor` stays null while `loadError`
        // stays empty.
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        if (entry) descriptor = entry(0);
        if (descriptor) idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    }
    ~UiHost() {
        // The instance's cleanup code lives in the library, so it must run before dlclose unmaps
        // it.
        cleanup();
        if (library) dlclose(library);
    }
    // A copy would clean up the handle and close the library a second time, and its features would
    // still point at the first host.
    UiHost(const UiHost&) = delete;
    UiHost& operator=(const UiHost&) = delete;

    // The UI on `parent` with the chosen features; false when the UI returned no handle.
    bool instantiate(unsigned long parent, const FeatureChoice& choice = {}) {
        // A second call replaces the previous instance. `events` is not cleared, so writes of the
        // earlier instance stay in front of the new ones.
        cleanup();
        std::vector<LV2_Feature> features;
        if (choice.map) features.push_back({LV2_URID__map, &urids.feature});
        // The window's number itself travels as the data pointer; it is not the address of a
        // variable.
        if (choice.parent) features.push_back({LV2_UI__parent, reinterpret_cast<void*>(parent)});
        if (choice.resize) features.push_back({LV2_UI__resize, &resizeFeature});
        if (choice.touch) features.push_back({LV2_UI__touch, &touchFeature});
        if (choice.idleFeature) features.push_back({LV2_UI__idleInterface, nullptr});
        // Kept in a member because the option below holds its address, which must remain valid
        // after this call returns.
        scale = choice.scaleFactor;
        options[0] = {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_UI__scaleFactor), sizeof(float),
                      urids.map(LV2_ATOM__Float), &scale};
        // The zero key and null value end the options array.
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        if (choice.scaleFactor != 0.0f) features.push_back({LV2_OPTIONS__options, options});
        // The pointers are taken only once `features` is complete, since a push_back could move
        // its elements. Both vectors die when this call returns, while the map, resize, touch and
        // options data they lead to are members and live on.
        std::vector<const LV2_Feature*> list;
        for (const LV2_Feature& f : features) list.push_back(&f);
        list.push_back(nullptr);
        // Cleared so that a failed attempt does not leave the previous instance's widget behind.
        widget = nullptr;
        handle = descriptor->instantiate(descriptor, choice.pluginUri, "/nowhere/Kelto.lv2/",
                                         choice.writeFunction ? &UiHost::write : nullptr, this, &widget, list.data());
        return handle != nullptr;
    }
    // The same call with the features as given (null too).
    bool instantiateWith(const LV2_Feature* const* features) {
        cleanup();
        handle = descriptor->instantiate(descriptor, KELTO_URI, "/nowhere/Kelto.lv2/", &UiHost::write, this, &widget,
                                         features);
        return handle != nullptr;
    }

    // May be called repeatedly: the handle is null after the first call, and the rest do nothing.
    void cleanup() {
        if (handle) descriptor->cleanup(handle);
        handle = nullptr;
    }

    // 0 while the UI has a window, non-zero once it reports it gone.
    int idle() { return handle && idleInterface ? idleInterface->idle(handle) : 1; }

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        descriptor->port_event(handle, port, size, format, buffer);
    }
    // Format 0 is LV2's plain float for a control port, so the size must be that of one float.
    void controlValue(int32_t parameter, float value) {
        portEvent(parameterPort(parameter), sizeof value, 0, &value);
    }
    // `size` counts the whole atom, header included, as MessageForge returns it.
    void notify(const void* atom, uint32_t size) { portEvent(kPortNotify, size, eventTransfer(), atom); }

    LV2_URID eventTransfer() { return urids.map(LV2_ATOM__eventTransfer); }

    // Reads back a write on the control port.
    SentMessage message(const HostEvent& event) {
        // Stays empty, with no type and no properties, if any check below fails. The length is
        // checked before the object's header is read.
        SentMessage sent;
        if (event.kind != HostEvent::kWrite || event.format != eventTransfer() || event.bytes.size() < sizeof(LV2_Atom_Object))
            return sent;
        // Atoms need 8-byte alignment, which a byte vector does not promise, so the bytes move
        // into 64-bit words, rounded up: 40 bytes take 5 words, 41 take 6.
        std::vector<uint64_t> aligned((event.bytes.size() + 7) / 8);
        std::memcpy(aligned.data(), event.bytes.data(), event.bytes.size());
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(aligned.data());
        // The atom's own size plus its header must equal the bytes written, so a message cut short
        // or with bytes left over is rejected before the loop walks its properties.
        if (object->atom.type != urids.map(LV2_ATOM__Object) || lv2_atom_total_size(&object->atom) != event.bytes.size())
            return sent;
        sent.type = urids.unmap(object->body.otype);
        LV2_ATOM_OBJECT_FOREACH (object, property) {
            uint32_t bits = 0;
            // A body of another size, such as an 8-byte double, is still listed with its type, but
            // its bits read 0.
            if (property->value.size == 4) std::memcpy(&bits, LV2_ATOM_BODY_CONST(&property->value), 4);
            sent.properties[urids.unmap(property->key)] = {urids.unmap(property->value.type), bits};
        }
        return sent;
    }
    // Every message sent on the control port, in order.
    std::vector<SentMessage> messages() {
        std::vector<SentMessage> found;
        // A write that is no valid object still adds an empty entry, so the result has as many
        // entries as there were writes on the port.
        for (const HostEvent& e : events)
            if (e.kind == HostEvent::kWrite && e.port == kPortControl) found.push_back(message(e));
        return found;
    }
    std::vector<HostEvent> writesTo(uint32_t port) const {
        std::vector<HostEvent> found;
        for (const HostEvent& e : events)
            if (e.kind == HostEvent::kWrite && e.port == port) found.push_back(e);
        return found;
    }

    bool loaded() const { return descriptor != nullptr; }
    void* library = nullptr;
    std::string loadError;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    UridMap urids;
    // Writes, touches and resizes share one list, so a test can check their order against each
    // other, such as a touch before its first write.
    std::vector<HostEvent> events;

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        HostEvent e;
        e.kind = HostEvent::kWrite;
        e.port = port;
        e.format = format;
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        // The bytes are copied because the UI's buffer is only good during the call.
        e.bytes.assign(bytes, bytes + size);
        static_cast<UiHost*>(controller)->events.push_back(e);
    }
    static int resize(LV2UI_Feature_Handle h, int width, int height) {
        HostEvent e;
        e.kind = HostEvent::kResize;
        e.width = width;
        e.height = height;
        static_cast<UiHost*>(h)->events.push_back(e);
        // Zero tells the UI that the host accepted the size; nothing is resized here.
        return 0;
    }
    static void touch(LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
        HostEvent e;
        e.kind = HostEvent::kTouch;
        e.port = port;
        e.grabbed = grabbed;
        static_cast<UiHost*>(h)->events.push_back(e);
    }

    LV2UI_Resize resizeFeature{this, &UiHost::resize};
    LV2UI_Touch touchFeature{this, &UiHost::touch};
    float scale = 0.0f;
    LV2_Options_Option options[2]{};
};

// Forges the plug-in's messages to the UI, as the notify port carries them.
class MessageForge {
public:
    // Pass the host's own `urids`: the UI compares numbers, and another map could give the same
    // URI a different one. The map must outlive the forge.
    explicit MessageForge(UridMap& map) : urids(map) { lv2_atom_forge_init(&forge, &map.feature); }
    // Two properties of 24 bytes each, padding included, follow the 16-byte object header, so the
    // message is 64 bytes long.
    std::vector<uint8_t> parameterValue(int32_t index, float value) {
        LV2_Atom_Forge_Frame frame;
        begin(KELTO__ParameterValue, frame);
        lv2_atom_forge_key(&forge, urids.map(KELTO__index));
        lv2_atom_forge_int(&forge, index);
        lv2_atom_forge_key(&forge, urids.map(KELTO__value));
        lv2_atom_forge_float(&forge, value);
        return end(frame);
    }
    std::vector<uint8_t> learnState(bool on) {
        LV2_Atom_Forge_Frame frame;
        begin(KELTO__LearnState, frame);
        lv2_atom_forge_key(&forge, urids.map(KELTO__on));
        lv2_atom_forge_bool(&forge, on);
        return end(frame);
    }

private:
    void begin(const char* type, LV2_Atom_Forge_Frame& frame) {
        // Restarts at the front of the buffer, so each message overwrites the one before; `end`
        // therefore hands out a copy.
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
        lv2_atom_forge_object(&forge, &frame, 0, urids.map(type));
    }
    std::vector<uint8_t> end(LV2_Atom_Forge_Frame& frame) {
        // The forge holds a pointer to the caller's local frame, so it must be popped before that
        // caller returns.
        lv2_atom_forge_pop(&forge, &frame);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
        return std::vector<uint8_t>(buffer, buffer + lv2_atom_total_size(atom));
    }
    UridMap& urids;
    LV2_Atom_Forge forge;
    // Aligned because atoms are written and read here as structs. A message must fit in these 256
    // bytes, as the forge's results are not checked for a full buffer.
    alignas(8) uint8_t buffer[256];
};

}  // namespace lv2ui_test
