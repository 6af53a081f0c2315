// Opening and closing many instances, warm from the loaded module and cold from a fresh image of it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/ModuleFixture.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

// What one instance makes of a fixed stretch of noise with a fixed set of parameters.
Stereo referenceRun(host::HostedEffect& fx) {
    randomParameters(fx, 7);
    Stereo in = noise(8192 + 100, 3), out;  // past two control updates
    render(fx, in, out, blockSizes(in.frames(), {256}));
    return out;
}

}  // namespace

// Instances one after another must not see each other: no state may survive in the module.
TEST(Instances, WarmCyclesGiveTheSameOutput) {
    auto first = startedInstance();
    ASSERT_TRUE(first);
    const Stereo expected = referenceRun(*first);
    first->close();
    ASSERT_TRUE(allFinite(expected));
    for (int cycle = 0; cycle < 100; ++cycle) {
        auto fx = startedInstance();
        ASSERT_TRUE(fx) << cycle;
        Stereo out = referenceRun(*fx);
        fx->suspend();
        fx->close();
        ASSERT_EQ(firstDifference(out, expected), -1) << "cycle " << cycle;
    }
}

TEST(Instances, ManyAliveAtOnceAreIndependent) {
    constexpr int kCount = 48;
    std::vector<std::unique_ptr<host::HostedEffect>> alive;
    std::set<AEffect*> records;
    std::set<void*> objects;
    for (int i = 0; i < kCount; ++i) {
        alive.push_back(startedInstance(i % 2 ? 48000.0f : 44100.0f, 128));
        ASSERT_TRUE(alive.back());
        records.insert(alive.back()->effect());
        objects.insert(alive.back()->effect()->object);
        // Each instance gets its own settings; the others must keep theirs.
        alive.back()->setParameter(kFreq, static_cast<float>(i) / kCount);
    }
    EXPECT_EQ(records.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(objects.size(), static_cast<size_t>(kCount));
    Stereo in = noise(4096, 11), out;
    for (auto& fx : alive) {
        render(*fx, in, out, blockSizes(in.frames(), {512}));
        EXPECT_TRUE(allFinite(out));
    }
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(alive[static_cast<size_t>(i)]->getParameter(kFreq), static_cast<float>(i) / kCount) << i;
    // Close in an interleaved order: even ones first, then the odd ones backwards.
    for (int i = 0; i < kCount; i += 2) alive[static_cast<size_t>(i)]->close();
    for (int i = kCount - 1; i > 0; i -= 2) alive[static_cast<size_t>(i)]->close();
}

// A host that unloads the module between scans and loads it again must find it as new.
TEST(Instances, ColdLoadsGiveTheSameOutputAsWarmInstances) {
    auto warm = startedInstance();
    ASSERT_TRUE(warm);
    const Stereo expected = referenceRun(*warm);
    warm->close();

    const std::string copy = privateModuleCopy();
    for (int cycle = 0; cycle < 8; ++cycle) {
        std::string error;
        auto module = host::PluginModule::load(copy, &error);
        ASSERT_TRUE(module) << error;
        {
            auto fx = host::HostedEffect::create(module);
            ASSERT_TRUE(fx);
            fx->start();
            Stereo out = referenceRun(*fx);
            EXPECT_EQ(firstDifference(out, expected), -1) << "cycle " << cycle;
            fx->close();
        }
        module.reset();
        // Nothing in the module may pin it in memory once its last instance is gone.
        void* still = dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "module still mapped after unload";
        if (still) dlclose(still);
    }
    std::filesystem::remove(copy);
}

// A scan opens an instance, asks what it is and closes it without ever switching it on.
TEST(Instances, ScanWithoutResumeLeavesNothingBehind) {
    for (int i = 0; i < 200; ++i) {
        auto fx = testing_support::newInstance();
        ASSERT_TRUE(fx);
        ASSERT_EQ(fx->effect()->numParams, 23);
        ASSERT_EQ(fx->effect()->numPrograms, 32);
        ASSERT_EQ(fx->effectName(), "Kelto");
        fx->close();
    }
}
