// The Windows toolkit's editor session: OLE on the editor's thread and GDI+ for its life.
#include <windows.h>
#include <ole2.h>

#include "gui/GuiSession.h"
#include "gui/win32/GdiplusSession.h"

namespace {

// One GDI+ hold for every live editor; a plain static would start GDI+ inside DllMain.
GdiplusSession* editorsGdiplus = nullptr;
int editors = 0;
CRITICAL_SECTION* editorsLock() {
    static CRITICAL_SECTION section;
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    InitOnceExecuteOnce(
        &once, [](PINIT_ONCE, PVOID, PVOID*) -> BOOL {
            InitializeCriticalSection(&section);
            return TRUE;
        },
        nullptr, nullptr);
    return &section;
}

}  // namespace

// The host makes the editor on its own thread, inside the entry point. OLE may already be set up
// there in another apartment model (RPC_E_CHANGED_MODE): that is the host's and stays as it is.
CGuiSession::CGuiSession() {
    const HRESULT ole = OleInitialize(nullptr);
    oleStarted = ole == S_OK || ole == S_FALSE;
    thread = GetCurrentThreadId();
    EnterCriticalSection(editorsLock());
    if (editors++ == 0) editorsGdiplus = new GdiplusSession;
    drawingStarted = editorsGdiplus->isStarted();
    LeaveCriticalSection(editorsLock());
}

// Each successful OleInitialize is balanced, but only on the thread that made it: on another
// thread the call would take away an initialisation of the host's own.
CGuiSession::~CGuiSession() {
    EnterCriticalSection(editorsLock());
    if (--editors == 0) {
        delete editorsGdiplus;
        editorsGdiplus = nullptr;
    }
    LeaveCriticalSection(editorsLock());
    if (oleStarted && thread == GetCurrentThreadId()) OleUninitialize();
}
