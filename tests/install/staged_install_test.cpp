// A staged install (cmake --install with DESTDIR): the tree it leaves, and the module, tools and
// manual pages run from there as a user's system runs them.
#include <string>

#include "tests/install/InstallSupport.h"
#include "tools/host/PluginHost.h"

namespace {

using namespace install_test;

// Stages installs into scratch folders and checks them twice over: as a tree of paths, types and
// modes, and by running what was installed. The parameterized test compares the tree with
// expectedTree() under two prefixes. The Installed fixture makes a new /usr install before each of
// its tests, so a test may alter its tree without disturbing another. Those tests load the module
// in the project's host, run the tools by their staged paths, format the manual pages and search
// the files for build paths.
const char* const kTools[] = {"kelto-render", "kelto-info"};

// The expected files below `prefix` with every folder that leads to them, as paths below DESTDIR.
std::map<std::string, std::pair<char, unsigned>> expectedTree(const std::string& prefix) {
    std::map<std::string, std::pair<char, unsigned>> tree;
    // Dropping the leading slash gives keys relative to DESTDIR and also lets the folder loop end:
    // the parent of "usr" is empty, whereas the parent of "/" is "/" again.
    const fs::path base = fs::path(prefix).relative_path();
    for (const auto& [file, mode] : expectedFiles()) {
        fs::path path = base / file;
        tree[path.string()] = {'f', mode};
        // For prefix /usr/local, the file bin/kelto-info adds the folders usr/local/bin, usr/local
        // and usr. Files sharing a folder write the same entry again, which changes nothing.
        for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path())
            tree[folder.string()] = {'d', 0755};
    }
    return tree;
}

// The parameter is the install prefix.
class StagedInstall : public ::testing::TestWithParam<std::string> {};

TEST_P(StagedInstall, HoldsExactlyTheExpectedFilesWithTheirModes) {
    ScratchDir dir;
    const fs::path destdir = dir / "stage";
    stageInstall(destdir, GetParam(), false, dir.path());
    std::map<std::string, std::pair<char, unsigned>> found;
    // Contents are left out: this test judges paths, types and modes.
    for (const auto& [path, entry] : readTree(destdir)) found[path] = {entry.type, entry.mode};
    const auto expected = expectedTree(GetParam());
    for (const auto& [path, entry] : expected) {
        auto it = found.find(path);
        if (it == found.end()) {
            ADD_FAILURE() << "missing: " << path;
            // A missing file is recorded and the loop goes on, so one run shows the differences
            // together.
            continue;
        }
        EXPECT_EQ(it->second.first, entry.first) << path;
        // Octal makes the message readable as a mode: 0644 would otherwise print as 420.
        EXPECT_EQ(it->second.second, entry.second) << path << " has mode " << std::oct << it->second.second;
    }
    // The reverse direction: the loop above cannot see a file that was installed without being
    // expected.
    for (const auto& [path, entry] : found)
        if (!expected.count(path)) ADD_FAILURE() << "not expected: " << path;
}

// Test names may not contain slashes, so the prefixes get names of their own. A third prefix needs
// its own case here, or it would share the name usr_local with the second.
INSTANTIATE_TEST_SUITE_P(Prefixes, StagedInstall, ::testing::Values("/usr", "/usr/local"),
                         [](const auto& info) { return info.param == "/usr" ? "usr" : "usr_local"; });

// The fixture of the other tests: one install under /usr in a scratch DESTDIR.
class Installed : public ::testing::Test {
protected:
    // Not stripped, so these tests see the binaries as the build linked them.
    void SetUp() override { stageInstall(root(), "/usr", false, dir.path()); }
    fs::path root() const { return dir / "stage"; }
    fs::path usr(const std::string& relative) const { return root() / "usr" / relative; }
    ScratchDir dir;
};

TEST_F(Installed, ModuleLoadsInOurHostAndReportsItsIdentity) {
    std::string error;
    auto module = host::PluginModule::load(usr("lib/vst/Kelto.so").string(), &error);
    ASSERT_TRUE(module) << error;
    auto fx = host::HostedEffect::create(module);
    ASSERT_TRUE(fx);
    // The effect is opened before its identity is asked for, and closed at the end, as a host
    // would do.
    fx->dispatch(effOpen);
    EXPECT_EQ(fx->effectName(), "Kelto");
    EXPECT_EQ(fx->productString(), "Kelto");
    EXPECT_EQ(fx->vendorString(), "Qel Plugins");
    // The module's vendor version is its own, not the package's.
    EXPECT_EQ(fx->dispatch(effGetVendorVersion), 1000);
    // The ID is four ASCII bytes, highest first: 0x51 Q, 0x65 e, 0x6C l, 0x6B k. The cast makes
    // both sides unsigned.
    EXPECT_EQ(static_cast<uint32_t>(fx->effect()->uniqueID), 0x51656C6Bu);  // 'Qelk'
    fx->close();
}

// The installed kelto-info reads the installed module as a host's scan does.
TEST_F(Installed, InfoToolDescribesTheInstalledModule) {
    RunResult r = run({usr("bin/kelto-info").string(), usr("lib/vst/Kelto.so").string()}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"effect name:   Kelto", "vendor:        Qel Plugins", "version:       1000",
                             "unique id:     Qelk (0x51656C6B)", "channels:      2 in, 2 out"})
        EXPECT_NE(r.out.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << r.out;
}

TEST_F(Installed, ToolsAnswerVersionWithTheProjectVersion) {
    for (const char* tool : kTools) {
        RunResult r = run({usr(std::string("bin/") + tool).string(), "--version"}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << tool;
        // The whole of stdout must match, so a banner or an additional line fails.
        EXPECT_EQ(r.out, std::string(tool) + " " + KELTO_PROJECT_VERSION + "\n");
        EXPECT_EQ(r.err, "") << tool;
    }
}

// A bad command line is a usage error (status 2) with its reason or the synopsis on stderr only.
TEST_F(Installed, ToolsRejectBadCommandLines) {
    // Too few arguments, too many, an unknown option, and near misses of --version that must not
    // be taken for it.
    const std::vector<std::vector<std::string>> cases = {
        {"kelto-info"}, {"kelto-info", "a.so", "b.so"}, {"kelto-info", "--verbose"}, {"kelto-info", "--version", "x"},
        {"kelto-render"}, {"kelto-render", "--versions"}, {"kelto-render", "--version=1"},
    };
    // A copy, because args[0] is replaced by the staged path while `tool` keeps the short name
    // expected in messages.
    for (std::vector<std::string> args : cases) {
        const std::string tool = args[0];
        args[0] = usr("bin/" + tool).string();
        RunResult r = run(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << tool << " " << args.size() - 1 << " arguments";
        EXPECT_EQ(r.out, "") << tool;
        const bool explained = r.err.rfind(tool + ": ", 0) == 0 || r.err.rfind("Usage: " + tool, 0) == 0;
        EXPECT_TRUE(explained) << r.err;
    }
}

// Each page reads as a manual page and carries every option of the tool's own --help.
TEST_F(Installed, ManualPagesShowEachToolsHelp) {
    // Plain output whatever the caller's environment: no interactive pager, lines wide enough to
    // limit wrapping, English headings, and no options inherited from MANOPT.
    const std::vector<std::string> plainMan = {"MANPAGER=cat", "MANWIDTH=200", "LC_ALL=C", "MANOPT="};
    for (const char* tool : kTools) {
        const fs::path page = usr(std::string("share/man/man1/") + tool + ".1.gz");
        // With -l, man formats this very file instead of looking up a page of that name on the
        // system.
        RunResult man = run({"man", "-l", page.string()}, dir.path(), plainMan);
        ASSERT_EQ(man.exitCode, 0) << tool << ": " << man.err;
        const std::string& text = man.out;
        EXPECT_NE(text.find("\nNAME\n       " + std::string(tool) + " - "), std::string::npos) << text;
        for (const char* section : {"\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nOPTIONS\n", "\nEXAMPLES\n"})
            EXPECT_NE(text.find(section), std::string::npos) << tool << " has no" << section;
        EXPECT_NE(text.find("$ " + std::string(tool) + " "), std::string::npos) << tool << ": no example\n" << text;
        EXPECT_NE(text.find(std::string("Kelto ") + KELTO_PROJECT_VERSION), std::string::npos) << text;

        RunResult help = run({usr(std::string("bin/") + tool).string(), "--help"}, dir.path());
        ASSERT_EQ(help.exitCode, 0) << tool;
        int options = 0;
        for (const std::string& line : lines(help.out)) {
            if (line.rfind("  --", 0) != 0) continue;
            // The option runs from column 2 to the next space: in "  --list-programs  ..." that
            // space is at 17, giving 15 characters. With no space the length is huge and substr
            // stops at the line's end.
            const std::string option = line.substr(2, line.find(' ', 2) - 2);
            ++options;
            EXPECT_NE(text.find("\n       " + option), std::string::npos) << tool << ": " << option << " not in\n"
                                                                           << text;
        }
        // Guards the loop: help in another layout would match no line and check nothing.
        EXPECT_GE(options, 2) << tool;
    }
}

// With no module in ~/.vst the installed kelto-render loads the one installed beside it in lib/vst.
TEST_F(Installed, RendererFindsTheModuleInstalledBesideIt) {
    fs::create_directories(dir / "home");
    const std::vector<std::string> env = {"HOME=" + (dir / "home").string()};
    RunResult r = run({usr("bin/kelto-render").string(), "--list-programs"}, dir.path(), env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> programs = lines(r.out);
    ASSERT_EQ(programs.size(), 32u) << r.out;
    // The printed number equals the line's position in the list.
    EXPECT_EQ(programs[1], " 1  Vanilla Shift Up");

    // Taking the module away shows which one the first run loaded. Had it come from elsewhere, the
    // second run would still succeed. Status 1 also sets this failure apart from a usage error,
    // which is 2.
    fs::remove(usr("lib/vst/Kelto.so"));
    r = run({usr("bin/kelto-render").string(), "--list-programs"}, dir.path(), env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no Kelto.so"), std::string::npos) << r.err;
}

// Nothing installed points into the build machine: no run path, no source or build folder named.
TEST_F(Installed, NothingNamesABuildMachinePath) {
    for (const auto& [path, entry] : readTree(root())) {
        if (entry.type != 'f') continue;
        if (isElf(entry.bytes)) {
            DynamicSection d = readDynamic(root() / path, dir.path());
            // The message is evaluated just when the check fails, so front() is not reached on an
            // empty list.
            EXPECT_TRUE(d.runPaths.empty()) << path << " has the run path " << d.runPaths.front();
            EXPECT_FALSE(d.needed.empty()) << path;
        }
        // An instrumented build skips the text search alone; the run path checks above have
        // already been made.
        if (KELTO_INSTRUMENTED) continue;
        std::string text = entry.bytes;
        // Compression would hide a path from the search, so the unpacked text is searched. The
        // size test keeps the subtraction from wrapping around on short paths.
        if (path.size() > 3 && path.substr(path.size() - 3) == ".gz") {
            RunResult unzipped = run({"gzip", "-dc", (root() / path).string()}, dir.path());
            ASSERT_EQ(unzipped.exitCode, 0) << path;
            text = unzipped.out;
        }
        for (const char* folder : {KELTO_SOURCE_DIR, KELTO_BUILD_DIR})
            EXPECT_EQ(text.find(folder), std::string::npos) << path << " names " << folder;
    }
}

}  // namespace
