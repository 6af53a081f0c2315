// Test support for the LV2 UI: the editor window fixture with Kelto_ui.so embedded in its parent
// window through our UI host, and the VST2 editor's screenshot of the same values to compare with.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Before Xlib's headers, whose Bool macro would rename a member of the atom forge.
#include "tests/lv2ui/UiHost.h"

#include "editor/EditorLayout.h"
#include "tests/editor/EditorWindow.h"

namespace lv2ui_test {

using editor_test::Screenshot;

class Lv2UiTest : public editor_test::EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        host = std::make_unique<UiHost>(KELTO_LV2_UI_PATH);
        ASSERT_TRUE(host->loaded()) << KELTO_LV2_UI_PATH << ": " << host->loadError;
    }

    void TearDown() override {
        host.reset();
        EditorWindowTest::TearDown();
    }

    // The LV2 UI's idle while it is open, else the VST2 editor's.
    void idle(int rounds = 1) override {
        if (!host || !host->handle) {
            if (fx) EditorWindowTest::idle(rounds);
            return;
        }
        for (int i = 0; i < rounds; ++i) {
            host->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void openUi(const FeatureChoice& choice = {}) {
        ASSERT_TRUE(host->instantiate(parent, choice));
        ASSERT_EQ(childCount(), 1u);
        settle();
    }

    // The VST2 module's editor on the same parent window with `setup` applied, its screenshot,
    // and the window closed again.
    Screenshot vstScreenshot(const std::function<void(host::HostedEffect&)>& setup) {
        openEditor(setup);
        Screenshot shot = screenshot();
        fx->dispatch(effEditClose);
        fx.reset();
        return shot;
    }

    // Pixels that differ between two screenshots inside an area.
    static int differing(const Screenshot& a, const Screenshot& b, const CRect& area) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (a.at(x, y) != b.at(x, y)) ++count;
        return count;
    }

    // Region by region: every control's rectangle (in pixels at the editor's scale), then the whole
    // window (the background between).
    static void expectSameWindow(const Screenshot& expected, const Screenshot& got, const std::string& what,
                                 double scale = 1.0) {
        ASSERT_EQ(expected.width, got.width);
        ASSERT_EQ(expected.height, got.height);
        for (int32_t r = 0; r < kNumControlRows; ++r) {
            const ControlRow& row = kControlRows[r];
            EXPECT_EQ(differing(expected, got, toPixels(row.rect, scale)), 0)
                << what << ": control row " << r << " (tag " << row.tag << ") at " << row.rect.left << ", "
                << row.rect.top;
        }
        EXPECT_EQ(differing(expected, got, CRect{0, 0, expected.width, expected.height}), 0) << what << ": whole window";
    }

    std::unique_ptr<UiHost> host;
};

}  // namespace lv2ui_test
