// The Win32 frame window: a child of the host's HWND, its window procedure, and GDI+ drawing into
// a DIB section that is copied to the window with BitBlt.
#include <windows.h>
#include <windowsx.h>
#include <gdiplus.h>

#include <cstdio>
#include <mutex>

#include "gui/CFrame.h"
#include "gui/CFrameWindow.h"
#include "gui/win32/GdiplusDrawContext.h"
#include "gui/win32/DpiAwareness.h"
#include "gui/win32/GdiplusSession.h"

namespace {

// WM_DPICHANGED_AFTERPARENT, which older SDK headers lack.
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// The window class carries this module's address in its name: two copies of the module loaded from
// different files never share a class, and so never each other's window procedure.
std::mutex classMutex;
int classUsers = 0;
char className[64] = {};

HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&thisModule), &module);
    return module;
}

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class is registered while any frame window exists and unregistered with the last one, so
// an unloaded module leaves no class behind that points into its code.
bool useWindowClass() {
    std::lock_guard<std::mutex> lock(classMutex);
    if (classUsers == 0) {
        std::snprintf(className, sizeof className, "CFrame%p", static_cast<void*>(thisModule()));
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = frameWindowProc;
        windowClass.hInstance = thisModule();
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = className;
        if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    ++classUsers;
    return true;
}

void releaseWindowClass() {
    std::lock_guard<std::mutex> lock(classMutex);
    if (--classUsers == 0) UnregisterClassA(className, thisModule());
}

class Win32FrameWindow : public CFrameWindow {
public:
    Win32FrameWindow(CFrame& frame, const CRect& size) : frame(frame), size(size) {}
    ~Win32FrameWindow() override;

    bool open(HWND parent);
    uintptr_t getHandle() const override { return reinterpret_cast<uintptr_t>(window); }
    void idle() override;

    // `self` is the window the message is for: during creation `window` is not yet set.
    LRESULT handle(HWND self, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void windowGone();
    void redraw(const CRect& area);
    void show(HDC target, const CRect& area);

    CFrame& frame;
    CRect size;
    GdiplusSession gdiplus;
    bool classInUse = false;
    HWND window = nullptr;
    HDC bufferContext = nullptr;
    HBITMAP buffer = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    uint32_t* bufferPixels = nullptr;
};

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Win32FrameWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!owner) return DefWindowProcA(window, message, wParam, lParam);
    return owner->handle(window, message, wParam, lParam);
}

CMouseEvent mouseEvent(WPARAM wParam, LPARAM lParam, bool secondary = false) {
    // Signed: while the mouse is captured the pointer may be left of or above the window.
    return CMouseEvent{static_cast<double>(GET_X_LPARAM(lParam)), static_cast<double>(GET_Y_LPARAM(lParam)),
                       (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0, secondary};
}

}  // namespace

// The window's messages come through the host's message loop: there is no connection to use.
std::unique_ptr<CFrameWindow> CFrameWindow::create(CFrame& frame, void* parentWindow, const CRect& size,
                                                   void* /*connection*/) {
    HWND parent = static_cast<HWND>(parentWindow);
    if (!parent || !IsWindow(parent) || size.isEmpty()) return nullptr;
    auto window = std::make_unique<Win32FrameWindow>(frame, size);
    if (!window->open(parent)) return nullptr;
    return window;
}

bool Win32FrameWindow::open(HWND parent) {
    if (!gdiplus.isStarted()) return false;
    // The back buffer: a top-down 32-bit DIB section whose pixels GDI+ draws into.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width();
    info.bmiHeader.biHeight = -size.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    buffer = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!buffer || !bits) return false;
    bufferPixels = static_cast<uint32_t*>(bits);
    bufferContext = CreateCompatibleDC(nullptr);
    if (!bufferContext) return false;
    previousBitmap = SelectObject(bufferContext, buffer);

    classInUse = useWindowClass();
    if (!classInUse) return false;
    // Per-monitor aware where the system knows of it: the frame draws its own pixels at the
    // window's DPI instead of being stretched by the system.
    const PerMonitorDpiScope dpiAwareness;
    window = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, size.width(),
                             size.height(), parent, nullptr, thisModule(), this);
    if (!window) return false;
    InvalidateRect(window, nullptr, FALSE);
    return true;
}

Win32FrameWindow::~Win32FrameWindow() {
    if (window) {
        HWND closing = window;
        // From here on the window procedure no longer reaches this object.
        SetWindowLongPtrA(closing, GWLP_USERDATA, 0);
        window = nullptr;
        // Only the window's own thread may destroy it; from any other, it is asked to close itself,
        // and the module stays loaded for good, since that window still runs our window procedure.
        if (!DestroyWindow(closing)) {
            PostMessageA(closing, WM_CLOSE, 0, 0);
            HMODULE pinned = nullptr;
            GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               reinterpret_cast<LPCSTR>(&frameWindowProc), &pinned);
        }
    }
    if (classInUse) releaseWindowClass();
    if (bufferContext) {
        SelectObject(bufferContext, previousBitmap);
        DeleteDC(bufferContext);
    }
    if (buffer) DeleteObject(buffer);
}

LRESULT Win32FrameWindow::handle(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // every pixel comes from the back buffer, without flicker
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(self, &paint);
        const CRect exposed{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom};
        frame.invalidatePixels(exposed);
        const CRect area = frame.takeInvalid();
        redraw(area);
        if (target) show(target, area.united(exposed));
        EndPaint(self, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The drag goes on outside the window until the release.
        SetCapture(self);
        frame.mouseDown(mouseEvent(wParam, lParam));
        return 0;
    case WM_RBUTTONDOWN:
        frame.mouseDown(mouseEvent(wParam, lParam, true));
        return 0;
    case WM_MOUSEMOVE:
        frame.mouseMoved(mouseEvent(wParam, lParam));
        return 0;
    case WM_LBUTTONUP:
        frame.mouseUp(mouseEvent(wParam, lParam));
        if (GetCapture() == self) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse in the middle of a drag.
        if (reinterpret_cast<HWND>(lParam) != self) frame.mouseCancel();
        return 0;
    case WM_CANCELMODE:
        frame.mouseCancel();
        if (GetCapture() == self) ReleaseCapture();
        break;
    case kDpiChangedAfterParent:
        // Moved to a monitor of another DPI along with the host's window.
        frame.densityChanged();
        return 0;
    case WM_DESTROY:
        // Gone with the host's parent window: nothing more to draw into or to destroy.
        windowGone();
        break;
    default:
        break;
    }
    return DefWindowProcA(self, message, wParam, lParam);
}

void Win32FrameWindow::windowGone() {
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    window = nullptr;
    frame.mouseCancel();
}

// Redraws what changed; the host's own message loop delivers the window's messages.
void Win32FrameWindow::idle() {
    if (!window) return;
    if (!IsWindow(window)) {
        windowGone();
        return;
    }
    const CRect area = frame.takeInvalid();
    if (area.isEmpty()) return;
    redraw(area);
    if (HDC target = GetDC(window)) {
        show(target, area);
        ReleaseDC(window, target);
    }
}

// Paints the area into the back buffer.
void Win32FrameWindow::redraw(const CRect& area) {
    if (area.isEmpty() || !bufferPixels) return;
    Gdiplus::Bitmap target(size.width(), size.height(), size.width() * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(bufferPixels));
    if (target.GetLastStatus() != Gdiplus::Ok) return;
    Gdiplus::Graphics graphics(&target);
    if (graphics.GetLastStatus() != Gdiplus::Ok) return;
    // Pictures are copied pixel for pixel: no smoothing, no half-pixel shift.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    graphics.SetClip(Gdiplus::Rect(area.left, area.top, area.width(), area.height()));
    GdiplusDrawContext drawing(graphics, frame.getScale());
    frame.paint(&drawing, area);
    graphics.Flush(Gdiplus::FlushIntentionSync);
}

void Win32FrameWindow::show(HDC target, const CRect& area) {
    const CRect shown = area.clipped(CRect{0, 0, size.width(), size.height()});
    if (shown.isEmpty()) return;
    GdiFlush();
    BitBlt(target, shown.left, shown.top, shown.width(), shown.height(), bufferContext, shown.left, shown.top, SRCCOPY);
}
