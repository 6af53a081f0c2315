// The desktop's scale as the editor reads it from the X server: Xft.dpi of the resource database
// on the root window, GDK_SCALE ahead of it, and an open editor following a new Xft.dpi.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/editor/EditorWindow.h"

namespace editor_test {
namespace {

// The root window's RESOURCE_MANAGER (what xrdb writes) replaced for the test and put back after.
// Whoever changes it holds the screen lock, as every editor test that looks at sizes does.
class ServerResources {
public:
    explicit ServerResources(Display* display) : display(display), root(DefaultRootWindow(display)) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* saved = nullptr;
        XGetWindowProperty(display, root, XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type, &format, &count,
                           &after, &saved);
        hadResources = type == XA_STRING && format == 8;
        if (hadResources && saved) original.assign(reinterpret_cast<char*>(saved), count);
        if (saved) XFree(saved);
    }
    ~ServerResources() {
        if (hadResources)
            set(original);
        else
            XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
        XSync(display, False);
    }
    ServerResources(const ServerResources&) = delete;
    ServerResources& operator=(const ServerResources&) = delete;

    void set(const std::string& resources) {
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        XSync(display, False);
    }

private:
    Display* display;
    Window root;
    bool hadResources = false;
    std::string original;
};

// A settings file of the test's own, so that no choice of the user's or of another test counts.
std::string privateConfig() {
    char pattern[] = "/tmp/kelto-dpi-config-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

// Width of a fresh instance's editor rectangle.
int editorWidth() {
    auto fx = testing_support::newInstance();
    if (!fx) return 0;
    ERect* rect = nullptr;
    fx->dispatch(effEditGetRect, 0, 0, &rect);
    return rect ? rect->right - rect->left : 0;
}

struct DpiCase {
    const char* name;
    const char* resources;
    const char* gdkScale;  // null: unset
    int width;
};

TEST(DesktopScale, XftDpiOfTheServerAndGdkScaleSizeTheEditor) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    ScreenLock lock(name);
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "cannot open the X display " << name;
    XSetErrorHandler(x_errors::failTest);
    const std::string config = privateConfig();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const DpiCase cases[] = {
        {"dpi_192", "Xft.antialias:\t1\nXft.dpi:\t192\n", nullptr, 1104},
        {"dpi_144", "Xft.dpi:\t144\n", nullptr, 828},
        {"dpi_96", "Xft.dpi:\t96\n", nullptr, 552},
        {"dpi_negative", "Xft.dpi:\t-192\n", nullptr, 552},
        {"dpi_letters", "Xft.dpi:\tlarge\n", nullptr, 552},
        {"no_dpi", "Xft.antialias:\t1\n", nullptr, 552},
        {"gdk_first", "Xft.dpi:\t192\n", "1", 552},
        {"gdk_zero_passed_over", "Xft.dpi:\t192\n", "0", 1104},
        {"gdk_letters_passed_over", "Xft.dpi:\t144\n", "abc", 828},
    };
    {
        ServerResources resources(display);
        for (const DpiCase& c : cases) {
            resources.set(c.resources);
            if (c.gdkScale)
                setenv("GDK_SCALE", c.gdkScale, 1);
            else
                unsetenv("GDK_SCALE");
            EXPECT_EQ(editorWidth(), c.width) << c.name;
        }
    }
    XCloseDisplay(display);
    unsetenv("GDK_SCALE");
    {
        std::error_code ignored;  // a folder already gone is no failure
        std::filesystem::remove_all(config, ignored);
    }
}

// No GDK_SCALE; the host's window has room for the 2x panel.
class DesktopWindow : public EditorWindowTest {
protected:
    DesktopWindow() {
        windowWidth = kWidth * 2;
        windowHeight = kHeight * 2;
        desktopScale = "";
    }
};

TEST_F(DesktopWindow, OpenEditorFollowsANewXftDpi) {
    const std::string config = privateConfig();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    {
        ServerResources resources(display);
        resources.set("Xft.dpi:\t96\n");
        openEditor();
        ERect* rect = nullptr;
        fx->dispatch(effEditGetRect, 0, 0, &rect);
        ASSERT_EQ(rect->right - rect->left, 552);
        fx->clearCalls();
        resources.set("Xft.dpi:\t192\n");
        ASSERT_TRUE(idleUntil([this] { return !fx->calls(audioMasterSizeWindow).empty(); }));
        const auto requests = fx->calls(audioMasterSizeWindow);
        EXPECT_EQ(requests.back().index, 1104);
        EXPECT_EQ(requests.back().value, 744);
        fx->dispatch(effEditGetRect, 0, 0, &rect);
        EXPECT_EQ(rect->right - rect->left, 1104);
        EXPECT_EQ(childCount(), 1u);
        // Other resources changing leave the scale as it is.
        fx->clearCalls();
        resources.set("Xft.dpi:\t192\nXft.antialias:\t1\n");
        idle(20);
        EXPECT_TRUE(fx->calls(audioMasterSizeWindow).empty());
    }
    {
        std::error_code ignored;  // a folder already gone is no failure
        std::filesystem::remove_all(config, ignored);
    }
}

}  // namespace
}  // namespace editor_test
