// The effect's audio calls: sample rate, on and off, and processReplacing through the engine.
#include "plugin/Kelto.h"

namespace {

// Audio thread, once per control update. A host that answers with no time information counts as
// one reporting no flags.
void queryTransport(void* context, TransportInfo& info) {
    VstTimeInfo* time = static_cast<Kelto*>(context)->getTimeInfo(kVstTempoValid | kVstPpqPosValid);
    if (!time) {
        info = TransportInfo{};
        return;
    }
    info.flags = time->flags;
    info.tempo = time->tempo;
    info.ppqPos = time->ppqPos;
}

}  // namespace

// User-interface thread, while no audio runs: the rate is recorded; resume derives the rest.
void Kelto::setSampleRate(float newRate) {
    AudioEffectX::setSampleRate(newRate);
    setRate(newRate);
}

// User-interface thread, while no audio runs (effMainsChanged on). A failed ring allocation leaves
// the engine passing audio through.
void Kelto::resume() { switchOn(getSampleRate()); }

// User-interface thread, while no audio runs (effMainsChanged off).
void Kelto::suspend() { switchOff(); }

// Audio thread.
void Kelto::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    processBlock(inputs, outputs, sampleFrames, &queryTransport, this);
}

