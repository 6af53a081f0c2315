// Construction and destruction of the effect, and its identity, capabilities and pins.
#include "vst2/Kelto.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "vst2/abi/AEffEditor.h"
#if KELTO_HAS_EDITOR
#include "vst2/KeltoVstEditor.h"
#endif

namespace {

constexpr VstInt32 kVendorVersion = 1000;

constexpr const char* kEffectName = "Kelto";
constexpr const char* kProductString = "Kelto";
constexpr const char* kVendorString = "Qel Plugins";

// The capabilities the effect has; every other text is answered with -1 (cannot do).
constexpr const char* kCanDoTable[] = {"receiveVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent", "2in2out"};

bool fillPin(VstInt32 index, VstPinProperties* properties, const char* labelFormat, const char* shortFormat) {
    if (static_cast<uint32_t>(index) >= 2u || !properties) return false;
    std::snprintf(properties->label, sizeof properties->label, labelFormat, static_cast<int>(index) + 1);
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, shortFormat, static_cast<int>(index) + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

}  // namespace

// User-interface thread. The core has its bank, program 0, tables and rate; the user's MIDI map
// comes before the editor.
Kelto::Kelto(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    instance.setObserver(&editorLink);
    canProcessReplacing(true);
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(fourCharCode('Q', 'e', 'l', 'k'));

    // The host's rate as the VST2 layer starts it, then the controller file.
    instance.setRate(getSampleRate());
    instance.readControllerFile();

    // Editor: the VST2 adapter around the format-free editor; without memory the effect has none.
#if KELTO_HAS_EDITOR
    setEditor(new (std::nothrow) KeltoVstEditor(this, editorLink));
#endif
}

// User-interface thread, from effClose. The core releases the bank and the delay rings.
Kelto::~Kelto() { instance.writeControllerFile(); }

bool Kelto::getEffectName(char* name) {
    std::strcpy(name, kEffectName);
    return true;
}

bool Kelto::getProductString(char* text) {
    std::strcpy(text, kProductString);
    return true;
}

bool Kelto::getVendorString(char* text) {
    std::strcpy(text, kVendorString);
    return true;
}

VstInt32 Kelto::getVendorVersion() { return kVendorVersion; }

VstPlugCategory Kelto::getPlugCategory() { return kPlugCategEffect; }

VstInt32 Kelto::canDo(char* text) {
    if (!text) return -1;
    for (const char* capability : kCanDoTable)
        if (std::strcmp(text, capability) == 0) return 1;
    return -1;
}

bool Kelto::getInputProperties(VstInt32 index, VstPinProperties* properties) {
    return fillPin(index, properties, "Input %d", "In %d");
}

bool Kelto::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    return fillPin(index, properties, "Output %d", "Out %d");
}

// The mouse-wheel notice goes to the editor; every other request is the host's to answer.
VstIntPtr Kelto::vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) {
    if (lArg == fourCharCode('s', 't', 'C', 'A') && lArg2 == fourCharCode('W', 'h', 'e', 'e'))
        return editor && editor->onWheel(floatArg) ? 1 : 0;
    return hostVendorSpecific(lArg, lArg2, ptrArg, floatArg);
}
