// The base effect class: the AEffect record, the entry trampolines and the core dispatcher.
#include "vst2/abi/AudioEffect.h"

#include <cstring>

#include "vst2/abi/AEffEditor.h"

namespace {

// The cast is exact because the constructor stores an AudioEffect pointer in `object`, even when
// the effect is of a derived class. A null record or a null `object` gives null, which each entry
// below tests before it calls the effect.
AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

// The test runs on the wide value, before a caller narrows it to 32 bits. With a count of 3,
// values 0 to 2 pass while 3 and -1 fail; a count of 0 refuses everything.
bool inRange(VstIntPtr value, VstInt32 count) {
    return value >= 0 && count > 0 && static_cast<uint64_t>(value) < static_cast<uint64_t>(count);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    // Clearing has to come first: it leaves zero in the fields not assigned below and would wipe
    // out those that are.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processAccumulating;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // Starting values only: a derived constructor runs later and may replace them, as Kelto does
    // with two inputs and its own unique ID.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
}

// The effect owns the editor given to setEditor; with none set, deleting null does nothing.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::canProcessReplacing(bool state) {
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

void AudioEffect::programsAreChunks(bool state) {
    if (state)
        cEffect.flags |= effFlagsProgramChunks;
    else
        cEffect.flags &= ~effFlagsProgramChunks;
}

// Null is accepted and clears the flag, so an effect whose editor could not be allocated tells the
// host that it has none.
void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    // The value is set before the host is told, so a host that reads the parameter back from
    // within the callback finds the new value.
    setParameter(index, value);
    if (audioMaster) audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion() {
    // Without a host callback the answer is 1; otherwise the host's own number is passed on, 0
    // included.
    if (!audioMaster) return 1;
    VstIntPtr version = audioMaster(&cEffect, audioMasterVersion, 0, 0, nullptr, 0.0f);
    return static_cast<VstInt32>(version);
}

bool AudioEffect::beginEdit(VstInt32 index) {
    // False means either that there is no callback or that the host answered 0; the two cases look
    // the same to the caller.
    return audioMaster && audioMaster(&cEffect, audioMasterBeginEdit, index, 0, nullptr, 0.0f) != 0;
}

bool AudioEffect::endEdit(VstInt32 index) {
    return audioMaster && audioMaster(&cEffect, audioMasterEndEdit, index, 0, nullptr, 0.0f) != 0;
}

// Opcodes that take a text buffer or a record answer 0 and write nothing when `ptr` is null;
// opcodes about one parameter do the same for an index outside the table.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 1;  // the static entry deletes the effect after this returns
    case effSetProgram:
        // An out-of-range program is dropped here, yet the host gets the same 0 as for an accepted
        // one.
        if (inRange(value, numPrograms)) setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr) setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr) getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr && inRange(index, numParams)) getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr && inRange(index, numParams)) getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr && inRange(index, numParams)) getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        // The upper bound keeps the narrowing cast exact: on a 64-bit build 0x100000000 would
        // otherwise become a block size of 0.
        if (value > 0 && value <= 0x7FFFFFFF) setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        // Zero switches off and any other value switches on; repeated calls are passed on as they
        // come, since no state is kept here.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        if (!editor || !ptr) return 0;
        // `ptr` is the address of the host's rectangle pointer, which the editor fills in.
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        if (!editor) return 0;
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor) editor->close();
        return 0;
    case effEditIdle:
        if (editor) editor->idle();
        return 0;
    case effIdentify:
        return fourCharCode('N', 'v', 'E', 'f');
    case effGetChunk:
        if (!ptr) return 0;
        // `ptr` receives the address of the effect's data, and the result of getChunk goes back to
        // the host unchanged. A nonzero `index` is passed on as true.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // `value` is the byte count of the data at `ptr`, held to 1 through 0x7FFFFFFF so that it
        // survives the cast.
        if (!ptr || value <= 0 || value > 0x7FFFFFFF) return 0;
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        return 0;
    }
}

VstIntPtr AudioEffect::dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt) {
    AudioEffect* effect = effectOf(e);
    if (!effect) return 0;
    // The result is kept in a local because the effect may be gone by the time it is returned.
    VstIntPtr result = effect->dispatcher(opcode, index, value, ptr, opt);
    if (opcode == effClose) {
        // The record is part of the effect, so this write must come before the delete, and `e`
        // must not be touched afterwards.
        e->object = nullptr;
        delete effect;
    }
    return result;
}

// The accumulating call is obsolete; every host of the current interface uses processReplacing.
void AudioEffect::processAccumulating(AEffect*, float**, float**, VstInt32) {}

// Audio thread. A call without usable buffers does nothing.
void AudioEffect::processReplacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
    AudioEffect* effect = effectOf(e);
    if (!effect || !inputs || !outputs || sampleFrames <= 0) return;
    // The counts come from the record, so the check follows setNumInputs and setNumOutputs: with
    // two of each, four pointers are tested. One null channel skips the whole block and leaves the
    // output buffers unwritten.
    for (VstInt32 i = 0; i < e->numInputs; ++i)
        if (!inputs[i]) return;
    for (VstInt32 i = 0; i < e->numOutputs; ++i)
        if (!outputs[i]) return;
    effect->processReplacing(inputs, outputs, sampleFrames);
}

void AudioEffect::setParameterEntry(AEffect* e, VstInt32 index, float value) {
    // This calls setParameter rather than setParameterAutomated, so a change made by the host is
    // not reported back to it. The index is not checked here; the override has to handle one out
    // of range.
    if (AudioEffect* effect = effectOf(e)) effect->setParameter(index, value);
}

float AudioEffect::getParameterEntry(AEffect* e, VstInt32 index) {
    AudioEffect* effect = effectOf(e);
    // A record without an effect reads as 0; as with setting, the index reaches the override
    // unchecked.
    return effect ? effect->getParameter(index) : 0.0f;
}
