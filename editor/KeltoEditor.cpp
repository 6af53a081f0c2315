// Kelto's editor: window set-up from the control table, host-to-window and window-to-host changes.
#include "editor/KeltoEditor.h"

#include <cstdio>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "editor/EditorSettings.h"
#include "editor/resources/KeltoPictures.h"
#include "gui/CAnimKnob.h"
#include "gui/CBitmap.h"
#include "gui/CButtons.h"
#include "gui/CFrame.h"
#include "gui/CHorizontalSlider.h"
#include "gui/CMovieBitmap.h"
#include "gui/CParamDisplay.h"
#include "gui/CPopupMenu.h"
#include "gui/CSplashScreen.h"
#include "gui/ScaleChoice.h"

namespace {

constexpr CFontDesc kDisplayFont{"Arial", 11.0, kNormalFace};
constexpr CColor kDisplayTextColour{31, 31, 31, 255};

// 1/32767 in single precision: turns the generator's 15 bits into 0 <= r <= 1.
constexpr float kRandomScale = 3.0518509447574615e-05f;

float quantisedBank(float value) {
    if (value < 0.3333333f) return 0.0f;
    if (value < 0.6666667f) return 0.5f;
    return 1.0f;
}

bool isSpecialTag(int32_t tag) { return tag >= kFirstSpecialTag && tag < kFirstSpecialTag + kNumSpecialTags; }

}  // namespace

KeltoEditor::KeltoEditor(EffectLink& link) : AEffGUIEditor(link), link(link) {
    setScale(1.0);
    random.state = initialRandomSeed();
    background = new (std::nothrow) CBitmap(keltoPictures(), kPictureBackground);
}

double KeltoEditor::decideScale(void* parentWindow) const {
    const double remembered = userChoice > 0.0 ? userChoice : editor_settings::readScale();
    return chooseScale(remembered, getHostScale(), readDesktopScale(parentWindow));
}

void KeltoEditor::setScale(double newScale) {
    scale = newScale;
    rect = toPixels(CRect{0, 0, kEditorWidth, kEditorHeight}, scale);
}

CRect KeltoEditor::getRect() {
    if (!scaleDecided) {
        setScale(decideScale(nullptr));
        scaleDecided = true;
    }
    return rect;
}

// Made anew here rather than at the next idle: hosts ask for the size right after they set the
// scale. Inside idle (the host's scale cannot arrive there, but a shell might pass it on from an
// event) the window is not rebuilt from under its own event handling: idle does it at its end.
bool KeltoEditor::setHostScale(double hostScale) {
    if (!AEffGUIEditor::setHostScale(hostScale)) return false;
    if (!frame) {
        scaleDecided = false;
        return true;
    }
    pendingScale = decideScale(parent);
    if (!isInIdle()) applyChosenScale();
    return true;
}

KeltoEditor::~KeltoEditor() {
    close();
    if (background) background->forget();
}

bool KeltoEditor::open(void* parentWindow) {
    if (frame) close();  // some hosts open again without closing
    AEffGUIEditor::open(parentWindow);
    // The host's window is known now (on Windows its DPI); a size other than the one the host
    // was told is asked for once the window is there.
    const CRect told = rect;
    setScale(decideScale(parentWindow));
    scaleDecided = true;
    frame = new (std::nothrow) CFrame(CRect{0, 0, kEditorWidth, kEditorHeight}, parentWindow, this, scale);
    if (!frame || !frame->isOpen()) {
        AEffGUIEditor::close();  // deletes what was made of the frame
        return false;
    }
    if (!background || background->getScale() != scale) {
        if (background) background->forget();
        background = new (std::nothrow) CBitmap(keltoPictures(), kPictureBackground, scale);
    }
    frame->setBackground(background);

    CBitmap* pictures[kNumPictures] = {};
    for (int i = 1; i < kNumPictures; ++i) pictures[i] = new (std::nothrow) CBitmap(keltoPictures(), kFirstPicture + i, scale);
    createControls(pictures);
    for (CBitmap* picture : pictures)
        if (picture) picture->forget();  // the controls hold their own references

    setKnobMode(kLinearMode);
    windowOpen.store(true, std::memory_order_seq_cst);
    // A set on another thread while the controls were being made found the window still closed;
    // reading every value once more now catches it.
    for (int32_t index = 0; index < kNumParams; ++index) setParameter(index, link.parameterValue(index));
    // The first picture now rather than at the host's first idle call, so the window is never
    // shown empty.
    idle();
    if (rect != told) host.requestWindowSize(rect.width(), rect.height());
    return true;
}

void KeltoEditor::createControls(CBitmap* const* pictures) {
    auto picture = [pictures](int id) -> CBitmap* {
        const int slot = id - kFirstPicture;
        return slot > 0 && slot < kNumPictures ? pictures[slot] : nullptr;
    };
    for (int32_t r = 0; r < kNumControlRows; ++r) {
        const ControlRow& row = kControlRows[r];
        const float current = link.parameterValue(row.tag);
        CControl* control = nullptr;
        switch (row.kind) {
        case ControlKind::kKnob:
            control = new (std::nothrow) CAnimKnob(row.rect, this, row.tag, picture(row.picture));
            if (control) {
                control->setValue(current);
                control->setDefaultValue(row.defaultValue);
            }
            break;
        case ControlKind::kSlider:
            control = new (std::nothrow) CHorizontalSlider(row.rect, this, row.tag, row.minPos, row.maxPos,
                                                           picture(row.picture), picture(row.groove), kLeft);
            if (control) {
                control->setValue(current);
                control->setDefaultValue(row.defaultValue);
            }
            break;
        case ControlKind::kToggle:
            control = new (std::nothrow) CMovieButton(row.rect, this, row.tag, picture(row.picture));
            if (control) {
                control->setDefaultValue(0.0f);
                // MIDI LEARN shows the learn state, which outlives the window: a window opened
                // while learning shows the button lit, so one click switches learning off.
                control->setValue(row.tag < kNumParams ? toggleReading(row, current) : (learnActive ? 1.0f : 0.0f));
            }
            break;
        case ControlKind::kDisplay: {
            CParamDisplay* shown = new (std::nothrow) CParamDisplay(row.rect, picture(row.picture));
            if (shown) {
                shown->setFont(kDisplayFont);
                shown->setFontColor(kDisplayTextColour);
                shown->setValue(current);
                if (row.convertContext)
                    shown->setStringConvert(row.convertContext, row.context ? row.context(link.parameterState()) : nullptr);
                else
                    shown->setStringConvert(row.convert);
                parameterDisplay[row.tag] = shown;
            }
            control = shown;
            break;
        }
        case ControlKind::kWavePicture: {
            CBitmap* strip = picture(row.picture);
            const int32_t frameHeight = row.rect.height();
            const int32_t frames = strip && strip->isLoaded() ? strip->getHeight() / frameHeight : 0;
            control = new (std::nothrow) CMovieBitmap(row.rect, this, row.tag, frames, frameHeight, strip);
            break;
        }
        case ControlKind::kKick:
            control = new (std::nothrow) CKickButton(row.rect, this, row.tag, picture(row.picture));
            break;
        case ControlKind::kSplash:
            control = new (std::nothrow) CSplashScreen(row.rect, this, row.tag, picture(row.picture), row.shownArea);
            break;
        }
        if (!control) continue;
        if (row.kind != ControlKind::kDisplay) {
            if (row.tag >= 0 && row.tag < kNumParams) {
                parameterControl[row.tag] = control;
                parameterRow[row.tag] = &row;
            } else if (isSpecialTag(row.tag)) {
                specialControl[row.tag - kFirstSpecialTag] = control;
            }
        }
        frame->addView(control);
    }
    for (int lfoIndex = 0; lfoIndex < 2; ++lfoIndex) showWave(lfoIndex);

    std::vector<std::string> items;
    int32_t current = -1;
    for (double each : kScales) {
        char text[16];
        std::snprintf(text, sizeof text, "%g %%", each * 100.0);
        if (each == scale) current = static_cast<int32_t>(items.size());
        items.emplace_back(text);
    }
    scaleMenu = new (std::nothrow) CPopupMenu(this, kTagScaleMenu, std::move(items));
    if (scaleMenu) {
        scaleMenu->setMarked(current);
        frame->setBackgroundMenu(scaleMenu);
    }
}

void KeltoEditor::close() {
    closeWindow();
    AEffGUIEditor::close();
}

void KeltoEditor::closeWindow() {
    windowOpen.store(false, std::memory_order_seq_cst);
    while (setsInFlight.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    deleteFrame();
    scaleMenu = nullptr;  // deleted with the frame
    for (auto& c : parameterControl) c = nullptr;
    for (auto& r : parameterRow) r = nullptr;
    for (auto& d : parameterDisplay) d = nullptr;
    for (auto& s : specialControl) s = nullptr;
}

void KeltoEditor::idle() {
    AEffGUIEditor::idle();
    if (densityMayHaveChanged) {
        densityMayHaveChanged = false;
        if (frame) pendingScale = decideScale(parent);
    }
    if (pendingScale > 0.0) applyChosenScale();
}

void KeltoEditor::densityChanged() { densityMayHaveChanged = true; }

// The window is made anew at the chosen scale in the same host window, on the same connection;
// open asks the host to take the new size.
void KeltoEditor::applyChosenScale() {
    const double chosen = pendingScale;
    pendingScale = 0.0;
    if (!frame || chosen == scale) return;
    closeWindow();
    open(parent);
}

// The switches light as the effect reads them: RANGE and L/R-LOCK are on from 0.5, R-INVERT above.
float KeltoEditor::toggleReading(const ControlRow& row, float value) const {
    const bool on = row.onAtHalf ? value >= 0.5f : value > 0.5f;
    return on ? 1.0f : 0.0f;
}

// The bank always comes back through getParameter, so the picture shows the stored, quantised one.
void KeltoEditor::showWave(int lfoIndex) {
    const LfoControls& lfo = kLfoControls[lfoIndex];
    CControl* picture = specialControl[lfo.waveImageTag - kFirstSpecialTag];
    if (!picture) return;
    picture->setValue(waveImageValue(waveImageIndex(link.parameterValue(lfo.bank), link.parameterValue(lfo.wave))));
}

void KeltoEditor::setParameter(int32_t index, float value) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kNumParams)) return;
    setsInFlight.fetch_add(1, std::memory_order_seq_cst);
    if (windowOpen.load(std::memory_order_seq_cst)) {
        // A BANK value moves no control of its own; the wave picture shows it below.
        if (CControl* control = parameterControl[index]) {
            const ControlRow* row = parameterRow[index];
            control->setValue(row && row->kind == ControlKind::kToggle ? toggleReading(*row, value) : value);
        }
        if (CParamDisplay* shown = parameterDisplay[index]) shown->setValue(value);
        for (int lfoIndex = 0; lfoIndex < 2; ++lfoIndex)
            if (index == kLfoControls[lfoIndex].wave || index == kLfoControls[lfoIndex].bank) showWave(lfoIndex);
        // Displays whose text depends on this parameter run their converters again.
        for (int32_t r = 0; r < kNumControlRows; ++r) {
            const ControlRow& row = kControlRows[r];
            if (row.kind == ControlKind::kDisplay && row.contextParameter == index)
                if (CParamDisplay* shown = parameterDisplay[row.tag]) shown->setDirty();
        }
    }
    setsInFlight.fetch_sub(1, std::memory_order_seq_cst);
}

void KeltoEditor::valueChanged(CControl* control) {
    if (!control) return;
    const int32_t tag = control->getTag();
    const float value = control->getValue();
    if (tag >= 0 && tag < kNumParams) {
        if (learnActive) {
            // Aims the next learned controller at this parameter; the host is not told.
            link.aimLearn(tag, value);
        } else {
            link.setFromEditor(tag, value);
        }
        return;
    }
    if (tag == kTagScaleMenu) {
        const int32_t item = static_cast<int32_t>(value);
        if (value < 0.0f || item >= static_cast<int32_t>(std::size(kScales))) return;
        // Remembered even when it is the scale already shown: the user's choice then stays when
        // the desktop's changes.
        userChoice = kScales[item];
        editor_settings::writeScale(userChoice);
        pendingScale = userChoice;
        return;
    }
    if (tag == kTagMidiLearn) {
        learnActive = value > 0.5f ? 1 : 0;
        link.setLearnMode(learnActive != 0);
        return;
    }
    if (value <= 0.5f) return;  // the buttons below act once per click, on release
    if (tag == kTagRandom) {
        randomise();
        return;
    }
    for (const LfoControls& lfo : kLfoControls) {
        if (tag == lfo.bankButtonTag) {
            float next = quantisedBank(link.parameterValue(lfo.bank)) + 0.5f;
            if (next > 1.0f) next = 0.0f;
            link.setFromEditor(lfo.bank, next);
            return;
        }
        if (tag == lfo.syncButtonTag) {
            // Exactly 0.5 is synchronised for the LFO clock, so a click there switches sync off.
            link.setFromEditor(lfo.sync, link.parameterValue(lfo.sync) >= 0.5f ? 0.0f : 1.0f);
            return;
        }
    }
}

void KeltoEditor::showLearnState(bool on) {
    learnActive = on ? 1 : 0;
    if (CControl* button = specialControl[kTagMidiLearn - kFirstSpecialTag]) button->setValue(on ? 1.0f : 0.0f);
}

void KeltoEditor::randomise() {
    auto draw = [this] { return static_cast<float>(random.next()) * kRandomScale; };
    auto automate = [this](int32_t index, float value) { link.setFromEditor(index, value); };
    for (int32_t i = 0; i < kNumParams; ++i) {
        const float r1 = draw();
        const float r2 = draw();
        switch (i) {
        case kFreq: automate(kFreq, (r1 + r2) * 0.5f); break;
        case kMix: automate(kMix, static_cast<double>(r1) > 0.8 ? r2 : 1.0f); break;
        case kNotches: automate(kNotches, static_cast<double>(r1) > 0.8 ? r2 : 0.0f); break;
        case kFeedback: automate(kFeedback, r1); break;
        case kLfo1Rate: {
            const float rate = r2 > 0.75f ? r1 : (r2 > 0.25f ? r1 * 0.5f : 0.4f);
            automate(kLfo1Rate, rate);
            automate(kLfo2Rate, rate);
            break;
        }
        case kLfo1Amount:
            automate(kLfo1Amount, r1 * r1);
            automate(kLfo2Amount, r1 * r1);
            break;
        case kLfo1Wave:
            automate(kLfo1Wave, r1);
            automate(kLfo2Wave, r1);
            break;
        case kLfo1Bank:
            automate(kLfo1Bank, quantisedBank(r1));
            automate(kLfo2Bank, quantisedBank(r1));
            break;
        case kLfo1Phase:
        case kLfo2Phase: automate(i, static_cast<float>(random.next() & 15) * 0.0625f); break;
        case kLfo2Rate: if (r2 > 0.9f) automate(kLfo2Rate, r1 * r1); break;
        case kLfo2Amount: if (r2 > 0.9f) automate(kLfo2Amount, r1); break;
        case kLfo2Wave: if (r2 > 0.9f) automate(kLfo2Wave, r1); break;
        case kLfo2Bank: if (r2 > 0.9f) automate(kLfo2Bank, quantisedBank(r1)); break;
        case kRange: automate(kRange, r1 > 0.85f ? 1.0f : 0.0f); break;
        case kRInvert: automate(kRInvert, r1 > 0.66f ? 1.0f : 0.0f); break;
        case kLrLock: automate(kLrLock, r1 > 0.66f ? 1.0f : 0.0f); break;
        case kDelayTimeL: automate(kDelayTimeL, r1); break;
        case kDelayTimeR: automate(kDelayTimeR, r1); break;
        case kDelayMix: automate(kDelayMix, 1.0f - r1 * r1 * r1); break;
        case kDelayCrossfade: automate(kDelayCrossfade, r1 > 0.5f ? 1.0f - r2 * r2 * r2 : r2 * r2 * r2); break;
        default: break;  // the SYNC switches keep their settings
        }
    }
}
