// kelto-render's refusals: each bad request gives one clear line on stderr, a non-zero exit, and
// neither a new output file nor a change to an existing one.
#include <sys/stat.h>

#include "tests/render/RenderSupport.h"

namespace {

using render_test::RunResult;
using render_test::ScratchDir;

// The scratch folder gets its path only when a test runs, long after this table is built, so the
// arguments hold placeholders that substitute() turns into real paths. Besides "IN" and "OUT", an
// argument that starts with "DIR/" names something inside that folder.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // "IN" stands for a good stereo input, "OUT" for the output path
    const char* message;            // part of the expected line
    int exitCode;                   // 2 for a bad command line, 1 for a render that cannot be done
};

// GoogleTest finds this overload by argument type and prints the case's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// "IN" and "OUT" count only as whole arguments and "DIR/" only at the start; anything else goes
// through unchanged, so options and their values reach the tool as the table has them.
// "DIR/./in.wav" loses its first four characters and becomes "./in.wav" in the scratch folder,
// which keeps the odd spelling that the case is about.
std::vector<std::string> substitute(const std::vector<std::string>& args, const ScratchDir& dir) {
    std::vector<std::string> out;
    for (const std::string& a : args) {
        if (a == "IN")
            out.push_back(dir / "in.wav");
        else if (a == "OUT")
            out.push_back(dir / "out.wav");
        else if (a.rfind("DIR/", 0) == 0)
            out.push_back(dir / a.substr(4));
        else
            out.push_back(a);
    }
    return out;
}

class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};

// Every case runs in a new folder with the same five entries, whether it uses them or not. That
// lets one fixed listing at the end serve the whole table.
TEST_P(RenderErrors, OneLineNonZeroExitAndNoOutput) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 440.0, 0.2);
    // The last argument is the channel count: a readable file that is refused for its three
    // channels alone.
    render_test::writeSine(dir / "three.wav", 440.0, 0.2, 3);
    { std::ofstream(dir / "text.wav") << "this is not audio\n"; }
    std::filesystem::create_directory(dir.path() / "folder");
    // A second name for in.wav. It serves as an output that is really the input, and as a second
    // input with a file name of its own.
    std::filesystem::create_symlink(dir / "in.wav", dir.path() / "link.wav");

    RunResult r = render_test::runRender(substitute(GetParam().args, dir), dir);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    // rfind with position 0 can match only at the start, so this is a "starts with" check.
    EXPECT_EQ(r.err.rfind("kelto-render: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // This has to come before the newline check. With empty text, find gives npos and size() - 1
    // wraps round to the same value, so silence would pass as one line.
    ASSERT_FALSE(r.err.empty());
    // The first newline must also be the last character: one line, properly ended, with nothing
    // after it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mp3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.flac"));
    // Nothing else appeared either, such as a half-written temporary file.
    std::vector<std::string> expected = {".home", "folder", "in.wav", "link.wav", "text.wav", "three.wav"};
    // The vectors are compared in order, so the expected names stand in byte order, with ".home"
    // first. The test body does not make ".home"; it comes with the helpers. A stray "s.png" from
    // a spectrogram case would show up here too.
    EXPECT_EQ(dir.entries(), expected);
}

// The message is only a part of the line, so a case pins the words that matter and leaves the rest
// free. "ProgramNumberHuge" is beyond 64 bits (the largest unsigned value is
// 18446744073709551615), so a number that wrapped round could not pass for a valid program. The
// three "OutputIsInput" cases reach one file by the same path, by "./" and by a link; comparing
// path strings would catch only the first. The last argument makes the test names, which must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderErrors,
    ::testing::Values(
        ErrorCase{"MissingInput", {"DIR/none.wav", "OUT"}, "none.wav: No such file or directory", 1},
        ErrorCase{"InputIsNotAudio", {"DIR/text.wav", "OUT"}, "cannot read", 1},
        ErrorCase{"InputIsAFolder", {"DIR/folder", "OUT"}, "folder", 1},
        ErrorCase{"ThreeChannels", {"DIR/three.wav", "OUT"}, "3 channels", 1},
        ErrorCase{
            "UnknownProgramName", {"--program", "No Such Program", "IN", "OUT"}, "unknown program 'No Such Program'", 2},
        ErrorCase{"ProgramNumberTooHigh", {"--program", "32", "IN", "OUT"}, "there is no program 32", 2},
        ErrorCase{"ProgramNumberHuge", {"--program", "99999999999999999999", "IN", "OUT"}, "there is no program", 2},
        ErrorCase{"UnknownParameter", {"--set", "FREQUENCY=0.5", "IN", "OUT"}, "unknown parameter 'FREQUENCY'", 2},
        ErrorCase{"LowerCaseParameter", {"--set", "freq=0.5", "IN", "OUT"}, "unknown parameter 'freq'", 2},
        ErrorCase{"ValueNotANumber", {"--set", "FREQ=abc", "IN", "OUT"}, "not a number", 2},
        ErrorCase{"ValueWithTrailingText", {"--set", "FREQ=0.5x", "IN", "OUT"}, "not a number", 2},
        ErrorCase{"ValueEmpty", {"--set", "FREQ=", "IN", "OUT"}, "not a number", 2},
        ErrorCase{"ValueNan", {"--set", "FREQ=nan", "IN", "OUT"}, "not a number", 2},
        ErrorCase{"ValueAboveOne", {"--set", "FREQ=1.5", "IN", "OUT"}, "between 0 and 1", 2},
        ErrorCase{"ValueBelowZero", {"--set", "FREQ=-0.001", "IN", "OUT"}, "between 0 and 1", 2},
        ErrorCase{"SetWithoutEquals", {"--set", "FREQ", "IN", "OUT"}, "NAME=VALUE", 2},
        ErrorCase{"OutputIsInput", {"IN", "IN"}, "is the input file", 1},
        ErrorCase{"OutputIsInputByAnotherPath", {"IN", "DIR/./in.wav"}, "is the input file", 1},
        ErrorCase{"OutputIsInputThroughLink", {"IN", "DIR/link.wav"}, "is the input file", 1},
        ErrorCase{"OutputFolderMissing", {"IN", "DIR/missing/out.wav"}, "No such file or directory", 1},
        ErrorCase{"SameInputTwiceIntoAFolder", {"IN", "DIR/in.wav", "DIR/folder"}, "both be written", 2},
        ErrorCase{"UnknownOutputExtension", {"IN", "DIR/out.mp3"}, "output format", 2},
        ErrorCase{"FlacWith32Bits", {"--bits", "32", "IN", "DIR/out.flac"}, "FLAC", 2},
        ErrorCase{"BadBits", {"--bits", "20", "IN", "OUT"}, "--bits", 2},
        ErrorCase{"BlockZero", {"--block", "0", "IN", "OUT"}, "--block", 2},
        ErrorCase{"BlockNotANumber", {"--block", "big", "IN", "OUT"}, "--block", 2},
        ErrorCase{"NegativeTail", {"--tail", "-1", "IN", "OUT"}, "--tail", 2},
        ErrorCase{"TempoZero", {"--tempo", "0", "IN", "OUT"}, "--tempo", 2},
        ErrorCase{"PositionWithoutTempo", {"--position", "4", "IN", "OUT"}, "--position needs --tempo", 2},
        ErrorCase{"SeedNegative", {"--seed", "-3", "IN", "OUT"}, "--seed", 2},
        ErrorCase{"JobsZero", {"--jobs", "0", "IN", "OUT"}, "--jobs", 2},
        ErrorCase{"UnknownOption", {"--frobnicate", "IN", "OUT"}, "unknown option --frobnicate", 2},
        ErrorCase{"MissingOptionValue", {"IN", "OUT", "--program"}, "--program needs a value", 2},
        ErrorCase{"OnlyOneFile", {"IN"}, "need an INPUT and an OUTPUT", 2},
        ErrorCase{"MissingModule", {"--plugin", "DIR/none.so", "IN", "OUT"}, "cannot load", 1},
        ErrorCase{"ModuleNotALibrary", {"--plugin", "DIR/text.wav", "IN", "OUT"}, "cannot load", 1},
        ErrorCase{"SpectrogramIsTheInput", {"--spectrogram", "DIR/in.wav", "IN", "OUT"}, "is the input file", 1},
        ErrorCase{
            "SpectrogramIsTheOutput", {"--spectrogram", "DIR/out.wav", "IN", "OUT"}, "would replace the audio output", 1},
        ErrorCase{"SeveralInputsIntoAMissingName", {"IN", "DIR/link.wav", "DIR/out.wav"}, "must be a folder", 2},
        ErrorCase{"SpectrogramWithTwoInputs",
                  {"--spectrogram", "DIR/s.png", "IN", "DIR/link.wav", "DIR/folder"},
                  "exactly one input", 2}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// A refused render leaves an existing output exactly as it was.
TEST(RenderErrorsKeepOutput, ExistingOutputUntouchedWhenRefused) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 440.0, 0.2);
    { std::ofstream(dir / "out.wav") << "previous result"; }
    // The first two are command line errors and the third is an input that cannot be opened, so
    // the exit codes differ and the loop asks only for non-zero. One output file serves all three
    // runs, as each must leave it unchanged for the next.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--set", "NOPE=0.5", dir / "in.wav", dir / "out.wav"},
                                               {"--program", "No Such Program", dir / "in.wav", dir / "out.wav"},
                                               {dir / "missing.wav", dir / "out.wav"}}) {
        RunResult r = render_test::runRender(args, dir);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(render_test::fileBytes(dir / "out.wav"), "previous result");
    }
}

// A render that succeeds replaces the existing file and leaves no temporary file behind.
TEST(RenderErrorsKeepOutput, SuccessfulRenderReplacesOutput) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 440.0, 0.2);
    { std::ofstream(dir / "out.wav") << "previous result"; }
    // Without --quiet the check for an empty stderr below could meet ordinary messages.
    RunResult r = render_test::runRender({"--quiet", dir / "in.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The old content was plain text, so reading the file as audio already shows that it was
    // replaced.
    render_test::Audio out = render_test::readAudio(dir / "out.wav");
    EXPECT_EQ(out.channels, 2);
    // 0.2 s at 44100 Hz is 8820 frames: the output is as long as the input, with no tail added
    // when none is asked for.
    EXPECT_EQ(out.frames(), static_cast<size_t>(0.2 * 44100));
    std::vector<std::string> expected = {".home", "in.wav", "out.wav"};
    // The listing is taken before "fresh" is made below, which would otherwise be one entry too
    // many.
    EXPECT_EQ(dir.entries(), expected);
    // The output gets the permissions of any new file, not those of a private temporary one.
    { std::ofstream(dir / "fresh") << "x"; }
    struct stat rendered = {};
    struct stat fresh = {};
    // Both structs start zeroed, so if both calls failed the modes would compare equal; hence the
    // asserts.
    ASSERT_EQ(stat((dir / "out.wav").c_str(), &rendered), 0);
    ASSERT_EQ(stat((dir / "fresh").c_str(), &fresh), 0);
    // Comparing with a file made by the same user at the same moment keeps the test independent of
    // the umask. With umask 022 both are 0644, while a temporary file from mkstemp would have
    // 0600. The mask 0777 drops the file type bits.
    EXPECT_EQ(rendered.st_mode & 0777, fresh.st_mode & 0777);
}

}  // namespace
