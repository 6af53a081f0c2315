// Formatting of the LFO shape names.
#include "params/WaveNames.h"

#include <cstdio>

// Turns a combined wave index into its name, from the fixed table below 64 and from the numbered
// pattern families above.
bool formatWaveName(int32_t index, char* text, size_t size) {
    if (!text || size == 0) return false;
    if (index >= 0 && index < kNumNamedWaves) {
        std::snprintf(text, size, "%s", waveNames[index]);
        return true;
    }
    for (const PatternNameForm& form : patternNameForms) {
        if (index >= form.first && index <= form.last) {
            // Index 81 lies in 80-83, giving "FIFTH 2".
            std::snprintf(text, size, form.format, static_cast<int>(index - form.first + 1));
            return true;
        }
    }
    return false;
}
