// The effect's audio calls: sample rate, on and off, and processReplacing through the core.
#include "vst2/Kelto.h"

namespace {

// Audio thread, once per control update: the host's time information as the core reads it. A host
// that answers with no time information reports nothing.
void queryTransport(void* context, HostTransport& transport) {
    const VstTimeInfo* time = static_cast<Kelto*>(context)->getTimeInfo(kVstTempoValid | kVstPpqPosValid);
    if (!time) return;
    if (time->flags & kVstTempoValid) transport.tempo = time->tempo;
    if (time->flags & kVstPpqPosValid) transport.quarters = time->ppqPos;
    transport.playing = (time->flags & kVstTransportPlaying) != 0;
}

}  // namespace

// User-interface thread, while no audio runs: the rate is recorded; resume derives the rest.
void Kelto::setSampleRate(float newRate) {
    AudioEffectX::setSampleRate(newRate);
    instance.setRate(newRate);
}

// User-interface thread, while no audio runs (effMainsChanged on). A failed ring allocation leaves
// the engine passing audio through.
void Kelto::resume() { instance.switchOn(); }

// User-interface thread, while no audio runs (effMainsChanged off).
void Kelto::suspend() { instance.switchOff(); }

// Audio thread.
void Kelto::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    instance.process(inputs, outputs, sampleFrames, &queryTransport, this);
}
