// What the toolkit's platform needs for as long as an editor lives.
#pragma once

#include <cstdint>

// Held by every editor from its construction to its destruction. On Windows: OLE on the thread
// that made the editor, and GDI+; on Linux: the drawing libraries kept loaded, and the editor's
// connection to the X server while it has a window. User-interface thread.
class CGuiSession {
public:
    CGuiSession();
    ~CGuiSession();

    CGuiSession(const CGuiSession&) = delete;
    CGuiSession& operator=(const CGuiSession&) = delete;

    // The connection every window of the editor is made on (X11: a Display, opened at the first
    // call and kept until disconnect, so a window made anew at another scale keeps the file
    // descriptor a host's run loop watches). Null on Windows, and while the X server cannot be
    // reached (the next call tries again).
    void* connection();
    // Closes the connection (the editor's window is closed); the next window opens a new one.
    void disconnect();
    // The connection's file descriptor; -1 while there is none, and always on Windows.
    int connectionFd() const;

private:
    bool oleStarted = false;
    uint32_t thread = 0;
    void* display = nullptr;
};
