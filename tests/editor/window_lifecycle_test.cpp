// The editor window's life: size answers, open and close, bad parents, other threads' sets.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/editor/EditorWindow.h"

namespace editor_test {
namespace {

size_t openDescriptors() {
    size_t count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder)) ++count;
        closedir(folder);
    }
    return count;
}

class WindowLifecycle : public EditorWindowTest {};

TEST_F(WindowLifecycle, RectangleIsAnsweredBeforeAndAfterOpen) {
    fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    EXPECT_TRUE(fx->effect()->flags & effFlagsHasEditor);
    ERect* before = nullptr;
    ASSERT_EQ(fx->dispatch(effEditGetRect, 0, 0, &before), 1);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->top, 0);
    EXPECT_EQ(before->left, 0);
    EXPECT_EQ(before->bottom, 372);
    EXPECT_EQ(before->right, 552);
    ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    ERect* after = nullptr;
    ASSERT_EQ(fx->dispatch(effEditGetRect, 0, 0, &after), 1);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->right - after->left, 552);
    EXPECT_EQ(after->bottom - after->top, 372);
    EXPECT_EQ(fx->dispatch(effEditGetRect, 0, 0, nullptr), 0);
}

TEST_F(WindowLifecycle, ChildWindowHasTheEditorsSize) {
    openEditor();
    Window root, up;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display, parent, &root, &up, &children, &count));
    ASSERT_EQ(count, 1u);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, children[0], &attributes);
    XFree(children);
    EXPECT_EQ(attributes.width, 552);
    EXPECT_EQ(attributes.height, 372);
    EXPECT_EQ(attributes.map_state, IsViewable);
}

// Each open makes one child window and one connection; each close takes both away again.
TEST_F(WindowLifecycle, OpeningAndClosingTwoHundredTimesLeavesNothingBehind) {
    fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    fx->start();
    const size_t descriptors = openDescriptors();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1) << "open " << i;
        fx->dispatch(effEditIdle);
        if (i % 50 == 0) {
            ASSERT_EQ(childCount(), 1u);
        }
        fx->dispatch(effEditClose);
        if (i % 50 == 0) {
            ASSERT_EQ(childCount(), 0u);
        }
    }
    EXPECT_EQ(childCount(), 0u);
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(WindowLifecycle, OpenAgainWithoutCloseKeepsOneWindow) {
    openEditor();
    ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    settle();
    EXPECT_EQ(childCount(), 1u);
    fx->dispatch(effEditClose);
    EXPECT_EQ(childCount(), 0u);
    fx->dispatch(effEditClose);  // a second close is harmless
    fx->dispatch(effEditIdle);
}

TEST_F(WindowLifecycle, ParentsThatAreNoWindowsAreRefused) {
    fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->dispatch(effEditOpen, 0, 0, nullptr), 0);
    // An id no client owns.
    EXPECT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x1FFFFFF0})), 0);
    fx->dispatch(effEditIdle);
    fx->dispatch(effEditClose);
    // The editor still opens on a real parent afterwards.
    EXPECT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    EXPECT_EQ(childCount(), 1u);
}

// The window may go away in the middle of a drag; the host still gets the end of the gesture.
TEST_F(WindowLifecycle, CloseDuringADragEndsTheGesture) {
    openEditor();
    fx->clearCalls();
    movePointer(276, 84);
    press();
    movePointer(276, 60);
    fx->dispatch(effEditClose);
    release();
    EXPECT_EQ(fx->calls(audioMasterBeginEdit).size(), 1u);
    EXPECT_EQ(fx->calls(audioMasterEndEdit).size(), 1u);
}

// Sets from another thread only store values; the window shows the last one after the next idle.
// Under ThreadSanitizer this runs without a report.
TEST_F(WindowLifecycle, SetsFromAnotherThreadWhileIdlingShowTheLastValue) {
    openEditor();
    std::atomic<bool> stop{false};
    std::thread automation([this, &stop] {
        int round = 0;
        while (!stop.load()) {
            const float v = static_cast<float>(round % 101) / 100.0f;
            for (VstInt32 index = 0; index < 23; ++index) fx->setParameter(index, v);
            ++round;
        }
        fx->setParameter(0, 1.0f);
        fx->setParameter(1, 0.0f);
    });
    for (int i = 0; i < 100; ++i) idle();
    stop.store(true);
    automation.join();

    const Picture background = decodePicture(128);
    const Picture big = decodePicture(129);
    const Picture small = decodePicture(130);
    const Screenshot shot = screenshot();
    std::string first;
    EXPECT_EQ(countDifferences(shot, 243, 51, 66, 66,
                               {{&background, 0, 0, 0, 0, kWidth, kHeight}, {&big, 54 * 66, 0, 243, 51, 66, 66}}, &first),
              0)
        << first;
    EXPECT_EQ(countDifferences(shot, 180, 180, 48, 48,
                               {{&background, 0, 0, 0, 0, kWidth, kHeight}, {&small, 0, 0, 180, 180, 48, 48}}, &first),
              0)
        << first;
}

// Opening and closing while another thread keeps setting parameters: close waits for a set in
// progress, so no set ever reaches a deleted control (AddressSanitizer would report it).
TEST_F(WindowLifecycle, SetsFromAnotherThreadDuringOpenAndClose) {
    fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    fx->start();
    std::atomic<bool> stop{false};
    std::thread automation([this, &stop] {
        int round = 0;
        while (!stop.load()) fx->setParameter(round++ % 23, 0.25f);
    });
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        fx->dispatch(effEditIdle);
        fx->dispatch(effEditClose);
    }
    stop.store(true);
    automation.join();
    EXPECT_EQ(childCount(), 0u);
}

TEST_F(WindowLifecycle, SetsAfterCloseTouchNothing) {
    openEditor();
    fx->dispatch(effEditClose);
    for (VstInt32 index : {-1, 0, 5, 22, 23, 1000}) fx->setParameter(index, 0.3f);
    fx->dispatch(effEditIdle);
    EXPECT_EQ(fx->getParameter(5), 0.3f);
    EXPECT_EQ(childCount(), 0u);
}

// The host's mouse-wheel notice goes to the editor, which does not take it; it never goes back
// to the host as a vendor-specific request.
TEST_F(WindowLifecycle, WheelNoticeIsAnsweredByTheEditor) {
    openEditor();
    fx->setVendorSpecificAnswer(77);
    fx->clearCalls();
    const VstInt32 stCA = static_cast<VstInt32>(fourCharCode('s', 't', 'C', 'A'));
    const VstIntPtr whee = fourCharCode('W', 'h', 'e', 'e');
    EXPECT_EQ(fx->dispatch(effVendorSpecific, stCA, whee, nullptr, 1.0f), 0);
    EXPECT_TRUE(fx->calls(audioMasterVendorSpecific).empty());
}

struct ParentLossCase {
    const char* name;
    int idlesBeforeClose;  // idle calls between the parent's destruction and effEditClose
};

class ParentLoss : public WindowLifecycle, public testing::WithParamInterface<ParentLossCase> {};

// Some hosts destroy their window before they close the editor; the editor's window went with it,
// and neither drawing nor closing may end the process.
TEST_P(ParentLoss, HostDestroyingItsWindowFirstIsSurvived) {
    openEditor();
    fx->setParameter(0, 0.9f);  // something to draw at the next idle
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    for (int i = 0; i < GetParam().idlesBeforeClose; ++i) {
        fx->setParameter(1, static_cast<float>(i % 10) / 10.0f);
        fx->dispatch(effEditIdle);
    }
    fx->dispatch(effEditClose);
    // The editor still opens on a new parent afterwards.
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    EXPECT_EQ(fx->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    EXPECT_EQ(childCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Orders, ParentLoss,
                         testing::Values(ParentLossCase{"close_at_once", 0}, ParentLossCase{"one_idle", 1},
                                         ParentLossCase{"many_idles", 20}),
                         [](const testing::TestParamInfo<ParentLossCase>& info) { return std::string(info.param.name); });

// The server forgets a window's contents when it is hidden; exposure makes the editor draw all again.
TEST_F(WindowLifecycle, ExposureRedrawsTheWindow) {
    openEditor([](host::HostedEffect& effect) { effect.setParameter(0, 0.8f); });
    const Screenshot before = screenshot();
    XUnmapWindow(display, parent);
    XSync(display, False);
    XMapRaised(display, parent);
    XSync(display, False);
    const Screenshot after = screenshot();
    EXPECT_EQ(after.pixels, before.pixels);
}

// A host that closes the effect with its editor still open.
TEST_F(WindowLifecycle, ClosingTheEffectWithTheWindowOpenRemovesTheWindow) {
    openEditor();
    fx->close();
    EXPECT_EQ(childCount(), 0u);
}

}  // namespace
}  // namespace editor_test
