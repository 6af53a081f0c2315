// A bare host for the real-time and memory checks: static answers, no records, no locks.
#pragma once

#include "tests/support/ModuleFixture.h"
#include "tests/validator/RealtimeShim.h"

namespace validator {

// A host that answers from static records, so that the host's own side of a callback costs nothing;
// the watch is paused while it runs all the same.
inline VstTimeInfo timeInfo{};

inline VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    realtime::Unwatched host;
    switch (opcode) {
    case audioMasterVersion: return kVstVersion;
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&timeInfo);
    default: return 0;
    }
}

// One instance opened, set to a rate and block size and switched on; closed at the end of its scope.
struct Bare {
    AEffect* e = nullptr;
    explicit Bare(float rate, VstInt32 block) {
        e = testing_support::keltoModule()->entry()(quietHost);
        if (!e) return;
        call(effOpen);
        call(effSetSampleRate, 0, 0, nullptr, rate);
        call(effSetBlockSize, 0, block);
        call(effMainsChanged, 0, 1);
    }
    ~Bare() {
        if (e) call(effClose);
    }
    VstIntPtr call(VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return e->dispatcher(e, op, index, value, ptr, opt);
    }
};

}  // namespace validator
