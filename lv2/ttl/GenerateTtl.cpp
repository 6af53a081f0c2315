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

std::string pluginDescription(bool withUi) {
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
    if (withUi) out += "    ui:ui <" KELTO_UI_URI "> ;\n";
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
    out += "[\n        a lv2:InputPort , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n";
    out += "        atom:supports midi:MidiEvent , time:Position , atom:Object ;\n";
    out += "        lv2:designation lv2:control ;\n";
    // Both atom ports may stay unconnected: a host without MIDI or a UI still runs the effect.
    out += "        lv2:portProperty lv2:connectionOptional ;\n";
    out += "        lv2:index " + std::to_string(kPortControl) + " ;\n";
    out += "        lv2:symbol \"control\" ;\n        lv2:name \"Control\" ;\n";
    out += "        rsz:minimumSize " + std::to_string(kAtomPortBytes) + "\n    ] , ";
    out += "[\n        a lv2:OutputPort , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n";
    out += "        atom:supports atom:Object ;\n        lv2:portProperty lv2:connectionOptional ;\n";
    out += "        lv2:index " + std::to_string(kPortNotify) + " ;\n";
    out += "        lv2:symbol \"notify\" ;\n        lv2:name \"Notify\" ;\n";
    out += "        rsz:minimumSize " + std::to_string(kAtomPortBytes) + "\n    ] .\n";
    if (withUi) {
        out += "\n<" KELTO_UI_URI ">\n    a ui:X11UI ;\n    ui:binary <Kelto_ui.so> ;\n";
        out += "    lv2:requiredFeature urid:map , ui:idleInterface ;\n";
        out += "    lv2:optionalFeature ui:parent , ui:resize , ui:touch , opts:options ;\n";
        out += "    lv2:extensionData ui:idleInterface ;\n    opts:supportedOption ui:scaleFactor ;\n";
        out += "    ui:portNotification [\n        ui:plugin <" KELTO_URI "> ;\n        lv2:symbol \"notify\" ;\n";
        out += "        ui:protocol atom:eventTransfer\n    ] .\n";
    }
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

std::string manifest(bool withUi) {
    std::string out = kPrefixes;
    out += "<" KELTO_URI ">\n    a lv2:Plugin ;\n    lv2:binary <Kelto_dsp.so> ;\n    rdfs:seeAlso <Kelto.ttl> .\n\n";
    if (withUi)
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

// kelto-lv2-ttl BUNDLE-FOLDER [--ui]: writes the three files into the folder.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--ui") != 0)) {
        std::fprintf(stderr, "usage: %s BUNDLE-FOLDER [--ui]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool withUi = argc == 3;
    const bool ok = writeFile(folder + "/manifest.ttl", manifest(withUi)) &&
                    writeFile(folder + "/Kelto.ttl", pluginDescription(withUi)) &&
                    writeFile(folder + "/presets.ttl", presets());
    if (!ok) std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.c_str());
    return ok ? 0 : 1;
}
