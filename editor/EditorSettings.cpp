// Reading and writing of the editor's settings file, in the per-user folder of the controller file.
#include "editor/EditorSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/GuiTypes.h"
#include "platform/userdata/UserData.h"

namespace editor_settings {

namespace {

// An array rather than a pointer, so that sizeof minus the terminating null gives the key's
// length, 6.
constexpr char kScaleKey[] = "scale=";

// One of the toolkit's scales written as a plain number; 0 for any other text.
double scaleValue(const std::string& text) {
    if (text.empty() || text.size() > 16) return 0.0;
    // strtod alone would also take leading spaces, signs, exponents, hexadecimal, "inf" and "nan".
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '.') return 0.0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Several dots pass the character test, but strtod stops early on text such as "1.5.2" and
    // leaves end on the rest, which rejects it.
    if (!end || *end) return 0.0;
    return isToolkitScale(value) ? value : 0.0;
}

std::string settingsFile() {
    const std::string folder = userdata::folder();
    if (folder.empty()) return {};
    return userdata::fileNamed(folder, kFileName);
}

}  // namespace

// The text needs no terminating null; size alone bounds it. A later scale line replaces an earlier
// one even when it is damaged: "scale=2" followed by "scale=x" gives 0.
double parseScale(const char* text, size_t size) {
    if (!text) return 0.0;
    double found = 0.0;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        std::string line(text + start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();  // written by a Windows editor
        // A line shorter than the key simply compares unequal, so empty lines need no test of
        // their own.
        if (line.compare(0, sizeof kScaleKey - 1, kScaleKey) == 0) found = scaleValue(line.substr(sizeof kScaleKey - 1));
        // Steps over the newline. After a last line without one, start passes size and the loop
        // ends.
        start = end + 1;
    }
    return found;
}

// %g drops trailing zeros, so 2.0 is written as "scale=2".
std::string formatScale(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%g\n", kScaleKey, scale);
    return text;
}

double readScale() {
    const std::string path = settingsFile();
    if (path.empty()) return 0.0;
    char bytes[kLargestFile];
    const long count = userdata::readFile(path, reinterpret_cast<uint8_t*>(bytes), sizeof bytes);
    // Covers a failed read and an empty file alike.
    if (count <= 0) return 0.0;
    return parseScale(bytes, static_cast<size_t>(count));
}

// The scale is checked before the disk is touched, and folders are created only here, not on
// reading. The editor ignores the result: its userChoice still holds the scale when the file
// cannot be written.
bool writeScale(double scale) {
    if (!isToolkitScale(scale)) return false;
    const std::string folder = userdata::folder();
    if (folder.empty() || !userdata::makeFolders(folder)) return false;
    const std::string path = userdata::fileNamed(folder, kFileName);
    if (path.empty()) return false;
    const std::string text = formatScale(scale);
    return userdata::replaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace editor_settings
