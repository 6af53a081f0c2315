// What the embedded LV2 editor shows: the VST2 editor's pixels for the same values, the host's port
// values and the plug-in's messages, and nothing changed by damaged or unknown atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "params/ProgramBank.h"
#include "tests/lv2ui/UiFixture.h"

namespace lv2ui_test {
namespace {

using editor_test::decodePicture;
using editor_test::Layer;
using editor_test::Picture;

class UiWindow : public Lv2UiTest {};

// Every factory program through both formats: the value texts read the UI's own parameter state,
// so equal pictures mean the texts' context (sync, bank, range) is derived as the effect does it.
TEST_F(UiWindow, EveryProgramLooksAsInTheVst2Editor) {
    std::vector<Screenshot> vst;
    for (int program = 0; program < kNumPrograms; ++program)
        vst.push_back(vstScreenshot([program](host::HostedEffect& effect) { effect.setProgram(program); }));
    openUi();
    for (int program = 0; program < kNumPrograms; ++program) {
        for (int32_t index = 0; index < kNumParams; ++index)
            host->controlValue(index, factoryBank[program].values[index]);
        expectSameWindow(vst[program], screenshot(), factoryBank[program].name);
    }
}

// A window opened before any port value arrives shows a fresh program, as the VST2 editor does.
TEST_F(UiWindow, FreshWindowLooksAsAFreshVst2Instance) {
    const Screenshot vst = vstScreenshot({});
    openUi();
    expectSameWindow(vst, screenshot(), "fresh");
}

struct MoveCase {
    const char* name;
    bool asMessage;  // a ParameterValue on the notify port, else the control port's value
    int32_t index;
    float value;
    CRect area;  // the control's rectangle
    int picture, srcX, srcY;  // the frame expected there, over the background
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PortMove : public UiWindow, public testing::WithParamInterface<MoveCase> {};

TEST_P(PortMove, MovesTheControl) {
    const MoveCase& c = GetParam();
    openUi();
    if (c.asMessage) {
        MessageForge forge(host->urids);
        const std::vector<uint8_t> atom = forge.parameterValue(c.index, c.value);
        host->notify(atom.data(), static_cast<uint32_t>(atom.size()));
    } else {
        host->controlValue(c.index, c.value);
    }
    const Picture background = decodePicture(kPictureBackground);
    const Picture picture = decodePicture(c.picture);
    ASSERT_GT(picture.width, 0);
    const std::vector<Layer> layers = {
        {&background, 0, 0, 0, 0, kEditorWidth, kEditorHeight},
        {&picture, c.srcX, c.srcY, c.area.left, c.area.top, c.area.width(), c.area.height()}};
    std::string first;
    EXPECT_EQ(editor_test::countDifferences(screenshot(), c.area.left, c.area.top, c.area.width(), c.area.height(),
                                            layers, &first),
              0)
        << first;
}

// Knob frames: trunc(v x 54 + 0.5); R-INVERT's lower ring is on; bank 0.4 is stored as 0.5, so
// with wave 0 the LFO 1 picture shows frame 32.
INSTANTIATE_TEST_SUITE_P(
    Values, PortMove,
    testing::Values(MoveCase{"mix_port_zero", false, kMix, 0.0f, CRect{180, 180, 228, 228}, 130, 0, 0},
                    MoveCase{"freq_port_top", false, kFreq, 1.0f, CRect{243, 51, 309, 117}, 129, 54 * 66, 0},
                    MoveCase{"r_invert_port_on", false, kRInvert, 1.0f, CRect{336, 72, 360, 96}, 131, 0, 24},
                    MoveCase{"lfo1_bank_port_between", false, kLfo1Bank, 0.4f, CRect{180, 120, 228, 144}, 132, 0, 32 * 24},
                    MoveCase{"freq_message_top", true, kFreq, 1.0f, CRect{243, 51, 309, 117}, 129, 54 * 66, 0},
                    MoveCase{"feedback_message_quarter", true, kFeedback, 0.25f, CRect{324, 180, 372, 228}, 130, 14 * 48, 0},
                    MoveCase{"range_message_low", true, kRange, 0.7f, CRect{180, 30, 228, 42}, 140, 0, 12}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(UiWindow, LearnStateMessageLightsMidiLearn) {
    openUi();
    MessageForge forge(host->urids);
    const std::vector<uint8_t> on = forge.learnState(true);
    host->notify(on.data(), static_cast<uint32_t>(on.size()));
    const Picture background = decodePicture(kPictureBackground);
    const Picture button = decodePicture(kPictureRedButton);
    std::string first;
    EXPECT_EQ(editor_test::countDifferences(screenshot(), 480, 312, 24, 24,
                                            {{&background, 0, 0, 0, 0, kEditorWidth, kEditorHeight},
                                             {&button, 0, 24, 480, 312, 24, 24}},
                                            &first),
              0)
        << first;
}

// A damaged atom, one of another kind, or a value on the wrong port changes nothing on screen and
// sends nothing to the plug-in.
struct DamageCase {
    const char* name;
    std::function<void(UiHost&, std::vector<uint8_t>&, uint32_t& port, uint32_t& format, uint32_t& size)> damage;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

void setWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) { std::memcpy(bytes.data() + at, &word, 4); }

// In a forged ParameterValue{index: FREQ, value: 1}: the object's header at 0, its body at 8, the
// index property at 16 (key, context, value header at 24, body at 32), the value property at 40
// (value header at 48, body at 56); 64 bytes in all.
constexpr size_t kObjectSize = 0, kObjectType = 4, kOtype = 12, kIndexKey = 16, kIndexType = 28, kIndexBody = 32,
                 kValueSize = 48, kValueType = 52;

const DamageCase kDamageCases[] = {
    {"empty", [](UiHost&, std::vector<uint8_t>&, uint32_t&, uint32_t&, uint32_t& size) { size = 0; }},
    {"header_only", [](UiHost&, std::vector<uint8_t>&, uint32_t&, uint32_t&, uint32_t& size) { size = 8; }},
    {"cut_short", [](UiHost&, std::vector<uint8_t>&, uint32_t&, uint32_t&, uint32_t& size) { size = 40; }},
    {"size_past_buffer",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) { setWord(b, kObjectSize, 0xFFFFFFF0u); }},
    {"size_wraps",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) { setWord(b, kObjectSize, 0xFFFFFFFFu); }},
    {"object_too_small", [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) { setWord(b, kObjectSize, 4); }},
    {"not_an_object",
     [](UiHost& h, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) {
         setWord(b, kObjectType, h.urids.map(LV2_ATOM__Tuple));
     }},
    {"unknown_message",
     [](UiHost& h, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) {
         setWord(b, kOtype, h.urids.map("urn:elsewhere#Something"));
     }},
    {"stray_urid", [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) { setWord(b, kOtype, 999999); }},
    {"index_past_parameters",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) { setWord(b, kIndexBody, kNumParams); }},
    {"negative_index",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) { setWord(b, kIndexBody, 0xFFFFFFFFu); }},
    {"index_as_string",
     [](UiHost& h, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) {
         setWord(b, kIndexType, h.urids.map(LV2_ATOM__String));
     }},
    {"index_as_double_of_four_bytes",
     [](UiHost& h, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) {
         setWord(b, kIndexType, h.urids.map(LV2_ATOM__Double));
     }},
    {"index_not_whole",
     [](UiHost& h, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) {
         setWord(b, kIndexType, h.urids.map(LV2_ATOM__Float));
         const float between = 0.5f;
         std::memcpy(b.data() + kIndexBody, &between, 4);
     }},
    {"value_as_urid",
     [](UiHost& h, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) {
         setWord(b, kValueType, h.urids.map(LV2_ATOM__URID));
     }},
    {"value_property_past_object",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) { setWord(b, kValueSize, 4096); }},
    {"no_index_key",
     [](UiHost& h, std::vector<uint8_t>& b, uint32_t&, uint32_t&, uint32_t&) {
         setWord(b, kIndexKey, h.urids.map(KELTO__on));
     }},
    {"message_on_a_control_port",
     [](UiHost&, std::vector<uint8_t>&, uint32_t& port, uint32_t&, uint32_t&) { port = parameterPort(kFreq); }},
    {"other_format",
     [](UiHost& h, std::vector<uint8_t>&, uint32_t&, uint32_t& format, uint32_t&) {
         format = h.urids.map(LV2_ATOM__atomTransfer);
     }},
    {"float_on_the_notify_port",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t&, uint32_t& format, uint32_t& size) {
         format = 0;
         size = 4;
         const float one = 1.0f;
         std::memcpy(b.data(), &one, 4);
     }},
    {"control_value_of_eight_bytes",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t& port, uint32_t& format, uint32_t& size) {
         port = parameterPort(kFreq);
         format = 0;
         size = 8;
         const float one = 1.0f;
         std::memcpy(b.data(), &one, 4);
     }},
    {"control_value_past_the_ports",
     [](UiHost&, std::vector<uint8_t>& b, uint32_t& port, uint32_t& format, uint32_t& size) {
         port = kNumPorts + 5;
         format = 0;
         size = 4;
         const float one = 1.0f;
         std::memcpy(b.data(), &one, 4);
     }},
};

class DamagedAtom : public UiWindow, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedAtom, IsIgnored) {
    openUi();
    const Screenshot before = screenshot();
    MessageForge forge(host->urids);
    std::vector<uint8_t> bytes = forge.parameterValue(kFreq, 1.0f);
    ASSERT_EQ(bytes.size(), 64u);
    uint32_t port = kPortNotify, format = host->eventTransfer(), size = 64;
    GetParam().damage(*host, bytes, port, format, size);
    const size_t sentBefore = host->events.size();
    host->portEvent(port, size, format, bytes.data());
    expectSameWindow(before, screenshot(), GetParam().name);
    EXPECT_EQ(host->events.size(), sentBefore);
}

INSTANTIATE_TEST_SUITE_P(Atoms, DamagedAtom, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The intact message of the cases above does move the knob, so the cases test what they damage.
TEST_F(UiWindow, IntactMessageOfTheDamageCasesMovesFreq) {
    openUi();
    const Screenshot before = screenshot();
    MessageForge forge(host->urids);
    const std::vector<uint8_t> bytes = forge.parameterValue(kFreq, 1.0f);
    host->notify(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_GT(differing(before, screenshot(), CRect{243, 51, 309, 117}), 0);
}

// Values a host may send that are no number: the window goes on drawing and shows the next value.
TEST_F(UiWindow, NonFiniteControlValuesLeaveTheWindowWorking) {
    const Screenshot vst = vstScreenshot([](host::HostedEffect& effect) { effect.setParameter(kMix, 0.25f); });
    openUi();
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -3.0f, 7.0f};
    for (float v : odd)
        for (int32_t index = 0; index < kNumParams; ++index) host->controlValue(index, v);
    settle();
    ProgramRecord fresh;
    makeFreshRecord(fresh);
    for (int32_t index = 0; index < kNumParams; ++index) host->controlValue(index, fresh.values[index]);
    host->controlValue(kMix, 0.25f);
    expectSameWindow(vst, screenshot(), "after odd values");
}

}  // namespace
}  // namespace lv2ui_test
