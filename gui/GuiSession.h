// What the toolkit's platform needs for as long as an editor lives.
#pragma once

#include <cstdint>

// Held by every editor from its construction to its destruction. On Windows: OLE on the thread
// that made the editor, and GDI+; on Linux: the drawing libraries kept loaded.
class CGuiSession {
public:
    CGuiSession();
    ~CGuiSession();

    CGuiSession(const CGuiSession&) = delete;
    CGuiSession& operator=(const CGuiSession&) = delete;

private:
    bool oleStarted = false;
    uint32_t thread = 0;
};
