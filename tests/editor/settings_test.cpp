// The editor's settings file: what counts as a remembered scale, and writing and reading it back
// in the per-user folder, beside the controller file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/EditorSettings.h"
#include "platform/userdata/UserData.h"

namespace {

// Tests the text form of the remembered scale first, on strings in memory, and then the file that
// holds it. The file tests point XDG_CONFIG_HOME at a new temporary folder, so reads and writes
// through the settings functions stay out of the user's own folder. Throughout, 0.0 stands for no
// remembered choice, whether the file is absent, damaged or holds a scale that is not offered.
struct ParseCase {
    const char* name;
    std::string text;
    double expected;
};

// A bad last line gives 0 and does not fall back to a good one before it. Strings with a NUL
// inside are built with explicit lengths, as they would otherwise end at it and "scale=2" would
// pass.
const ParseCase kParseCases[] = {
    {"one", "scale=1\n", 1.0},
    {"one_and_a_half", "scale=1.5\n", 1.5},
    {"two", "scale=2\n", 2.0},
    {"no_newline", "scale=2", 2.0},
    {"windows_line_end", "scale=1.5\r\n", 1.5},
    {"trailing_zeros", "scale=2.00\n", 2.0},
    {"other_lines_passed_over", "colour=dark\nscale=1.5\n\n", 1.5},
    {"last_line_wins", "scale=2\nscale=1\n", 1.0},
    {"empty", "", 0.0},
    {"no_scale_line", "colour=dark\n", 0.0},
    {"not_a_scale", "scale=1.25\n", 0.0},
    {"three", "scale=3\n", 0.0},
    {"zero", "scale=0\n", 0.0},
    {"negative", "scale=-2\n", 0.0},
    {"letters", "scale=abc\n", 0.0},
    {"number_then_letters", "scale=2x\n", 0.0},
    {"percent", "scale=200%\n", 0.0},
    {"blank_value", "scale=\n", 0.0},
    {"space_before_key", " scale=2\n", 0.0},
    {"hex", "scale=0x2\n", 0.0},
    {"exponent", "scale=2e0\n", 0.0},
    {"nan", "scale=nan\n", 0.0},
    {"damaged_last_line", "scale=2\nscale=\x01\xff\n", 0.0},
    {"binary", std::string("\x89PNG\r\n\x1a\n\0\0scale", 15), 0.0},
    {"embedded_nul", std::string("scale=2\0\n", 9), 0.0},
};

TEST(EditorSettings, ParsesOnlyTheToolkitsScales) {
    for (const ParseCase& c : kParseCases)
        EXPECT_EQ(editor_settings::parseScale(c.text.data(), c.text.size()), c.expected) << c.name;
    // A null pointer gives no choice even with a length that claims ten bytes.
    EXPECT_EQ(editor_settings::parseScale(nullptr, 10), 0.0);
}

TEST(EditorSettings, WrittenTextReadsBack) {
    for (double scale : {1.0, 1.5, 2.0}) {
        const std::string text = editor_settings::formatScale(scale);
        // Exact comparison works because 1, 1.5 and 2 have exact binary forms.
        EXPECT_EQ(editor_settings::parseScale(text.data(), text.size()), scale) << text;
    }
    EXPECT_EQ(editor_settings::formatScale(1.5), "scale=1.5\n");
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/kelto-settings-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        previous = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    void TearDown() override {
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
        std::error_code ignored;  // a folder already gone is no failure
        std::filesystem::remove_all(root, ignored);
    }
    // Spelled out here rather than asked of userdata, so that the two can be checked against each
    // other.
    std::string path() const { return root + "/Kelto/" + editor_settings::kFileName; }
    std::string contents() const {
        // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty
        // string.
        std::ifstream in(path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string root;
    std::string previous;
};

TEST_F(SettingsFile, ChoiceIsWrittenBesideTheControllerFileAndReadBack) {
    EXPECT_EQ(editor_settings::readScale(), 0.0);  // no file yet
    ASSERT_TRUE(editor_settings::writeScale(1.5));
    EXPECT_EQ(contents(), "scale=1.5\n");
    EXPECT_EQ(path(), userdata::fileNamed(userdata::folder(), editor_settings::kFileName));
    EXPECT_EQ(editor_settings::readScale(), 1.5);
    // The second write replaces the first choice.
    ASSERT_TRUE(editor_settings::writeScale(2.0));
    EXPECT_EQ(editor_settings::readScale(), 2.0);
    // The controller file is not touched by it.
    std::ifstream controller(userdata::fileIn(userdata::folder()));
    EXPECT_FALSE(controller.good());
}

TEST_F(SettingsFile, ScalesTheToolkitLacksAreNotWritten) {
    for (double bad : {0.0, 1.25, 3.0, -1.0}) EXPECT_FALSE(editor_settings::writeScale(bad)) << bad;
    std::ifstream in(path());
    // A refused scale must not even create the file.
    EXPECT_FALSE(in.good());
}

TEST_F(SettingsFile, DamagedOrOddFilesGiveNoChoice) {
    // This write also creates the folder, which the stream below would not do.
    ASSERT_TRUE(editor_settings::writeScale(2.0));
    {
        std::ofstream out(path(), std::ios::binary | std::ios::trunc);
        // The value begins with a valid 2, but the bytes after it make the whole line worthless.
        out << "scale=2\x7f\x80garbage";
    }
    EXPECT_EQ(editor_settings::readScale(), 0.0);
    // A folder in the file's place is neither read nor replaced.
    std::remove(path().c_str());
    ASSERT_EQ(std::system(("mkdir '" + path() + "'").c_str()), 0);
    EXPECT_EQ(editor_settings::readScale(), 0.0);
    // Even a valid scale is refused when a folder holds the file's name, and the caller learns it
    // from the result.
    EXPECT_FALSE(editor_settings::writeScale(1.0));
}

}  // namespace
