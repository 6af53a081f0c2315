// Windows test support: a host's top-level window, its child windows, and captures of what a window shows, compared by region.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/EditorLayout.h"
#include "gui/GuiTypes.h"

namespace windows_test {

constexpr int kWidth = kEditorWidth;
constexpr int kHeight = kEditorHeight;

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows top to bottom
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// What the screen shows of a window's client area, read back from its device context.
inline Pixels capture(HWND window) {
    Pixels result;
    RECT client;
    GetClientRect(window, &client);
    result.width = client.right;
    result.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = result.width;
    info.bmiHeader.biHeight = -result.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, target);
    HDC source = GetDC(window);
    BitBlt(memory, 0, 0, result.width, result.height, source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    result.rgb.assign(p, p + static_cast<size_t>(result.width) * result.height);
    for (uint32_t& v : result.rgb) v &= 0xFFFFFFu;
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(target);
    return result;
}

inline int channelDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
        largest = d > largest ? d : largest;
    }
    return largest;
}

// Pixels of `area` that differ between two captures by more than `tolerance` in any channel.
inline int differences(const Pixels& a, const Pixels& b, const CRect& area, int tolerance = 0) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (channelDistance(a.at(x, y), b.at(x, y)) > tolerance) ++count;
    return count;
}

inline LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A host's top-level window of the editor's size, at the screen's top left.
inline HWND makeHostWindow() {
    static const wchar_t* className = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = hostWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = L"KeltoTestHost";
        RegisterClassW(&windowClass);
        return L"KeltoTestHost";
    }();
    // A pop-up without a caption: wine shows it without asking a window manager (Xvfb has none),
    // so it appears and goes without waiting for one.
    HWND window = CreateWindowW(className, L"Kelto test host", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) {
        ShowWindow(window, SW_SHOWNORMAL);
        SetForegroundWindow(window);
        UpdateWindow(window);
    }
    return window;
}

inline std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) found.push_back(child);
    return found;
}

// Real input: the pointer moves over the screen and the button (with Ctrl held when `control`)
// goes through the system's queue, to whichever window is under it.
inline void sendMouseInput(DWORD flags, int x, int y, bool control = false) {
    std::vector<INPUT> inputs;
    if (control) {
        INPUT key{};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = VK_CONTROL;
        inputs.push_back(key);
    }
    SetCursorPos(x, y);
    INPUT mouse{};
    mouse.type = INPUT_MOUSE;
    mouse.mi.dwFlags = flags;
    inputs.push_back(mouse);
    if (control) {
        INPUT key{};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = VK_CONTROL;
        key.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(key);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace windows_test
