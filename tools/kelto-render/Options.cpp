// Parsing and checking of the renderer's command line.
#include "tools/kelto-render/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace render {

// The ranges and defaults in this text are typed by hand and not derived from the parser. A change
// to a limit in applyValue, or a new option, has to be repeated here.
const char* const kUsage =
    "Usage: kelto-render [options] INPUT OUTPUT\n"
    "  or:  kelto-render [options] INPUT... FOLDER  (an existing folder, or a new one ending in /)\n"
    "  or:  kelto-render --list-programs | --list-params [--program P] [--set NAME=VALUE]...\n"
    "\n"
    "Renders WAV, AIFF or FLAC files through the Kelto plug-in module, loaded and driven as a host\n"
    "drives it. Mono input feeds both channels; the output is stereo at the input's sample rate, its\n"
    "format chosen by its extension (.wav .aiff .aif .flac). With several inputs the last argument\n"
    "is a folder that receives one output per input under the input's file name.\n"
    "\n"
    "Options:\n"
    "  --program N|NAME    select factory program N (0-31) or the program of that exact name\n"
    "  --set NAME=VALUE    set a parameter by its host name (e.g. FREQ=0.6), normalised 0-1;\n"
    "                      repeatable, applied after the program\n"
    "  --tempo BPM         the tempo the host reports (default: the host reports no tempo)\n"
    "  --position PPQ      song position in quarter notes at the first frame (needs --tempo)\n"
    "  --block N           host block size in frames (default 512)\n"
    "  --tail SECONDS      silence appended so that delays and feedback ring out (default 0)\n"
    "  --no-preroll        start the output at the plug-in's switch-on, where every setting still\n"
    "                      glides in from zero over about 0.1 s (default: silence is fed first,\n"
    "                      unheard, until the settings stand, with the song position counted back)\n"
    "  --seed N            seed of the module's random shapes (sets KELTO_SEED), for repeatable renders\n"
    "  --bits 16|24|32     output sample size (default: 32-bit float; FLAC: 24); 16 and 24 bits\n"
    "                      clip what lies beyond full scale, with a warning that counts it\n"
    "  --spectrogram FILE  write a PNG of the input and output spectrograms side by side\n"
    "                      (1600 x 640 pixels, left and right channel one above the other where\n"
    "                      they differ; one input only)\n"
    "  --plugin PATH       the module (default: ~/.vst/Kelto.so, else the one installed or built\n"
    "                      beside this tool); a name without a folder is a file in this folder\n"
    "                      when one exists, else a library found on the loader's search path\n"
    "  --jobs N            render several inputs on N threads, one plug-in instance each\n"
    "  --list-programs     print the 32 program numbers and names, then exit\n"
    "  --list-params       print the parameters (after --program and --set), then exit\n"
    "  --quiet             no progress display\n"
    "  --help              this text\n"
    "  --version           the version of kelto-render\n"
    "\n"
    "Errors are one line on stderr; the exit status is 0 on success, 1 when a render fails and 2\n"
    "for a bad command line (an unknown option, program or parameter, a bad value, a missing\n"
    "folder for several inputs, an output format that cannot be written). An output is written under a temporary name and renamed into place\n"
    "when complete, so a failed or interrupted render leaves no partial file behind.\n"
    "\n"
    "Examples:\n"
    "  The factory programs by number and name:\n"
    "    $ kelto-render --list-programs\n"
    "  A drum loop through program 1, with two seconds for the delays to ring out, as FLAC:\n"
    "    $ kelto-render --program 1 --tail 2 drums.wav drums-shifted.flac\n"
    "  A program with one parameter changed, at 120 BPM:\n"
    "    $ kelto-render --program 4 --set FREQ=0.6 --tempo 120 in.wav out.wav\n"
    "  The spectrograms of the input and the output of the Gamelanifier, side by side:\n"
    "    $ kelto-render --program Gamelanifier --spectrogram in-out.png in.wav out.wav\n"
    "  Every take of a folder on four threads:\n"
    "    $ kelto-render --program 4 --jobs 4 takes/*.wav shifted/\n";

// Accepts text only if the whole of it is one finite number, and leaves value untouched otherwise.
// strtod reads the decimal point of the current locale and also takes exponents, so "1e2" is 100.
bool parseNumber(const std::string& text, double& value) {
    // strtod would skip leading white space, so it is refused beforehand. The cast matters because
    // isspace is undefined for negative char values.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // In turn: nothing was read, something follows the number ("120bpm"), the value is out of
    // range ("1e999"), or the text spells infinity or NaN, which strtod accepts.
    if (end == text.c_str() || *end != 0 || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

namespace {

// Reads a decimal integer within low and high, both included, and leaves value untouched on
// failure. The check of the first character refuses the white space and plus sign that strtoll
// would let through.
bool parseWhole(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // A lone "-" fails here as well: strtoll reads nothing and leaves end on the minus sign.
    // "512.5" stops at the point and is refused too.
    if (*end != 0 || errno == ERANGE || v < low || v > high) return false;
    value = v;
    return true;
}

// The options that take a value, in one table: the parser loops over it.
enum class Kind { Program, Set, Tempo, Position, Block, Tail, Seed, Plugin, Jobs, Bits, Spectrogram };

struct ValueOption {
    const char* name;
    Kind kind;
};

// A new option with a value needs an enumerator, a row here and a case in applyValue. Options
// without a value are not listed; parseOptions compares those directly.
constexpr ValueOption kValueOptions[] = {
    {"--program", Kind::Program},
    {"--set", Kind::Set},
    {"--tempo", Kind::Tempo},
    {"--position", Kind::Position},
    {"--block", Kind::Block},
    {"--tail", Kind::Tail},
    {"--seed", Kind::Seed},
    {"--plugin", Kind::Plugin},
    {"--jobs", Kind::Jobs},
    {"--bits", Kind::Bits},
    {"--spectrogram", Kind::Spectrogram},
};

// Checks the text for one option and stores it only once it has passed, so a refused value leaves
// its field as it was. An option given twice keeps the later value, except --set, which adds up.
bool applyValue(Kind kind, const std::string& option, const std::string& text, Options& o, std::string& error) {
    double number = 0.0;
    long long whole = 0;
    switch (kind) {
    case Kind::Program:
        if (text.empty()) {
            error = "--program needs a number or a name";
            return false;
        }
        // Kept as text, because a number and a name are both allowed and this parser does not know
        // the program names.
        o.program = text;
        return true;
    case Kind::Set: {
        // Splits at the first equals sign: "FREQ=0.6" gives the name "FREQ" and the value "0.6". A
        // missing sign or an empty name is refused; an empty value fails in parseNumber.
        size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "--set needs NAME=VALUE, not '" + text + "'";
            return false;
        }
        std::string name = text.substr(0, eq);
        std::string value = text.substr(eq + 1);
        if (!parseNumber(value, number)) {
            error = "the value of " + name + " is not a number: '" + value + "'";
            return false;
        }
        if (number < 0.0 || number > 1.0) {
            error = "the value of " + name + " must lie between 0 and 1, not " + value;
            return false;
        }
        // Appended in command-line order, repeated names included. Whether the name exists is not
        // checked here.
        o.settings.push_back({name, static_cast<float>(number)});
        return true;
    }
    case Kind::Tempo:
        // Zero is refused along with negative tempos, while 999 itself is allowed.
        if (!parseNumber(text, number) || number <= 0.0 || number > 999.0) {
            error = "--tempo must be a number of beats per minute above 0 and up to 999, not '" + text + "'";
            return false;
        }
        o.tempo = number;
        return true;
    case Kind::Position:
        // Negative positions are allowed, down to minus a thousand million quarter notes.
        if (!parseNumber(text, number) || std::fabs(number) > 1e9) {
            error = "--position must be a number of quarter notes, not '" + text + "'";
            return false;
        }
        o.position = number;
        return true;
    case Kind::Block:
        // 1 << 20 is the 1048576 that the message names; the limit also makes the cast to int
        // exact.
        if (!parseWhole(text, 1, 1 << 20, whole)) {
            error = "--block must be a whole number of frames from 1 to 1048576, not '" + text + "'";
            return false;
        }
        o.block = static_cast<int>(whole);
        return true;
    case Kind::Tail:
        if (!parseNumber(text, number) || number < 0.0 || number > 3600.0) {
            error = "--tail must be a number of seconds from 0 to 3600, not '" + text + "'";
            return false;
        }
        o.tail = number;
        return true;
    case Kind::Seed:
        // The upper limit is the largest 32-bit unsigned value, so the cast below loses nothing.
        if (!parseWhole(text, 0, 4294967295LL, whole)) {
            error = "--seed must be a whole number from 0 to 4294967295, not '" + text + "'";
            return false;
        }
        o.seed = static_cast<uint32_t>(whole);
        return true;
    case Kind::Plugin:
        if (text.empty()) {
            error = "--plugin needs a path";
            return false;
        }
        o.plugin = text;
        return true;
    case Kind::Jobs:
        if (!parseWhole(text, 1, 256, whole)) {
            error = "--jobs must be a whole number from 1 to 256, not '" + text + "'";
            return false;
        }
        o.jobs = static_cast<int>(whole);
        return true;
    case Kind::Bits:
        // The range check alone would let 20 through, so the three sizes are compared as well.
        if (!parseWhole(text, 16, 32, whole) || (whole != 16 && whole != 24 && whole != 32)) {
            error = "--bits must be 16, 24 or 32, not '" + text + "'";
            return false;
        }
        o.bits = static_cast<int>(whole);
        return true;
    case Kind::Spectrogram:
        if (text.empty()) {
            error = "--spectrogram needs a file name";
            return false;
        }
        o.spectrogram = text;
        return true;
    }
    // Reached only by a kind without a case above. The switch has no default label, so a compiler
    // that warns about unhandled enumerators can point out a forgotten one.
    error = "unknown option " + option;
    return false;
}

}  // namespace

// Goes through the arguments once and fills o as it goes, so after a failure o holds whatever came
// before the bad argument. Help, version and list requests are only recorded, and the number of
// files is not checked here.
bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        // A lone "-" and an empty argument count as files. Options and files may be mixed in any
        // order until "--", after which everything is a file, even a name that starts with a dash.
        if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        if (arg == "--list-programs") {
            o.listPrograms = true;
            continue;
        }
        if (arg == "--list-params") {
            o.listParams = true;
            continue;
        }
        if (arg == "--no-preroll") {
            o.preroll = false;
            continue;
        }
        if (arg == "--quiet" || arg == "-q") {
            o.quiet = true;
            continue;
        }
        // --name VALUE or --name=VALUE
        std::string name = arg;
        std::optional<std::string> value;
        // Only long options are split, at the first equals sign: "--set=FREQ=0.6" gives "--set"
        // and "FREQ=0.6", which applyValue splits again. The flags above were compared with the
        // whole argument, so "--quiet=1" ends up as an unknown option.
        if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // Names must match in full; abbreviations are not accepted. The names in the table are
        // unique, so the loop can run on after a match.
        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : kValueOptions)
            if (name == candidate.name) option = &candidate;
        if (!option) {
            error = "unknown option " + name + " (see --help)";
            return false;
        }
        // Tests whether a value was given, not whether it is empty: "--tempo=" passes an empty
        // text on to be refused and does not take the next argument.
        if (!value) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is taken even if it starts with a dash, so "--position -4" works.
            // Advancing i keeps it from being read again as an option or a file.
            value = argv[++i];
        }
        if (!applyValue(option->kind, name, *value, o, error)) return false;
    }
    // Checked after the loop, so --position may come before --tempo on the command line.
    if (o.position && !o.tempo) {
        error = "--position needs --tempo: without a tempo the host reports no song position";
        return false;
    }
    return true;
}

}  // namespace render
