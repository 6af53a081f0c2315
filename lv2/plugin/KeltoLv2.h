// The LV2 plug-in instance: the shared core behind LV2 ports, atom messages and the host's time position.
#pragma once

#include <cstdint>

#include "lv2/KeltoPorts.h"
#include "lv2/KeltoUrids.h"
#include "lv2/atom/atom.h"
#include "lv2/atom/forge.h"
#include "lv2/plugin/AtomReader.h"
#include "lv2/state/state.h"
#include "lv2/urid/urid.h"
#include "core/KeltoCore.h"

// The host's transport as the latest time:Position gave it, carried on over the frames processed.
struct HostPosition {
    bool tempoKnown = false;
    bool positionKnown = false;
    double tempo = 0.0;       // quarter notes per minute
    double quarters = 0.0;    // quarter notes since the song start, at the start of the next block
    double speed = 0.0;       // 0: stopped; 1: rolling at the normal rate
};

class KeltoLv2 {
public:
    // Instantiation thread. Without a URID map (a host that offers no features, such as a batch
    // renderer) the audio and control ports work and the atom ports are left alone.
    KeltoLv2(double rate, const LV2_URID_Map* map);
    ~KeltoLv2();

    // Audio thread (connect_port may also come between runs on the instantiation thread).
    void connect(uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(uint32_t frames);

    // The instance's state through state:interface (lv2/plugin/KeltoLv2State.cpp). Save may come
    // on any thread, also while run is going on; restore only while no other call is.
    LV2_State_Status saveState(LV2_State_Store_Function store, LV2_State_Handle handle) const;
    LV2_State_Status restoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    KeltoCore core;

    void readControlInput(uint32_t frames);
    void readTimeInput(uint32_t frames);
    void readObject(const LV2_Atom* atom, int64_t frame, uint32_t frames);
    void readPosition(atoms::ObjectReader& object, int64_t frame, uint32_t frames);
    void applyChangedPorts();
    void process(uint32_t frames);
    void advancePosition();
    void writeNotifications();

    static void answerTransport(void* context, HostTransport& transport);

    bool mapped;  // the host gave a URID map: the atom ports are read and written
    KeltoUrids urids{};
    LV2_Atom_Forge forge{};

    // Port buffers; null while unconnected.
    const float* audioIn[2] = {nullptr, nullptr};
    float* audioOut[2] = {nullptr, nullptr};
    const float* controls[kNumParams] = {};
    const LV2_Atom_Sequence* controlIn = nullptr;
    const LV2_Atom_Sequence* timeIn = nullptr;
    LV2_Atom_Sequence* notifyOut = nullptr;

    // The last value read from each control port; a port counts as changed when its bits differ,
    // so a NaN is set once, as a host's single setParameter would set it.
    uint32_t lastPortBits[kNumParams] = {};

    HostPosition position;
    uint32_t framesAfterPosition = 0;  // frames of this block that follow the latest position

    // What the UI is still to be told (audio thread only): one bit per parameter, and the learn state.
    uint32_t pendingValues = 0;
    bool pendingLearn = false;

    // Stand-ins for unconnected audio ports: silence in, a sink out. A multiple of the engine's
    // 16-frame sub-block, so cutting a block at these lengths changes no sample.
    static constexpr uint32_t kScratchFrames = 256;
    float silence[kScratchFrames] = {};
    float sink[2][kScratchFrames] = {};
};
