// The toolkit's editor base and the embedding API every plug-in format's shell drives it with.
//
// An editor is made once per plug-in instance and lives as long as it; its window comes and goes
// with open and close. The toolkit starts no thread, timer or queue of its own: everything happens
// inside the calls below, all on the host's user-interface thread (the thread that made the editor),
// except where a call says otherwise.
//
//   AEffGUIEditor(host)   `host` hears the gestures and the editor's wishes for another window size
//                         (CEditorHost); it must outlive the editor.
//   getRect()             The window's size in pixels at the scale the editor draws at, as a
//                         rectangle from 0, 0. Valid before open: the scale is decided at the first
//                         call, and again at open once the parent window is known.
//   setHostScale(s)       The host's content scale (VST3 setContentScaleFactor, CLAP set_scale,
//                         LV2 ui:scaleFactor); 0 withdraws it. It ranks as the host's scale in the
//                         choice of scale: after the user's own choice, before the desktop's
//                         (ScaleChoice.h). Before open it changes what getRect answers; while open
//                         the window is made anew at once when the chosen scale changes, and the
//                         host is asked for the new size (CEditorHost::requestWindowSize). False when
//                         the host's scale is no sane number (zero, negative, NaN, above 16): it is
//                         then not taken.
//   open(parent)          Makes the editor's window as a child of the host's `parent`: an X11 Window
//                         id on Linux (VST3 "X11EmbedWindowID", CLAP "x11", LV2 ui:parent), an HWND
//                         on Windows (VST3 "HWND", CLAP "win32"), cast to void*. False, and nothing
//                         left behind, when no window can be made there. Opening an open editor
//                         closes its window first.
//   close()               Destroys the window and every control in it. Harmless when closed, and
//                         also after the host destroyed its parent window (and ours with it).
//   isOpen()              True from a successful open until close or until the window went away
//                         with the host's parent.
//   idle()                Handles the window's pending events (mouse, exposure, the desktop's
//                         density), then redraws every control whose value changed. Call it from the
//                         host's timer (VST2 effEditIdle, VST3 IRunLoop timer, CLAP timer-support,
//                         LV2 idle interface) some 30 to 60 times a second, so values set on other
//                         threads show, and also whenever getEventFd() is readable. Never re-entered.
//   getEventFd()          X11: the file descriptor of the editor's connection to the X server, for a
//                         host's run loop to watch (VST3 IRunLoop::registerEventHandler, CLAP
//                         posix-fd-support with the read flag); when it is readable, call idle().
//                         -1 while closed, and always on Windows (the host's message loop delivers
//                         the window's messages there). The number stays the same from open to
//                         close, also when the window is made anew at another scale.
//   getWindow()           The editor's own window (X11 Window id or HWND) as a number; 0 when none.
//
// The windows' sizes are fixed: a host that asks for another size (VST3 onSize, CLAP set_size) is
// told the editor's own size (getRect); there is no resizing by dragging.
#pragma once

#include <cstdint>

#include "gui/EditorHost.h"
#include "gui/GuiSession.h"
#include "gui/GuiTypes.h"

class CFrame;

enum CKnobMode : int32_t { kCircularMode = 0, kRelativeCircularMode = 1, kLinearMode = 2 };

class AEffGUIEditor {
public:
    explicit AEffGUIEditor(CEditorHost& host);
    virtual ~AEffGUIEditor();

    AEffGUIEditor(const AEffGUIEditor&) = delete;
    AEffGUIEditor& operator=(const AEffGUIEditor&) = delete;

    virtual CRect getRect() { return rect; }
    virtual bool setHostScale(double scale);
    virtual bool open(void* parentWindow);
    virtual void close();
    bool isOpen() const;
    // Lets the frame handle its window's events and redraw what changed, never re-entered.
    virtual void idle();
    int getEventFd() const;
    uintptr_t getWindow() const;

    // How knobs follow a drag (kLinearMode: by the distance moved; the circular modes: by the angle
    // around the knob's centre). The VST2 host sets it with effSetEditKnobMode.
    bool setKnobMode(int32_t mode);
    int32_t getKnobMode() const { return knobMode; }

    // From the controls: the gesture brackets with the control's tag, passed on to the host.
    virtual void beginEdit(int32_t tag) { host.beginEdit(tag); }
    virtual void endEdit(int32_t tag) { host.endEdit(tag); }

    // The platform tells of a new density for the window (on Windows its DPI when it moved to
    // another monitor, on X11 new resources of the server, Xft.dpi among them). The editor may make
    // its window anew at another scale.
    virtual void densityChanged() {}

    CFrame* getFrame() const { return frame; }
    // The window system's connection the editor's windows share (X11 Display*; null on Windows or
    // when there is no server).
    void* getConnection() { return session.connection(); }

protected:
    // The host's scale as last given; 0 when there is none.
    double getHostScale() const { return hostScale; }
    // Deletes the frame and its views but keeps the parent and the connection, for a window made
    // anew on the same parent (at another scale).
    void deleteFrame();
    // Whether idle is running now (a window cannot be made anew from inside its own events).
    bool isInIdle() const { return inIdle; }

    // First of the members: started before the derived editor loads its pictures, ended after
    // the frame and every picture are gone.
    CGuiSession session;
    CEditorHost& host;
    CRect rect;  // window pixels: 0, 0, width, height
    CFrame* frame = nullptr;
    void* parent = nullptr;  // the host's window while open

private:
    int32_t knobMode = kCircularMode;
    double hostScale = 0.0;
    bool inIdle = false;
};
