// kelto-gui: shows a plug-in's editor in a window of its own, as a host would, without audio.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/host/PluginHost.h"
#include "tools/Version.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: kelto-gui MODULE.so [--program N] [--scale S] [--screenshot FILE.png]\n"
                 "  Opens the module's editor in a window and runs until the window is closed.\n"
                 "  --program: selects program N (0-based) before the editor opens.\n"
                 "  --scale: the desktop's scale for the editor (GDK_SCALE), e.g. 1, 1.5 or 2; a scale\n"
                 "           the user chose in the editor's menu still comes first.\n"
                 "  --screenshot: draws the editor once, writes the window to FILE.png and exits.\n");
}

// The window's pixels as a PNG, through a cairo image surface.
bool writeScreenshot(Display* display, Window window, int width, int height, const char* path) {
    // ZPixmap returns whole pixel values rather than separate bit planes, so XGetPixel below gives
    // a full colour at once. X serves this request only for a mapped window whose area lies on the
    // screen.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo picks the row length in bytes and may pad it beyond width * 4, so each row is found
    // through the stride and not by counting pixels.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // RGB24 keeps a pixel in 32 bits with the top byte unused. The mask clears whatever the
        // server left there: 0xFF102030 is stored as 0x00102030.
        for (int x = 0; x < width; ++x) row[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
    // The pixels were written straight into the surface's memory, so cairo has to be told before
    // it reads them again.
    cairo_surface_mark_dirty(surface);
    bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    return written;
}

// The window manager keeps the window at the editor's size.
void fixSize(Display* display, Window window, int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    // Equal minimum and maximum sizes leave the user nothing to resize. A new size therefore needs
    // new hints as well as a resize.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForVersion(argc, argv)) return tools::printVersion("kelto-gui");
    std::string modulePath;
    const char* screenshot = nullptr;
    // -1 means that no program was asked for. The parser refuses negative numbers, so the command
    // line cannot produce it.
    long program = -1;
    for (int i = 1; i < argc; ++i) {
        // An option that comes last, without its value, matches none of these branches and ends in
        // the usage message with status 2.
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++i];
            const double scale = std::strtod(text, &end);
            // A set *end means text after the number, as in "1.5x". The range test is written as a
            // negation so that NaN, which fails both comparisons, is refused too; an empty value
            // reads as 0 and falls out of the range.
            if (!end || *end || !(scale > 0.0 && scale <= 16.0)) {
                usage();
                return 2;
            }
            // As a desktop would tell it: the editor reads GDK_SCALE when it decides its size.
            setenv("GDK_SCALE", text, 1);
        }
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            char* end = nullptr;
            program = std::strtol(argv[++i], &end, 10);
            if (!end || *end || program < 0) {
                usage();
                return 2;
            }
        }
        else if (argv[i][0] != '-' && modulePath.empty())
            modulePath = argv[i];
        else {
            usage();
            return 2;
        }
    }
    if (modulePath.empty()) {
        usage();
        return 2;
    }

    std::string error;
    auto module = host::PluginModule::load(modulePath, &error);
    if (!module) {
        std::fprintf(stderr, "kelto-gui: cannot load %s: %s\n", modulePath.c_str(), error.c_str());
        return 1;
    }
    auto effect = host::HostedEffect::create(module);
    if (!effect) {
        std::fprintf(stderr, "kelto-gui: the module made no effect\n");
        return 1;
    }
    effect->start();
    if (program >= 0) effect->setProgram(static_cast<VstInt32>(program));
    if (!(effect->effect()->flags & effFlagsHasEditor)) {
        std::fprintf(stderr, "kelto-gui: the effect has no editor\n");
        return 1;
    }
    // The size is asked for before the editor opens because the window has to be created with it.
    // If the effect leaves the pointer null, both sizes become 0 and the tool stops with a
    // message.
    ERect* rect = nullptr;
    effect->dispatch(effEditGetRect, 0, 0, &rect);
    int width = rect ? rect->right - rect->left : 0;
    int height = rect ? rect->bottom - rect->top : 0;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "kelto-gui: the editor reports no size\n");
        return 1;
    }

    Display* display = nullptr;
    for (int attempt = 0; attempt < 20 && !display; ++attempt) {  // a busy server may refuse for a moment
        display = XOpenDisplay(nullptr);
        if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!display) {
        std::fprintf(stderr, "kelto-gui: cannot open the X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                        BlackPixel(display, screen));
    XStoreName(display, window, effect->effectName().c_str());
    fixSize(display, window, width, height);
    // Taking part in this protocol turns the close button into a ClientMessage for the loop below.
    // Without it the window manager would cut the connection, and the editor would never be closed
    // in order.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // This mask brings the DestroyNotify that the loop watches for; client messages arrive
    // whatever the mask.
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    // Waits until the server has handled the requests so far, so the window exists there before
    // its id goes to the editor, even if that uses a connection of its own.
    XSync(display, False);

    if (effect->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 0) {
        std::fprintf(stderr, "kelto-gui: the editor did not open\n");
        XDestroyWindow(display, window);
        XCloseDisplay(display);
        return 1;
    }

    int status = 0;
    bool running = true;
    for (int round = 0; running; ++round) {
        // Only events already waiting are taken. XNextEvent would block on an empty queue and hold
        // up the editor's idle calls.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) running = false;
            if (event.type == DestroyNotify && event.xdestroywindow.window == window) running = false;
        }
        effect->dispatch(effEditIdle);
        // The editor asks for another size when its scale changes (its background menu).
        for (const host::HostCall& request : effect->calls(audioMasterSizeWindow)) {
            // The request carries the width in index and the height in value. Sizes outside 1 to
            // 16384 are passed over and the window stays as it is; X itself refuses a width or
            // height of 0.
            if (request.index <= 0 || request.index > 16384 || request.value <= 0 || request.value > 16384) continue;
            width = request.index;
            height = static_cast<int>(request.value);
            // The hints go first: the old ones still pin the window to its former size, and a
            // window manager could hold the resize to them.
            fixSize(display, window, width, height);
            XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        }
        // Without this the same size requests would be found and applied again in every round.
        effect->clearCalls();
        // Round 5 is the sixth pass, so the editor has had six idle calls and five pauses of 30
        // ms, about 150 ms, to draw itself. The size used is the last one accepted above.
        if (screenshot && round == 5) {
            XSync(display, False);
            if (!writeScreenshot(display, window, width, height, screenshot)) {
                std::fprintf(stderr, "kelto-gui: cannot write %s\n", screenshot);
                status = 1;
            }
            running = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // The editor goes first, while its parent window still exists, then the effect, then the
    // window and the connection. A failed screenshot takes this path too and only changes the
    // status.
    effect->dispatch(effEditClose);
    effect->close();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    // The editor's text drawing filled cairo's and fontconfig's process-wide caches; the tool
    // empties them on its way out so leak checkers see only what was really lost.
    cairo_debug_reset_static_data();
    // Follows cairo's reset because cairo's font caches hold fontconfig objects, which must be
    // released before fontconfig shuts down.
    FcFini();
    return status;
}
