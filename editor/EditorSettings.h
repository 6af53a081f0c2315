// The editor's per-user settings file beside the controller file: the scale the user chose.
#pragma once

#include <cstddef>
#include <string>

namespace editor_settings {

// The file's name in the per-user folder (userdata::folder()).
inline constexpr char kFileName[] = "KeltoEditor.txt";
// A settings file is a few short lines; anything longer is not ours and only its start is read.
inline constexpr size_t kLargestFile = 4096;

// The scale of the text's last "scale=" line: exactly 1, 1.5 or 2 ("1.0", "2.00" too); 0 when
// there is no such line or its value is anything else. Other lines are passed over.
double parseScale(const char* text, size_t size);
// The file's text for a scale the user chose: "scale=1.5\n".
std::string formatScale(double scale);

// User-interface thread. The user's choice from the file; 0 when there is no file, no folder for
// it, or its content is damaged (the desktop's scale then applies).
double readScale();
// Replaces the file atomically (a temporary file renamed over it); false when it cannot.
bool writeScale(double scale);

}  // namespace editor_settings
