// Our VST 3 interface layer: the module's class factory (IPluginFactory, 2 and 3), IPluginBase and
// the host's IHostApplication, with the class-information records.
#pragma once

#include "vst3/Base.h"

namespace v3 {

// Records and abstract interfaces that fix the binary contract between a plug-in module and its
// host. A host gets an IPluginFactory from the module's entry point, asks countClasses, reads one
// record per index and passes a class id to createInstance. Each later factory interface extends
// the one before, and a host that knows it reaches the richer records through queryInterface. The
// order of fields and of virtual methods is the contract, so neither may change; the
// static_asserts stop the build when a record's layout shifts.
struct PFactoryInfo {
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4
    };
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};
// The texts take 64 + 256 + 128 = 448 bytes, which puts flags at 448 and the end at 452.
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);

// The largest int32, given as a class's cardinality to say that the number of instances is not
// limited.
constexpr int32 kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
};
// 16 bytes of id, 4 of cardinality and 32 of category put name at 52.
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52);

struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
    uint32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
// The first four fields repeat PClassInfo's 116 bytes; classFlags follows, then subCategories at
// 120, and 120 + 128 + 64 + 64 = 376.
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, subCategories) == 120 &&
              offsetof(PClassInfo2, sdkVersion) == 376);

struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char category[32];
    char16 name[64];
    uint32 classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
// A char16 takes two bytes, so name fills 128 from offset 52 and classFlags lands at 180, not at
// 116 as in PClassInfo2.
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, sdkVersion) == 568);

// Class flags of PClassInfo2 and PClassInfoW.
constexpr uint32 kDistributable = 1 << 0;
constexpr uint32 kSimpleModeSupported = 1 << 1;

class IPluginFactory : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 KELTO_VST3_CALL countClasses() = 0;
    virtual tresult KELTO_VST3_CALL getClassInfo(int32 index, PClassInfo* info) = 0;
    // On success obj receives a reference that the caller owns and must release.
    virtual tresult KELTO_VST3_CALL createInstance(FIDString cid, FIDString iid, void** obj) = 0;
    static constexpr Uid iid = Uid::make(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

protected:
    // Protected and not virtual: deleting through the interface does not compile, so lifetime goes
    // through release, and no destructor slot enters the vtable.
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult KELTO_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) = 0;
    static constexpr Uid iid = Uid::make(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult KELTO_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult KELTO_VST3_CALL setHostContext(FUnknown* context) = 0;
    static constexpr Uid iid = Uid::make(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

protected:
    ~IPluginFactory3() = default;
};

// What the component and the controller are first and last told: the host's context object.
class IPluginBase : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL initialize(FUnknown* context) = 0;
    virtual tresult KELTO_VST3_CALL terminate() = 0;
    static constexpr Uid iid = Uid::make(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

protected:
    ~IPluginBase() = default;
};

class IHostApplication : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL getName(String128 name) = 0;
    virtual tresult KELTO_VST3_CALL createInstance(TUID cid, TUID iid, void** obj) = 0;
    static constexpr Uid iid = Uid::make(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

protected:
    ~IHostApplication() = default;
};

// The category strings of the two kinds of class a module offers.
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
constexpr const char* kVstComponentControllerClass = "Component Controller Class";

// The entry point every module exports; the Windows and Linux load and unload hooks.
using GetFactoryProc = IPluginFactory* (KELTO_VST3_CALL*)();

}  // namespace v3
