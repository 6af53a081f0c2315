// Kelto.clap's editor on Windows, embedded in a host's window through the gui extension's win32 API and idled by the host's timers only: drawn as Kelto.dll's editor, host values shown at the next timer, a drag sent as gesture and values.
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/clap/ClapFixture.h"
#include "tests/windows/HostWindow.h"
#include "tools/host/PluginHost.h"

namespace {

using namespace windows_test;

constexpr int kFeedbackX = 348, kFeedbackY = 204;  // FDBK's knob, 324, 180 - 372, 228

class ClapGuiWindow : public testing::Test {
protected:
    void TearDown() override {
        if (plugin && gui) gui->destroy(plugin->plugin());
        plugin.reset();
        for (HWND window : hostWindows)
            if (IsWindow(window)) DestroyWindow(window);
        pump(2);
    }

    // The host's loop: the window messages, then the timers that are due (every round here).
    void pump(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (plugin) plugin->fireTimers();
            Sleep(5);
        }
    }

    HWND hostWindow() {
        HWND window = makeHostWindow();
        if (window) hostWindows.push_back(window);
        return window;
    }

    // Kelto.dll's editor of a fresh instance, captured and closed again.
    Pixels vst2Capture() {
        std::string error;
        auto module = host::PluginModule::load(KELTO_MODULE_PATH, &error);
        EXPECT_TRUE(module) << error;
        if (!module) return {};
        auto fx = host::HostedEffect::create(module);
        EXPECT_TRUE(fx);
        if (!fx) return {};
        fx->start();
        HWND host = hostWindow();
        EXPECT_EQ(fx->dispatch(effEditOpen, 0, 0, host), 1);
        for (int i = 0; i < 10; ++i) {
            pump(1);
            fx->dispatch(effEditIdle);
        }
        const std::vector<HWND> children = childWindows(host);
        Pixels shot = children.size() == 1 ? capture(children.front()) : Pixels{};
        fx->dispatch(effEditClose);
        fx->close();
        return shot;
    }

    // A new instance's editor in a new host window; its own window, or null.
    HWND openClap() {
        plugin = clap_test::newPlugin();
        if (!plugin || !(gui = plugin->gui())) return nullptr;
        if (!gui->create(plugin->plugin(), clap::kWindowApiWin32, false)) return nullptr;
        HWND host = hostWindow();
        clap::Window window{};
        window.api = clap::kWindowApiWin32;
        window.win32 = host;
        if (!gui->setParent(plugin->plugin(), &window)) return nullptr;
        pump(10);
        const std::vector<HWND> children = childWindows(host);
        return children.size() == 1 ? children.front() : nullptr;
    }

    clap_host::EventSink block(const clap_host::EventList* events = nullptr) {
        return clap_test::processBlock(*plugin, events);
    }

    std::unique_ptr<clap_host::HostedPlugin> plugin;
    const clap::PluginGui* gui = nullptr;
    std::vector<HWND> hostWindows;
};

TEST_F(ClapGuiWindow, DrawsAsTheDllsEditor) {
    const Pixels expected = vst2Capture();
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_TRUE(gui == nullptr);
    HWND editor = openClap();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(gui->isApiSupported(plugin->plugin(), clap::kWindowApiWin32, false));
    EXPECT_FALSE(gui->isApiSupported(plugin->plugin(), clap::kWindowApiX11, false));
    EXPECT_EQ(plugin->extension<clap::PluginPosixFdSupport>(clap::kExtPosixFdSupport), nullptr);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->getSize(plugin->plugin(), &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(kWidth));
    EXPECT_EQ(height, static_cast<uint32_t>(kHeight));
    const Pixels got = capture(editor);
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    EXPECT_EQ(differences(got, expected, CRect{0, 0, kWidth, kHeight}), 0);
}

// A host value set in process shows after the host's next timer, in FDBK's knob.
TEST_F(ClapGuiWindow, HostValuesShowAtTheNextTimer) {
    HWND editor = openClap();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(plugin->activate(44100, 1, 64));
    const Pixels before = capture(editor);
    clap_host::EventList events;
    events.paramValue(0, kFeedback, 0.9);
    block(&events);
    pump(4);
    EXPECT_GT(differences(capture(editor), before, CRect{324, 180, 372, 228}), 0) << "the knob was not redrawn";
}

// A drag with the mouse through the window procedure: gesture begin, values, end, all for FDBK.
TEST_F(ClapGuiWindow, DragGoesOutAsGestureAndValues) {
    HWND editor = openClap();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(plugin->activate(44100, 1, 64));
    block();
    POINT start{kFeedbackX, kFeedbackY};
    ClientToScreen(editor, &start);
    auto mouse = [this](DWORD flags, int x, int y) {
        sendMouseInput(flags, x, y);
        pump(4);
    };
    mouse(MOUSEEVENTF_MOVE, start.x, start.y);
    mouse(MOUSEEVENTF_LEFTDOWN, start.x, start.y);
    for (int step = 1; step <= 4; ++step) mouse(MOUSEEVENTF_MOVE, start.x, start.y - 10 * step);
    mouse(MOUSEEVENTF_LEFTUP, start.x, start.y - 40);
    const clap_host::EventSink sent = block();
    const auto gestures = sent.gestures();
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_EQ(gestures[0].header.type, clap::kEventParamGestureBegin);
    EXPECT_EQ(gestures[1].header.type, clap::kEventParamGestureEnd);
    for (const auto& g : gestures) EXPECT_EQ(g.paramId, static_cast<clap::Id>(kFeedback));
    ASSERT_EQ(sent.paramValues().size(), 1u);
    EXPECT_EQ(sent.paramValues()[0].paramId, static_cast<clap::Id>(kFeedback));
    EXPECT_GT(plugin->value(kFeedback), 0.0);
    EXPECT_EQ(sent.paramValues()[0].value, plugin->value(kFeedback));
}

}  // namespace
