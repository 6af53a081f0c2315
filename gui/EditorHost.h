// What a toolkit editor tells whoever embeds it: the brackets of the user's gestures and its wish for another size.
#pragma once

#include <cstdint>

// Implemented by the program that embeds the editor (a format's shell, through the editor's link to
// its effect). Every call comes on the user-interface thread, from inside the editor's open or
// idle (the platform's events are handled there), never from a thread of the toolkit's own.
class CEditorHost {
public:
    virtual ~CEditorHost() = default;

    // A gesture on the control with tag `tag` begins or ends (a drag, a click, a Ctrl+click reset):
    // the value changes reported between them belong together.
    virtual void beginEdit(int32_t tag) = 0;
    virtual void endEdit(int32_t tag) = 0;

    // The editor's window now has `width` × `height` pixels (it was made anew at another scale):
    // the host's window around it should take that size. False when the host cannot resize.
    virtual bool requestWindowSize(int32_t /*width*/, int32_t /*height*/) { return false; }
};
