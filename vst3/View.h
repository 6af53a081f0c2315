// Our VST 3 interface layer: the editor view (IPlugView, IPlugFrame, IPlugViewContentScaleSupport)
// and Linux's run loop, through which a view gets its X events and timers on the host's thread.
#pragma once

#include "vst3/Base.h"

namespace v3 {

// A rectangle record and the abstract interfaces through which a host embeds a plug-in's editor.
// The host passes a frame with setFrame and a parent window with attached, and ends with removed.
// A view that wants another size asks its frame through resizeView, and the host answers with
// onSize. On Linux the view queries the same frame for IRunLoop and registers its handlers there;
// they must be unregistered before they are destroyed.
struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};
// The fields are edges, not a position and a size: left 10 and right 410 make a width of 400.
static_assert(sizeof(ViewRect) == 16);

// Window kinds a view can be embedded in.
constexpr const char* kPlatformTypeHWND = "HWND";
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Declared ahead because the view and the frame name each other in their methods.
class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
    // type says how to read parent: a window handle for "HWND", an X11 window id carried in the
    // pointer's value for "X11EmbedWindowID".
    virtual tresult KELTO_VST3_CALL attached(void* parent, FIDString type) = 0;
    virtual tresult KELTO_VST3_CALL removed() = 0;
    virtual tresult KELTO_VST3_CALL onWheel(float distance) = 0;
    virtual tresult KELTO_VST3_CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult KELTO_VST3_CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult KELTO_VST3_CALL getSize(ViewRect* size) = 0;
    virtual tresult KELTO_VST3_CALL onSize(ViewRect* newSize) = 0;
    virtual tresult KELTO_VST3_CALL onFocus(TBool state) = 0;
    virtual tresult KELTO_VST3_CALL setFrame(IPlugFrame* frame) = 0;
    virtual tresult KELTO_VST3_CALL canResize() = 0;
    // rect goes both ways: the host puts in a wanted size and the view changes it to one it can
    // take.
    virtual tresult KELTO_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr Uid iid = Uid::make(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

protected:
    ~IPlugView() = default;
};

class IPlugFrame : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr Uid iid = Uid::make(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

protected:
    ~IPlugFrame() = default;
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    // A factor of 1 is normal size, 1.5 is 150 percent.
    virtual tresult KELTO_VST3_CALL setContentScaleFactor(ScaleFactor factor) = 0;
    static constexpr Uid iid = Uid::make(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

protected:
    ~IPlugViewContentScaleSupport() = default;
};

// Linux: the host's run loop, which the frame answers for. Handlers are called on the host's
// user-interface thread.
using FileDescriptor = int;
using TimerInterval = uint64;

class IEventHandler : public FUnknown {
public:
    // fd tells a handler registered for several descriptors which one is ready.
    virtual void KELTO_VST3_CALL onFDIsSet(FileDescriptor fd) = 0;
    static constexpr Uid iid = Uid::make(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
public:
    virtual void KELTO_VST3_CALL onTimer() = 0;
    static constexpr Uid iid = Uid::make(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

protected:
    ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult KELTO_VST3_CALL unregisterEventHandler(IEventHandler* handler) = 0;
    // The interval is a period: 20 asks for about 50 calls a second until unregisterTimer.
    virtual tresult KELTO_VST3_CALL registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult KELTO_VST3_CALL unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr Uid iid = Uid::make(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

protected:
    ~IRunLoop() = default;
};

}  // namespace v3
