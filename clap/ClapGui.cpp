// The CLAP editor: the gui extension over the format-free editor, idled by the host's timer and its watch on the X connection, the editor's edits sent to the host as parameter events.
#include <cstring>
#include <new>

#include "clap/ClapInstance.h"
#include "editor/EffectLink.h"
#include "editor/KeltoEditor.h"

namespace kelto_clap {

namespace {

#ifdef _WIN32
constexpr const char* kWindowApi = clap::kWindowApiWin32;
#else
constexpr const char* kWindowApi = clap::kWindowApiX11;
#endif

// How often the host's timer idles the open editor, which then draws what automation and
// controllers changed (the window's own events also wake it through the connection's descriptor).
constexpr uint32_t kIdlePeriodMs = 20;

template <typename T>
const T* hostExtension(const clap::Host* host, const char* id) {
    return host && host->getExtension ? static_cast<const T*>(host->getExtension(host, id)) : nullptr;
}

}  // namespace

// Lives from the host's first gui create to the instance's end, so a parameter set on the audio
// thread always finds the editor it tells (which only stores values there). Every other call comes
// on the host's main thread.
class ClapGui final : public EffectLink, public ParameterObserver {
public:
    explicit ClapGui(ClapInstance& owner)
        : instance(owner),
          host(owner.hostRecord()),
          hostGui(hostExtension<clap::HostGui>(host, clap::kExtGui)),
          timers(hostExtension<clap::HostTimerSupport>(host, clap::kExtTimerSupport)),
          fds(hostExtension<clap::HostPosixFdSupport>(host, clap::kExtPosixFdSupport)),
          editor(*this) {
        if (timers && (!timers->registerTimer || !timers->unregisterTimer)) timers = nullptr;
        if (fds && (!fds->registerFd || !fds->unregisterFd)) fds = nullptr;
    }
    ~ClapGui() override { destroy(); }

    // ---- the editor's link (EffectLink) ----
    float parameterValue(int32_t index) override { return instance.core.parameter(index); }
    ParamState& parameterState() override { return instance.core.parameterState(); }
    void beginGesture(int32_t index) override { instance.editorBegin(index); }
    // As a VST2 host's setParameterAutomated: the value is set at once, the host hears of it.
    void setFromEditor(int32_t index, float value) override {
        instance.core.setParameter(index, value);
        instance.editorMoved(index);
    }
    void endGesture(int32_t index) override { instance.editorEnd(index); }
    void setLearnMode(bool on) override { instance.core.setLearnMode(on); }
    void aimLearn(int32_t index, float value) override { instance.core.aimLearn(index, value); }
    // The size the editor chose in its background menu, for the host's window.
    bool requestWindowSize(int32_t width, int32_t height) override {
        return hostGui && hostGui->requestResize && width > 0 && height > 0 &&
               hostGui->requestResize(host, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }

    // Any thread, from the core's sets.
    void parameterChanged(int32_t index, float value) override { editor.setParameter(index, value); }

    // ---- the gui extension ----
    // Embedded windows only; without the host's timers nothing would draw what changes.
    bool create(const char* api, bool isFloating) {
        if (created || isFloating || !api || std::strcmp(api, kWindowApi) != 0 || !timers) return false;
        created = true;
        hidden = false;
        return true;
    }
    void destroy() {
        if (!created) return;
        stopWatching();
        editor.close();
        created = false;
    }
    // A window system of pixels: the editor draws at the host's scale.
    bool setScale(double scale) { return created && editor.setHostScale(scale); }
    // The layout's 552 × 372 times the scale, fixed.
    bool getSize(uint32_t* width, uint32_t* height) {
        if (!created || !width || !height) return false;
        const CRect size = editor.getRect();
        *width = static_cast<uint32_t>(size.width());
        *height = static_cast<uint32_t>(size.height());
        return true;
    }
    // Only the size the editor has.
    bool setSize(uint32_t width, uint32_t height) {
        uint32_t w = 0, h = 0;
        return getSize(&w, &h) && w == width && h == height;
    }
    bool setParent(const clap::Window* window) {
        if (!created || !window || !window->api || std::strcmp(window->api, kWindowApi) != 0) return false;
#ifdef _WIN32
        void* parent = window->win32;
#else
        void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
#endif
        if (!parent || !editor.open(parent)) return false;
        if (!hidden) startWatching();
        return true;
    }
    // Hidden, the editor is not idled; shown again, it catches up at the next idle.
    bool show() {
        if (!created) return false;
        hidden = false;
        startWatching();
        return true;
    }
    bool hide() {
        if (!created) return false;
        hidden = true;
        stopWatching();
        return true;
    }

    // ---- what the host's run loop calls ----
    void onTimer(clap::Id id) {
        if (timerOn && id == timer) idleEditor();
    }
    void onFd(int fd, uint32_t /*flags*/) {
        if (fd >= 0 && fd == watchedFd) idleEditor();
    }

private:
    // The timer while the window is open and shown, and the connection's descriptor where the host
    // watches descriptors (X11).
    void startWatching() {
        if (!editor.isOpen()) return;
        if (!timerOn) timerOn = timers->registerTimer(host, kIdlePeriodMs, &timer);
        const int fd = editor.getEventFd();
        if (!fds || fd == watchedFd) return;
        if (watchedFd >= 0) fds->unregisterFd(host, watchedFd);
        watchedFd = fd >= 0 && fds->registerFd(host, fd, clap::kFdRead | clap::kFdError) ? fd : -1;
    }
    void stopWatching() {
        if (timerOn) timers->unregisterTimer(host, timer);
        timerOn = false;
        if (watchedFd >= 0) fds->unregisterFd(host, watchedFd);
        watchedFd = -1;
    }
    // The window may have gone with the host's parent: the host hears that the editor is lost.
    void idleEditor() {
        editor.idle();
        if (editor.isOpen()) return startWatching();
        stopWatching();
        if (hostGui && hostGui->closed) hostGui->closed(host, true);
    }

    ClapInstance& instance;
    const clap::Host* host;
    const clap::HostGui* hostGui;
    const clap::HostTimerSupport* timers;
    const clap::HostPosixFdSupport* fds;
    KeltoEditor editor;
    bool created = false;
    bool hidden = false;
    bool timerOn = false;
    clap::Id timer = 0;
    int watchedFd = -1;
};

void ClapInstance::setGui(ClapGui* made) {
    guiState = made;
    core.setObserver(made);
}

void deleteGui(ClapGui* gui) { delete gui; }

namespace {

ClapInstance& of(const clap::Plugin* plugin) { return *ClapInstance::from(plugin); }

// Every gui call belongs to the main thread; elsewhere, or before the first create, it is refused.
ClapGui* mainThreadGui(const clap::Plugin* plugin) {
    ClapInstance& instance = of(plugin);
    return instance.onMainThread() ? instance.gui() : nullptr;
}

bool isApiSupported(const clap::Plugin*, const char* api, bool isFloating) {
    return !isFloating && api && std::strcmp(api, kWindowApi) == 0;
}
bool preferredApi(const clap::Plugin*, const char** api, bool* isFloating) {
    if (!api || !isFloating) return false;
    *api = kWindowApi;
    *isFloating = false;
    return true;
}
bool create(const clap::Plugin* plugin, const char* api, bool isFloating) {
    ClapInstance& instance = of(plugin);
    if (!instance.onMainThread()) return false;
    if (!instance.gui()) {
        ClapGui* made = new (std::nothrow) ClapGui(instance);
        if (!made) return false;
        instance.setGui(made);
    }
    return instance.gui()->create(api, isFloating);
}
void destroy(const clap::Plugin* plugin) {
    if (ClapGui* gui = mainThreadGui(plugin)) gui->destroy();
}
bool setScale(const clap::Plugin* plugin, double scale) {
    ClapGui* gui = mainThreadGui(plugin);
    return gui && gui->setScale(scale);
}
bool getSize(const clap::Plugin* plugin, uint32_t* width, uint32_t* height) {
    ClapGui* gui = mainThreadGui(plugin);
    return gui && gui->getSize(width, height);
}
bool canResize(const clap::Plugin*) { return false; }
// Told even though nothing resizes: hosts such as Qtractor ask for the hints of every editor.
bool resizeHints(const clap::Plugin* plugin, clap::GuiResizeHints* hints) {
    if (!hints || !mainThreadGui(plugin)) return false;
    *hints = clap::GuiResizeHints{false, false, false, 0, 0};
    return true;
}
bool adjustSize(const clap::Plugin*, uint32_t*, uint32_t*) { return false; }
bool setSize(const clap::Plugin* plugin, uint32_t width, uint32_t height) {
    ClapGui* gui = mainThreadGui(plugin);
    return gui && gui->setSize(width, height);
}
bool setParent(const clap::Plugin* plugin, const clap::Window* window) {
    ClapGui* gui = mainThreadGui(plugin);
    return gui && gui->setParent(window);
}
bool setTransient(const clap::Plugin*, const clap::Window*) { return false; }
void suggestTitle(const clap::Plugin*, const char*) {}
bool show(const clap::Plugin* plugin) {
    ClapGui* gui = mainThreadGui(plugin);
    return gui && gui->show();
}
bool hide(const clap::Plugin* plugin) {
    ClapGui* gui = mainThreadGui(plugin);
    return gui && gui->hide();
}

constexpr clap::PluginGui kGui{&isApiSupported, &preferredApi, &create, &destroy,  &setScale,
                               &getSize,        &canResize,    &resizeHints, &adjustSize, &setSize,
                               &setParent,      &setTransient, &suggestTitle, &show,   &hide};

void onTimer(const clap::Plugin* plugin, clap::Id id) {
    if (ClapGui* gui = mainThreadGui(plugin)) gui->onTimer(id);
}
constexpr clap::PluginTimerSupport kTimerSupport{&onTimer};

void onFd(const clap::Plugin* plugin, int fd, uint32_t flags) {
    if (ClapGui* gui = mainThreadGui(plugin)) gui->onFd(fd, flags);
}
constexpr clap::PluginPosixFdSupport kFdSupport{&onFd};

}  // namespace

const void* guiExtension(const char* id) {
    if (std::strcmp(id, clap::kExtGui) == 0) return &kGui;
    if (std::strcmp(id, clap::kExtTimerSupport) == 0) return &kTimerSupport;
#ifndef _WIN32
    if (std::strcmp(id, clap::kExtPosixFdSupport) == 0) return &kFdSupport;
#endif
    return nullptr;
}

}  // namespace kelto_clap
