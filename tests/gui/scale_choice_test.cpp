// Where the frame's scale comes from, in order, and how bad values are passed over; and the
// mapping of logical rectangles onto window pixels at each scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui/GuiTypes.h"
#include "gui/ScaleChoice.h"

namespace {

struct ScaleCase {
    const char* name;
    double userChoice;
    double hostScale;
    const char* gdkScale;
    const char* xftDpi;
    double windowDpi;
    double expected;
};

const ScaleCase kScaleCases[] = {
    {"nothing_gives_one", 0, 0, "", "", 0, 1.0},
    // Each source alone.
    {"user_two", 2.0, 0, "", "", 0, 2.0},
    {"user_one_and_a_half", 1.5, 0, "", "", 0, 1.5},
    {"host_two", 0, 2.0, "", "", 0, 2.0},
    {"gdk_two", 0, 0, "2", "", 0, 2.0},
    {"xft_192", 0, 0, "", "192", 0, 2.0},
    {"xft_144", 0, 0, "", "144", 0, 1.5},
    {"xft_96", 0, 0, "", "96", 0, 1.0},
    {"window_dpi_192", 0, 0, "", "", 192, 2.0},
    // The first that applies wins.
    {"user_over_host", 1.0, 2.0, "2", "192", 192, 1.0},
    {"host_over_desktop", 0, 1.5, "2", "96", 0, 1.5},
    {"gdk_over_xft", 0, 0, "1", "192", 0, 1.0},
    {"xft_over_window", 0, 0, "", "144", 96, 1.5},
    // Rounded to the nearest of 1, 1.5 and 2; a tie goes up.
    {"xft_120_is_a_tie", 0, 0, "", "120", 0, 1.5},
    {"xft_119", 0, 0, "", "119", 0, 1.0},
    {"xft_168_is_a_tie", 0, 0, "", "168", 0, 2.0},
    {"xft_167", 0, 0, "", "167", 0, 1.5},
    {"xft_72_below_one", 0, 0, "", "72", 0, 1.0},
    {"gdk_three_above_two", 0, 0, "3", "", 0, 2.0},
    {"host_1_25", 0, 1.25, "", "", 0, 1.5},
    {"host_0_5", 0, 0.5, "", "", 0, 1.0},
    {"gdk_decimal", 0, 0, "1.5", "", 0, 1.5},
    {"xft_decimal_with_blanks", 0, 0, "", " 192.0 ", 0, 2.0},
    // Bad values fall through to the next source.
    {"user_not_a_scale", 1.25, 0, "2", "", 0, 2.0},
    {"user_negative", -2.0, 0, "2", "", 0, 2.0},
    {"user_nan", NAN, 1.5, "", "", 0, 1.5},
    {"host_negative", 0, -1.0, "2", "", 0, 2.0},
    {"host_huge", 0, 1e9, "2", "", 0, 2.0},
    {"host_nan", 0, NAN, "", "192", 0, 2.0},
    {"host_infinite", 0, INFINITY, "1.5", "", 0, 1.5},
    {"gdk_zero", 0, 0, "0", "192", 0, 2.0},
    {"gdk_letters", 0, 0, "abc", "144", 0, 1.5},
    {"gdk_number_then_letters", 0, 0, "2x", "96", 0, 1.0},
    {"gdk_huge", 0, 0, "100000", "144", 0, 1.5},
    {"gdk_overflow", 0, 0, "1e999", "192", 0, 2.0},
    {"gdk_negative", 0, 0, "-2", "", 0, 1.0},
    {"gdk_nan_text", 0, 0, "nan", "192", 0, 2.0},
    {"gdk_blank", 0, 0, "  ", "144", 0, 1.5},
    {"xft_negative", 0, 0, "", "-192", 192, 2.0},
    {"xft_zero", 0, 0, "", "0", 0, 1.0},
    {"xft_huge", 0, 0, "", "99999", 0, 1.0},
    {"xft_letters", 0, 0, "", "high", 144, 1.5},
    {"window_dpi_negative", 0, 0, "", "", -192, 1.0},
    {"window_dpi_huge", 0, 0, "", "", 1e7, 1.0},
};

TEST(ScaleChoice, SourcesInTheirOrder) {
    for (const ScaleCase& c : kScaleCases) {
        DesktopScale desktop;
        desktop.gdkScale = c.gdkScale;
        desktop.xftDpi = c.xftDpi;
        desktop.windowDpi = c.windowDpi;
        EXPECT_EQ(chooseScale(c.userChoice, c.hostScale, desktop), c.expected) << c.name;
    }
}

struct PixelCase {
    CRect logical;
    double scale;
    CRect pixels;
};

// Half pixels round up everywhere, so an even width keeps its exact scaled width wherever it lies.
TEST(ScaleChoice, LogicalRectanglesOnWindowPixels) {
    const PixelCase cases[] = {
        {{243, 51, 309, 117}, 1.0, {243, 51, 309, 117}},
        {{243, 51, 309, 117}, 2.0, {486, 102, 618, 234}},
        {{243, 51, 309, 117}, 1.5, {365, 77, 464, 176}},
        {{0, 0, 552, 372}, 1.5, {0, 0, 828, 558}},
        {{-66, 0, 0, 66}, 1.5, {-99, 0, 0, 99}},
        {{-33, 0, 33, 66}, 1.5, {-49, 0, 50, 99}},
    };
    for (const PixelCase& c : cases) EXPECT_EQ(toPixels(c.logical, c.scale), c.pixels) << c.scale;
}

}  // namespace
