// The editor open in an X server and idling on the user-interface thread while the audio thread
// processes and MIDI arrives, and a third thread sets parameters and changes programs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>

#include "tests/validator/ValidatorSupport.h"

// Last: Xlib defines macros (None, Bool, Status) that the test framework's headers also use.
#include <X11/Xlib.h>

// cairo's toy font faces hand their patterns to fontconfig, which keeps them for the life of the
// process without a pointer LeakSanitizer can follow.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// A host-made parent window on a display connection of the test's own. Never mapped: the window
// tests of the editor read pixels from the same screen.
struct HostWindow {
    Display* display = XOpenDisplay(nullptr);
    Window window = display ? XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 552, 372, 0, 0, 0) : 0;

    HostWindow() {
        if (display) XSync(display, False);
    }
    ~HostWindow() {
        if (!display) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    void* handle() const { return reinterpret_cast<void*>(window); }
};

}  // namespace

using namespace validator;

TEST(Threads, EditorIdlesWhileAudioRunsAndParametersChange) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    const HostWindow host;
    if (!host.display) GTEST_SKIP() << "cannot open the X display " << name;
    void* parent = host.handle();

    auto fx = startedInstance(44100.0f, 128);
    ASSERT_TRUE(fx);
    ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, parent), 1);

    std::atomic<bool> done{false};
    std::thread audio([&] {
        const Stereo in = noise(128, 3, 0.5f);
        Stereo out(128);
        float* inputs[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
        float* outputs[2] = {out.left.data(), out.right.data()};
        for (uint32_t k = 0; !done.load(std::memory_order_relaxed); ++k) {
            fx->sendMidi(0xB0, static_cast<uint8_t>(k % 128), static_cast<uint8_t>(k % 128));
            fx->process(inputs, outputs, 128);
            EXPECT_TRUE(allFinite(out));
        }
    });
    std::thread setter([&] {
        for (uint32_t k = 0; !done.load(std::memory_order_relaxed); ++k) {
            if (k % 97 == 0)
                fx->setProgram(static_cast<VstInt32>(k % 32));
            else
                fx->setParameter(static_cast<VstInt32>(k % 23), static_cast<float>(k % 101) / 100.0f);
        }
    });
    // The user-interface thread: idle calls as a host's timer makes them, a close and reopen between.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        fx->dispatch(effEditIdle);
        if (round % 200 == 199) {
            fx->dispatch(effEditClose);
            ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, parent), 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    audio.join();
    setter.join();
    fx->dispatch(effEditClose);
    fx->close();
}

namespace {

// Values no host should send but a damaged session or a buggy automation lane can.
const float kHostileValues[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 2.0f, -1.0f, -0.0f,
                                1e-40f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};

}  // namespace

// The open editor draws every control from the value it was given, whatever that value is.
TEST(HostileValues, OpenEditorDrawsAnyValueOfEveryParameter) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    const HostWindow host;
    if (!host.display) GTEST_SKIP() << "cannot open the X display " << name;
    void* parent = host.handle();
    auto fx = startedInstance(44100.0f, 256);
    ASSERT_TRUE(fx);
    ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, parent), 1);
    const Stereo in = noise(256, 3, 0.5f);
    Stereo out(256);
    for (float value : kHostileValues) {
        for (VstInt32 i = 0; i < 23; ++i) fx->setParameter(i, value);
        // Out-of-range indexes reach the editor too.
        for (VstInt32 bad : {-1, 23, 42, INT32_MAX, INT32_MIN}) fx->setParameter(bad, value);
        fx->dispatch(effEditIdle);
        char text[256];
        for (VstInt32 i = 0; i < 23; ++i) fx->dispatch(effGetParamDisplay, i, 0, text);
        render(*fx, in, out, blockSizes(in.frames(), {256}));
        for (VstInt32 bad : {-1, 23, INT32_MAX}) EXPECT_EQ(fx->getParameter(bad), 0.0f);
    }
    // Back to ordinary values, the effect and its editor work as before.
    fx->setProgram(3);
    fx->dispatch(effEditIdle);
    fx->suspend();
    fx->resume();
    render(*fx, in, out, blockSizes(in.frames(), {256}));
    EXPECT_TRUE(allFinite(out));
    fx->dispatch(effEditClose);
    fx->close();
}
