// The editor base for toolkit windows: rectangle, frame, idle redraw and the host's edit brackets.
#pragma once

#include "gui/GuiSession.h"
#include "vst/AEffEditor.h"
#include "vst/VstTypes.h"

class CFrame;

enum CKnobMode : VstInt32 { kCircularMode = 0, kRelativeCircularMode = 1, kLinearMode = 2 };

// Every call comes from the host's user-interface thread, except setParameter (see below).
class AEffGUIEditor : public AEffEditor {
public:
    // Registers the editor with the effect (the effect's editor pointer and has-editor flag).
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    // The rectangle stays valid for the editor's life, so hosts may ask before and after open.
    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void close() override;
    // Lets the frame handle its window's events and redraw what changed, never re-entered.
    void idle() override;
    bool setKnobMode(VstInt32 mode) override;
    VstInt32 getKnobMode() const { return knobMode; }

    // The effect tells the editor of every parameter set, on whichever thread set it.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}

    // Gesture brackets to the host. Only indexes of the effect's parameters are passed on:
    // controls without a parameter have nothing for the host to group.
    virtual void beginEdit(VstInt32 index);
    virtual void endEdit(VstInt32 index);

    // User-interface thread: the platform tells of a new density for the window (on Windows its
    // DPI when it moved to another monitor, on X11 new resources of the server, Xft.dpi among
    // them). The editor may make its window anew at another scale.
    virtual void densityChanged() {}

    CFrame* getFrame() const { return frame; }

protected:
    // First of the members: started before the derived editor loads its pictures, ended after
    // the frame and every picture are gone.
    CGuiSession session;
    ERect rect{0, 0, 0, 0};
    CFrame* frame = nullptr;

private:
    bool isParameter(VstInt32 index) const;

    VstInt32 knobMode = kCircularMode;
    bool inIdle = false;
};
