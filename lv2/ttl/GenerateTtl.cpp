// Build-time generator of the bundle's description: manifest.ttl, Kelto.ttl and presets.ttl, from the tables.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUris.h"
#include "params/ParamDisplay.h"
#include "params/ParamTable.h"
#include "params/ProgramBank.h"

namespace {

constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Room the host gives each atom port: a full state answer (23 values and the learn state) fits the
// notify port several times over.
constexpr int kAtomPortBytes = 8192;

// The audio ports, in port order: symbol and name.
struct AudioPortRow {
    uint32_t index;
    const char* kind;
    const char* symbol;
    const char* name;
};
constexpr AudioPortRow kAudioPorts[] = {
    {kPortInputLeft, "lv2:InputPort", "in_l", "Input 1"},
    {kPortInputRight, "lv2:InputPort", "in_r", "Input 2"},
    {kPortOutputLeft, "lv2:OutputPort", "out_l", "Output 1"},
    {kPortOutputRight, "lv2:OutputPort", "out_r", "Output 2"},
};

// The atom ports, in port order. All may stay unconnected: a host without MIDI or a UI still runs
// the effect. The control input is the host's control port (UI messages, MIDI, and the position for
// hosts that send it there); Ardour writes the position only into an input that has MIDI behind it
// or that takes no MIDI at all, so on an audio track it reaches the time input alone.
struct AtomPortRow {
    uint32_t index;
    const char* kind;
    const char* supports;
    const char* designation;  // null: none
    const char* symbol;
    const char* name;
};
constexpr AtomPortRow kAtomPorts[] = {
    {kPortControl, "lv2:InputPort", "midi:MidiEvent , time:Position , atom:Object", "lv2:control", "control", "Control"},
    {kPortNotify, "lv2:OutputPort", "atom:Object", nullptr, "notify", "Notify"},
    {kPortTime, "lv2:InputPort", "time:Position", nullptr, "time", "Time"},
};

// A float with the fewest digits that read back as the same float, always with a point or an
// exponent: a bare "1" would be an integer literal, which hosts hand over as an atom:Int.
std::string number(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::string out(text, result.ptr);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// A Turtle string literal.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The port symbol of a parameter: its name in lower case, every other character an underscore
// ("D-TIME L" gives d_time_l). Sessions store these: they never change.
std::string symbolOf(int32_t index) {
    std::string symbol;
    for (const char* c = paramTable[index].name; *c; ++c) {
        const char ch = *c;
        if (ch >= 'A' && ch <= 'Z')
            symbol += static_cast<char>(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
            symbol += ch;
        else
            symbol += '_';
    }
    return symbol;
}

// The normalised value of step k of n.
float stepValue(int32_t k, int32_t n) { return static_cast<float>(k) / static_cast<float>(n - 1); }

// The host's value text of `value`, with the partner parameter at `partnerValue`.
std::string displayText(int32_t index, float value, float partnerValue) {
    ParamState state;
    const ParamRow& row = paramTable[index];
    if (row.partner >= 0) state.paramValues[row.partner].store(partnerValue);
    state.paramValues[index].store(value);
    char text[kParamDisplaySize] = {};
    formatParameterDisplay(state, index, text);
    return text;
}

// The label of a scale point: the value text; a wave names its shape in each of the three banks.
std::string scalePointLabel(int32_t index, float value) {
    const ParamRow& row = paramTable[index];
    if (row.shows == Shows::wave) {
        const int32_t banks = paramTable[row.partner].steps;
        std::string label;
        for (int32_t b = 0; b < banks; ++b) label += (b ? " / " : "") + displayText(index, value, stepValue(b, banks));
        return label;
    }
    // Rates show their sync steps: the sync switch on.
    return displayText(index, value, row.shows == Shows::rate ? 1.0f : 0.0f);
}

bool hasScalePoints(const ParamRow& row) {
    return row.stepping == Stepping::stepped || row.stepping == Stepping::bank || row.stepping == Stepping::syncedSteps;
}

void controlPort(std::string& out, int32_t index) {
    const ParamRow& row = paramTable[index];
    out += "[\n        a lv2:InputPort , lv2:ControlPort ;\n";
    out += "        lv2:index " + std::to_string(parameterPort(index)) + " ;\n";
    out += "        lv2:symbol " + quoted(symbolOf(index)) + " ;\n";
    out += "        lv2:name " + quoted(row.name) + " ;\n";
    out += "        lv2:default " + number(row.initial) + " ;\n";
    out += "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0";
    if (hasScalePoints(row)) {
        // A rate is continuous while free-running: its sync steps are marks, not the only values.
        if (row.stepping != Stepping::syncedSteps) out += " ;\n        lv2:portProperty lv2:enumeration";
        out += " ;\n        lv2:scalePoint ";
        for (int32_t k = 0; k < row.steps; ++k) {
            const float value = stepValue(k, row.steps);
            out += std::string(k ? " , " : "") + "[ rdfs:label " + quoted(scalePointLabel(index, value)) +
                   " ; rdf:value " + number(value) + " ]";
        }
    }
    out += "\n    ]";
}

std::string presetUri(int32_t program) {
    char text[64];
    std::snprintf(text, sizeof text, KELTO_URI "#program-%02d", static_cast<int>(program + 1));
    return text;
}

// Which UI binaries the bundle holds.
struct UiChoice {
    bool x11 = false;
    bool gtk = false;
};

// A UI's description: its class and binary, the features it needs, and the notify port it follows.
void uiDescription(std::string& out, const char* uri, const char* type, const char* binary, const char* features) {
    out += "\n<" + std::string(uri) + ">\n    a " + type + " ;\n    ui:binary <" + binary + "> ;\n";
    out += features;
    out += "    opts:supportedOption ui:scaleFactor ;\n";
    out += "    ui:portNotification [\n        ui:plugin <" KELTO_URI "> ;\n        lv2:symbol \"notify\" ;\n";
    out += "        ui:protocol atom:eventTransfer\n    ] .\n";
}

std::string pluginDescription(UiChoice uis) {
    std::string out = kPrefixes;
    out += "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n";
    // The maintainer belongs to the project, where the vocabulary puts it; hosts look there too.
    out += "<" KELTO_URI "#project>\n    a doap:Project ;\n    doap:name \"Kelto\" ;\n";
    out += "    doap:maintainer [ a foaf:Person ; foaf:name \"Qel Plugins\" ] .\n\n";
    out += "<" KELTO_URI ">\n    a lv2:Plugin , lv2:ModulatorPlugin ;\n    doap:name \"Kelto\" ;\n";
    out += "    lv2:project <" KELTO_URI "#project> ;\n";
    out += "    lv2:minorVersion " KELTO_MINOR_VERSION " ;\n    lv2:microVersion " KELTO_MICRO_VERSION " ;\n";
    // Without urid:map (batch renderers offer no features) the atom ports are left alone.
    out += "    lv2:optionalFeature urid:map , lv2:hardRTCapable ;\n";
    // The user's bank and current program, which the ports cannot carry. Restore is not declared
    // state:threadSafeRestore: it rewrites the values the audio thread reads.
    out += "    lv2:extensionData state:interface ;\n";
    if (uis.gtk) out += "    ui:ui <" KELTO_GTK_UI_URI "> ;\n";
    if (uis.x11) out += "    ui:ui <" KELTO_UI_URI "> ;\n";
    out += "    lv2:port ";
    for (const AudioPortRow& port : kAudioPorts) {
        out += "[\n        a " + std::string(port.kind) + " , lv2:AudioPort ;\n";
        out += "        lv2:index " + std::to_string(port.index) + " ;\n";
        out += "        lv2:symbol " + quoted(port.symbol) + " ;\n";
        out += "        lv2:name " + quoted(port.name) + "\n    ] , ";
    }
    for (int32_t k = 0; k < kNumParams; ++k) {
        controlPort(out, k);
        out += " , ";
    }
    for (const AtomPortRow& port : kAtomPorts) {
        out += "[\n        a " + std::string(port.kind) + " , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n";
        out += "        atom:supports " + std::string(port.supports) + " ;\n";
        if (port.designation) out += "        lv2:designation " + std::string(port.designation) + " ;\n";
        out += "        lv2:portProperty lv2:connectionOptional ;\n";
        out += "        lv2:index " + std::to_string(port.index) + " ;\n";
        out += "        lv2:symbol " + quoted(port.symbol) + " ;\n        lv2:name " + quoted(port.name) + " ;\n";
        out += "        rsz:minimumSize " + std::to_string(kAtomPortBytes) + "\n    ]";
        out += port.index + 1 == kNumPorts ? " .\n" : " , ";
    }
    // GTK's main loop idles the GTK 3 UI itself; the host packs its widget, no parent needed.
    if (uis.gtk)
        uiDescription(out, KELTO_GTK_UI_URI, "ui:Gtk3UI", "Kelto_gtkui.so",
                      "    lv2:requiredFeature urid:map ;\n    lv2:optionalFeature ui:touch , opts:options ;\n");
    if (uis.x11)
        uiDescription(out, KELTO_UI_URI, "ui:X11UI", "Kelto_ui.so",
                      "    lv2:requiredFeature urid:map , ui:idleInterface ;\n"
                      "    lv2:optionalFeature ui:parent , ui:resize , ui:touch , opts:options ;\n"
                      "    lv2:extensionData ui:idleInterface ;\n");
    return out;
}

std::string presets() {
    std::string out = kPrefixes;
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        out += "<" + presetUri(p) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" KELTO_URI "> ;\n";
        out += "    rdfs:label " + quoted(factoryBank[p].name) + " ;\n    lv2:port ";
        for (int32_t k = 0; k < kNumParams; ++k) {
            out += std::string(k ? " , " : "") + "[\n        lv2:symbol " + quoted(symbolOf(k)) +
                   " ;\n        pset:value " + number(factoryBank[p].values[k]) + "\n    ]";
        }
        out += " .\n\n";
    }
    return out;
}

std::string manifest(UiChoice uis) {
    std::string out = kPrefixes;
    out += "<" KELTO_URI ">\n    a lv2:Plugin ;\n    lv2:binary <Kelto_dsp.so> ;\n    rdfs:seeAlso <Kelto.ttl> .\n\n";
    if (uis.gtk)
        out += "<" KELTO_GTK_UI_URI ">\n    a ui:Gtk3UI ;\n    ui:binary <Kelto_gtkui.so> ;\n"
               "    rdfs:seeAlso <Kelto.ttl> .\n\n";
    if (uis.x11)
        out += "<" KELTO_UI_URI ">\n    a ui:X11UI ;\n    ui:binary <Kelto_ui.so> ;\n    rdfs:seeAlso <Kelto.ttl> .\n\n";
    for (int32_t p = 0; p < kNumPrograms; ++p)
        out += "<" + presetUri(p) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" KELTO_URI "> ;\n"
               "    rdfs:seeAlso <presets.ttl> .\n\n";
    return out;
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

// kelto-lv2-ttl BUNDLE-FOLDER [--ui] [--gtk-ui]: writes the three files into the folder, with the
// X11 UI and the GTK 3 UI as asked.
int main(int argc, char** argv) {
    UiChoice uis;
    bool usage = argc < 2;
    for (int i = 2; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--ui") == 0) uis.x11 = true;
        else if (std::strcmp(argv[i], "--gtk-ui") == 0) uis.gtk = true;
        else usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: %s BUNDLE-FOLDER [--ui] [--gtk-ui]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = writeFile(folder + "/manifest.ttl", manifest(uis)) &&
                    writeFile(folder + "/Kelto.ttl", pluginDescription(uis)) &&
                    writeFile(folder + "/presets.ttl", presets());
    if (!ok) std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.c_str());
    return ok ? 0 : 1;
}
