// The control table: every control of the window in the order it is created (later on top).
#include "editor/EditorLayout.h"

#include "editor/ValueText.h"

namespace {

using K = ControlKind;

// These lambdas capture nothing, so they convert to plain function pointers and the table can be
// built without an instance. createControls calls each one with the link's ParamState and hands
// the resulting address to the display, which is why that state has to outlive the window.
constexpr DisplayContext kRangeContext = [](ParamState& s) { return &s.displayRange; };
constexpr DisplayContext kSync1Context = [](ParamState& s) { return &s.displaySync[0]; };
constexpr DisplayContext kSync2Context = [](ParamState& s) { return &s.displaySync[1]; };
// The bank is the context of the amount displays, so one amount value can read differently when
// the LFO's bank changes.
constexpr DisplayContext kBank1Context = [](ParamState& s) { return &s.displayBank[0]; };
constexpr DisplayContext kBank2Context = [](ParamState& s) { return &s.displayBank[1]; };

// Fields a helper does not name keep the defaults of ControlRow, for instance a contextParameter
// of -1, which matches no parameter index.
constexpr ControlRow knob(int32_t tag, CRect rect, int picture, float defaultValue) {
    return {.kind = K::kKnob, .tag = tag, .rect = rect, .picture = picture, .defaultValue = defaultValue};
}
// onAtHalf only decides the value 0.5 itself: toggleReading then compares with >= instead of >. It
// has to agree with how the effect reads that switch.
constexpr ControlRow toggle(int32_t tag, CRect rect, int picture, bool onAtHalf) {
    return {.kind = K::kToggle, .tag = tag, .rect = rect, .picture = picture, .onAtHalf = onAtHalf};
}
// minPos and maxPos are window coordinates, not offsets into rect. The left sliders span x 24 to
// 144 and their handle's left edge travels from 24 to 120, so a slider that moves needs both
// changed along with its rect.
constexpr ControlRow slider(int32_t tag, CRect rect, int32_t minPos, int32_t maxPos, float defaultValue) {
    return {.kind = K::kSlider, .tag = tag, .rect = rect, .picture = kPictureSliderHandle, .defaultValue = defaultValue,
            .groove = kPictureSliderGroove, .minPos = minPos, .maxPos = maxPos};
}
// The tag here names the parameter shown. createControls files displays in parameterDisplay, apart
// from parameterControl, so a display and a knob can carry the same tag; a second display of one
// parameter would replace the first there.
constexpr ControlRow display(int32_t shown, CRect rect, int picture, CParamDisplayConvert convert) {
    return {.kind = K::kDisplay, .tag = shown, .rect = rect, .picture = picture, .convert = convert};
}
// A set of contextParameter leaves this display's value alone; setParameter only marks it dirty,
// so that the converter runs again with the new context.
constexpr ControlRow display(int32_t shown, CRect rect, int picture, CParamDisplayConvertContext convert,
                             DisplayContext context, int32_t contextParameter) {
    return {.kind = K::kDisplay, .tag = shown, .rect = rect, .picture = picture, .convertContext = convert,
            .context = context, .contextParameter = contextParameter};
}
constexpr ControlRow kick(int32_t tag, CRect rect, int picture) {
    return {.kind = K::kKick, .tag = tag, .rect = rect, .picture = picture};
}
// The height of rect is also the height of one frame: createControls divides the strip's height by
// it to get the frame count. Resizing the rect alone would cut the strip in the wrong places.
constexpr ControlRow wavePicture(int32_t tag, CRect rect) {
    return {.kind = K::kWavePicture, .tag = tag, .rect = rect, .picture = kPictureWaves};
}

}  // namespace

// Row order matters where rects coincide. Each bank button follows its wave picture and each sync
// button its rate display, so the invisible button lies on top and takes the click while the
// picture or text shows through.
const ControlRow kControlRows[] = {
    knob(kFreq, {243, 51, 309, 117}, kPictureBigKnob, 0.5f),
    knob(kMix, {180, 180, 228, 228}, kPictureSmallKnob, 1.0f),
    knob(kNotches, {252, 180, 300, 228}, kPictureSmallKnob, 0.0f),
    knob(kFeedback, {324, 180, 372, 228}, kPictureSmallKnob, 0.0f),
    knob(kDelayTimeL, {108, 300, 156, 348}, kPictureSmallKnob, 0.0f),
    knob(kDelayTimeR, {180, 300, 228, 348}, kPictureSmallKnob, 0.0f),
    knob(kDelayMix, {324, 300, 372, 348}, kPictureSmallKnob, 0.0f),
    knob(kDelayCrossfade, {396, 300, 444, 348}, kPictureSmallKnob, 0.0f),
    toggle(kRInvert, {336, 72, 360, 96}, kPictureYellowToggle, false),
    toggle(kRange, {180, 30, 228, 42}, kPictureRange, true),
    toggle(kLrLock, {192, 72, 216, 96}, kPictureYellowToggle, true),
    display(kFreq, {246, 30, 306, 42}, kPictureFreqDisplay, shiftText, kRangeContext, kRange),
    display(kMix, {180, 150, 228, 162}, kPictureSmallDisplay, percentText),
    display(kNotches, {252, 150, 300, 162}, kPictureSmallDisplay, notchText),
    display(kFeedback, {324, 150, 372, 162}, kPictureSmallDisplay, percentText),
    display(kDelayTimeL, {108, 282, 156, 294}, kPictureSmallDisplay, delayText),
    display(kDelayTimeR, {180, 282, 228, 294}, kPictureSmallDisplay, delayText),
    display(kDelayMix, {324, 282, 372, 294}, kPictureSmallDisplay, percentText),
    display(kDelayCrossfade, {396, 282, 444, 294}, kPictureSmallDisplay, percentText),
    slider(kLfo1Wave, {24, 48, 144, 72}, 24, 120, 0.0f),
    slider(kLfo1Rate, {24, 96, 144, 120}, 24, 120, 0.4f),
    slider(kLfo1Amount, {24, 144, 144, 168}, 24, 120, 0.5f),
    slider(kLfo1Phase, {24, 192, 144, 216}, 24, 120, 0.0f),
    slider(kLfo2Wave, {408, 48, 528, 72}, 408, 504, 0.0f),
    slider(kLfo2Rate, {408, 96, 528, 120}, 408, 504, 0.4f),
    slider(kLfo2Amount, {408, 144, 528, 168}, 408, 504, 0.5f),
    slider(kLfo2Phase, {408, 192, 528, 216}, 408, 504, 0.0f),
    wavePicture(kTagWaveImage1, {180, 120, 228, 144}),
    kick(kTagBankButton1, {180, 120, 228, 144}, kPictureInvisible),
    wavePicture(kTagWaveImage2, {324, 120, 372, 144}),
    kick(kTagBankButton2, {324, 120, 372, 144}, kPictureInvisible),
    display(kLfo1Rate, {60, 78, 108, 90}, kPictureSmallDisplay, rateText, kSync1Context, kLfo1Sync),
    kick(kTagSyncButton1, {60, 78, 108, 90}, kPictureInvisible),
    display(kLfo1Amount, {60, 126, 108, 138}, kPictureSmallDisplay, amountText, kBank1Context, kLfo1Bank),
    display(kLfo1Phase, {60, 174, 108, 186}, kPictureSmallDisplay, percentText),
    display(kLfo2Rate, {444, 78, 492, 90}, kPictureSmallDisplay, rateText, kSync2Context, kLfo2Sync),
    kick(kTagSyncButton2, {444, 78, 492, 90}, kPictureInvisible),
    display(kLfo2Amount, {444, 126, 492, 138}, kPictureSmallDisplay, amountText, kBank2Context, kLfo2Bank),
    display(kLfo2Phase, {444, 174, 492, 186}, kPictureSmallDisplay, percentText),
    {.kind = K::kSplash, .tag = kTagAbout, .rect = {24, 222, 144, 258}, .picture = kPictureAbout,
     .shownArea = {156, 72, 396, 192}},
    kick(kTagRandom, {504, 12, 528, 36}, kPictureRedButton),
    toggle(kTagMidiLearn, {480, 312, 504, 336}, kPictureRedButton, false),
};

// Counted here because other files see the array only as extern without a size, where sizeof
// cannot be applied.
const int32_t kNumControlRows = static_cast<int32_t>(sizeof kControlRows / sizeof kControlRows[0]);

// The banks start at frames 0, 32 and 64, and the wave moves through the 32 frames of its bank.
// Bank 0.5 with wave 1 gives 32 + 31 + 0.5 = 63.5, so frame 63; bank 1 with wave 0 gives 64.5, so
// frame 64.
int32_t waveImageIndex(float bank, float wave) {
    const float position = bank * 64.0f + wave * 31.0f + 0.5f;
    // Written as a negated comparison because every comparison with NaN is false; "position < 0"
    // would let NaN through to the cast, whose result is then undefined.
    if (!(position >= 0.0f)) return 0;  // negative or NaN
    // Tested before the cast, since a float too large for int32_t, or infinity, has no defined
    // conversion.
    if (position >= 95.0f) return 95;
    // The cast truncates, so the 0.5 added above makes this rounding to the nearest frame.
    return static_cast<int32_t>(position);
}

// Spreads frames 0 to 95 over 0 to 1, so frame 64 gives about 0.674. The index is not limited
// here; showWave passes only results of waveImageIndex.
float waveImageValue(int32_t index) { return static_cast<float>(index) * (1.0f / 95.0f); }
