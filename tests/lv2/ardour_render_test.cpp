// Debian's Ardour, headless (ardour7-lua on its dummy backend), renders a tempo-locked program
// through Kelto.lv2 and through Kelto.so in one session: the two exports are equal to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// A session of two stereo tracks, each Ardour's sine generator and then Kelto, the LV2 plug-in on
// the first and the VST2 module on the second, both on the factory program arg[2].
constexpr const char* kCreate = R"lua(
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(arg[1], "kelto", 48000)
assert(s, "no session")
local tracks = s:new_audio_track(2, 2, nil, 2, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local names = {"LV2", "VST2"}
local i = 1
for t in tracks:iter() do
  t:set_name(names[i])
  local sine = ARDOUR.LuaAPI.new_luaproc(s, "SinGen")
  assert(not sine:isnil(), "no sine generator")
  assert(t:add_processor_by_index(sine, 0, nil, true) == 0, "sine not added")
  local p
  if i == 1 then
    p = ARDOUR.LuaAPI.new_plugin(s, "urn:qelplugins:kelto", ARDOUR.PluginType.LV2, "")
  else
    p = ARDOUR.LuaAPI.new_plugin(s, "Kelto", ARDOUR.PluginType.LXVST, "")
  end
  assert(not p:isnil(), "no plug-in " .. names[i])
  assert(t:add_processor_by_index(p, 1, nil, true) == 0, "plug-in not added")
  local plugin = p:to_insert():plugin(0)
  local preset = plugin:preset_by_label(arg[2])
  assert(preset, "no preset " .. arg[2] .. " for " .. names[i])
  assert(plugin:load_preset(preset), "preset not loaded")
  i = i + 1
end
tracks = nil
assert(s:save_state("", false, false, false, false, false) == 0, "not saved")
collectgarbage()
close_session()
print("created")
)lua";

// The session loaded afresh, so both plug-ins start in the same engine cycle; output channel arg[2]
// of the LV2 track alone into the master's first input and of the VST2 track into its second, every
// panner out of the way; the first arg[3] seconds exported as float through the preset arg[4].
// Neither plug-in is switched off and on: engine cycles would run between the two calls. The script
// ends without closing the session: Ardour 7.3 frees an invalid pointer while it tears the export
// down, in about one run of four, after the file is written.
constexpr const char* kExport = R"lua(
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(arg[1], "kelto")
assert(s, "no session")
local channel = tonumber(arg[2])
local master = s:master_out()
master:panner_shell():set_bypassed(true)
for t in s:get_tracks():iter() do
  t:panner_shell():set_bypassed(true)
  local out = t:output()
  out:disconnect_all(nil)
  local to = master:input():audio(t:name() == "LV2" and 0 or 1)
  assert(out:connect(out:audio(channel), to:name(), nil) == 0, "not connected")
end
local e = s:simple_export()
e:set_folder(arg[1] .. "/rendered")
e:set_range(0, 48000 * tonumber(arg[3]))
assert(e:set_preset(arg[4]), "no export preset")
assert(e:run_export(), "export failed")
print("exported")
io.stdout:flush()
os.exit(0, false)
)lua";

constexpr const char* kPresetId = "6a1f0c2e-5b7d-4c39-9f61-2d8e4b7a9c10";
// Float samples, through the format Ardour ships as "BWAV 32float Export", named by the label.
constexpr const char* kPreset = R"(<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="6a1f0c2e-5b7d-4c39-9f61-2d8e4b7a9c10" name="Kelto float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
)";

struct Stereo {
    std::vector<float> left, right;
};

// The two channels of a 32-bit float WAV; empty when the file is not one.
Stereo readFloatWav(const fs::path& path) {
    const std::string bytes = child_process::readFileBytes(path);
    const auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
                                             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    Stereo s;
    bool isFloat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = u32(at + 4);
        if (at + 8 + size > bytes.size()) break;
        if (id == "fmt " && size >= 16) isFloat = u16(at + 8) == 3 && u16(at + 10) == 2 && u16(at + 22) == 32;
        if (id == "data" && isFloat) {
            for (size_t k = 0; k + 8 <= size; k += 8) {
                s.left.push_back(std::bit_cast<float>(u32(at + 8 + k)));
                s.right.push_back(std::bit_cast<float>(u32(at + 12 + k)));
            }
        }
        at += 8 + size + (size & 1);
    }
    return s;
}

class ArdourRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (child_process::programPath("ardour7-lua").empty()) GTEST_FAIL() << "ardour7-lua is not installed";
        // Ardour's VST2 scanner lists a module only when its files are older than its cache entry.
        fs::create_directories(folder.path() / "vst");
        fs::copy_file(KELTO_MODULE_PATH, folder.path() / "vst" / "Kelto.so");
        fs::last_write_time(folder.path() / "vst" / "Kelto.so", fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
        // The scanner finds Ardour's libraries only when told where they are.
        const child_process::RunResult scan = run({"env", "LD_LIBRARY_PATH=/usr/lib/ardour7", "/usr/lib/ardour7/ardour-vst-scanner",
                                                   "-f", (folder.path() / "vst" / "Kelto.so").string()});
        ASSERT_EQ(scan.exitCode, 0) << scan.out << scan.err;
        fs::create_directories(folder.path() / "ardour7" / "export");
        std::ofstream(folder.path() / "ardour7" / "export" / "kelto-float.preset") << kPreset;
    }

    child_process::RunResult run(const std::vector<std::string>& args) {
        const fs::path out = folder.path() / "out.log", err = folder.path() / "err.log";
        std::vector<std::string> timed = {"timeout", "-s", "KILL", "600"};
        timed.insert(timed.end(), args.begin(), args.end());
        std::string error;
        const pid_t pid = child_process::spawn(
            timed,
            child_process::environmentWith(
                {"LV2_PATH=" KELTO_LV2_PATH, "LXVST_PATH=" + (folder.path() / "vst").string(),
                 "HOME=" + folder.path().string(),
                 "XDG_CONFIG_HOME=" + folder.path().string(), "XDG_CACHE_HOME=" + (folder.path() / "cache").string()},
                {"DISPLAY", "VST_PATH"}),
            out.string(), err.string(), error);
        EXPECT_GE(pid, 0) << error;
        return child_process::finish(pid, out.string(), err.string());
    }

    child_process::RunResult lua(const char* name, const char* script, const std::vector<std::string>& args) {
        const fs::path path = folder.path() / name;
        std::ofstream(path) << script;
        std::vector<std::string> command = {"ardour7-lua", path.string()};
        command.insert(command.end(), args.begin(), args.end());
        return run(command);
    }

    ScratchFolder folder{"kelto-ardour-render"};
    fs::path session = folder.path() / "session";
};

// "32-Bar Sweep": its slow tempo-locked LFO shifts the left channel, its phase the song position
// at every control update, so a float step of the position moves the output. Both channels, each
// from a fresh load of the session.
TEST_F(ArdourRender, ATempoLockedProgramRendersThroughTheLv2BundleAsThroughTheVst2Module) {
    const child_process::RunResult created = lua("create.lua", kCreate, {session.string(), "32-Bar Sweep"});
    ASSERT_NE(created.out.find("created"), std::string::npos) << created.out << created.err;
    for (const char* channel : {"0", "1"}) {
        SCOPED_TRACE(std::string("output channel ") + channel);
        const child_process::RunResult exported = lua("export.lua", kExport, {session.string(), channel, "6", kPresetId});
        ASSERT_NE(exported.out.find("exported"), std::string::npos) << exported.out << exported.err;
        // Ardour names the file itself; it is the folder's only one.
        fs::path file;
        for (const auto& entry : fs::directory_iterator(session / "rendered")) file = entry.path();
        const Stereo s = readFloatWav(file);
        fs::remove_all(session / "rendered");
        ASSERT_EQ(s.left.size(), 6u * 48000u);
        long first = -1;
        for (size_t k = 0; k < s.left.size() && first < 0; ++k)
            if (std::bit_cast<uint32_t>(s.left[k]) != std::bit_cast<uint32_t>(s.right[k])) first = static_cast<long>(k);
        EXPECT_EQ(first, -1) << "the LV2 render differs from the VST2 render first at frame " << first;
        float peak = 0.0f;
        for (float v : s.left) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.01f) << "silence compared";
    }
}

}  // namespace
