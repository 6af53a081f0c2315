// Which scale a frame draws at: the user's choice, the host's, the desktop's, in that order.
#pragma once

#include <string>

// What the desktop says about its density, as read (readDesktopScale); empty or 0 where it says nothing.
struct DesktopScale {
    std::string gdkScale;  // the GDK_SCALE environment variable
    std::string xftDpi;    // Xft.dpi of the X server's resource database
    double windowDpi = 0;  // Windows: the DPI of the host's window
};

// The scale of kScales nearest to `factor`: below 1.25 gives 1, from 1.75 on 2, between them 1.5
// (a tie goes to the larger, easier to read). Zero, negative or NaN give 1.
double nearestScale(double factor);

// The first source that gives a sane value decides; a bad one (zero, negative, not a number,
// absurdly large) is passed over for the next:
//   1. `userChoice`, exactly 1, 1.5 or 2 (0 when the user made none);
//   2. `hostScale`, the host's scale factor, above 0 and at most 16;
//   3. GDK_SCALE, a number above 0 and at most 16;
//   4. Xft.dpi / 96, a dpi above 0 and at most 1536;
//   5. the window's DPI / 96 on Windows, above 0 and at most 1536;
// each rounded to nearestScale; otherwise 1.
double chooseScale(double userChoice, double hostScale, const DesktopScale& desktop);

// The platform's reading of the desktop, for the window that will be `parentWindow`'s child (an
// X11 Window id, an HWND, or null before there is one). User-interface thread.
DesktopScale readDesktopScale(void* parentWindow);
