// Every interface an instance answers for, the ones it refuses, one shared reference count, and
// the host objects it holds given back at the end.
#include <gtest/gtest.h>

#include "tests/vst3/Vst3Fixture.h"

using vst3test::newInstance;

namespace {

struct Asked {
    const char* name;
    const v3::Uid& iid;
    bool offered;
};

const Asked kAsked[] = {
    {"FUnknown", v3::FUnknown::iid, true},
    {"IPluginBase", v3::IPluginBase::iid, true},
    {"IComponent", v3::IComponent::iid, true},
    {"IAudioProcessor", v3::IAudioProcessor::iid, true},
    {"IEditController", v3::IEditController::iid, true},
    {"IUnitInfo", v3::IUnitInfo::iid, true},
    {"IMidiMapping", v3::IMidiMapping::iid, true},
    {"IPluginFactory", v3::IPluginFactory::iid, false},
    {"IPlugView", v3::IPlugView::iid, false},
    {"IBStream", v3::IBStream::iid, false},
    {"IConnectionPoint", v3::IConnectionPoint::iid, false},
    {"IComponentHandler", v3::IComponentHandler::iid, false},
};

TEST(Vst3Interfaces, AnswersEachOfferedInterfaceAndNoOther) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->singleObject());
    v3::IComponent* component = instance->component();
    for (const Asked& a : kAsked) {
        void* obj = reinterpret_cast<void*>(1);
        const v3::tresult result = component->queryInterface(a.iid.data(), &obj);
        if (a.offered) {
            ASSERT_EQ(result, v3::kResultOk) << a.name;
            ASSERT_NE(obj, nullptr) << a.name;
            // Asked again through the interface it gave, the object gives the same component.
            void* back = nullptr;
            auto* unknown = static_cast<v3::FUnknown*>(obj);
            ASSERT_EQ(unknown->queryInterface(v3::IComponent::iid.data(), &back), v3::kResultOk) << a.name;
            EXPECT_EQ(back, static_cast<void*>(component)) << a.name;
            static_cast<v3::FUnknown*>(back)->release();
            unknown->release();
        } else {
            EXPECT_EQ(result, v3::kNoInterface) << a.name;
            EXPECT_EQ(obj, nullptr) << a.name;
        }
    }
}

TEST(Vst3Interfaces, AllInterfacesShareOneReferenceCount) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    // The instance holds three references (component, processor, controller).
    v3::IComponent* component = instance->component();
    v3::IAudioProcessor* processor = instance->processor();
    const v3::uint32 held = component->addRef() - 1;
    EXPECT_EQ(held, 3u);
    EXPECT_EQ(processor->addRef(), held + 2);
    EXPECT_EQ(instance->controller()->release(), held + 1);
    EXPECT_EQ(component->release(), held);
}

TEST(Vst3Interfaces, GivesBackTheHostsObjects) {
    vst3host::HostApplication* host = nullptr;
    vst3host::ComponentHandler* handler = nullptr;
    {
        auto instance = newInstance();
        ASSERT_NE(instance, nullptr);
        host = &instance->hostApplication();
        handler = &instance->handler();
        EXPECT_GT(host->references(), 1u);     // the context is kept while initialised
        EXPECT_GT(handler->references(), 1u);  // and the handler while set
        instance->controller()->setComponentHandler(nullptr);
        EXPECT_EQ(handler->references(), 1u);
        instance->controller()->setComponentHandler(handler);
        instance->component()->terminate();
        EXPECT_EQ(host->references(), 1u);
        EXPECT_EQ(handler->references(), 1u);
        // Initialised again, as hosts may after a terminate.
        EXPECT_EQ(instance->component()->initialize(host), v3::kResultOk);
        instance->controller()->setComponentHandler(handler);
    }
}

TEST(Vst3Interfaces, ComponentAndControllerAreOneObject) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    v3::TUID cid{};
    EXPECT_NE(instance->component()->getControllerClassId(cid), v3::kResultOk);
    // Initialising the controller again (a host that treats it as separate) is refused harmlessly.
    EXPECT_NE(instance->controller()->initialize(&instance->hostApplication()), v3::kResultOk);
}

}  // namespace
