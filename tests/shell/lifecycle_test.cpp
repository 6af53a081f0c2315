// The entry point, the host callback and the instance's life from entry to effClose.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "tests/support/ModuleFixture.h"

using testing_support::keltoModule;
using testing_support::newInstance;

// Takes the module from its entry call to effClose, each test on an effect of its own so none
// depends on another's state. Most go through newInstance, which has already dispatched effOpen,
// and then read back the callbacks the host side recorded. Tests that check a single request clear
// that record first, because entry and opening leave calls in it.
TEST(Lifecycle, HostReportingVersionZeroGetsNoEffect) {
    host::HostOptions old;
    old.version = 0;
    EXPECT_EQ(host::HostedEffect::create(keltoModule(), old), nullptr);
}

TEST(Lifecycle, EntryAskedTheHostVersionFirst) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    auto calls = fx->calls();
    ASSERT_FALSE(calls.empty());
    // The record is not cleared here: its front must date from the entry call itself.
    EXPECT_EQ(calls.front().opcode, audioMasterVersion);
}

// Windows looks the names up with GetProcAddress: tests/windows/module_file_test.cpp.
#ifndef _WIN32
TEST(Lifecycle, BothEntryNamesCreateAnEffect) {
    void* handle = dlopen(KELTO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto callback = [](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
        // Every other request gets 0, so entry has to succeed on the version answer alone.
        return opcode == audioMasterVersion ? 2400 : 0;
    };
    for (const char* name : {"VSTPluginMain", "main"}) {
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(handle, name));
        ASSERT_NE(entry, nullptr) << name;
        AEffect* e = entry(callback);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->magic, kEffectMagic);
        // Closing ends the effect, so e is dead afterwards; it must also come before dlclose,
        // which may unmap the dispatcher's code.
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }
    dlclose(handle);
}
#endif

// Under AddressSanitizer a missing delete shows up as a leak report at exit.
TEST(Lifecycle, CloseDestroysTheInstance) {
    for (int i = 0; i < 20; ++i) {
        auto fx = newInstance();
        ASSERT_TRUE(fx);
        fx->start();
        fx->suspend();
        fx->close();
        EXPECT_FALSE(fx->isOpen());
    }
}

TEST(Lifecycle, VendorSpecificRequestsGoToTheHost) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->setVendorSpecificAnswer(0xBEEF);
    // Drops the calls made during creation and opening, so the size of 1 below counts this
    // dispatch alone.
    fx->clearCalls();
    int payload = 0;
    VstIntPtr answer = fx->dispatch(effVendorSpecific, 0x12345678, 77, &payload, 0.25f);
    EXPECT_EQ(answer, 0xBEEF);
    auto calls = fx->calls(audioMasterVendorSpecific);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 0x12345678);
    EXPECT_EQ(calls[0].value, 77);
    EXPECT_EQ(calls[0].opt, 0.25f);
}

TEST(Lifecycle, WheelNoticeIsNotPassedToTheHost) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    // With the host set to answer 1, a result of 0 shows the request never got there.
    fx->setVendorSpecificAnswer(1);
    fx->clearCalls();
    VstIntPtr answer = fx->dispatch(effVendorSpecific, fourCharCode('s', 't', 'C', 'A'), fourCharCode('W', 'h', 'e', 'e'),
                                    nullptr, 1.0f);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(fx->calls(audioMasterVendorSpecific).empty());
}
