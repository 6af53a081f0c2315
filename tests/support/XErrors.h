// X errors in tests: a test's requests on windows of another program (a host's, which come and go
// while it starts) are trapped and answered by a retry, and any other error fails the test that
// caused it instead of ending the whole test program, as Xlib's own handler would.
#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>

namespace x_errors {

inline int& trappedCount() {
    static int count = 0;
    return count;
}

inline int countError(Display*, XErrorEvent*) {
    ++trappedCount();
    return 0;
}

// Counts the X errors of the requests made while it lives, on the test's thread (the handler is the
// process's: tests drive X from one thread).
class Trap {
public:
    explicit Trap(Display* display) : display(display) {
        XSync(display, False);  // answers to earlier requests are not ours to count
        saved = trappedCount();
        trappedCount() = 0;
        previous = XSetErrorHandler(countError);
    }
    ~Trap() {
        XSync(display, False);
        XSetErrorHandler(previous);
        trappedCount() = saved;
    }
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;

    // Whether a request so far failed (after waiting for the server's answers).
    bool failed() {
        XSync(display, False);
        return trappedCount() != 0;
    }

private:
    Display* display;
    int saved = 0;
    XErrorHandler previous = nullptr;
};

// Runs `walk` (which reads another program's windows) until it meets no X error, at most `tries`
// times; its last answer, or `failedAnswer` when every try met a window that vanished under it.
template <typename Walk, typename Answer>
Answer untilNoError(Display* display, Walk walk, Answer failedAnswer, int tries = 50) {
    for (int i = 0; i < tries; ++i) {
        Trap trap(display);
        Answer answer = walk();
        if (!trap.failed()) return answer;
    }
    return failedAnswer;
}

// The handler that replaces Xlib's: the error fails the running test and the program goes on.
inline int failTest(Display* display, XErrorEvent* event) {
    char text[160] = {0};
    XGetErrorText(display, event->error_code, text, sizeof text);
    ADD_FAILURE() << "X error " << static_cast<int>(event->error_code) << " (" << text << ") on request "
                  << static_cast<int>(event->request_code) << " for resource 0x" << std::hex << event->resourceid;
    return 0;
}

}  // namespace x_errors
