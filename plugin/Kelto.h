// The effect class: the root of one plug-in instance, owning every value, table and buffer it uses.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/Engine.h"
#include "trig/TrigTables.h"
#include "mod/LfoState.h"
#include "mod/Rand15.h"
#include "params/ParamState.h"
#include "params/ProgramRecord.h"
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
    ParamState params;

    // ---- audio engine ----

    TrigTables tables;
    EngineState engine;

    // setSampleRate, resume and suspend come on the user-interface thread while no audio call runs;
    // processReplacing runs on the audio thread.
    void setSampleRate(float newRate) override;
    void resume() override;
    void suspend() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // ---- LFOs ----

    LfoState lfo[2];  // LFO 1 drives the left channel, LFO 2 the right
    Rand15 lfoRandom;  // the audio thread's own generator for the random shapes

    // ---- MIDI control and learn ----

    // Audio thread: control changes drive their bound parameters and learn new bindings. Returns 1.
    VstInt32 processEvents(VstEvents* events) override;
    // User-interface thread, from the constructor and the destructor: the per-user data file.
    // True when the file could be read, or written in full.
    bool readUserData();
    bool writeUserData();

    uint8_t midiMap[128];     // 32 + parameter index binds a controller; below 32 (or 128 and up) unbound
    uint8_t leadingBlock[64]; // head of the user data file, written back as read
    std::atomic<int32_t> learnMode{0};    // written by the editor, read by processEvents
    std::atomic<int32_t> learnTarget{-1}; // parameter for the next learned controller, -1 for none

    // ---- editor ----

    // Passes a set on to the editor, where there is one (the thread of the set).
    void tellEditor(VstInt32 index, float value);
};
