// The X11 toolkit's editor session: the drawing libraries stay loaded, and one connection to the X
// server serves every window the editor makes.
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "gui/GuiSession.h"
#include "gui/x11/LibraryPins.h"

namespace {

// A busy server can refuse a connection for a moment (EAGAIN on its socket); a few tries spread
// over about a tenth of a second ride that out. Only a server that stays away fails the open.
Display* openDisplay() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* opened = XOpenDisplay(nullptr)) return opened;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

}  // namespace

CGuiSession::CGuiSession() { keepDrawingLibrariesLoaded(); }

CGuiSession::~CGuiSession() { disconnect(); }

void* CGuiSession::connection() {
    if (!display) display = openDisplay();
    return display;
}

void CGuiSession::disconnect() {
    if (display) XCloseDisplay(static_cast<Display*>(display));
    display = nullptr;
}

int CGuiSession::connectionFd() const { return display ? ConnectionNumber(static_cast<Display*>(display)) : -1; }
