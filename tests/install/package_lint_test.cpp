// The Debian package as lintian and Debian's policy read it: its copyright and changelog, no
// maintainer scripts, hardened binaries without a compiler banner, and lintian's verdict.
#include <zlib.h>

#include <string>

#include "tests/install/InstallSupport.h"

namespace {

using namespace install_test;

const std::string kVersion = KELTO_PROJECT_VERSION;
const fs::path kDeb = fs::path(KELTO_PACKAGE_DIR) / ("kelto_" + kVersion + "_amd64.deb");

// The package's files unpacked into `dir`/x.
fs::path unpack(const ScratchDir& dir) {
    RunResult x = run({"dpkg-deb", "-x", kDeb.string(), (dir / "x").string()}, dir.path());
    EXPECT_EQ(x.exitCode, 0) << x.err;
    return dir / "x";
}

std::string gunzip(const fs::path& path) {
    std::string text;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return text;
    char buffer[4096];
    int n;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    gzclose(in);
    return text;
}

TEST(PackageLint, CopyrightIsMachineReadableAndReservesAllRights) {
    ScratchDir dir;
    const std::string copyright = readFile(unpack(dir) / "usr/share/doc/kelto/copyright");
    ASSERT_FALSE(copyright.empty());
    const std::vector<std::string> text = lines(copyright);
    EXPECT_EQ(text[0], "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    for (const char* line : {"Upstream-Name: Kelto", "Files: *", "Copyright: Copyright 2026 Qel Plugins", "License: All-rights-reserved",
                             " All rights reserved. No licence is granted by this package."})
        EXPECT_NE(std::find(text.begin(), text.end(), line), text.end()) << line;
}

TEST(PackageLint, ChangelogNamesThisVersionAndHasNoTimeStamp) {
    ScratchDir dir;
    const fs::path changelog = unpack(dir) / "usr/share/doc/kelto/changelog.gz";
    const std::string bytes = readFile(changelog);
    ASSERT_GE(bytes.size(), 10u);
    // gzip's header: no file name, and a modification time of 0, so equal builds give equal packages.
    EXPECT_EQ(bytes[3] & 0x08, 0) << "a file name in the gzip header";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time stamp in the gzip header";
    const std::string text = gunzip(changelog);
    EXPECT_EQ(text.rfind("kelto (" + kVersion + ") unstable; urgency=medium\n", 0), 0u) << text;
    // dpkg reads it as a Debian changelog.
    { std::ofstream(dir / "changelog") << text; }
    RunResult parsed = run({"dpkg-parsechangelog", "-l", (dir / "changelog").string(), "-S", "Version"}, dir.path());
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
    EXPECT_EQ(parsed.out, kVersion + "\n");
}

// The plug-ins are loaded by hosts, never looked up by the loader: nothing to run at install.
TEST(PackageLint, HasNoMaintainerScripts) {
    ScratchDir dir;
    RunResult control = run({"dpkg-deb", "--ctrl-tarfile", kDeb.string()}, dir.path());
    ASSERT_EQ(control.exitCode, 0) << control.err;
    { std::ofstream(dir / "control.tar", std::ios::binary) << control.out; }
    RunResult list = run({"tar", "-tf", (dir / "control.tar").string()}, dir.path());
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<std::string> names;
    for (const std::string& name : lines(list.out))
        if (name != "./") names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"./control", "./md5sums"}));
}

// Every binary is linked with a read-only relocation table bound at load, calls the checked libc
// functions where the compiler could check, and has no .comment section.
TEST(PackageLint, BinariesAreHardenedAndCarryNoCompilerBanner) {
    // Release builds are hardened, as scripts/package.sh makes them; a sanitizer or debug build
    // packs what its own flags gave.
    if (std::string(KELTO_BUILD_TYPE) != "Release") GTEST_SKIP() << "a " << KELTO_BUILD_TYPE << " build";
    ScratchDir dir;
    const fs::path tree = unpack(dir);
    int binaries = 0;
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        if (!e.is_regular_file() || readFile(e.path()).rfind("\x7f" "ELF", 0) != 0) continue;
        ++binaries;
        const std::string name = fs::relative(e.path(), tree).string();
        RunResult headers = run({"readelf", "--wide", "--program-headers", "--dynamic", "--sections", e.path().string()},
                                dir.path());
        ASSERT_EQ(headers.exitCode, 0) << headers.err;
        EXPECT_NE(headers.out.find("GNU_RELRO"), std::string::npos) << name << ": no RELRO segment";
        EXPECT_NE(headers.out.find("BIND_NOW"), std::string::npos) << name << ": not bound at load";
        EXPECT_EQ(headers.out.find(".comment"), std::string::npos) << name << ": has a .comment section";
        // As lintian judges it: a binary that calls libc functions of which checked forms exist
        // calls at least one checked form. The compiler keeps the plain form where it cannot know
        // the size of the destination; the LV2 plug-in's few copies into host buffers are all such,
        // so it alone has none (lintian tells that only as information).
        RunResult symbols = run({"readelf", "--wide", "--dyn-syms", e.path().string()}, dir.path());
        bool checkable = false;
        for (const char* function : {"memcpy@", "memmove@", "memset@", "strcpy@", "strncpy@", "strcat@", "sprintf@",
                                     "snprintf@", "vsnprintf@", "fprintf@", "printf@", "fgets@", "read@"})
            checkable = checkable || symbols.out.find(std::string(" ") + function) != std::string::npos;
        if (checkable && name.find("Kelto_dsp.so") == std::string::npos) {
            EXPECT_NE(symbols.out.find("_chk@"), std::string::npos) << name << ": calls no checked libc function";
        }
    }
    EXPECT_GE(binaries, 3) << "the plug-in and the two tools";
}

// lintian finds nothing to object to but the Maintainer field, which lacks an address because the
// project has published none.
TEST(PackageLint, LintianReportsOnlyTheMissingMaintainerAddress) {
    ScratchDir dir;
    RunResult r = run({"lintian", "--no-tag-display-limit", kDeb.string()}, dir.path());
    std::vector<std::string> findings;
    for (const std::string& line : lines(r.out))
        if (line.size() > 2 && line[1] == ':' && (line[0] == 'E' || line[0] == 'W')) findings.push_back(line);
    ASSERT_EQ(findings.size(), 1u) << r.out << r.err;
    EXPECT_EQ(findings[0].rfind("E: kelto: malformed-contact Maintainer", 0), 0u) << findings[0];
}

}  // namespace
