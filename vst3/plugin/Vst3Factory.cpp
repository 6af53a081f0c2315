// The module's factory: the module's and the class's information and new instances of Kelto.
#include "vst3/plugin/Vst3Factory.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "vst3/Object.h"
#include "vst3/plugin/KeltoVst3.h"

namespace vst3shell {

namespace {

// Copies text into a fixed field, cut and always terminated.
template <size_t N>
void copyField(char (&field)[N], const char* text) {
    // The "%s" format keeps a percent sign in the text from being read as a directive. N counts
    // the terminator, so a field of 64 keeps at most 63 characters.
    std::snprintf(field, N, "%s", text);
}

// What every form of the class information starts with: the one class's id, cardinality and
// category, the rest of the record cleared.
template <typename Info>
void describeClass(Info& info) {
    // Callers run this before setting their own fields, as the clearing would wipe anything
    // written earlier. Whatever a form of the record leaves unset then reads as zero or empty.
    std::memset(&info, 0, sizeof(info));
    kClassId.copyTo(info.cid);
    info.cardinality = v3::kManyInstances;
    copyField(info.category, kModuleFacts.category);
}

// Holds no state: its answers come from kModuleFacts and kClassId, so one shared object serves
// every caller. The three class information forms differ in the fields they add to what
// describeClass wrote.
class Factory final : public v3::IPluginFactory3 {
public:
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override {
        return v3::answerQuery(iid, obj,
                               {{v3::FUnknown::iid, this},
                                {v3::IPluginFactory::iid, this},
                                {v3::IPluginFactory2::iid, this},
                                {v3::IPluginFactory3::iid, this}});
    }
    // The object is static, so no count is kept and release never deletes it; the constant 1 is
    // not a real number of holders.
    v3::uint32 KELTO_VST3_CALL addRef() override { return 1; }
    v3::uint32 KELTO_VST3_CALL release() override { return 1; }

    v3::tresult KELTO_VST3_CALL getFactoryInfo(v3::PFactoryInfo* info) override {
        if (!info) return v3::kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        copyField(info->vendor, kModuleFacts.vendor);
        copyField(info->url, kModuleFacts.url);
        copyField(info->email, kModuleFacts.email);
        info->flags = kModuleFacts.factoryFlags;
        return v3::kResultOk;
    }

    v3::int32 KELTO_VST3_CALL countClasses() override { return 1; }

    v3::tresult KELTO_VST3_CALL getClassInfo(v3::int32 index, v3::PClassInfo* info) override {
        // Index 0 is the only valid one, matching the count of 1 from countClasses. On a refusal
        // the record is left untouched.
        if (index != 0 || !info) return v3::kInvalidArgument;
        describeClass(*info);
        copyField(info->name, kModuleFacts.name);
        return v3::kResultOk;
    }

    v3::tresult KELTO_VST3_CALL getClassInfo2(v3::int32 index, v3::PClassInfo2* info) override {
        if (index != 0 || !info) return v3::kInvalidArgument;
        describeClass(*info);
        copyField(info->name, kModuleFacts.name);
        info->classFlags = kModuleFacts.classFlags;
        copyField(info->subCategories, kModuleFacts.subCategories);
        copyField(info->vendor, kModuleFacts.vendor);
        copyField(info->version, kModuleFacts.version);
        copyField(info->sdkVersion, kModuleFacts.sdkVersion);
        return v3::kResultOk;
    }

    v3::tresult KELTO_VST3_CALL getClassInfoUnicode(v3::int32 index, v3::PClassInfoW* info) override {
        if (index != 0 || !info) return v3::kInvalidArgument;
        describeClass(*info);
        // The name, vendor and version texts are 16-bit in this form and take their length as an
        // argument, while the category fields stay 8-bit and still go through copyField.
        v3::copyToString16(info->name, 64, kModuleFacts.name);
        info->classFlags = kModuleFacts.classFlags;
        copyField(info->subCategories, kModuleFacts.subCategories);
        v3::copyToString16(info->vendor, 64, kModuleFacts.vendor);
        v3::copyToString16(info->version, 64, kModuleFacts.version);
        v3::copyToString16(info->sdkVersion, 64, kModuleFacts.sdkVersion);
        return v3::kResultOk;
    }

    v3::tresult KELTO_VST3_CALL createInstance(v3::FIDString cid, v3::FIDString iid, void** obj) override {
        // Checked apart from the ids because the next line writes through it: a bad id or a failed
        // allocation then leaves the caller a null pointer.
        if (!obj) return v3::kInvalidArgument;
        *obj = nullptr;
        if (!cid || !iid) return v3::kInvalidArgument;
        if (!kClassId.equals(cid)) return v3::kNoInterface;
        // The nothrow form turns a failed allocation into a result code, where an exception would
        // have to cross the interface into the host.
        auto* instance = new (std::nothrow) KeltoVst3();
        if (!instance) return v3::kOutOfMemory;
        // A successful query adds the caller's reference, so the count goes from one to two and
        // the release below brings it back to one. If the interface is refused, that release gives
        // up the only reference.
        const v3::tresult result = instance->queryInterface(iid, obj);
        instance->release();  // the creator's reference: the answer holds its own, if any
        return result;
    }

    v3::tresult KELTO_VST3_CALL setHostContext(v3::FUnknown*) override { return v3::kResultOk; }
};

}  // namespace

v3::IPluginFactory3* moduleFactory() {
    // Built on the first call, with initialisation the language makes thread-safe; later calls
    // return the same pointer.
    static Factory factory;
    return &factory;
}

}  // namespace vst3shell
