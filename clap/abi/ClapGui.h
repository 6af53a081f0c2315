// Our declarations of CLAP's editor extension and the host's timer and file-descriptor support that drive it.
#pragma once

#include <cstdint>

#include "clap/abi/ClapBase.h"

namespace clap {

// Gives the binary layout through which a host opens, sizes and closes the plug-in's editor, and
// through which the editor gets its periodic and descriptor-driven calls. The host picks a window
// API by string, creates the editor, then either embeds it with setParent or, when floating, ties
// it to a window with setTransient, before showing it. Records come in pairs: the Plugin ones are
// filled in by the plug-in and called by the host, the Host ones the other way round. Field order
// is part of the contract, so entries can't be moved or inserted.
inline constexpr char kExtGui[] = "clap.gui";
inline constexpr char kWindowApiX11[] = "x11";
inline constexpr char kWindowApiWin32[] = "win32";
inline constexpr char kWindowApiCocoa[] = "cocoa";
inline constexpr char kWindowApiWayland[] = "wayland";

// The api string decides which union member is valid; reading another one yields a meaningless
// handle.
struct Window {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;  // an X window id
        void* win32;        // an HWND
        void* ptr;
    };
};

struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    uint32_t aspectRatioWidth;
    uint32_t aspectRatioHeight;
};

struct PluginGui {
    bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    // Both pointers are outputs, and the string handed back must outlive the call.
    bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy)(const Plugin* plugin);
    bool (*setScale)(const Plugin* plugin, double scale);
    bool (*getSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*canResize)(const Plugin* plugin);
    bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    // Width and height go in as the size the host proposes and come out as the nearest one the
    // editor can take; setSize then applies it.
    bool (*adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
    bool (*setParent)(const Plugin* plugin, const Window* window);
    bool (*setTransient)(const Plugin* plugin, const Window* window);
    void (*suggestTitle)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};

struct HostGui {
    void (*resizeHintsChanged)(const Host* host);
    bool (*requestResize)(const Host* host, uint32_t width, uint32_t height);
    bool (*requestShow)(const Host* host);
    bool (*requestHide)(const Host* host);
    // With wasDestroyed true, the host still calls PluginGui::destroy to acknowledge the loss.
    void (*closed)(const Host* host, bool wasDestroyed);
};

inline constexpr char kExtTimerSupport[] = "clap.timer-support";

struct PluginTimerSupport {
    void (*onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport {
    // The host chooses the id and writes it through timerId; onTimer receives that id, and
    // unregisterTimer needs it.
    bool (*registerTimer)(const Host* host, uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer)(const Host* host, Id timerId);
};

inline constexpr char kExtPosixFdSupport[] = "clap.posix-fd-support";

enum PosixFdFlags : uint32_t {
    kFdRead = 1u << 0,
    kFdWrite = 1u << 1,
    kFdError = 1u << 2,
};

struct PluginPosixFdSupport {
    void (*onFd)(const Plugin* plugin, int fd, uint32_t flags);
};

struct HostPosixFdSupport {
    bool (*registerFd)(const Host* host, int fd, uint32_t flags);
    // Replaces the watched set rather than adding to it: to watch writing as well as reading, pass
    // kFdRead | kFdWrite.
    bool (*modifyFd)(const Host* host, int fd, uint32_t flags);
    bool (*unregisterFd)(const Host* host, int fd);
};

// An 8-byte pointer and an 8-byte union; unsigned long is only 4 bytes on 64-bit Windows, but the
// pointers keep the union's size.
static_assert(sizeof(void*) != 8 || sizeof(Window) == 16);
// Three one-byte bools, one byte of padding and two 4-byte integers.
static_assert(sizeof(GuiResizeHints) == 12);

}  // namespace clap
