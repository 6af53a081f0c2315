// The editor as a VST 3 view: IPlugView over the format-free editor's embedding API, the host's
// content scale, and the run loop (Linux) or a window timer (Windows) that idles it.
#include "vst3/plugin/Vst3Editor.h"

#include <cmath>
#include <cstring>
#include <new>

#include "vst3/Object.h"
#include "vst3/plugin/KeltoVst3.h"

#if KELTO_HAS_EDITOR
#include <atomic>

#include "core/KeltoCore.h"
#include "editor/EffectLink.h"
#include "editor/KeltoEditor.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#endif

namespace vst3shell {

#if !KELTO_HAS_EDITOR

class EditorSide {};

EditorSide* makeEditorSide(KeltoVst3&) { return nullptr; }
void deleteEditorSide(EditorSide*) {}
v3::IPlugView* makeEditorView(EditorSide*) { return nullptr; }

#else

namespace {

// How often the view idles the editor when nothing else wakes it: values set by automation and
// MIDI show within this time.
constexpr v3::TimerInterval kIdleMilliseconds = 20;

#if defined(_WIN32)
constexpr const char* kNativeType = v3::kPlatformTypeHWND;
#else
constexpr const char* kNativeType = v3::kPlatformTypeX11EmbedWindowID;
#endif

class EditorView;

}  // namespace

// The instance's side of the editor. parameterChanged comes on the thread of the set (the audio
// thread for automation and controllers); everything else on the host's user-interface thread.
class EditorSide final : public EffectLink, public ParameterObserver {
public:
    explicit EditorSide(KeltoVst3& instance) : instance_(instance) { instance.core().setObserver(this); }
    ~EditorSide() override {
        instance_.core().setObserver(nullptr);
        delete editor_.load(std::memory_order_relaxed);
    }

    // The editor, made at the first call; null when there is no memory for it.
    KeltoEditor* editor() {
        KeltoEditor* made = editor_.load(std::memory_order_relaxed);
        if (!made) {
            made = new (std::nothrow) KeltoEditor(*this);
            // Release: the audio thread's parameterChanged reads the editor through this pointer.
            editor_.store(made, std::memory_order_release);
        }
        return made;
    }

    void parameterChanged(int32_t index, float value) override {
        if (KeltoEditor* shown = editor_.load(std::memory_order_acquire)) shown->setParameter(index, value);
    }

    float parameterValue(int32_t index) override { return instance_.core().parameter(index); }
    ParamState& parameterState() override { return instance_.core().parameterState(); }

    void beginGesture(int32_t index) override {
        if (v3::IComponentHandler* handler = instance_.componentHandler())
            handler->beginEdit(static_cast<v3::ParamID>(index));
    }
    // While audio runs, the host hands the edit back in its next process call, at a frame of the
    // block; without audio (or without a host to tell) nothing would, so the core takes it here.
    void setFromEditor(int32_t index, float value) override {
        v3::IComponentHandler* handler = instance_.componentHandler();
        if (!handler || !instance_.processing()) instance_.core().setParameter(index, value);
        if (handler) handler->performEdit(static_cast<v3::ParamID>(index), value);
    }
    void endGesture(int32_t index) override {
        if (v3::IComponentHandler* handler = instance_.componentHandler())
            handler->endEdit(static_cast<v3::ParamID>(index));
    }
    void setLearnMode(bool on) override { instance_.core().setLearnMode(on); }
    void aimLearn(int32_t index, float value) override { instance_.core().aimLearn(index, value); }

    bool requestWindowSize(int32_t width, int32_t height) override;

    KeltoVst3& instance() { return instance_; }
    EditorView* view = nullptr;  // the one view while it exists

private:
    KeltoVst3& instance_;
    std::atomic<KeltoEditor*> editor_{nullptr};
};

namespace {

class EditorView final : public v3::IPlugView,
                         public v3::IPlugViewContentScaleSupport,
                         public v3::IEventHandler,
                         public v3::ITimerHandler {
public:
    EditorView(EditorSide& side, KeltoEditor& editor) : side_(side), editor_(editor) {
        side_.instance().addRef();  // the instance outlives its view
        side_.view = this;
    }

    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override {
        return v3::answerQuery(iid, obj,
                               {{v3::FUnknown::iid, static_cast<v3::IPlugView*>(this)},
                                {v3::IPlugView::iid, static_cast<v3::IPlugView*>(this)},
                                {v3::IPlugViewContentScaleSupport::iid, static_cast<v3::IPlugViewContentScaleSupport*>(this)},
                                {v3::IEventHandler::iid, static_cast<v3::IEventHandler*>(this)},
                                {v3::ITimerHandler::iid, static_cast<v3::ITimerHandler*>(this)}});
    }
    v3::uint32 KELTO_VST3_CALL addRef() override { return refs_.add(); }
    v3::uint32 KELTO_VST3_CALL release() override {
        const v3::uint32 left = refs_.drop();
        if (left == 0) delete this;
        return left;
    }

    v3::tresult KELTO_VST3_CALL isPlatformTypeSupported(v3::FIDString type) override {
        return type && std::strcmp(type, kNativeType) == 0 ? v3::kResultTrue : v3::kResultFalse;
    }

    v3::tresult KELTO_VST3_CALL attached(void* parent, v3::FIDString type) override {
        if (!parent || isPlatformTypeSupported(type) != v3::kResultTrue) return v3::kInvalidArgument;
        if (attached_) return v3::kResultFalse;
        if (!editor_.open(parent)) return v3::kResultFalse;
        attached_ = true;
        parent_ = parent;
        startIdling();
        return v3::kResultOk;
    }

    v3::tresult KELTO_VST3_CALL removed() override {
        if (!attached_) return v3::kResultFalse;
        stopIdling();
        editor_.close();
        attached_ = false;
        parent_ = nullptr;
        return v3::kResultOk;
    }

    // Keys and the wheel come to the editor's own window from the window system.
    v3::tresult KELTO_VST3_CALL onWheel(float) override { return v3::kResultFalse; }
    v3::tresult KELTO_VST3_CALL onKeyDown(v3::char16, v3::int16, v3::int16) override { return v3::kResultFalse; }
    v3::tresult KELTO_VST3_CALL onKeyUp(v3::char16, v3::int16, v3::int16) override { return v3::kResultFalse; }

    v3::tresult KELTO_VST3_CALL getSize(v3::ViewRect* size) override {
        if (!size) return v3::kInvalidArgument;
        *size = ownSize();
        return v3::kResultOk;
    }
    // The size is the editor's own (552 x 372 times its scale); the host is told it through
    // checkSizeConstraint, and another size is refused.
    v3::tresult KELTO_VST3_CALL onSize(v3::ViewRect* newSize) override {
        if (!newSize) return v3::kInvalidArgument;
        const v3::ViewRect own = ownSize();
        return newSize->right - newSize->left == own.right && newSize->bottom - newSize->top == own.bottom
                   ? v3::kResultOk
                   : v3::kResultFalse;
    }
    v3::tresult KELTO_VST3_CALL onFocus(v3::TBool) override { return v3::kResultOk; }

    // The frame is the host's and outlives the view; it is not referenced (hosts clear it with
    // setFrame(nullptr) before the view goes).
    v3::tresult KELTO_VST3_CALL setFrame(v3::IPlugFrame* frame) override {
        if (frame != frame_) {
            stopIdling();
            frame_ = frame;
            if (attached_) startIdling();
        }
        return v3::kResultOk;
    }
    v3::tresult KELTO_VST3_CALL canResize() override { return v3::kResultFalse; }
    v3::tresult KELTO_VST3_CALL checkSizeConstraint(v3::ViewRect* rect) override {
        if (!rect) return v3::kInvalidArgument;
        const v3::ViewRect own = ownSize();
        rect->right = rect->left + own.right;
        rect->bottom = rect->top + own.bottom;
        return v3::kResultTrue;
    }

    // The host's scale ranks after the user's own choice and before the desktop's; while open,
    // a changed scale makes the window anew and asks the frame for the new size. VST 3 has no
    // withdrawing of a scale: zero is refused like any other scale no screen has.
    v3::tresult KELTO_VST3_CALL setContentScaleFactor(ScaleFactor factor) override {
        if (!(factor > 0.0f)) return v3::kResultFalse;
        return editor_.setHostScale(static_cast<double>(factor)) ? v3::kResultOk : v3::kResultFalse;
    }

    // Run loop (Linux): the X connection has input, or the timer is due. Either idles the editor;
    // when the window went away with the host's window, the handlers unregister here, inside the
    // host's call.
    void KELTO_VST3_CALL onFDIsSet(v3::FileDescriptor) override { idle(); }
    void KELTO_VST3_CALL onTimer() override { idle(); }

    bool resizeTo(int32_t width, int32_t height) {
        if (!frame_) return false;
        v3::ViewRect rect{0, 0, width, height};
        return frame_->resizeView(this, &rect) == v3::kResultOk;
    }

private:
    ~EditorView() {
        if (attached_) removed();
        side_.view = nullptr;
        side_.instance().release();
    }

    v3::ViewRect ownSize() {
        const CRect r = editor_.getRect();
        return v3::ViewRect{0, 0, static_cast<v3::int32>(r.right - r.left), static_cast<v3::int32>(r.bottom - r.top)};
    }

    void idle() {
        if (!attached_ || inIdle_) return;
        inIdle_ = true;
        editor_.idle();
        inIdle_ = false;
        if (!editor_.isOpen()) stopIdling();
    }

#if defined(_WIN32)
    // Windows: the host's message loop delivers the window's messages; a timer on the host's
    // window (its id this view's address, unique there) idles the editor for redraws.
    static void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<EditorView*>(id)->idle(); }
    void startIdling() {
        if (!timerOn_ && parent_) timerOn_ = SetTimer(static_cast<HWND>(parent_), reinterpret_cast<UINT_PTR>(this),
                                                      kIdleMilliseconds, &EditorView::timerProc) != 0;
    }
    void stopIdling() {
        if (timerOn_) KillTimer(static_cast<HWND>(parent_), reinterpret_cast<UINT_PTR>(this));
        timerOn_ = false;
    }
    bool timerOn_ = false;
#else
    // Linux: the frame's run loop watches the editor's X connection and calls the timer.
    void startIdling() {
        if (runLoop_ || !frame_) return;
        runLoop_ = v3::query<v3::IRunLoop>(frame_);
        if (!runLoop_) return;  // a host without a run loop: the window shows, but nothing moves
        const int fd = editor_.getEventFd();
        if (fd >= 0) eventOn_ = runLoop_->registerEventHandler(this, fd) == v3::kResultOk;
        timerOn_ = runLoop_->registerTimer(this, kIdleMilliseconds) == v3::kResultOk;
    }
    void stopIdling() {
        if (!runLoop_) return;
        if (eventOn_) runLoop_->unregisterEventHandler(this);
        if (timerOn_) runLoop_->unregisterTimer(this);
        eventOn_ = timerOn_ = false;
        runLoop_.reset();
    }
    v3::Ptr<v3::IRunLoop> runLoop_;
    bool eventOn_ = false;
    bool timerOn_ = false;
#endif

    v3::RefCount refs_;
    EditorSide& side_;
    KeltoEditor& editor_;
    v3::IPlugFrame* frame_ = nullptr;
    void* parent_ = nullptr;
    bool attached_ = false;
    bool inIdle_ = false;
};

}  // namespace

bool EditorSide::requestWindowSize(int32_t width, int32_t height) { return view && view->resizeTo(width, height); }

EditorSide* makeEditorSide(KeltoVst3& instance) { return new (std::nothrow) EditorSide(instance); }

void deleteEditorSide(EditorSide* side) { delete side; }

v3::IPlugView* makeEditorView(EditorSide* side) {
    if (!side || side->view) return nullptr;
    KeltoEditor* editor = side->editor();
    if (!editor) return nullptr;
    return static_cast<v3::IPlugView*>(new (std::nothrow) EditorView(*side, *editor));
}

#endif

}  // namespace vst3shell
