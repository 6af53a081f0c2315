// The Windows toolkit's editor session: OLE on the editor's thread and GDI+ for its life.
#include <windows.h>
#include <ole2.h>

#include <mutex>
#include <new>

#include "gui/GuiSession.h"
#include "gui/win32/GdiplusSession.h"

namespace {

// One GDI+ hold for every live editor; a plain static would start GDI+ inside DllMain.
std::mutex editorsMutex;
GdiplusSession* editorsGdiplus = nullptr;
int editors = 0;

}  // namespace

// The host makes the editor on its own thread, inside the entry point. OLE may already be set up
// there in another apartment model (RPC_E_CHANGED_MODE): that is the host's and stays as it is.
CGuiSession::CGuiSession() {
    const HRESULT ole = OleInitialize(nullptr);
    oleStarted = ole == S_OK || ole == S_FALSE;
    thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(editorsMutex);
    // Without GDI+ the frame window refuses to open, and the editor reports that to the host.
    if (editors++ == 0) editorsGdiplus = new (std::nothrow) GdiplusSession;
}

// Each successful OleInitialize is balanced, but only on the thread that made it: on another
// thread the call would take away an initialisation of the host's own.
CGuiSession::~CGuiSession() {
    {
        std::lock_guard<std::mutex> lock(editorsMutex);
        if (--editors == 0) {
            delete editorsGdiplus;
            editorsGdiplus = nullptr;
        }
    }
    if (oleStarted && thread == GetCurrentThreadId()) OleUninitialize();
}

// Windows delivers the window's messages through the host's own message loop: no connection to watch.
void* CGuiSession::connection() { return nullptr; }

void CGuiSession::disconnect() {}

int CGuiSession::connectionFd() const { return -1; }
