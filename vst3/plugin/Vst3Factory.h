// The module's factory and its one class: the identity hosts store in their sessions.
#pragma once

#include "vst3/Factory.h"

namespace vst3shell {

// The class's identifier, as four words: fixed forever (sessions refer to it).
constexpr v3::uint32 kClassWords[4] = {0xBFEADFDC, 0xCC7AC1A0, 0x953DD1F9, 0x6DF81CD8};
constexpr v3::Uid kClassId = v3::Uid::make(kClassWords[0], kClassWords[1], kClassWords[2], kClassWords[3]);

// What the factory and moduleinfo.json tell of the module and the class.
struct ModuleFacts {
    const char* name;
    const char* vendor;
    const char* url;
    const char* email;
    const char* category;
    const char* subCategories;
    const char* version;
    const char* sdkVersion;
    v3::uint32 classFlags;
    v3::int32 factoryFlags;
};
extern const ModuleFacts kModuleFacts;

// The module's one factory object (it lives as long as the module and ignores reference counts).
v3::IPluginFactory3* moduleFactory();

}  // namespace vst3shell
