// kelto-info: prints what a host's plug-in scan learns from a module file, parameters and programs included.
#include <cstdio>
#include <string>

#include "tools/Version.h"
#include "tools/host/PluginHost.h"

namespace {

const char* const kUsage =
    "Usage: kelto-info MODULE\n"
    "\n"
    "Loads a VST 2.4 plug-in module as a host's plug-in scan does and prints what the scan learns:\n"
    "the effect's name, product, vendor and vendor version, its unique identifier, category,\n"
    "interface version, flags, channels, latency, its answers to the usual canDo questions, its pins,\n"
    "every parameter with its current value, label and text, and every program name.\n"
    "\n"
    "Options:\n"
    "  --help     this text\n"
    "  --version  the version of kelto-info\n"
    "\n"
    "The exit status is 0 when the module loads and gives an effect, 1 when it does not and 2 for a\n"
    "bad command line.\n"
    "\n"
    "Examples:\n"
    "  What a host's scan sees of the installed module:\n"
    "    $ kelto-info /usr/lib/vst/Kelto.so\n"
    "  Only the program names of the module in ~/.vst:\n"
    "    $ kelto-info ~/.vst/Kelto.so | sed -n '/^programs:/,$p'\n";

// Reads the identifier from its highest byte down, so 0x4B656C74 gives "Kelt". Bytes outside
// printable ASCII become '?', which keeps the result at four characters: 0x41420043 gives "AB?C".
std::string fourChars(VstInt32 id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
        // The test holds whether char is signed or not: byte 0xE9 is either -23, below 32, or 233,
        // above 126, and becomes '?' both ways.
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

void printPins(host::HostedEffect& fx, VstInt32 opcode, const char* what, VstInt32 count) {
    for (VstInt32 i = 0; i < count; ++i) {
        // Zeroed anew for each pin, so a field the effect leaves alone prints as empty or 0 and
        // not as the previous pin's text.
        VstPinProperties pin{};
        // A pin the effect does not describe is left out, while the others keep their own index;
        // the list can be shorter than count.
        if (!fx.dispatch(opcode, i, 0, &pin)) continue;
        // The module fills these fixed arrays itself. Ending both by force keeps printf inside
        // them even when a label takes up the whole array.
        pin.label[sizeof pin.label - 1] = 0;
        pin.shortLabel[sizeof pin.shortLabel - 1] = 0;
        std::printf("  %s %d: \"%s\" (\"%s\"), flags %d\n", what, i, pin.label, pin.shortLabel, pin.flags);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForVersion(argc, argv)) return tools::printVersion("kelto-info");
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // --help counts only as the sole argument; next to others it ends here with status 2. A module
    // whose file name starts with '-' has to be given with a path, such as ./-name.so.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "Usage: kelto-info MODULE (see --help)\n");
        return 2;
    }
    std::string error;
    auto module = host::PluginModule::load(argv[1], &error);
    if (!module) {
        std::fprintf(stderr, "kelto-info: cannot load %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    auto fx = host::HostedEffect::create(module);
    if (!fx) {
        std::fprintf(stderr, "kelto-info: %s returned no effect\n", argv[1]);
        return 1;
    }
    // Opening comes before the questions below, as in a host. No program is selected afterwards,
    // so the parameter values printed are those the effect has once opened.
    fx->dispatch(effOpen);
    AEffect* e = fx->effect();
    std::printf("module:        %s\n", argv[1]);
    std::printf("effect name:   %s\n", fx->effectName().c_str());
    std::printf("product:       %s\n", fx->productString().c_str());
    std::printf("vendor:        %s\n", fx->vendorString().c_str());
    std::printf("version:       %ld\n", static_cast<long>(fx->dispatch(effGetVendorVersion)));
    std::printf("unique id:     %s (0x%08X)\n", fourChars(e->uniqueID).c_str(), static_cast<unsigned>(e->uniqueID));
    std::printf("category:      %ld\n", static_cast<long>(fx->dispatch(effGetPlugCategory)));
    std::printf("interface:     %ld\n", static_cast<long>(fx->dispatch(effGetVstVersion)));
    // The hexadecimal number shows all the bits, the words only four of them. An effect with
    // editor, replacing and chunks set prints "0x31 editor replacing chunks"; a bit without a word
    // here shows in the number alone.
    std::printf("flags:         0x%X%s%s%s%s\n", static_cast<unsigned>(e->flags),
                (e->flags & effFlagsHasEditor) ? " editor" : "", (e->flags & effFlagsCanReplacing) ? " replacing" : "",
                (e->flags & effFlagsProgramChunks) ? " chunks" : "", (e->flags & effFlagsIsSynth) ? " synth" : "");
    std::printf("channels:      %d in, %d out\n", e->numInputs, e->numOutputs);
    std::printf("programs:      %d\n", e->numPrograms);
    std::printf("parameters:    %d\n", e->numParams);
    std::printf("latency:       %d\n", e->initialDelay);
    std::printf("canDo:\n");
    // The answers are printed as the numbers they are. By VST convention 1 means yes, -1 no and 0
    // that the effect does not know.
    for (const char* capability : {"receiveVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent", "sendVstMidiEvent",
                                   "2in2out", "1in1out", "bypass", "plugAsChannelInsert"})
        std::printf("  %-22s %ld\n", capability, static_cast<long>(fx->canDo(capability)));
    std::printf("pins:\n");
    // With no inputs the loop inside does not run, and the same holds for outputs, so the heading
    // may stand with nothing below it.
    printPins(*fx, effGetInputProperties, "input", e->numInputs);
    printPins(*fx, effGetOutputProperties, "output", e->numOutputs);
    std::printf("parameters (current values):\n");
    for (VstInt32 i = 0; i < e->numParams; ++i)
        std::printf("  %2d %-8s %-7s %.6g \"%s\"\n", i, fx->parameterName(i).c_str(), fx->parameterLabel(i).c_str(),
                    static_cast<double>(fx->getParameter(i)), fx->parameterDisplay(i).c_str());
    std::printf("programs:\n");
    for (VstInt32 i = 0; i < e->numPrograms; ++i) {
        // Stays false when the effect gives no name for this index. The line is then left out, and
        // the remaining programs keep their 0-based numbers, the ones kelto-gui takes with
        // --program.
        bool found = false;
        std::string name = fx->programNameIndexed(i, &found);
        if (found) std::printf("  %2d \"%s\"\n", i, name.c_str());
    }
    return 0;
}
