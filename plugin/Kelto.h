// The VST2 effect class: the root of one plug-in instance, the host interface around the shared core.
#pragma once

#include <atomic>
#include <cstdint>

#include "params/ProgramRecord.h"
#include "plugin/KeltoCore.h"
#include "plugin/KeltoEditorLink.h"
#include "vst/AudioEffectX.h"

// The core's values, engine, LFOs and MIDI map are the effect's own members, as the editor link and
// the VST2 tests reach them.
class Kelto : public AudioEffectX, public KeltoCore {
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
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

    ProgramRecord* programs = nullptr;  // the bank of 32, owned; null only if it could not be allocated

    // ---- audio engine ----

    // setSampleRate, resume and suspend come on the user-interface thread while no audio call runs;
    // processReplacing runs on the audio thread.
    void setSampleRate(float newRate) override;
    void resume() override;
    void suspend() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // ---- MIDI control and learn ----

    // Audio thread: control changes drive their bound parameters and learn new bindings. Returns 1.
    VstInt32 processEvents(VstEvents* events) override;

    // ---- editor ----

    // Passes a set on to the editor, where there is one (the thread of the set).
    void tellEditor(VstInt32 index, float value);
    // How the editor reaches this effect.
    KeltoEditorLink editorLink{*this};
};
