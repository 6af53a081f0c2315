// The pictures of the controls: knobs, ring buttons, slider parts, display faces, range selector,
// the invisible face and the about picture.
#include <cmath>

#include "tools/artwork/Draw.h"
#include "tools/artwork/Pictures.h"

namespace {

constexpr double kPi = M_PI;

// Cairo measures arc angles from three o'clock, clockwise on screen, while polar starts at twelve.
// An arc from radians(200) to radians(340) therefore covers the top, around 270.
double radians(double degrees) { return degrees * kPi / 180.0; }

// A point at `radius` from the centre, `degrees` clockwise from twelve o'clock.
void polar(double cx, double cy, double radius, double degrees, double& x, double& y) {
    // Cairo's y axis points down, hence the minus on the cosine: 0 degrees gives (cx, cy - radius)
    // and 90 degrees gives (cx + radius, cy).
    x = cx + radius * std::sin(radians(degrees));
    y = cy - radius * std::cos(radians(degrees));
}

// One knob of size s with its top-left corner at (x0, 0), pointer at `degrees`. Only the pointer
// is bright: everything else stays in the greys, so the pointer is what the eye (and a test) finds.
void drawKnobFrame(cairo_t* cr, double x0, double s, double degrees) {
    // Every radius follows from s, so one routine serves both knob sizes. For s = 40, outer is 20,
    // body 14.8 and the cap further down 11.84.
    const double cx = x0 + s / 2.0;
    const double cy = s / 2.0;
    const double outer = s / 2.0;
    const double body = outer * 0.74;

    // Scale: eleven ticks over the 270 degrees of travel, the ends and the centre longer.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i <= 10; ++i) {
        // Tick 0 lies at -135 degrees, tick 5 at 0 and tick 10 at 135, the same range
        // drawKnobStrip gives the pointer. The angle ignores `degrees`, so the scale stands still
        // while the knob turns.
        const double a = -135.0 + 27.0 * i;
        const bool major = i == 0 || i == 5 || i == 10;
        double x1, y1, x2, y2;
        polar(cx, cy, outer * (major ? 0.80 : 0.84), a, x1, y1);
        polar(cx, cy, outer * 0.95, a, x2, y2);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_set_line_width(cr, major ? 1.4 : 1.0);
        setColour(cr, {0.50, 0.52, 0.56}, major ? 0.95 : 0.75);
        // Stroked inside the loop because width and colour differ between long and short ticks;
        // the stroke also clears the path for the next one.
        cairo_stroke(cr);
    }

    // Drop shadow.
    cairo_arc(cr, cx, cy + s * 0.025, body + 1.2, 0, 2 * kPi);
    // Painted before the skirt, which hides all but its rim. For s = 40 the centre drops by 1 and
    // the radius grows by 1.2, so 0.2 shows at the top and 2.2 at the bottom.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);

    // Skirt: a dark ring, lit from the top.
    cairo_pattern_t* skirt = cairo_pattern_create_linear(0, cy - body, 0, cy + body);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.30, 0.31, 0.34);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.07, 0.07, 0.08);
    cairo_arc(cr, cx, cy, body, 0, 2 * kPi);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source, so ours can be
    // dropped as soon as the fill is done. The other gradients here are released the same way.
    cairo_pattern_destroy(skirt);

    // Knurled edge: fine radial lines around the skirt turn with the knob.
    const int ridges = s > 60 ? 36 : 28;
    for (int i = 0; i < ridges; ++i) {
        // Starting from `degrees` is what turns the ridges with the pointer. With 36 ridges they
        // stand 10 degrees apart.
        const double a = degrees + 360.0 * i / ridges;
        double x1, y1, x2, y2;
        polar(cx, cy, body * 0.86, a, x1, y1);
        polar(cx, cy, body * 0.99, a, x2, y2);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
    }
    // All ridges share one width and colour, so the loop only collects segments and a single
    // stroke draws them.
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_stroke(cr);

    // Cap: brushed metal in a radial light from the upper left.
    const double cap = body * 0.80;
    cairo_pattern_t* metal =
        cairo_pattern_create_radial(cx - cap * 0.35, cy - cap * 0.45, cap * 0.1, cx, cy, cap * 1.05);
    cairo_pattern_add_color_stop_rgb(metal, 0, 0.56, 0.57, 0.60);
    cairo_pattern_add_color_stop_rgb(metal, 0.55, 0.34, 0.35, 0.38);
    cairo_pattern_add_color_stop_rgb(metal, 1, 0.20, 0.21, 0.23);
    cairo_arc(cr, cx, cy, cap, 0, 2 * kPi);
    cairo_set_source(cr, metal);
    // The fill keeps the circle as the current path, so the dark outline below follows the same
    // edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(metal);
    cairo_set_line_width(cr, 0.9);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);

    // Rim light on the upper edge of the cap.
    cairo_arc(cr, cx, cy, cap - 0.6, radians(200), radians(340));
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0.75, 0.76, 0.78, 0.45);
    cairo_stroke(cr);

    // Pointer: from inside the cap to the skirt's edge, cream white.
    double px1, py1, px2, py2;
    // The cap ends at 0.80 of body, so a pointer running from 0.30 to 0.95 crosses its edge and
    // reaches onto the skirt.
    polar(cx, cy, body * 0.30, degrees, px1, py1);
    polar(cx, cy, body * 0.95, degrees, px2, py2);
    cairo_move_to(cr, px1, py1);
    cairo_line_to(cr, px2, py2);
    cairo_set_line_width(cr, s > 60 ? 3.0 : 2.4);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    // The path is kept so the cream line can go over the dark one. The dark stroke is 1.0 wider on
    // large knobs and 0.8 on small ones, leaving an outline of 0.5 or 0.4 on each side.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s > 60 ? 2.0 : 1.6);
    cairo_set_source_rgb(cr, 1.0, 0.96, 0.84);
    cairo_stroke(cr);
}

// Lays square frames side by side, each as wide as the picture is high. Both ends of the travel
// get a frame, so the divisor is frames - 1 and the strip needs at least two. With 31 frames the
// step is 9 degrees and frame 15 points straight up.
void drawKnobStrip(cairo_t* cr, int width, int height) {
    const int frames = width / height;
    for (int k = 0; k < frames; ++k) {
        const double degrees = -135.0 + 270.0 * k / (frames - 1);
        drawKnobFrame(cr, static_cast<double>(k) * height, height, degrees);
    }
}

// A square recessed well, the seat of the ring buttons and the slider.
void drawWell(cairo_t* cr, double x, double y, double w, double h) {
    // The rounded well leaves its corners free, so the full rectangle is first filled with the
    // panel colour to make them match the panel around the control.
    cairo_rectangle(cr, x, y, w, h);
    setColour(cr, palette::panel);
    cairo_fill(cr);
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp
    // instead of smeared over two rows.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.065, 0.067, 0.074);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.115, 0.119, 0.130);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, palette::engravingLight, 0.9);
    cairo_stroke(cr);
}

// Two 24 x 24 frames, upper off (dim ring), lower on (bright ring with a glow).
void drawRingToggle(cairo_t* cr, int width, int height, Rgb dim, Rgb bright) {
    // For a 24 x 48 picture frame is 24, and the two rings are centred at y = 12 and y = 36.
    const double frame = height / 2.0;
    for (int on = 0; on < 2; ++on) {
        const double top = on * frame;
        const double cx = width / 2.0;
        const double cy = top + frame / 2.0;
        drawWell(cr, 0, top, width, frame);
        if (on) {
            // The glow fades to nothing at radius 11.5, inside the 12 of half a frame, so it can't
            // spill into the upper picture. It goes down before the ring, which must stay crisp on
            // top.
            cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 3, cx, cy, 11.5);
            cairo_pattern_add_color_stop_rgba(glow, 0, bright.r, bright.g, bright.b, 0.35);
            cairo_pattern_add_color_stop_rgba(glow, 1, bright.r, bright.g, bright.b, 0.0);
            cairo_rectangle(cr, 1, top + 1, width - 2, frame - 2);
            cairo_set_source(cr, glow);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        }
        // A stroke of 3 on radius 7 covers 5.5 to 8.5. The cap of radius 4.2 leaves a gap of 1.3
        // in which the well shows through.
        cairo_arc(cr, cx, cy, 7.0, 0, 2 * kPi);
        cairo_set_line_width(cr, 3.0);
        setColour(cr, on ? bright : dim);
        cairo_stroke(cr);
        // A thin highlight on the ring's upper half gives it some depth.
        cairo_arc(cr, cx, cy, 7.0, radians(200), radians(340));
        cairo_set_line_width(cr, 0.8);
        cairo_set_source_rgba(cr, 1, 1, 1, on ? 0.55 : 0.12);
        cairo_stroke(cr);
        // The cap in the middle.
        cairo_arc(cr, cx, cy, 4.2, 0, 2 * kPi);
        setColour(cr, {0.16, 0.165, 0.18});
        cairo_fill(cr);
    }
}

}  // namespace

// Both knob pictures come from the same strip code; the height alone decides the frame size, the
// number of ridges and the pointer's width.
bool drawLargeKnob(cairo_t* cr, int width, int height) {
    drawKnobStrip(cr, width, height);
    return true;
}
bool drawSmallKnob(cairo_t* cr, int width, int height) {
    drawKnobStrip(cr, width, height);
    return true;
}

bool drawYellowToggle(cairo_t* cr, int width, int height) {
    drawRingToggle(cr, width, height, palette::yellowDim, palette::yellow);
    return true;
}

bool drawRedToggle(cairo_t* cr, int width, int height) {
    drawRingToggle(cr, width, height, palette::redDim, palette::red);
    return true;
}

bool drawSliderHandle(cairo_t* cr, int width, int height) {
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // The shadow reaches 10.6 below the centre but only 8.6 above it, so the ball of radius 9
    // hides its upper edge.
    cairo_arc(cr, cx, cy + 1.0, 9.6, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_pattern_t* ball = cairo_pattern_create_radial(cx - 3.2, cy - 3.6, 0.8, cx, cy, 9.5);
    cairo_pattern_add_color_stop_rgb(ball, 0, 0.93, 0.94, 0.95);
    cairo_pattern_add_color_stop_rgb(ball, 0.45, 0.62, 0.63, 0.66);
    cairo_pattern_add_color_stop_rgb(ball, 1, 0.24, 0.25, 0.27);
    cairo_arc(cr, cx, cy, 9.0, 0, 2 * kPi);
    cairo_set_source(cr, ball);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(ball);
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
    return true;
}

bool drawSliderGroove(cairo_t* cr, int width, int height) {
    drawWell(cr, 0, 0, width, height);
    // The handle's centre travels from x = 12 to x = width - 12.
    const double left = 12.0;
    const double right = width - 12.0;
    const double cy = height / 2.0;
    for (int i = 0; i <= 8; ++i) {
        // Rounding and then adding a half centres each tick on a whole pixel column. For width 132
        // the travel is 12 to 120, and tick 4 lands at 66.5.
        const double x = std::round(left + (right - left) * i / 8.0) + 0.5;
        // Ticks 0, 4 and 8, the ends and the middle, are one pixel longer.
        const double len = (i % 4 == 0) ? 3.0 : 2.0;
        cairo_move_to(cr, x, 2.5);
        cairo_line_to(cr, x, 2.5 + len);
        cairo_move_to(cr, x, height - 2.5);
        cairo_line_to(cr, x, height - 2.5 - len);
    }
    cairo_set_line_width(cr, 1.0);
    setColour(cr, {0.42, 0.44, 0.47});
    cairo_stroke(cr);
    // The slot.
    roundedRect(cr, left - 2, cy - 2, right - left + 4, 4, 2);
    // The slot starts 2 before the travel and ends 2 after it with a corner radius of 2, so its
    // round ends are centred on the handle's two extreme positions.
    setColour(cr, {0.02, 0.02, 0.025});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, {0.30, 0.31, 0.33}, 0.8);
    cairo_stroke(cr);
    return true;
}

bool drawDisplayFace(cairo_t* cr, int width, int height) {
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 2.5);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(face, 0, 1.00, 0.87, 0.42);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.90, 0.70, 0.16);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, {0.45, 0.34, 0.05});
    cairo_stroke(cr);
    // A light line just under the top edge; its ends stay 2.5 in, the corner radius, to keep clear
    // of the curves. It reuses the line width set for the outline.
    cairo_move_to(cr, 2.5, 1.5);
    cairo_line_to(cr, width - 2.5, 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_stroke(cr);
    return true;
}

// Leaves the surface as it was handed over and still reports success, since an empty picture is
// the wanted result.
bool drawNothing(cairo_t*, int, int) { return true; }

bool drawRangeSelector(cairo_t* cr, int width, int height) {
    static const char* const faces[2] = {"HIGH", "LOW"};
    const double frame = height / 2.0;
    for (int i = 0; i < 2; ++i) {
        // The upper frame carries HIGH and the lower one LOW, in the order of faces.
        const double top = i * frame;
        roundedRect(cr, 0.5, top + 0.5, width - 1, frame - 1, 2.5);
        setColour(cr, {0.07, 0.072, 0.08});
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.0);
        setColour(cr, palette::yellow, 0.8);
        cairo_stroke(cr);
        selectFont(cr, 8.5, true);
        setColour(cr, palette::yellow);
        drawText(cr, faces[i], width / 2.0, top + frame / 2.0, Align::centre);
    }
    return true;
}

// Every measure scales with radius, so the background can draw it at 10.5 and the about picture at
// 16. It leaves its own colour and line width set in the context, so callers must choose theirs
// again afterwards.
void drawMakerEmblem(cairo_t* cr, double cx, double cy, double radius) {
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    setColour(cr, palette::yellow);
    cairo_set_line_width(cr, radius * 0.18);
    cairo_stroke(cr);
    // Two sine periods inside the ring, the second a little higher in pitch: a shifted wave.
    cairo_save(cr);
    // The ring's stroke reaches inwards to 0.91 of the radius; clipping at 0.82 keeps the wave and
    // its round caps off it.
    cairo_arc(cr, cx, cy, radius * 0.82, 0, 2 * kPi);
    cairo_clip(cr);
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        const double x = cx - radius * 0.8 + 1.6 * radius * t;
        // The phase grows with the square of t and ends at 1.6 turns, so the wave tightens towards
        // the right. The minus makes it rise first, as y points down.
        const double y = cy - radius * 0.38 * std::sin(2 * kPi * (1.0 + 0.6 * t) * t);
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_set_line_width(cr, radius * 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, palette::caption);
    cairo_stroke(cr);
    // Lifts the clip and the round cap. The tail below starts about 0.78 of the radius from the
    // centre and ends near 1.48, so the clip would cut off nearly all of it.
    cairo_restore(cr);
    // The tail of the Q.
    cairo_move_to(cr, cx + radius * 0.55, cy + radius * 0.55);
    cairo_line_to(cr, cx + radius * 1.05, cy + radius * 1.05);
    cairo_set_line_width(cr, radius * 0.2);
    setColour(cr, palette::yellow);
    cairo_stroke(cr);
}

// Only the rounded panel is painted; the corners outside it keep what the surface held. Positions
// are fixed distances from the left and top, and only the rule and the version text follow the
// width.
bool drawAbout(cairo_t* cr, int width, int height) {
    roundedRect(cr, 1, 1, width - 2, height - 2, 10);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(face, 0, 0.20, 0.21, 0.23);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.09, 0.095, 0.105);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 2.0);
    setColour(cr, palette::yellow);
    cairo_stroke(cr);

    // The emblem's tail ends near x = 55, so the name can start at 64; both are centred on y = 40.
    drawMakerEmblem(cr, 38, 40, 16);
    selectFont(cr, 17, true);
    setColour(cr, palette::caption);
    drawText(cr, "Qel Plugins", 64, 40, Align::left);

    cairo_move_to(cr, 18, 66.5);
    cairo_line_to(cr, width - 18, 66.5);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, palette::engravingLight);
    cairo_stroke(cr);

    selectFont(cr, 22, true);
    setColour(cr, palette::yellow);
    drawText(cr, "Kelto", 18, 86, Align::left);
    selectFont(cr, 9, false);
    setColour(cr, palette::caption);
    drawText(cr, "stereo frequency shifter", 18, 104, Align::left);
    selectFont(cr, 10, true);
    // Still in the caption colour set for the tagline: selectFont changes the font, and the text
    // lines up with the product name at y = 86.
    drawText(cr, "version 1.0", width - 18, 86, Align::right);
    return true;
}
