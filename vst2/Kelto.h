// The VST2 effect class: the root of one plug-in instance, the host interface around the shared core.
#pragma once

#include <cstdint>

#include "core/KeltoCore.h"
#include "vst2/KeltoEditorLink.h"
#include "vst2/abi/AudioEffectX.h"

// Every call is translated into the core's; the effect keeps no state of its own beyond what the
// VST2 layer needs.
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

    // setParameter runs on the user-interface or the audio thread; the others on the
    // user-interface thread.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    VstInt32 getProgram() override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

    // ---- audio engine ----

    // setSampleRate, resume and suspend come on the user-interface thread while no audio call runs;
    // processReplacing runs on the audio thread.
    void setSampleRate(float newRate) override;
    void resume() override;
    void suspend() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // ---- MIDI control and learn ----

    // Audio thread: control changes drive their bound parameters and learn new bindings; a bound
    // controller's set reaches the host as automation. Returns 1.
    VstInt32 processEvents(VstEvents* events) override;

    // ---- editor ----

    // Passes a set on to the editor, where there is one (the thread of the set).
    void tellEditor(VstInt32 index, float value);

    // The instance behind the effect (the editor link and the tests reach it).
    KeltoCore& core() { return instance; }

    // How the editor reaches this effect; the core tells it of every set.
    KeltoEditorLink editorLink{*this};

private:
    KeltoCore instance;
};
