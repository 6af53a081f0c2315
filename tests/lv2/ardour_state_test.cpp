// Debian's Ardour, headless (ardour7-lua on a private jackd with the dummy driver), saves Kelto.lv2's
// state chunk into its session and gives it back on reload: the bank in a session file survives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/KeltoCore.h"
#include "lv2/KeltoUris.h"
#include "params/ParamIndex.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using child_process::ChildProcess;

constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode(const Bytes& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t word = 0;
        for (size_t k = 0; k < 3; ++k) word = (word << 8) | (k < n ? bytes[i + k] : 0u);
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kBase64[(word >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Base64 with line breaks and padding, as lilv writes an xsd:base64Binary; other characters end it.
Bytes decode(const std::string& text) {
    Bytes out;
    uint32_t word = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        const char* at = c ? std::strchr(kBase64, c) : nullptr;
        if (!at) break;
        word = (word << 6) | static_cast<uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(word >> bits));
        }
    }
    return out;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The plug-in's chunk in a saved state.ttl: where its literal starts and ends.
struct Literal {
    size_t begin = std::string::npos, end = std::string::npos;
};
Literal findChunk(const std::string& ttl) {
    Literal l;
    const size_t key = ttl.find("<" KELTO__state ">");
    if (key == std::string::npos) return l;
    const size_t quotes = ttl.find("\"\"\"", key);
    if (quotes == std::string::npos) return l;
    l.begin = quotes + 3;
    l.end = ttl.find("\"\"\"", l.begin);
    return l;
}

// Every state.ttl below the session's plugins folder, the newest state folder last.
std::vector<fs::path> savedStates(const fs::path& session) {
    std::vector<fs::path> states;
    if (!fs::exists(session / "plugins")) return states;
    for (const auto& e : fs::recursive_directory_iterator(session / "plugins"))
        if (e.path().filename() == "state.ttl") states.push_back(e.path());
    std::sort(states.begin(), states.end(), [](const fs::path& a, const fs::path& b) {
        const auto number = [](const fs::path& p) { return std::stoi(p.parent_path().filename().string().substr(5)); };
        return number(a) < number(b);
    });
    return states;
}

float valueIn(const Bytes& blob, int32_t index) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(blob[8 + 4 * index + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Both scripts start so: the JACK backend, and a wait for the plug-in to have run.
constexpr const char* kPrelude = R"(
AudioEngine:set_backend("JACK", "", "")
-- Returns once the engine has processed a few more cycles, so that the plug-in has run with what
-- was set (Ardour writes its controls into the ports in the next cycle).
local function cycles()
  local from = AudioEngine:processed_samples()
  for i = 1, 20000 do
    if AudioEngine:processed_samples() >= from + 4 * 256 then return end
    ARDOUR.LuaAPI.usleep(1000)
  end
  error("the engine does not run")
end
)";

// A new session with one track holding Kelto, FREQ at 0.7 and FEEDBACK at 0.4, saved.
constexpr const char* kCreate = R"(
local s = create_session(arg[1], "kelto", 48000)
assert(s, "no session")
local t = s:new_audio_track(2, 2, nil, 1, "Kelto", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(s, "urn:qelplugins:kelto", ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "no plug-in")
assert(t:to_route():add_processor_by_index(p, 0, nil, true) == 0, "not added")
assert(ARDOUR.LuaAPI.set_processor_param(p, 0, 0.7) and ARDOUR.LuaAPI.set_processor_param(p, 3, 0.4), "not set")
cycles()
assert(s:save_state("", false, false, false, false, false) == 0, "not saved")
close_session()
print("created")
)";

// The session loaded again; FREQ moved to 0.5, so the plug-in's state must be saved anew.
constexpr const char* kReload = R"(
local s = load_session(arg[1], "kelto")
assert(s, "no session")
local found = false
for r in s:get_routes():iter() do
  local p = r:nth_plugin(0)
  if not p:isnil() then
    found = true
    print(string.format("values %.9g %.9g", ARDOUR.LuaAPI.get_processor_param(p, 0, true), ARDOUR.LuaAPI.get_processor_param(p, 3, true)))
    assert(ARDOUR.LuaAPI.set_processor_param(p, 0, 0.5), "not set")
  end
end
assert(found, "no plug-in")
cycles()
assert(s:save_state("", false, false, false, false, false) == 0, "not saved")
close_session()
print("reloaded")
)";

class ArdourState : public ::testing::Test {
protected:
    void SetUp() override {
        if (child_process::programPath("ardour7-lua").empty()) GTEST_FAIL() << "ardour7-lua is not installed";
        ASSERT_TRUE(jackd.start({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"},
                                {"JACK_NO_AUDIO_RESERVATION=1"}, (folder.path() / "jackd.log").string()));
        const child_process::RunResult up = run({"jack_wait", "-s", server, "-w", "-t", "30"});
        ASSERT_EQ(up.exitCode, 0) << up.out << up.err << jackd.output();
    }

    child_process::RunResult run(const std::vector<std::string>& args) {
        const fs::path out = folder.path() / "out.log", err = folder.path() / "err.log";
        std::string error;
        const pid_t pid = child_process::spawn(
            args,
            child_process::environmentWith({"LV2_PATH=" KELTO_LV2_PATH, "JACK_DEFAULT_SERVER=" + server,
                                            "JACK_NO_START_SERVER=1", "HOME=" + folder.path().string(),
                                            "XDG_CONFIG_HOME=" + folder.path().string()},
                                           {"DISPLAY"}),
            out.string(), err.string(), error);
        EXPECT_GE(pid, 0) << error;
        return child_process::finish(pid, out.string(), err.string());
    }

    child_process::RunResult lua(const char* name, const char* script) {
        const fs::path path = folder.path() / name;
        std::ofstream(path) << kPrelude << script;
        return run({"ardour7-lua", path.string(), session.string()});
    }

    ScratchFolder folder{"kelto-ardour"};
    fs::path session = folder.path() / "session";
    std::string server = "kelto-ardour-" + std::to_string(::getpid());
    ChildProcess jackd;
};

TEST_F(ArdourState, AnEditedBankInTheSessionSurvivesAReload) {
    const child_process::RunResult created = lua("create.lua", kCreate);
    ASSERT_NE(created.out.find("created"), std::string::npos) << created.out << created.err;
    std::vector<fs::path> states = savedStates(session);
    ASSERT_EQ(states.size(), 1u) << created.out;
    std::string ttl = readText(states.back());
    const Literal chunk = findChunk(ttl);
    ASSERT_NE(chunk.end, std::string::npos) << ttl;
    const Bytes saved = decode(ttl.substr(chunk.begin, chunk.end - chunk.begin));
    ASSERT_EQ(saved.size(), KeltoCore::kStateSize);
    EXPECT_EQ(valueIn(saved, kFreq), 0.7f);
    EXPECT_EQ(valueIn(saved, kFeedback), 0.4f);

    // The bank edited as the VST2 module's user would, written into the session file: program 6
    // changed and renamed, program 18 current and renamed, its values those Ardour's controls hold,
    // so that Ardour's ports agree with it after the reload.
    KeltoCore core;
    ASSERT_EQ(core.loadState(saved.data(), saved.size()), StateResult::loaded);
    core.selectProgram(5);
    core.setParameter(kLfo1Rate, 0.3f);
    core.renameProgram("Ardour six");
    core.selectProgram(17);
    for (int32_t k = 0; k < kNumParams; ++k) core.setParameter(k, valueIn(saved, k));
    core.renameProgram("Ardour eighteen");
    Bytes edited(KeltoCore::kStateSize);
    ASSERT_EQ(core.saveState(edited.data(), edited.size()), edited.size());
    ttl.replace(chunk.begin, chunk.end - chunk.begin, encode(edited));
    std::ofstream(states.back(), std::ios::binary | std::ios::trunc) << ttl;

    const child_process::RunResult reloaded = lua("reload.lua", kReload);
    ASSERT_NE(reloaded.out.find("reloaded"), std::string::npos) << reloaded.out << reloaded.err;
    EXPECT_NE(reloaded.out.find("values 0.699999988 0.400000006"), std::string::npos) << reloaded.out;

    // What the instance saved after the reload: the edited bank, with FREQ 0.5 in the current values
    // and the current program's record.
    core.setParameter(kFreq, 0.5f);
    Bytes expected(KeltoCore::kStateSize);
    ASSERT_EQ(core.saveState(expected.data(), expected.size()), expected.size());
    states = savedStates(session);
    ASSERT_GE(states.size(), 2u) << "Ardour saved no new state";
    const std::string again = readText(states.back());
    const Literal chunk2 = findChunk(again);
    ASSERT_NE(chunk2.end, std::string::npos) << again;
    EXPECT_EQ(decode(again.substr(chunk2.begin, chunk2.end - chunk2.begin)), expected);
}

}  // namespace
