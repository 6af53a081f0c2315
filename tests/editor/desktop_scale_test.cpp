// The desktop's scale as the editor reads it from the X server: Xft.dpi of the resource database
// on the root window, and GDK_SCALE ahead of it.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/editor/EditorWindow.h"

namespace editor_test {
namespace {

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
    const char* resources;  // the root window's RESOURCE_MANAGER, as xrdb writes it
    const char* gdkScale;   // null: unset
    int width;
};

TEST(DesktopScale, XftDpiOfTheServerAndGdkScaleSizeTheEditor) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    // Every editor test that looks at sizes holds the lock while the server's resources are changed.
    ScreenLock lock(name);
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "cannot open the X display " << name;
    char pattern[] = "/tmp/kelto-dpi-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    setenv("XDG_CONFIG_HOME", pattern, 1);

    const Window root = DefaultRootWindow(display);
    // What the server had, put back afterwards.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* saved = nullptr;
    XGetWindowProperty(display, root, XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type, &format, &count,
                       &after, &saved);
    const bool hadResources = type == XA_STRING && format == 8;
    const std::string original = hadResources && saved ? std::string(reinterpret_cast<char*>(saved), count) : "";
    if (saved) XFree(saved);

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
    for (const DpiCase& c : cases) {
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(c.resources), static_cast<int>(std::strlen(c.resources)));
        XSync(display, False);
        if (c.gdkScale)
            setenv("GDK_SCALE", c.gdkScale, 1);
        else
            unsetenv("GDK_SCALE");
        EXPECT_EQ(editorWidth(), c.width) << c.name;
    }

    if (hadResources)
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(original.data()), static_cast<int>(original.size()));
    else
        XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
    XCloseDisplay(display);
    unsetenv("GDK_SCALE");
    std::system((std::string("rm -rf '") + pattern + "'").c_str());
}

}  // namespace
}  // namespace editor_test
