// The Debian package and the tarball that CPack made of this build: their fields, dependencies and
// trees, compared with a stripped staged install of the same build.
#include <set>
#include <string>

#include "tests/install/InstallSupport.h"

namespace {

using namespace install_test;

// Checks the finished package files from the outside: dpkg-deb and tar open them, and the results
// are compared with a fresh staged install or with what dpkg reports about the machine's own
// libraries. The three constants here fix the file names the tests look for, so a wrong version or
// architecture shows as a missing file. For the dependencies, the Depends field and the sonames
// read from the unpacked binaries meet as sets of package names. Tests share no state beyond these
// constants, since they unpack into scratch folders of their own.
const std::string kVersion = KELTO_PROJECT_VERSION;
// amd64 and x86_64, or arm64 and aarch64 for the ARM build.
const fs::path kDeb = fs::path(KELTO_PACKAGE_DIR) / ("kelto_" + kVersion + "_" KELTO_DEBIAN_ARCHITECTURE ".deb");
// Serves twice: as the archive's name without .tar.gz, and as the single folder expected inside
// it.
const std::string kTarballFolder = "kelto-" + kVersion + "-linux-" KELTO_PACKAGE_PROCESSOR;
const fs::path kTarball = fs::path(KELTO_PACKAGE_DIR) / (kTarballFolder + ".tar.gz");

// Asked for one field, dpkg-deb prints the bare value without its name. One final newline is
// dropped so that values compare directly; the inner newlines of a long Description stay for
// lines() to split.
std::string field(const std::string& name, const fs::path& scratch) {
    RunResult r = run({"dpkg-deb", "--field", kDeb.string(), name}, scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r.out;
}

// The package names in a Depends field, alternatives included, without their versions.
std::set<std::string> dependencyNames(const std::string& depends) {
    std::set<std::string> names;
    std::string word;
    bool inVersion = false;
    // The added comma flushes the last name. "libc6 (>= 2.34), a | b" gives libc6, a and b: the
    // text from the opening bracket on is skipped until the closing one, and a comma or bar ends a
    // name.
    for (char c : depends + ",") {
        if (c == '(') inVersion = true;
        if (c == ')') inVersion = false;
        if (inVersion || c == ')' || c == ' ') continue;
        if (c == ',' || c == '|') {
            if (!word.empty()) names.insert(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return names;
}

// The packages that own a library of this name in the library folders of the build's machine (not
// the cross toolchain's copies of them).
std::set<std::string> ownersOf(const std::string& soname, const fs::path& scratch) {
    std::set<std::string> owners;
    // The exit status is not looked at: when dpkg finds no owner the set stays empty, which the
    // caller has to treat as a failure.
    RunResult r = run({"dpkg", "--search", "*/" + soname}, scratch);
    for (const std::string& line : lines(r.out)) {
        // A line such as "libc6:amd64: /usr/lib/..." holds two colons. Searching for colon and
        // space finds the one before the path, and the architecture is cut from the owner further
        // down, leaving libc6 as Depends spells it.
        size_t colon = line.find(": ");
        if (colon == std::string::npos || line.find("diversion") == 0) continue;
        const std::string path = line.substr(colon + 2);
        // The first folder may stand anywhere in the path, so /lib and /usr/lib both match;
        // /lib64/ must be at the very start.
        if (path.find("/lib/" KELTO_LIBRARY_ARCHITECTURE "/") == std::string::npos && path.rfind("/lib64/", 0) != 0)
            continue;
        if (fs::path(path).filename() != soname) continue;
        std::string owner = line.substr(0, colon);
        owner = owner.substr(0, owner.find(':'));
        owners.insert(owner);
    }
    return owners;
}

TEST(Package, FolderHoldsTheDebianPackageAndTheTarball) {
    std::set<std::string> files;
    // The comparison is exact, so a package left over from another version fails here too.
    // Subfolders are ignored.
    for (const auto& e : fs::directory_iterator(KELTO_PACKAGE_DIR))
        if (e.is_regular_file()) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{kDeb.filename().string(), kTarball.filename().string()}));
}

TEST(Package, ControlFieldsDescribeKelto) {
    ScratchDir dir;
    const std::pair<const char*, std::string> fields[] = {
        {"Package", "kelto"}, {"Version", kVersion}, {"Architecture", KELTO_DEBIAN_ARCHITECTURE},
        {"Section", "sound"}, {"Priority", "optional"},
    };
    for (const auto& [name, value] : fields) EXPECT_EQ(field(name, dir.path()), value) << name;
    EXPECT_FALSE(field("Maintainer", dir.path()).empty());

    std::vector<std::string> description = lines(field("Description", dir.path()));
    // Fatal, because the lines below index into the list.
    ASSERT_GE(description.size(), 4u);
    EXPECT_EQ(description[0], "stereo frequency shifter audio effect plug-in");
    EXPECT_EQ(description[1].rfind(" Kelto moves every frequency", 0), 0u) << description[1];
    for (const std::string& line : description) EXPECT_LE(line.size(), 80u) << line;
    // A line of a space and a full stop is how a Debian description writes an empty line between
    // paragraphs.
    EXPECT_NE(std::find(description.begin(), description.end(), " ."), description.end());

    // Installed-Size is in KiB and covers at least the files' bytes.
    ScratchDir tree;
    RunResult x = run({"dpkg-deb", "-x", kDeb.string(), (tree / "x").string()}, dir.path());
    ASSERT_EQ(x.exitCode, 0) << x.err;
    size_t bytes = 0;
    for (const auto& [path, entry] : readTree(tree / "x")) bytes += entry.bytes.size();
    // Multiplying the field, rather than dividing the bytes, avoids rounding down: 1500 bytes need
    // a field of at least 2, as 2 * 1024 = 2048.
    EXPECT_GE(std::stoul(field("Installed-Size", dir.path())) * 1024, bytes);
}

// dpkg-shlibdeps found them: every library a binary needs is owned by a package in Depends, and
// every package in Depends owns one of them.
TEST(Package, DependsNameThePackagesOfTheLibrariesTheBinariesNeed) {
    ScratchDir dir;
    RunResult x = run({"dpkg-deb", "-x", kDeb.string(), (dir / "x").string()}, dir.path());
    ASSERT_EQ(x.exitCode, 0) << x.err;
    const std::set<std::string> depends = dependencyNames(field("Depends", dir.path()));
    ASSERT_FALSE(depends.empty());

    // Gathers the Depends names that turned out to own a needed library, for the reverse check
    // after the loop.
    std::set<std::string> used;
    int binaries = 0;
    for (const auto& [path, entry] : readTree(dir / "x")) {
        if (entry.type != 'f' || !isElf(entry.bytes)) continue;
        ++binaries;
        for (const std::string& soname : readDynamic(dir / "x" / path, dir.path()).needed) {
            std::set<std::string> owners = ownersOf(soname, dir.path());
            ASSERT_FALSE(owners.empty()) << "no package owns " << soname;
            bool named = false;
            for (const std::string& owner : owners) {
                // Several packages may own a file of this name, and one of them in Depends is
                // enough. With owners {a, b} and Depends {b}, `named` becomes true and just b
                // counts as used.
                named = named || depends.count(owner);
                if (depends.count(owner)) used.insert(owner);
            }
            EXPECT_TRUE(named) << path << " needs " << soname << ", whose package is not in Depends";
        }
    }
    // Without this, a package in which no binary was recognised would skip the loop's checks
    // unnoticed.
    EXPECT_GE(binaries, 3);
    // Alternatives were flattened into the same set, so both names of "a | b" must own a library
    // in use.
    for (const std::string& name : depends) EXPECT_TRUE(used.count(name)) << name << " owns no library in use";
}

TEST(Package, HoldsTheStagedTreeOwnedByRoot) {
    ScratchDir dir;
    // Stripped, unlike the installs in staged_install_test.cpp, because the packaged binaries are
    // compared byte for byte.
    stageInstall(dir / "stage", "/usr", true, dir.path());
    RunResult x = run({"dpkg-deb", "-x", kDeb.string(), (dir / "x").string()}, dir.path());
    ASSERT_EQ(x.exitCode, 0) << x.err;
    const auto staged = readTree(dir / "stage");
    EXPECT_TRUE(readTree(dir / "x") == staged) << "the package's tree differs from the stripped staged install";

    // Ownership is read from the archive's listing, as files unpacked by an ordinary user belong
    // to that user.
    RunResult contents = run({"dpkg-deb", "--contents", kDeb.string()}, dir.path());
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    std::set<std::string> listed;
    for (const std::string& line : lines(contents.out)) {
        std::istringstream in(line);
        std::string mode, owner, size, date, time, path;
        in >> mode >> owner >> size >> date >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        // The listing ends folders with a slash and starts paths with "./", while the staged keys
        // have neither: "./usr/" becomes "usr".
        if (path.size() > 2 && path.back() == '/') path.pop_back();
        if (path.rfind("./", 0) == 0) listed.insert(path.substr(2));
    }
    std::set<std::string> stagedPaths;
    for (const auto& [path, entry] : staged) stagedPaths.insert(path);
    EXPECT_EQ(listed, stagedPaths);
}

TEST(Tarball, HoldsTheSameTreeUnderOneFolder) {
    ScratchDir dir;
    stageInstall(dir / "stage", "/usr", true, dir.path());
    // tar -C needs an existing folder; dpkg-deb -x creates its target itself.
    fs::create_directories(dir / "x");
    RunResult x = run({"tar", "-xzf", kTarball.string(), "-C", (dir / "x").string()}, dir.path());
    ASSERT_EQ(x.exitCode, 0) << x.err;
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(dir / "x")) top.push_back(e.path().filename().string());
    ASSERT_EQ(top, std::vector<std::string>{kTarballFolder});
    // The tarball has no usr level: its bin and lib sit directly in the top folder, so the staged
    // side starts below usr.
    EXPECT_TRUE(readTree(dir / "x" / kTarballFolder) == readTree(dir / "stage" / "usr"))
        << "the tarball's tree differs from the stripped staged install";
}

// Unpacked anywhere, the tools find the module of the same tree.
TEST(Tarball, ToolsRunWhereUnpacked) {
    ScratchDir dir;
    fs::create_directories(dir / "x");
    fs::create_directories(dir / "home");
    ASSERT_EQ(run({"tar", "-xzf", kTarball.string(), "-C", (dir / "x").string()}, dir.path()).exitCode, 0);
    const fs::path tree = dir / "x" / kTarballFolder;
    // An empty home keeps a Kelto.so in the developer's own ~/.vst from being loaded instead of
    // the unpacked one.
    const std::vector<std::string> env = {"HOME=" + (dir / "home").string()};
    RunResult list = run({(tree / "bin/kelto-render").string(), "--list-programs"}, dir.path(), env);
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(lines(list.out).size(), 32u);
    RunResult info = run({(tree / "bin/kelto-info").string(), (tree / "lib/vst/Kelto.so").string()}, dir.path(), env);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // The newlines on both sides make this match a whole line, not part of a longer one.
    EXPECT_NE(info.out.find("\neffect name:   Kelto\n"), std::string::npos) << info.out;
}

}  // namespace
