// The four 256-entry sine and cosine tables and the angle-sum lookup of a 32-bit phase, shared by
// the engine's shift oscillators and the LFOs.
#pragma once

#include <cstdint>

struct TrigTables {
    double sinCoarse[256];
    double cosCoarse[256];
    double sinFine[256];
    double cosFine[256];
};

// Built once, by the effect's constructor.
void buildTrigTables(TrigTables& tables);

// cos and sin of 2*pi*(p >> 16)/65536: the top 8 bits pick the coarse angle, the next 8 the fine
// one; the low 16 bits are not used.
inline void lookupCosSin(const TrigTables& t, uint32_t p, double& cosTheta, double& sinTheta) {
    const uint32_t c = p >> 24;
    const uint32_t f = (p >> 16) & 255u;
    cosTheta = t.cosCoarse[c] * t.cosFine[f] - t.sinCoarse[c] * t.sinFine[f];
    sinTheta = t.sinCoarse[c] * t.cosFine[f] + t.cosCoarse[c] * t.sinFine[f];
}
