// The process-wide GDI+ start and shutdown, counted over every holder.
#include "gui/win32/GdiplusSession.h"

#include <windows.h>
#include <gdiplus.h>

#include <mutex>

namespace {

// One mutex guards both the count and the token, so a start and a shutdown on different threads
// cannot overlap.
std::mutex sessionMutex;
int holders = 0;
ULONG_PTR token = 0;

}  // namespace

GdiplusSession::GdiplusSession() {
    std::lock_guard<std::mutex> lock(sessionMutex);
    if (holders == 0) {
        Gdiplus::GdiplusStartupInput input;
        // The count stays at 0, so the next holder tries again, and this one's destructor gives
        // nothing back.
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return;
    }
    ++holders;
    started = true;
}

GdiplusSession::~GdiplusSession() {
    if (!started) return;
    std::lock_guard<std::mutex> lock(sessionMutex);
    if (--holders == 0) {
        Gdiplus::GdiplusShutdown(token);
        token = 0;
    }
}
