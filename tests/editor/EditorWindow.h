// Test support for the editor: a host-made parent window in the X server, the module's editor
// opened in it, real pointer events through XTest, screenshots and the pictures decoded anew.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editor/resources/KeltoPictures.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/XErrors.h"
#include "tests/support/ScreenLock.h"

namespace editor_test {

constexpr int kWidth = 552;
constexpr int kHeight = 372;

struct Rgba {
    uint8_t r, g, b, a;
};

// A picture of the module decoded straight to RGBA with libpng (no premultiplying, no cairo).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The set drawn for `scale`: 1, 1.5 or 2.
inline Picture decodePicture(int id, double scale = 1.0) {
    Picture picture;
    BitmapResource resource = keltoPictures().find(id, scale);
    if (!resource.data) return picture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, resource.data, resource.size)) return picture;
    image.format = PNG_FORMAT_RGBA;
    picture.pixels.resize(PNG_IMAGE_SIZE(image) / 4);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return Picture{};
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

// The window's pixels as 0xRRGGBB.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// One layer of an expected picture: the part of `picture` whose top left corner (srcX, srcY)
// lies at window position (x, y).
struct Layer {
    const Picture* picture;
    int srcX, srcY;
    int x, y, width, height;
};

// Composes the expected pixels of a window area from its layers (straight alpha over black) and
// counts the pixels of the screenshot that differ: exactly where every layer is opaque or fully
// transparent, within `tolerance` per channel where a layer blends.
inline int countDifferences(const Screenshot& shot, int left, int top, int width, int height,
                            const std::vector<Layer>& layers, std::string* firstDifference, int tolerance = 3) {
    int differences = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            double rgb[3] = {0, 0, 0};
            bool blended = false;
            for (const Layer& layer : layers) {
                if (x < layer.x || x >= layer.x + layer.width || y < layer.y || y >= layer.y + layer.height) continue;
                const Rgba& p = layer.picture->at(layer.srcX + x - layer.x, layer.srcY + y - layer.y);
                const double a = p.a / 255.0;
                if (p.a != 0 && p.a != 255) blended = true;
                rgb[0] = p.r * a + rgb[0] * (1 - a);
                rgb[1] = p.g * a + rgb[1] * (1 - a);
                rgb[2] = p.b * a + rgb[2] * (1 - a);
            }
            const uint32_t got = shot.at(x, y);
            const int gotRgb[3] = {static_cast<int>((got >> 16) & 255), static_cast<int>((got >> 8) & 255),
                                   static_cast<int>(got & 255)};
            const int allowed = blended ? tolerance : 0;
            bool same = true;
            for (int c = 0; c < 3; ++c) {
                const int expected = blended ? static_cast<int>(rgb[c] + 0.5) : static_cast<int>(rgb[c]);
                if (std::abs(expected - gotRgb[c]) > allowed) same = false;
            }
            if (!same) {
                if (differences == 0 && firstDifference) {
                    char text[160];
                    std::snprintf(text, sizeof text, "first at (%d, %d): got %06X, expected %02X%02X%02X", x, y,
                                  static_cast<unsigned>(got), static_cast<unsigned>(rgb[0] + 0.5),
                                  static_cast<unsigned>(rgb[1] + 0.5), static_cast<unsigned>(rgb[2] + 0.5));
                    *firstDifference = text;
                }
                ++differences;
            }
        }
    }
    return differences;
}

class EditorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The learned controller map goes to a folder of the test's own, never the user's.
        static std::string configFolder = [] {
            char pattern[] = "/tmp/kelto-editor-config-XXXXXX";
            const char* made = mkdtemp(pattern);
            return std::string(made ? made : "/tmp");
        }();
        setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
        // The desktop's scale is the test's to set (1 unless a test says otherwise).
        if (desktopScale)
            setenv("GDK_SCALE", desktopScale, 1);
        else
            setenv("GDK_SCALE", "1", 1);

        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) GTEST_SKIP() << "no X display";
        // A busy server refuses connections for a moment now and then; only one that stays away
        // for seconds means there is no display to test on.
        testing_support::pollUntil(
            [&] {
                display = XOpenDisplay(nullptr);
                return display != nullptr;
            },
            std::chrono::milliseconds(5), std::chrono::seconds(10));
        if (!display) GTEST_SKIP() << "cannot open the X display " << name;
        XSetErrorHandler(x_errors::failTest);
        int eventBase, errorBase, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) << "no XTest extension";
        lock = std::make_unique<ScreenLock>(name);

        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // placed exactly where asked, whatever window manager runs
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        attributes.event_mask = StructureNotifyMask;
        parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, windowWidth, windowHeight, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                               &attributes);
        XMapRaised(display, parent);
        XSync(display, False);
        const bool mapped = testing_support::pollUntil(
            [&] {
                XWindowAttributes state;
                return XGetWindowAttributes(display, parent, &state) && state.map_state == IsViewable;
            },
            std::chrono::milliseconds(1));
        ASSERT_TRUE(mapped) << "the test's window never became viewable";
        // Park the pointer outside the window, so no earlier position counts as a press target.
        XTestFakeMotionEvent(display, -1, windowWidth + 50, windowHeight + 50, 0);
        XSync(display, False);
    }

    void TearDown() override {
        if (fx) {
            fx->dispatch(effEditClose);
            fx.reset();
        }
        if (display) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_L), False, 0);
            XTestFakeButtonEvent(display, 1, False, 0);
            if (parent) XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
        lock.reset();
    }

    // A new instance, resumed, with `setup` applied to it before the editor opens.
    void openEditor(const std::function<void(host::HostedEffect&)>& setup = {}) {
        fx = testing_support::newInstance();
        ASSERT_TRUE(fx);
        fx->start();
        if (setup) setup(*fx);
        ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        ASSERT_EQ(childCount(), 1u);
        settle();
    }

    size_t childCount() { return children().size(); }

    // The windows the editor made in the host's window.
    std::vector<Window> children() {
        Window root, parentOfParent;
        Window* list = nullptr;
        unsigned int count = 0;
        // A host's window may go while the host starts: then it has no children to list.
        x_errors::Trap trap(display);
        if (!XQueryTree(display, parent, &root, &parentOfParent, &list, &count)) return {};
        std::vector<Window> found(list, list + count);
        if (list) XFree(list);
        if (trap.failed()) return {};
        return found;
    }

    // The size the editor's child window has in the host's window; 0 x 0 unless there is exactly one.
    std::pair<int, int> childSize() {
        const std::vector<Window> made = children();
        if (made.size() != 1) return {0, 0};
        XWindowAttributes attributes;
        x_errors::Trap trap(display);
        if (!XGetWindowAttributes(display, made[0], &attributes) || trap.failed()) return {0, 0};
        return {attributes.width, attributes.height};
    }

    // The editor under test takes its idle calls here; a fixture for another format overrides it.
    virtual void idle(int rounds = 1) {
        for (int i = 0; i < rounds; ++i) {
            fx->dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Lets the editor take up everything the server has sent it and draw.
    void settle() {
        XSync(display, False);
        idle(5);
        XSync(display, False);
    }

    // Idle calls until `done`, for as long as a busy machine may need.
    bool idleUntil(const std::function<bool()>& done) {
        return testing_support::pollUntil(
            [&] {
                if (done()) return true;
                XSync(display, False);
                idle();
                return false;
            },
            std::chrono::milliseconds(0));
    }

    Screenshot screenshot() {
        settle();
        Screenshot shot;
        XImage* image = XGetImage(display, parent, 0, 0, windowWidth, windowHeight, AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.width = windowWidth;
        shot.height = windowHeight;
        shot.pixels.resize(static_cast<size_t>(windowWidth) * windowHeight);
        for (int y = 0; y < windowHeight; ++y)
            for (int x = 0; x < windowWidth; ++x)
                shot.pixels[static_cast<size_t>(y) * windowWidth + x] =
                    static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        return shot;
    }

    // Pointer actions in window coordinates; each is followed by idle calls so the editor sees it.
    void movePointer(int x, int y) {
        int screenX = x, screenY = y;
        Window child;
        XTranslateCoordinates(display, parent, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
        XTestFakeMotionEvent(display, -1, screenX, screenY, 0);
        settle();
    }
    void press(unsigned button = 1) {
        XTestFakeButtonEvent(display, button, True, 0);
        settle();
    }
    void release(unsigned button = 1) {
        XTestFakeButtonEvent(display, button, False, 0);
        settle();
    }
    void click(int x, int y) {
        movePointer(x, y);
        press();
        release();
    }
    void controlClick(int x, int y) {
        movePointer(x, y);
        const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
        XTestFakeKeyEvent(display, control, True, 0);
        XSync(display, False);
        press();
        release();
        XTestFakeKeyEvent(display, control, False, 0);
        settle();
    }
    // Press at (x, y), move by (dx, dy) in a few steps, release.
    void drag(int x, int y, int dx, int dy) {
        movePointer(x, y);
        press();
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) movePointer(x + dx * i / steps, y + dy * i / steps);
        release();
    }

    std::vector<host::HostCall> automation(VstInt32 index) {
        std::vector<host::HostCall> found;
        for (const host::HostCall& call : fx->calls(audioMasterAutomate))
            if (call.index == index) found.push_back(call);
        return found;
    }

    // Set by a fixture before SetUp: the host window's size and the desktop's GDK_SCALE (null for
    // 1, empty for none, which leaves the scale to the X server's Xft.dpi).
    int windowWidth = kWidth;
    int windowHeight = kHeight;
    const char* desktopScale = nullptr;

    Display* display = nullptr;
    Window parent = 0;
    std::unique_ptr<ScreenLock> lock;
    std::unique_ptr<host::HostedEffect> fx;
};

}  // namespace editor_test
