// The editor's window: its size, special tags, pictures and the one table of its 42 controls.
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/CParamDisplay.h"
#include "gui/GuiTypes.h"
#include "params/ParamIndex.h"
#include "params/ParamState.h"

// The logical layout's size; the window is this times the editor's scale.
constexpr int32_t kEditorWidth = 552;
constexpr int32_t kEditorHeight = 372;

// Tags of the controls that move no parameter of their own.
enum SpecialTag : int32_t {
    kTagAbout = 1000,
    kTagRandom = 1001,
    kTagMidiLearn = 1002,
    kTagWaveImage1 = 1003,
    kTagWaveImage2 = 1004,
    kTagBankButton1 = 1005,
    kTagBankButton2 = 1006,
    kTagSyncButton1 = 1007,
    kTagSyncButton2 = 1008,
    kFirstSpecialTag = kTagAbout,
    kNumSpecialTags = 9,
    // The background's menu of scales, one item for each of the toolkit's scales (kScales), in
    // that order, as percentages; no control of the table.
    kTagScaleMenu = 1100,
};


// Picture numbers.
enum PictureId : int {
    kPictureBackground = 128,
    kPictureBigKnob = 129,
    kPictureSmallKnob = 130,
    kPictureYellowToggle = 131,
    kPictureWaves = 132,
    kPictureSliderHandle = 133,
    kPictureSliderGroove = 134,
    kPictureSmallDisplay = 135,
    kPictureFreqDisplay = 136,
    kPictureAbout = 137,
    kPictureInvisible = 138,
    kPictureRedButton = 139,
    kPictureRange = 140,
    kFirstPicture = kPictureBackground,
    kNumPictures = 13,
};

enum class ControlKind : uint8_t {
    kKnob,         // CAnimKnob, frames side by side
    kSlider,       // CHorizontalSlider, handle over groove
    kToggle,       // CMovieButton
    kDisplay,      // CParamDisplay of the parameter in `tag`
    kWavePicture,  // CMovieBitmap of an LFO's wave frames
    kKick,         // CKickButton
    kSplash,       // CSplashScreen
};

// Where a display's text finds its context: a member of the effect's parameter state.
using DisplayContext = std::atomic<float>* (*)(ParamState& state);

struct ControlRow {
    ControlKind kind;
    int32_t tag;  // parameter index or special tag; for a display, the parameter it shows
    CRect rect;
    int picture;
    float defaultValue = 0.0f;
    // Sliders: the groove under the handle `picture`, and the handle's left-edge travel.
    int groove = 0;
    int32_t minPos = 0;
    int32_t maxPos = 0;
    // Toggles: whether exactly 0.5 lights the button (the effect reads that switch as on at 0.5).
    bool onAtHalf = false;
    // Displays: the converter, and for the context converters the context and the parameter whose
    // set changes it (the display is redrawn then).
    CParamDisplayConvert convert = nullptr;
    CParamDisplayConvertContext convertContext = nullptr;
    DisplayContext context = nullptr;
    int32_t contextParameter = -1;
    // Splash: where its picture appears.
    CRect shownArea{};
};

extern const ControlRow kControlRows[];
extern const int32_t kNumControlRows;

// The controls of each LFO that belong together: the wave picture and its two invisible buttons.
struct LfoControls {
    int32_t waveImageTag;
    int32_t bankButtonTag;
    int32_t syncButtonTag;
    int32_t wave;  // parameter indexes
    int32_t bank;
    int32_t sync;
};
inline constexpr LfoControls kLfoControls[2] = {
    {kTagWaveImage1, kTagBankButton1, kTagSyncButton1, kLfo1Wave, kLfo1Bank, kLfo1Sync},
    {kTagWaveImage2, kTagBankButton2, kTagSyncButton2, kLfo2Wave, kLfo2Bank, kLfo2Sync},
};

// The frame of the wave pictures that shows the wave an LFO plays for a bank (0, 0.5 or 1) and a
// wave value: trunc(64 b + 31 w + 0.5) in single precision, kept inside 0-95.
int32_t waveImageIndex(float bank, float wave);
// The wave picture's value that shows frame `index`: index x (1/95).
float waveImageValue(int32_t index);
