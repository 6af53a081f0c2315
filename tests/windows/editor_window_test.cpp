// The editor of Kelto.dll in a window the host made: its child window, a screenshot of the panel
// against the Linux module's, real mouse input through the window procedure, and OLE's balance.
#include <windows.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/EditorLayout.h"
#include "editor/EditorSettings.h"
#include "platform/userdata/UserData.h"
#include "tests/windows/HostWindow.h"
#include "tools/host/PluginHost.h"
#if defined(KELTO_VST3_BUNDLE)
#include "tools/vst3-host/Vst3Host.h"
#endif

namespace {

using namespace windows_test;

// The Linux module's screenshot of program 0 (kelto-gui --screenshot), made by the test run.
std::string linuxScreenshotPath() {
    const char* path = std::getenv("KELTO_LINUX_EDITOR_SHOT");
    return path ? path : "";
}

// Unix paths as wine sees them: the Z: drive is the root folder.
std::wstring windowsPath(const std::string& unixPath) {
    std::wstring result = L"Z:";
    for (char c : unixPath) result += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return result;
}

// A picture file decoded with GDI+ into opaque RGB (alpha composed over black).
Pixels loadPicture(const std::string& unixPath) {
    Pixels result;
    Gdiplus::Bitmap bitmap(windowsPath(unixPath).c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return result;
    result.width = static_cast<int>(bitmap.GetWidth());
    result.height = static_cast<int>(bitmap.GetHeight());
    Gdiplus::BitmapData rows{};
    Gdiplus::Rect whole(0, 0, result.width, result.height);
    if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &rows) != Gdiplus::Ok) return {};
    for (int y = 0; y < result.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(rows.Scan0) + y * rows.Stride);
        for (int x = 0; x < result.width; ++x) result.rgb.push_back(row[x] & 0xFFFFFFu);
    }
    bitmap.UnlockBits(&rows);
    return result;
}

// Keeps a capture as a PNG file for a person to look at.
bool savePicture(const Pixels& picture, const std::string& unixPath) {
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    if (bytes == 0) return false;
    std::vector<char> storage(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    Gdiplus::GetImageEncoders(count, bytes, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) != L"image/png") continue;
        std::vector<uint32_t> opaque(picture.rgb);
        for (uint32_t& v : opaque) v |= 0xFF000000u;
        Gdiplus::Bitmap bitmap(picture.width, picture.height, picture.width * 4, PixelFormat32bppARGB,
                               reinterpret_cast<BYTE*>(opaque.data()));
        return bitmap.Save(windowsPath(unixPath).c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}

const ControlRow* findRow(ControlKind kind, int32_t tag) {
    for (int32_t i = 0; i < kNumControlRows; ++i)
        if (kControlRows[i].kind == kind && kControlRows[i].tag == tag) return &kControlRows[i];
    return nullptr;
}

class EditorWindow : public testing::Test {
protected:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr), Gdiplus::Ok);
        std::string error;
        module = host::PluginModule::load(KELTO_MODULE_PATH, &error);
        ASSERT_TRUE(module) << error;
        fx = host::HostedEffect::create(module);
        ASSERT_TRUE(fx);
        fx->start();
        fx->setProgram(0);
    }

    void TearDown() override {
        if (fx) {
            if (editorOpen) fx->dispatch(effEditClose);
            fx->close();
        }
        fx.reset();
        for (HWND window : hostWindows)
            if (IsWindow(window)) DestroyWindow(window);
        pump(2);
        module.reset();
        Gdiplus::GdiplusShutdown(gdiplusToken);
    }

    HWND openEditor() {
        HWND window = makeHostWindow();
        if (!window) return nullptr;
        hostWindows.push_back(window);
        editorOpen = fx->dispatch(effEditOpen, 0, 0, window) != 0;
        pump(10);
        return window;
    }

    // The editor's own window inside a new host window; null when it did not open.
    HWND openEditorWindow() {
        HWND host = openEditor();
        if (!host || !editorOpen) return nullptr;
        const std::vector<HWND> children = childWindows(host);
        return children.size() == 1 ? children.front() : nullptr;
    }

    // The host's message loop and its idle calls to the editor.
    void pump(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (fx && editorOpen) fx->dispatch(effEditIdle);
            Sleep(5);
        }
    }

    // Real input, then the host's loop.
    void sendMouse(DWORD flags, int x, int y, bool control = false) {
        sendMouseInput(flags, x, y, control);
        pump(4);
    }

    // A press at a window point, a drag by (dx, dy) in steps, and the release.
    void drag(HWND window, int x, int y, int dx, int dy) {
        POINT start{x, y};
        ClientToScreen(window, &start);
        sendMouse(MOUSEEVENTF_MOVE, start.x, start.y);
        sendMouse(MOUSEEVENTF_LEFTDOWN, start.x, start.y);
        for (int step = 1; step <= 4; ++step)
            sendMouse(MOUSEEVENTF_MOVE, start.x + dx * step / 4, start.y + dy * step / 4);
        sendMouse(MOUSEEVENTF_LEFTUP, start.x + dx, start.y + dy);
    }

    ULONG_PTR gdiplusToken = 0;
    std::shared_ptr<host::PluginModule> module;
    std::unique_ptr<host::HostedEffect> fx;
    std::vector<HWND> hostWindows;
    bool editorOpen = false;
};

TEST_F(EditorWindow, OpensAsAVisibleChildOfTheHostsWindowAndGoesWithClose) {
    ERect* rect = nullptr;
    ASSERT_NE(fx->dispatch(effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kWidth);
    EXPECT_EQ(rect->bottom - rect->top, kHeight);

    for (int round = 0; round < 3; ++round) {
        HWND host = openEditor();
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(editorOpen) << "round " << round;
        const std::vector<HWND> children = childWindows(host);
        ASSERT_EQ(children.size(), 1u);
        HWND editor = children.front();
        EXPECT_TRUE(IsWindowVisible(editor));
        EXPECT_TRUE(GetWindowLongW(editor, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(GetParent(editor), host);
        RECT client;
        GetClientRect(editor, &client);
        EXPECT_EQ(client.right, kWidth);
        EXPECT_EQ(client.bottom, kHeight);
        // The wheel notice reaches the editor, which leaves the wheel to the host: not passed on.
        fx->setVendorSpecificAnswer(77);
        fx->clearCalls();
        EXPECT_EQ(fx->dispatch(effVendorSpecific, fourCharCode('s', 't', 'C', 'A'), fourCharCode('W', 'h', 'e', 'e'),
                               nullptr, 1.0f),
                  0);
        EXPECT_TRUE(fx->calls(audioMasterVendorSpecific).empty());

        fx->dispatch(effEditClose);
        editorOpen = false;
        pump(2);
        EXPECT_FALSE(IsWindow(editor));
        EXPECT_TRUE(childWindows(host).empty());
    }
}

TEST_F(EditorWindow, OpenWithoutAWindowFailsCleanly) {
    EXPECT_EQ(fx->dispatch(effEditOpen, 0, 0, nullptr), 0);
    // A handle that names no window.
    EXPECT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FFF0))), 0);
    fx->dispatch(effEditIdle);
    fx->dispatch(effEditClose);
    // Afterwards a real window still works.
    HWND host = openEditor();
    ASSERT_TRUE(editorOpen);
    EXPECT_EQ(childWindows(host).size(), 1u);
}

// The same panel as on Linux: every picture and control pixel for pixel (anti-aliased edges within
// a step or two of compositing rounding); only the displays' text comes from another font engine.
TEST_F(EditorWindow, ScreenshotShowsThePanelAsOnLinux) {
    const std::string reference = linuxScreenshotPath();
    if (reference.empty()) GTEST_SKIP() << "KELTO_LINUX_EDITOR_SHOT names no Linux screenshot";
    const Pixels linuxShot = loadPicture(reference);
    ASSERT_EQ(linuxShot.width, kWidth) << reference;
    ASSERT_EQ(linuxShot.height, kHeight);

    HWND host = openEditor();
    ASSERT_TRUE(editorOpen);
    const Pixels shot = capture(childWindows(host).front());
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    if (const char* keep = std::getenv("KELTO_WINDOWS_EDITOR_SHOT")) {
        EXPECT_TRUE(savePicture(shot, keep)) << keep;
    }

    std::vector<CRect> texts;
    for (int32_t i = 0; i < kNumControlRows; ++i)
        if (kControlRows[i].kind == ControlKind::kDisplay) texts.push_back(kControlRows[i].rect);
    ASSERT_FALSE(texts.empty());
    int outside = 0, exactOutside = 0, total = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool inText = false;
            for (const CRect& r : texts) inText = inText || r.pointInside(x, y);
            if (inText) continue;
            ++total;
            const int d = channelDistance(shot.at(x, y), linuxShot.at(x, y));
            if (d > 2) ++outside;
            if (d == 0) ++exactOutside;
        }
    EXPECT_EQ(outside, 0) << "of " << total << " pixels outside the displays";
    EXPECT_GT(exactOutside, total * 9 / 10);

    // Each display prints its value: about as many of its pixels differ from its own background
    // picture as on Linux, where the same text is printed in the metric-compatible face.
    for (int32_t i = 0; i < kNumControlRows; ++i) {
        const ControlRow& row = kControlRows[i];
        if (row.kind != ControlKind::kDisplay) continue;
        const Pixels picture =
            loadPicture(std::string(KELTO_SOURCE_DIR) + "/editor/resources/" + std::to_string(row.picture) + ".png");
        ASSERT_GE(picture.width, row.rect.width());
        ASSERT_GE(picture.height, row.rect.height());
        auto inked = [&](const Pixels& panel) {
            int count = 0;
            for (int y = row.rect.top; y < row.rect.bottom; ++y)
                for (int x = row.rect.left; x < row.rect.right; ++x)
                    if (channelDistance(panel.at(x, y), picture.at(x - row.rect.left, y - row.rect.top)) > 60) ++count;
            return count;
        };
        const int onLinux = inked(linuxShot);
        const int onWindows = inked(shot);
        ASSERT_GT(onLinux, 10) << "display at " << row.rect.left << "," << row.rect.top;
        EXPECT_GT(onWindows, onLinux / 2) << "display at " << row.rect.left << "," << row.rect.top;
        EXPECT_LT(onWindows, onLinux * 2) << "display at " << row.rect.left << "," << row.rect.top;
    }
}

TEST_F(EditorWindow, DraggingAKnobWithTheMouseAutomatesItsParameter) {
    const ControlRow* knob = findRow(ControlKind::kKnob, 0);
    ASSERT_NE(knob, nullptr);
    HWND editor = openEditorWindow();
    ASSERT_NE(editor, nullptr);
    const float before = fx->getParameter(0);
    const Pixels shotBefore = capture(editor);
    fx->clearCalls();

    const int x = (knob->rect.left + knob->rect.right) / 2;
    const int y = (knob->rect.top + knob->rect.bottom) / 2;
    drag(editor, x, y, 0, -40);
    const float after = fx->getParameter(0);
    EXPECT_GT(after, before);

    const auto calls = fx->calls();
    std::vector<VstInt32> sequence;
    for (const host::HostCall& call : calls)
        if (call.index == 0 && (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit ||
                                call.opcode == audioMasterAutomate))
            if (sequence.empty() || sequence.back() != call.opcode) sequence.push_back(call.opcode);
    EXPECT_EQ(sequence, (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}));
    pump(4);
    EXPECT_GT(differences(capture(editor), shotBefore, knob->rect), 0) << "the knob was not redrawn";

    // Ctrl held with the press sets the knob's default.
    POINT centre{x, y};
    ClientToScreen(editor, &centre);
    sendMouse(MOUSEEVENTF_LEFTDOWN, centre.x, centre.y, true);
    sendMouse(MOUSEEVENTF_LEFTUP, centre.x, centre.y);
    EXPECT_EQ(fx->getParameter(0), knob->defaultValue);
}

// Without the system's DPI calls (wine) the editor stays at 100 %; the background's menu still
// switches it, through the right button's messages, resizes the window, asks the host for the new
// size and keeps the choice in the settings file beside the controller file.
TEST_F(EditorWindow, BackgroundMenuSwitchesTheScale) {
    const std::string settings = userdata::fileNamed(userdata::folder(), editor_settings::kFileName);
    ASSERT_FALSE(settings.empty());
    DeleteFileA(settings.c_str());
    HWND host = openEditor();
    ASSERT_TRUE(editorOpen);
    auto clientSize = [host] {
        const std::vector<HWND> children = childWindows(host);
        RECT client{};
        if (children.size() == 1) GetClientRect(children.front(), &client);
        return std::pair<int, int>{client.right, client.bottom};
    };
    ASSERT_EQ(clientSize(), (std::pair<int, int>{kWidth, kHeight}));
    // Right-click on the background at (270, 250), then the menu's item (18 pixels a line, below a
    // 1-pixel border) for 200 %, then from the larger window the one for 100 %.
    auto choose = [&](int scale, int item) {
        HWND editor = childWindows(host).front();
        POINT at{270 * scale, 250 * scale};
        ClientToScreen(editor, &at);
        sendMouse(MOUSEEVENTF_MOVE, at.x, at.y);
        sendMouse(MOUSEEVENTF_RIGHTDOWN, at.x, at.y);
        sendMouse(MOUSEEVENTF_RIGHTUP, at.x, at.y);
        POINT pick{(270 + 36) * scale, (250 + 1 + 18 * item + 9) * scale};
        ClientToScreen(editor, &pick);
        sendMouse(MOUSEEVENTF_MOVE, pick.x, pick.y);
        sendMouse(MOUSEEVENTF_LEFTDOWN, pick.x, pick.y);
        sendMouse(MOUSEEVENTF_LEFTUP, pick.x, pick.y);
        pump(4);
    };
    fx->clearCalls();
    choose(1, 2);
    EXPECT_EQ(clientSize(), (std::pair<int, int>{kWidth * 2, kHeight * 2}));
    auto requests = fx->calls(audioMasterSizeWindow);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].index, kWidth * 2);
    EXPECT_EQ(requests[0].value, kHeight * 2);
    EXPECT_EQ(editor_settings::readScale(), 2.0);
    ERect* rect = nullptr;
    fx->dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(rect->right - rect->left, kWidth * 2);

    // The host does as asked, so the larger panel is all on the screen.
    SetWindowPos(host, nullptr, 0, 0, kWidth * 2, kHeight * 2, SWP_NOMOVE | SWP_NOZORDER);
    pump(4);
    fx->clearCalls();
    choose(2, 0);
    EXPECT_EQ(clientSize(), (std::pair<int, int>{kWidth, kHeight}));
    EXPECT_EQ(fx->calls(audioMasterSizeWindow).size(), 1u);
    EXPECT_EQ(editor_settings::readScale(), 1.0);
    // The other tests see the desktop's scale again.
    DeleteFileA(settings.c_str());
}

TEST_F(EditorWindow, HostValueChangesShowAtTheNextIdle) {
    const ControlRow* knob = findRow(ControlKind::kKnob, 0);
    ASSERT_NE(knob, nullptr);
    HWND editor = openEditorWindow();
    ASSERT_NE(editor, nullptr);
    const float value = fx->getParameter(0);
    const Pixels before = capture(editor);
    fx->setParameter(0, value < 0.5f ? 1.0f : 0.0f);
    pump(3);
    EXPECT_GT(differences(capture(editor), before, knob->rect), 0);
    fx->setParameter(0, value);
    pump(3);
    EXPECT_EQ(differences(capture(editor), before, knob->rect), 0);
}

// A host may destroy its window before closing the editor; idling and closing afterwards are safe,
// and the next window works.
TEST_F(EditorWindow, HostWindowDestroyedBeforeClose) {
    HWND editor = openEditorWindow();
    ASSERT_NE(editor, nullptr);
    DestroyWindow(GetParent(editor));
    EXPECT_FALSE(IsWindow(editor));
    fx->setParameter(0, 0.9f);
    pump(3);
    fx->dispatch(effEditClose);
    editorOpen = false;

    HWND again = openEditor();
    ASSERT_TRUE(editorOpen);
    EXPECT_EQ(childWindows(again).size(), 1u);
}

// A host that closes the editor from another thread than its window's: the window still goes, on
// its own thread, while the host's loop runs there.
TEST_F(EditorWindow, ClosedFromAnotherThread) {
    HWND editor = openEditorWindow();
    ASSERT_NE(editor, nullptr);
    HWND hostWindow = GetParent(editor);
    std::atomic<bool> closed{false};
    editorOpen = false;  // the loop below only delivers messages: no idle calls during the close
    std::thread closer([&] {
        fx->dispatch(effEditClose);
        closed = true;
    });
    for (int i = 0; i < 400 && !closed; ++i) pump(1);
    closer.join();
    pump(5);
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_TRUE(childWindows(hostWindow).empty());
}

// Two instances' editors at once: closing one leaves the other's window working.
TEST_F(EditorWindow, TwoEditorsAtOnce) {
    HWND firstHost = openEditor();
    ASSERT_TRUE(editorOpen);
    auto second = host::HostedEffect::create(module);
    ASSERT_TRUE(second);
    second->start();
    HWND secondHost = makeHostWindow();
    hostWindows.push_back(secondHost);
    ASSERT_NE(second->dispatch(effEditOpen, 0, 0, secondHost), 0);
    pump(5);
    HWND secondEditor = childWindows(secondHost).front();

    fx->dispatch(effEditClose);
    editorOpen = false;
    EXPECT_TRUE(childWindows(firstHost).empty());
    const ControlRow* knob = findRow(ControlKind::kKnob, 0);
    ASSERT_NE(knob, nullptr);
    const Pixels before = capture(secondEditor);
    second->setParameter(0, 1.0f);
    for (int i = 0; i < 3; ++i) {
        pump(1);
        second->dispatch(effEditIdle);
    }
    EXPECT_GT(differences(capture(secondEditor), before, knob->rect), 0);
    second->dispatch(effEditClose);
    second->close();
}

// OLE is set up on the thread that made the editor and balanced there; a thread that only closes
// the effect keeps its own OLE state.
TEST(EditorOle, InitialisedForTheEditorsLifeOnItsThreadOnly) {
    std::string error;
    auto module = host::PluginModule::load(KELTO_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
    std::unique_ptr<host::HostedEffect> fx;
    HRESULT duringLife = S_OK, afterClose = E_FAIL, closerFirst = E_FAIL, closerAfter = E_FAIL;
    std::thread maker([&] {
        fx = host::HostedEffect::create(module);
        // The editor's OleInitialize made this a single-threaded apartment.
        duringLife = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(duringLife)) CoUninitialize();
    });
    maker.join();
    ASSERT_TRUE(fx);
    EXPECT_EQ(duringLife, RPC_E_CHANGED_MODE);

    std::thread closer([&] {
        closerFirst = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        fx->close();
        // Still initialised once: the editor's destruction took nothing away from this thread.
        closerAfter = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(closerAfter)) CoUninitialize();
        if (SUCCEEDED(closerFirst)) CoUninitialize();
    });
    closer.join();
    EXPECT_EQ(closerFirst, S_OK);
    EXPECT_EQ(closerAfter, S_FALSE);

    // Made and closed on one thread: OLE is left as it was found.
    std::thread both([&] {
        auto local = host::HostedEffect::create(module);
        local->close();
        afterClose = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(afterClose)) CoUninitialize();
    });
    both.join();
    EXPECT_EQ(afterClose, S_OK);
}

#if defined(KELTO_VST3_BUNDLE)
// Kelto.vst3's view in a host's HWND: the same child window and panel as the VST2 editor's, and
// redraws driven by the view's own window timer, with nothing but the host's message loop running.
class Vst3EditorWindow : public EditorWindow {
protected:
    void TearDown() override {
        if (view) {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        instance.reset();
        EditorWindow::TearDown();
    }

    // The host's message loop only: no idle call reaches the VST 3 view.
    void loop(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(5);
        }
    }

    HWND attachView() {
        std::string error;
        instance = vst3host::Instance::create(vst3host::Module::load(vst3host::moduleInBundle(KELTO_VST3_BUNDLE), &error),
                                              &error);
        if (!instance) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        instance->start();
        instance->processPoint(23, 0.0);  // program 1, which the VST2 fixture selects too
        view = instance->controller()->createView(v3::kEditorViewName);
        if (!view) return nullptr;
        view->setFrame(&frame);
        HWND host = makeHostWindow();
        hostWindows.push_back(host);
        if (view->attached(host, v3::kPlatformTypeHWND) != v3::kResultOk) return nullptr;
        loop(10);
        return host;
    }

    vst3host::PlugFrame frame;
    std::unique_ptr<vst3host::Instance> instance;
    v3::IPlugView* view = nullptr;
};

TEST_F(Vst3EditorWindow, HwndViewShowsTheVst2EditorsPanel) {
    HWND vst2Host = openEditor();
    ASSERT_TRUE(editorOpen);
    const Pixels reference = capture(childWindows(vst2Host).front());
    fx->dispatch(effEditClose);
    editorOpen = false;
    pump(2);

    HWND host = attachView();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(v3::kPlatformTypeHWND), v3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(v3::kPlatformTypeX11EmbedWindowID), v3::kResultFalse);
    v3::ViewRect size{};
    ASSERT_EQ(view->getSize(&size), v3::kResultOk);
    EXPECT_EQ(size.right - size.left, kWidth);
    EXPECT_EQ(size.bottom - size.top, kHeight);
    const std::vector<HWND> children = childWindows(host);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(IsWindowVisible(children.front()));
    const Pixels shot = capture(children.front());
    ASSERT_EQ(shot.width, reference.width);
    ASSERT_EQ(shot.height, reference.height);
    EXPECT_EQ(differences(reference, shot, CRect{0, 0, kWidth, kHeight}), 0);
    if (const char* keep = std::getenv("KELTO_KEEP_SHOTS")) {
        savePicture(reference, std::string(keep) + "/vst2.png");
        savePicture(shot, std::string(keep) + "/vst3.png");
    }

    // FREQ set by the audio side: the view's timer redraws its knob, the message loop alone running.
    const ControlRow* knob = findRow(ControlKind::kKnob, 0);
    ASSERT_NE(knob, nullptr);
    ASSERT_EQ(instance->processPoint(0, 1.0), v3::kResultOk);
    loop(20);
    EXPECT_GT(differences(shot, capture(children.front()), knob->rect), 0) << "the FREQ knob was not redrawn";

    ASSERT_EQ(view->removed(), v3::kResultOk);
    loop(2);
    EXPECT_TRUE(childWindows(host).empty());
    loop(10);  // the timer is gone with the window: nothing runs on a removed view
}
#endif

}  // namespace
