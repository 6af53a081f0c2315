// The order of the scale's sources and the checks that pass over a bad value.
#include "gui/ScaleChoice.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "gui/GuiTypes.h"

namespace {

constexpr double kLargestFactor = 16.0;
constexpr double kLargestDpi = 96.0 * kLargestFactor;

// A whole text that is a finite number (surrounding blanks allowed); NaN for anything else.
double numberIn(const std::string& text) {
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    if (!*start) return NAN;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(start, &end);
    if (end == start || errno == ERANGE) return NAN;
    while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
    if (*end) return NAN;
    return std::isfinite(value) ? value : NAN;
}

bool inRange(double value, double largest) { return value > 0.0 && value <= largest; }

}  // namespace

double nearestScale(double factor) {
    if (!(factor >= 1.25)) return 1.0;  // NaN too
    if (factor < 1.75) return 1.5;
    return 2.0;
}

double chooseScale(double userChoice, double hostScale, const DesktopScale& desktop) {
    if (isToolkitScale(userChoice)) return userChoice;
    if (inRange(hostScale, kLargestFactor)) return nearestScale(hostScale);
    const double gdk = numberIn(desktop.gdkScale);
    if (inRange(gdk, kLargestFactor)) return nearestScale(gdk);
    const double dpi = numberIn(desktop.xftDpi);
    if (inRange(dpi, kLargestDpi)) return nearestScale(dpi / 96.0);
    if (inRange(desktop.windowDpi, kLargestDpi)) return nearestScale(desktop.windowDpi / 96.0);
    return 1.0;
}
