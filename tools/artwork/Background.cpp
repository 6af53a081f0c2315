// The background picture: a brushed dark panel with every control's caption in its place, the
// dividers between the sections, the brackets around the wave pictures and the two logos.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/EditorLayout.h"
#include "params/ParamIndex.h"
#include "tools/artwork/Draw.h"
#include "tools/artwork/Pictures.h"

namespace {

// Where a caption goes relative to its control's rectangle.
enum class Place {
    below,        // centred under a knob or a button
    leftOf,       // right-aligned left of a button
    aboveCentred, // centred in the row above a slider
    flankAbove,   // the row above a slider, whose middle holds a display: first word left, rest right
};

// The caption printed for a control of the editor's table, found there by its kind and tag.
struct Caption {
    ControlKind kind;
    int32_t tag;
    const char* text;
    Place place;
};

constexpr Caption kCaptions[] = {
    {ControlKind::kKnob, kFreq, "FREQ", Place::below},
    {ControlKind::kKnob, kMix, "MIX", Place::below},
    {ControlKind::kKnob, kNotches, "NOTCHES", Place::below},
    {ControlKind::kKnob, kFeedback, "FDBK", Place::below},
    {ControlKind::kKnob, kDelayTimeL, "L-DELAY", Place::below},
    {ControlKind::kKnob, kDelayTimeR, "R-DELAY", Place::below},
    {ControlKind::kKnob, kDelayMix, "DELAY MIX", Place::below},
    {ControlKind::kKnob, kDelayCrossfade, "L-R XFD", Place::below},
    {ControlKind::kToggle, kRInvert, "R-INVERT", Place::below},
    {ControlKind::kToggle, kLrLock, "LR-LOCK", Place::below},
    {ControlKind::kSlider, kLfo1Wave, "LFO-L WAVE", Place::aboveCentred},
    {ControlKind::kSlider, kLfo1Rate, "LFO-L RATE", Place::flankAbove},
    {ControlKind::kSlider, kLfo1Amount, "LFO-L AMNT", Place::flankAbove},
    {ControlKind::kSlider, kLfo1Phase, "LFO-L PHASE", Place::flankAbove},
    {ControlKind::kSlider, kLfo2Wave, "LFO-R WAVE", Place::aboveCentred},
    {ControlKind::kSlider, kLfo2Rate, "LFO-R RATE", Place::flankAbove},
    {ControlKind::kSlider, kLfo2Amount, "LFO-R AMNT", Place::flankAbove},
    {ControlKind::kSlider, kLfo2Phase, "LFO-R PHASE", Place::flankAbove},
    {ControlKind::kKick, kTagRandom, "RND", Place::leftOf},
    {ControlKind::kToggle, kTagMidiLearn, "MIDI LEARN", Place::below},
};

// The product logo mirrors the maker's logo (over the about hot spot) on the right of the window.
constexpr int32_t kProductLogoLeft = 408;

constexpr double kCaptionSize = 8.0;

// The grain is made pixel by pixel at the surface's own resolution, so a denser set has finer grain.
void brushedMetal(cairo_t* cr) {
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    TextureNoise noise(0x4b656c74u);
    std::vector<double> white(static_cast<size_t>(width) + 16);
    for (int y = 0; y < height; ++y) {
        const double rowShade = noise.next() * 0.006;
        for (double& w : white) w = noise.next();
        // A running mean along the row stretches the grain into horizontal streaks.
        double sum = 0;
        for (int i = 0; i < 16; ++i) sum += white[i];
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // A soft light from above: the top is a little brighter than the bottom.
        const double light = 0.018 * (1.0 - static_cast<double>(y) / height);
        for (int x = 0; x < width; ++x) {
            const double grain = sum / 16.0 * 0.022 + white[x + 8] * 0.004;
            sum += white[x + 16 < static_cast<int>(white.size()) ? x + 16 : x] - white[x];
            auto channel = [&](double base) {
                const double v = std::fmin(1.0, std::fmax(0.0, base + light + rowShade + grain));
                return static_cast<uint32_t>(std::lround(v * 255.0));
            };
            row[x] = 0xFF000000u | (channel(palette::panel.r) << 16) | (channel(palette::panel.g) << 8) |
                     channel(palette::panel.b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// A line cut into the panel: a dark groove with a light lower edge.
void engrave(cairo_t* cr, double x1, double y1, double x2, double y2) {
    const bool horizontal = y1 == y2;
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    setColour(cr, palette::engraving, 0.9);
    cairo_stroke(cr);
    cairo_move_to(cr, x1 + (horizontal ? 0.5 : 1.5), y1 + (horizontal ? 1.5 : 0.5));
    cairo_line_to(cr, x2 + (horizontal ? 0.5 : 1.5), y2 + (horizontal ? 1.5 : 0.5));
    setColour(cr, palette::engravingLight, 0.7);
    cairo_stroke(cr);
}

void screw(cairo_t* cr, double cx, double cy, double slotDegrees) {
    cairo_arc(cr, cx, cy + 0.6, 4.2, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_pattern_t* head = cairo_pattern_create_radial(cx - 1.2, cy - 1.5, 0.3, cx, cy, 4.0);
    cairo_pattern_add_color_stop_rgb(head, 0, 0.62, 0.63, 0.66);
    cairo_pattern_add_color_stop_rgb(head, 1, 0.22, 0.23, 0.25);
    cairo_arc(cr, cx, cy, 3.8, 0, 2 * M_PI);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    const double a = slotDegrees * M_PI / 180.0;
    cairo_move_to(cr, cx - 3.0 * std::cos(a), cy - 3.0 * std::sin(a));
    cairo_line_to(cr, cx + 3.0 * std::cos(a), cy + 3.0 * std::sin(a));
    cairo_set_line_width(cr, 1.1);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.06, 0.9);
    cairo_stroke(cr);
}

void bracket(cairo_t* cr, double x, double top, double bottom, double direction) {
    cairo_move_to(cr, x + 3.0 * direction, top);
    cairo_line_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
    cairo_line_to(cr, x + 3.0 * direction, bottom);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    setColour(cr, palette::yellow);
    cairo_stroke(cr);
}

// The rectangle of the control of that kind and tag in the editor's table, or null.
const CRect* findControl(ControlKind kind, int32_t tag) {
    for (int32_t i = 0; i < kNumControlRows; ++i)
        if (kControlRows[i].kind == kind && kControlRows[i].tag == tag) return &kControlRows[i].rect;
    return nullptr;
}

void drawCaption(cairo_t* cr, const Caption& c, const CRect& r) {
    selectFont(cr, kCaptionSize, true);
    setColour(cr, palette::caption);
    const double centreX = (r.left + r.right) / 2.0;
    switch (c.place) {
        case Place::below:
            drawText(cr, c.text, centreX, r.bottom + 7.0, Align::centre);
            break;
        case Place::leftOf:
            drawText(cr, c.text, r.left - 4.0, (r.top + r.bottom) / 2.0, Align::right);
            break;
        case Place::aboveCentred:
            drawText(cr, c.text, centreX, r.top - 11.0, Align::centre);
            break;
        case Place::flankAbove: {
            const std::string text = c.text;
            const size_t space = text.find(' ');
            const std::string first = text.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
            drawText(cr, first.c_str(), r.left + 1.0, r.top - 12.0, Align::left);
            drawText(cr, rest.c_str(), r.right - 1.0, r.top - 12.0, Align::right);
            break;
        }
    }
}

}  // namespace

bool drawBackground(cairo_t* cr, int width, int height) {
    brushedMetal(cr);

    // Bevelled edge of the whole panel.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, 1.5, height - 1.5);
    cairo_line_to(cr, 1.5, 1.5);
    cairo_line_to(cr, width - 1.5, 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_stroke(cr);

    screw(cr, 8, 8, 30);
    screw(cr, width - 8, 8, 110);
    screw(cr, 8, height - 8, 75);
    screw(cr, width - 8, height - 8, 160);

    // Sections: the two LFO columns either side of the shifter, the delay row below.
    engrave(cr, 162, 26, 162, 262);
    engrave(cr, 389, 26, 389, 262);
    engrave(cr, 16, 266, 535, 266);

    // The wave pictures get yellow brackets; the about hot spot carries the maker's logo.
    const CRect* about = nullptr;
    for (int32_t i = 0; i < kNumControlRows; ++i) {
        const ControlRow& row = kControlRows[i];
        if (row.kind == ControlKind::kWavePicture) {
            const CRect& r = row.rect;
            bracket(cr, r.left - 4.5, r.top - 2.5, r.bottom + 2.5, 1.0);
            bracket(cr, r.right + 4.5, r.top - 2.5, r.bottom + 2.5, -1.0);
        }
        if (row.kind == ControlKind::kSplash) about = &row.rect;
    }
    if (!about) return false;

    for (const Caption& c : kCaptions) {
        const CRect* r = findControl(c.kind, c.tag);
        if (!r) return false;
        drawCaption(cr, c, *r);
    }

    // Title of the shifter section.
    selectFont(cr, 7.0, true);
    setColour(cr, {0.55, 0.57, 0.60});
    drawText(cr, "FREQUENCY SHIFT", width / 2.0, 14, Align::centre);
    // Title of the delay row, in the gap between its two halves.
    drawText(cr, "FEEDBACK", width / 2.0, 318, Align::centre);
    drawText(cr, "DELAY", width / 2.0, 329, Align::centre);

    // The maker's logo, where the about hot spot is.
    const double makerMid = (about->top + about->bottom) / 2.0;
    drawMakerEmblem(cr, about->left + 13.0, makerMid, 10.5);
    selectFont(cr, 12.5, true);
    setColour(cr, palette::caption);
    drawText(cr, "Qel Plugins", about->left + 31.0, makerMid, Align::left);

    // The product logo, the same size as the maker's, mirrored on the right.
    const double productMid = kProductLogoLeft + about->width() / 2.0;
    selectFont(cr, 25.0, true);
    setColour(cr, palette::yellow);
    drawText(cr, "Kelto", productMid, about->top + 14.0, Align::centre);
    selectFont(cr, 6.5, true);
    setColour(cr, {0.55, 0.57, 0.60});
    drawText(cr, "STEREO FREQUENCY SHIFTER", productMid, about->top + 31.0, Align::centre);
    return true;
}
