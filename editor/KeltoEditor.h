// Kelto's editor: builds the window from the control table and keeps it in step with the effect.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/EditorLayout.h"
#include "editor/EffectLink.h"
#include "gui/AEffGUIEditor.h"
#include "gui/CControl.h"
#include "mod/Rand15.h"

class CBitmap;
class CParamDisplay;
class CMovieBitmap;
class CPopupMenu;

// The embedding API of AEffGUIEditor (gui/AEffGUIEditor.h) is how every format's shell drives it.
class KeltoEditor : public AEffGUIEditor, public CControlListener {
public:
    // User-interface thread. `link` is how the editor reaches its effect and its host, and must
    // outlive it.
    explicit KeltoEditor(EffectLink& link);
    ~KeltoEditor() override;

    // User-interface thread. The window's size in pixels at the editor's scale, decided at the
    // first call (and again at open) from the user's choice, the host's and the desktop's.
    CRect getRect() override;
    // User-interface thread. The host's scale takes part in the next choice: at once while open
    // (the window is made anew when the scale changes, and the host asked to resize), else at the
    // next getRect or open.
    bool setHostScale(double scale) override;
    // User-interface thread. False when no window can be made on the given parent.
    bool open(void* parentWindow) override;
    void close() override;
    // User-interface thread. Also makes the window anew at a scale chosen in the background menu,
    // and asks the host to resize its window to it.
    void idle() override;
    // Any thread (the audio thread for automation and MIDI): only stores control values and dirty
    // marks; the window redraws at the next idle.
    void setParameter(int32_t index, float value);
    // User-interface thread: the user changed a control.
    void valueChanged(CControl* control) override;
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
    // Deletes the window's controls, keeping the parent and the connection (close does both).
    void closeWindow();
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
