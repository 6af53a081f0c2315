// The effect class: the root of one plug-in instance, owning every value, table and buffer it uses.
#pragma once

#include <cstdint>

#include "vst/AudioEffectX.h"

class Kelto : public AudioEffectX {
public:
    explicit Kelto(audioMasterCallback audioMaster);
    ~Kelto() override;

    // Identity and capabilities (any thread; constant answers).
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;
    VstInt32 canDo(char* text) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) override;

    // ---- parameters and programs ----

    // ---- audio engine ----

    // ---- LFOs ----

    // ---- MIDI control and learn ----

    // ---- editor ----
};
