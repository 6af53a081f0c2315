// The X11 frame window: a child of the host's window, its events, and cairo drawing into a back
// buffer that is copied to the window with XPutImage.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "gui/CFrame.h"
#include "gui/CFrameWindow.h"
#include "gui/x11/CairoDrawContext.h"

namespace {

// Errors of the few requests that may fail through no fault of ours (a parent window that does not
// exist, a window the host destroyed with its parent) are caught here instead of ending the
// process through Xlib's default handler. The handler is process-wide: it is set only around
// those requests, and errors of other connections go on to the handler that was there before.
Display* trappedDisplay = nullptr;
XErrorHandler previousHandler = nullptr;
bool xRequestFailed = false;

int recordXError(Display* display, XErrorEvent* error) {
    if (display == trappedDisplay) {
        xRequestFailed = true;
        return 0;
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

// Runs `requests` and waits for the server's answers with errors on `display` trapped; true when
// none failed.
// Editors of several instances may idle on different threads; one trap at a time keeps the
// handler chain intact (user-interface threads only, never the audio thread).
std::mutex trapMutex;

template <typename Requests>
bool withErrorsTrapped(Display* display, Requests requests) {
    std::lock_guard<std::mutex> lock(trapMutex);
    trappedDisplay = display;
    xRequestFailed = false;
    previousHandler = XSetErrorHandler(recordXError);
    XSync(display, False);  // answers to earlier requests are trapped too
    requests();
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
    trappedDisplay = nullptr;
    return !xRequestFailed;
}

}  // namespace

namespace {

class X11FrameWindow : public CFrameWindow {
public:
    X11FrameWindow(CFrame& frame, Display* display, Window window, const CRect& size);
    ~X11FrameWindow() override;

    uintptr_t getHandle() const override { return window; }
    void idle() override;

private:
    void idlePass();
    void idleWork();
    void windowGone();
    void handleEvents();
    void redraw(const CRect& area);
    void copyToWindow(const CRect& area);

    CFrame& frame;
    Display* display;
    Window window;
    CRect size;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    cairo_surface_t* backBuffer = nullptr;
};

}  // namespace

std::unique_ptr<CFrameWindow> CFrameWindow::create(CFrame& frame, void* parentWindow, const CRect& size,
                                                   void* connection) {
    const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(parentWindow));
    Display* display = static_cast<Display*>(connection);
    if (parent == 0 || size.isEmpty() || !display) return nullptr;

    Window created = 0;
    const bool madeIt = withErrorsTrapped(display, [&] {
        XWindowAttributes parentAttributes;
        if (!XGetWindowAttributes(display, parent, &parentAttributes)) return;
        created = XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(size.width()),
                                      static_cast<unsigned>(size.height()), 0, 0, 0);
    });
    if (!madeIt || created == 0) return nullptr;
    return std::make_unique<X11FrameWindow>(frame, display, created, size);
}

X11FrameWindow::X11FrameWindow(CFrame& owner, Display* connection, Window created, const CRect& area)
    : frame(owner), display(connection), window(created), size(area) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PSize | PMinSize | PMaxSize;
        hints->width = hints->min_width = hints->max_width = size.width();
        hints->height = hints->min_height = hints->max_height = size.height();
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    // No background of the server's own: every pixel comes from our back buffer, without flicker.
    XSetWindowBackgroundPixmap(display, window, None);
    XSelectInput(display, window,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask);
    // The desktop publishes a new Xft.dpi by replacing the root window's resources.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);

    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    visual = attributes.visual;
    depth = attributes.depth;
    gc = XCreateGC(display, window, 0, nullptr);
    backBuffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width(), size.height());
    XMapWindow(display, window);
    XFlush(display);
}

X11FrameWindow::~X11FrameWindow() {
    if (backBuffer) cairo_surface_destroy(backBuffer);
    if (gc) XFreeGC(display, gc);
    // The host may have destroyed its parent window, and ours with it, before closing the editor.
    if (window) withErrorsTrapped(display, [this] { XDestroyWindow(display, window); });
    // The connection is the editor's: the next window is made on it, and what the server still
    // sends for this one is passed over there (it is for another window).
    XFlush(display);
}

// Events that reached Xlib's queue while a pass waited for the server (the XSync of the error
// trap) leave nothing to read on the connection: a host that idles the editor when its file
// descriptor is readable would leave them lying until its next timer, so they get passes of their own.
void X11FrameWindow::idle() {
    constexpr int kPasses = 4;
    for (int pass = 0; pass < kPasses && window; ++pass) {
        idlePass();
        if (!window || XQLength(display) == 0) break;
    }
}

// Errors are trapped for the whole of it: the host may destroy its parent window (and ours with
// it) at any moment, and drawing into a window that has just gone must not end the process.
void X11FrameWindow::idlePass() {
    if (!window) return;
    const bool fine = withErrorsTrapped(display, [this] { idleWork(); });
    if (fine || !window) return;
    const Window current = window;
    const bool exists = withErrorsTrapped(display, [this, current] {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, current, &attributes);
    });
    if (!exists) windowGone();
}

void X11FrameWindow::idleWork() {
    handleEvents();
    if (!window) return;
    const CRect area = frame.takeInvalid();
    if (!area.isEmpty()) redraw(area);
}

void X11FrameWindow::windowGone() {
    window = 0;
    frame.mouseCancel();
}

namespace {

CMouseEvent mouseEvent(int x, int y, unsigned state, bool secondary = false) {
    return CMouseEvent{static_cast<double>(x), static_cast<double>(y), (state & ControlMask) != 0,
                       (state & ShiftMask) != 0, secondary};
}

}  // namespace

void X11FrameWindow::handleEvents() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == XA_RESOURCE_MANAGER) {
            frame.densityChanged();
            continue;
        }
        if (event.xany.window != window) continue;
        switch (event.type) {
        case DestroyNotify:
            // Gone with the host's parent window: nothing more to draw into or to destroy.
            windowGone();
            return;
        case Expose:
            frame.invalidatePixels(CRect{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                   event.xexpose.y + event.xexpose.height});
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 || event.xbutton.button == Button3)
                frame.mouseDown(mouseEvent(event.xbutton.x, event.xbutton.y, event.xbutton.state,
                                           event.xbutton.button == Button3));
            break;
        case MotionNotify:
            frame.mouseMoved(mouseEvent(event.xmotion.x, event.xmotion.y, event.xmotion.state));
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1)
                frame.mouseUp(mouseEvent(event.xbutton.x, event.xbutton.y, event.xbutton.state));
            break;
        default:
            break;
        }
    }
}

// Paints the area into the back buffer and copies it to the window.
void X11FrameWindow::redraw(const CRect& area) {
    cairo_t* context = cairo_create(backBuffer);
    cairo_rectangle(context, area.left, area.top, area.width(), area.height());
    cairo_clip(context);
    {
        CairoDrawContext drawing(context, frame.getScale());
        frame.paint(&drawing, area);
    }
    cairo_destroy(context);
    cairo_surface_flush(backBuffer);
    copyToWindow(area);
}

namespace {

// Places an 8-bit channel into the bits of a TrueColor mask.
unsigned long scaledChannel(uint32_t channel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long top = mask >> shift;
    return ((static_cast<unsigned long>(channel) * top + 127) / 255) << shift;
}

}  // namespace

// The back buffer's pixels go to the window with XPutImage: directly when the window's visual
// has cairo's own layout (24-bit TrueColor, 8 bits a channel), else converted pixel by pixel.
void X11FrameWindow::copyToWindow(const CRect& area) {
    if (!gc || !visual) return;
    Visual* v = visual;
    unsigned char* data = cairo_image_surface_get_data(backBuffer);
    const int stride = cairo_image_surface_get_stride(backBuffer);
    const bool sameLayout = depth == 24 && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF &&
                            ImageByteOrder(display) == LSBFirst;
    if (sameLayout) {
        XImage image{};
        image.width = size.width();
        image.height = size.height();
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(data);
        image.byte_order = LSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = LSBFirst;
        image.bitmap_pad = 32;
        image.depth = 24;
        image.bytes_per_line = stride;
        image.bits_per_pixel = 32;
        image.red_mask = v->red_mask;
        image.green_mask = v->green_mask;
        image.blue_mask = v->blue_mask;
        if (!XInitImage(&image)) return;
        XPutImage(display, window, gc, &image, area.left, area.top, area.left, area.top,
                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
        return;
    }
    XImage* image = XCreateImage(display, v, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * area.height()));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    for (int y = 0; y < area.height(); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(area.top + y) * stride);
        for (int x = 0; x < area.width(); ++x) {
            const uint32_t p = row[area.left + x];
            XPutPixel(image, x, y,
                      scaledChannel((p >> 16) & 255, v->red_mask) | scaledChannel((p >> 8) & 255, v->green_mask) |
                          scaledChannel(p & 255, v->blue_mask));
        }
    }
    XPutImage(display, window, gc, image, 0, 0, area.left, area.top,
              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    XDestroyImage(image);  // frees the pixels too
}
