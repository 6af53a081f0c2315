// Builds the sine and cosine tables that the shift oscillators and the LFO sine read.
#include "trig/TrigTables.h"

#include <cmath>

void buildTrigTables(TrigTables& tables) {
    for (int i = 0; i < 256; ++i) {
        const double x = static_cast<double>(i) * 6.283185307179586 * 0.00390625;
        tables.sinCoarse[i] = std::sin(x);
        tables.cosCoarse[i] = std::cos(x);
        const double y = x * 0.00390625;
        tables.sinFine[i] = std::sin(y);
        tables.cosFine[i] = std::cos(y);
    }
}
