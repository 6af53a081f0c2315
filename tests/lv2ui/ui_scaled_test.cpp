// The LV2 UI at the host's ui:scaleFactor: the size it announces, its pixels against the VST2
// editor's on a desktop of the same scale, and a drag at the scaled place of FREQ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "params/ProgramBank.h"
#include "tests/lv2ui/UiFixture.h"

namespace lv2ui_test {
namespace {

struct ScaleCase {
    const char* name;
    const char* desktop;  // GDK_SCALE for the VST2 editor, which has no host scale
    float hostScale;      // the LV2 host's option
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScaledUi : public Lv2UiTest, public testing::WithParamInterface<ScaleCase> {
protected:
    ScaledUi() {
        // Room for the largest editor; the screenshots cover the whole host window.
        windowWidth = 2 * kEditorWidth;
        windowHeight = 2 * kEditorHeight;
    }
};

TEST_P(ScaledUi, HostScaleSizesTheWindowAsTheVst2EditorAtThatScale) {
    const ScaleCase& c = GetParam();
    setenv("GDK_SCALE", c.desktop, 1);
    const Screenshot vst = vstScreenshot([](host::HostedEffect& effect) { effect.setProgram(3); });
    // The LV2 editor's scale comes from the host alone.
    setenv("GDK_SCALE", "1", 1);
    FeatureChoice choice;
    choice.scaleFactor = c.hostScale;
    openUi(choice);

    const CRect pixels = toPixels(CRect{0, 0, kEditorWidth, kEditorHeight}, c.hostScale);
    std::vector<HostEvent> resizes;
    for (const HostEvent& e : host->events)
        if (e.kind == HostEvent::kResize) resizes.push_back(e);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].width, pixels.width());
    EXPECT_EQ(resizes[0].height, pixels.height());

    for (int32_t index = 0; index < kNumParams; ++index) host->controlValue(index, factoryBank[3].values[index]);
    expectSameWindow(vst, screenshot(), c.name, c.hostScale);

    // FREQ's centre at this scale; the drag's travel counts in the window's pixels.
    host->events.clear();
    const CRect freq = toPixels(CRect{243, 51, 309, 117}, c.hostScale);
    drag((freq.left + freq.right) / 2, (freq.top + freq.bottom) / 2, 0, -30);
    const std::vector<HostEvent> writes = host->writesTo(parameterPort(kFreq));
    ASSERT_FALSE(writes.empty());
    EXPECT_GT(writes.back().floatValue(), factoryBank[3].values[kFreq]);
    ASSERT_FALSE(host->events.empty());
    EXPECT_EQ(host->events.front().kind, HostEvent::kTouch);
    EXPECT_EQ(host->events.back().kind, HostEvent::kTouch);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledUi,
                         testing::Values(ScaleCase{"double", "2", 2.0f}, ScaleCase{"single", "1", 1.0f}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lv2ui_test
