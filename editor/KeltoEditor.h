// Kelto's editor: builds the window from the control table and keeps it in step with the effect.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/EditorLayout.h"
#include "editor/EffectLink.h"
#include "gui/AEffGUIEditor.h"
#include "gui/CControl.h"
#include "mod/Rand15.h"

class AudioEffect;
class CBitmap;
class CParamDisplay;
class CMovieBitmap;
class CPopupMenu;

class KeltoEditor : public AEffGUIEditor, public CControlListener {
public:
    // User-interface thread. `link` is how the editor reaches its effect and must outlive it;
    // `vstEffect` is the VST2 effect the editor registers with, or null where the format has none.
    KeltoEditor(EffectLink& link, AudioEffect* vstEffect);
    ~KeltoEditor() override;

    // User-interface thread. The window's size in pixels at the editor's scale, decided at the
    // first call (and again at open) from the user's choice, the host's and the desktop's.
    bool getRect(ERect** rect) override;
    // User-interface thread. False when no window can be made on the given parent.
    bool open(void* ptr) override;
    void close() override;
    // User-interface thread. Also makes the window anew at a scale chosen in the background menu,
    // and asks the host to resize its window to it.
    void idle() override;
    // Any thread (the audio thread for automation and MIDI): only stores control values and dirty
    // marks; the window redraws at the next idle.
    void setParameter(VstInt32 index, float value) override;
    // User-interface thread: the user changed a control.
    void valueChanged(CControl* control) override;
    // User-interface thread: a control's gesture brackets, passed on for parameters only.
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;
    // User-interface thread: the scale is decided again at the next idle.
    void densityChanged() override;

    // Random settings for every parameter but the two SYNC switches, each reported as automation.
    void randomise();
    // User-interface thread: the effect reports its learn state (an LV2 plug-in answers a new UI
    // with it); the editor and its MIDI LEARN button follow without telling the effect again.
    void showLearnState(bool on);

    bool isLearnActive() const { return learnActive != 0; }
    Rand15& randomGenerator() { return random; }

private:
    double decideScale(void* parentWindow) const;
    void setScale(double newScale);
    void applyChosenScale();
    void createControls(CBitmap* const* pictures);
    void showWave(int lfoIndex);
    float toggleReading(const ControlRow& row, float value) const;

    EffectLink& link;
    CBitmap* background = nullptr;
    Rand15 random;  // the user-interface thread's own generator, never shared with the audio thread
    int32_t learnActive = 0;

    double scale = 1.0;
    bool scaleDecided = false;
    // The scale picked in the background menu by this editor's user, ahead of the settings file
    // (which may not be writable); 0 before any pick.
    double userChoice = 0.0;
    // Picked in the menu, applied at the next idle: the window cannot be rebuilt from inside its
    // own click.
    double pendingScale = 0.0;
    bool densityMayHaveChanged = false;
    CPopupMenu* scaleMenu = nullptr;

    // References by role, valid while the window is open; empty where a control could not be made.
    CControl* parameterControl[kNumParams] = {};
    const ControlRow* parameterRow[kNumParams] = {};
    CParamDisplay* parameterDisplay[kNumParams] = {};
    CControl* specialControl[kNumSpecialTags] = {};

    // setParameter may run on another thread while close deletes the controls. It announces
    // itself in `setsInFlight` and touches controls only while `windowOpen`; close clears
    // `windowOpen` and waits for the announced calls to leave before deleting anything.
    std::atomic<bool> windowOpen{false};
    std::atomic<int32_t> setsInFlight{0};
};
