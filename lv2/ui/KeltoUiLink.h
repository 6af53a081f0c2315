// The LV2 UI's side of the editor link: the editor's calls become port writes, touch gestures and
// messages to the plug-in; the plug-in's values come back into a mirror that the editor reads.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "editor/EffectLink.h"
#include "lv2/KeltoUrids.h"
#include "params/ParamState.h"

class KeltoEditor;

// What the host gave the UI: the write function is always there; the rest may be absent.
struct KeltoUiHost {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
};

// One message from the plug-in, read from a notify-port atom.
struct KeltoUiMessage {
    enum Kind { kNone, kParameterValue, kLearnState } kind = kNone;
    int32_t index = 0;
    float value = 0.0f;
    bool on = false;
};

// Reads a ParameterValue or LearnState object of `size` bytes (atom header included); numbers may
// come as any atom number type, as the plug-in reads its messages. Anything damaged, truncated,
// of another type or with an index that is no parameter reads as kNone.
KeltoUiMessage readKeltoUiMessage(const KeltoUrids& urids, const void* atom, uint32_t size);

// Every call comes from the host's user-interface thread, as LV2 UIs are called.
class KeltoUiLink final : public EffectLink {
public:
    // `map` must stay valid for the link's life, as the host's features do for the UI's.
    KeltoUiLink(const KeltoUiHost& host, LV2_URID_Map& map);

    // The editor that shows the mirror's changes; null while there is none.
    void attach(KeltoEditor* shownBy) { editor = shownBy; }

    float parameterValue(int32_t index) override;
    ParamState& parameterState() override { return mirror; }
    void beginGesture(int32_t index) override;
    void setFromEditor(int32_t index, float value) override;
    void endGesture(int32_t index) override;
    void setLearnMode(bool on) override;
    void aimLearn(int32_t index, float value) override;
    bool requestWindowSize(int32_t width, int32_t height) override;

    // From the host's port_event: a control port's value, or an atom from the notify port.
    void portValue(uint32_t port, float value);
    void notifyAtom(const void* atom, uint32_t size);
    LV2_URID eventTransferUrid() const { return urids.atomEventTransfer; }
    // How often the editor asked for a window size.
    int windowSizeRequests() const { return sizeRequests; }
    // Asks the plug-in for every value and its learn state (the UI cannot read the instance).
    void requestState();

private:
    // The mirror takes the value as the effect stores it; the editor shows it.
    void store(int32_t index, float value);
    // A message is an object of one type, its properties forged between begin and send; send
    // writes it to the control port.
    void beginMessage(LV2_URID type, LV2_Atom_Forge_Frame& frame);
    void sendMessage(LV2_Atom_Forge_Frame& frame);

    KeltoUiHost host;
    KeltoUrids urids;
    ParamState mirror;
    KeltoEditor* editor = nullptr;
    int sizeRequests = 0;
    LV2_Atom_Forge forge;
    // The largest message, LearnAim, takes 64 bytes.
    alignas(8) uint8_t message[128];
};
