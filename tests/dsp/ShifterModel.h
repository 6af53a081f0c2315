// An independent, deliberately plain model of the shifter's arithmetic, written from the signal-path
// description, for bit-for-bit comparison with the built module (LFO amounts at zero).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace model {

// Shifts the frequency of a stereo signal in double precision, with feedback through a tempo-sized
// delay. Stage is a first-order allpass, chained into a notch network and two six-stage paths that
// a rotating phase combines. set() turns parameters into targets, process() cuts a block into
// pieces of up to 16 frames and ramps towards those targets, and frame() carries a sample pair
// through the loop. Call resume() before process(), since it sizes the rings and derives the
// coefficients. Reordering the arithmetic can change the last bit.
struct Stage {
    double lastIn = 0.0;
    double lastOut = 0.0;
    double run(double in, double k) {
        double out = in - lastOut;
        out = out * k;
        out = out + lastIn;
        lastIn = in;
        lastOut = out;
        return out;
    }
};

struct TimeInfo {
    bool tempoValid = false;
    double tempo = 120.0;
};

class Shifter {
public:
    // Two pairs of 256-entry tables cover 65536 angles: sc and cc step by 1/256 turn, sf and cf by
    // 1/65536 turn. frame() joins a coarse and a fine entry with the angle-sum formulas.
    explicit Shifter(float rate) : hostRate(rate) {
        for (int i = 0; i < 256; ++i) {
            double x = (double)i * 6.283185307179586 * 0.00390625;
            sc[i] = std::sin(x);
            cc[i] = std::cos(x);
            double y = x * 0.00390625;
            sf[i] = std::sin(y);
            cf[i] = std::cos(y);
        }
        // The values a fresh program holds.
        for (int i = 0; i < 23; ++i) set(i, 0.0f);
        set(0, 0.5f);
        set(1, 1.0f);
    }

    // The parameter conversions the engine's targets come from.
    void set(int index, float x) {
        static const double beats[24] = {1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 3.0 / 4,
                                         1.0,      5.0 / 4,  4.0 / 3,  3.0 / 2, 7.0 / 4, 2.0,      9.0 / 4, 7.0 / 3,
                                         5.0 / 2,  11.0 / 4, 3.0,      13.0 / 4, 10.0 / 3, 7.0 / 2, 15.0 / 4, 4.0};
        // Kept raw as well, because update() reads indices 1, 21 and 22 straight from here. index
        // must lie in 0 to 22.
        value[index] = x;
        switch (index) {
        case 0: {
            float c = 2.0f * x - 1.0f;
            double d = c;
            freqTarget = d * d * d;
            break;
        }
        case 2: notches = (int)(x * 32.0f + 0.5f); break;
        case 3: fbTarget = 0.7 * (double)x; break;
        case 16: low = x >= 0.5f; break;
        case 17: invTarget = x > 0.5f ? -1.0 : 1.0; break;
        case 18: lock = x >= 0.5f; break;
        case 19:
        case 20: beatsOf[index - 19] = beats[(int)(x * 23.0f + 0.5f)]; break;
        default: break;
        }
    }

    // Clears the filters, rings and ramps but leaves phase, counter and offset as they stand.
    // After a later resume the steps therefore stay zero, and the dry input passes, until counter
    // next reaches a multiple of 256.
    void resume() {
        double rate = hostRate;
        double c = 1.0 / rate;
        pf = c * 4294967296.0;
        static const double poles[12] = {17.0070118324, 129.176006747, 525.775375777, 2109.1757725,
                                         8464.59100801, 37626.4373851, 59.017959598,  262.343406961,
                                         1052.8560833,  4223.57758439, 17190.3897372, 130538.424375};
        // At 44100 Hz the first constant gives -0.999229; one above the rate, such as the last,
        // turns the coefficient positive.
        for (int k = 0; k < 12; ++k) coef[k] = -((1.0 - poles[k] * c) / (poles[k] * c + 1.0));
        tapOn = tapOff = 0;
        for (int ch = 0; ch < 2; ++ch) len[ch] = lenNext[ch] = 0;
        pos = 0;
        ringSize = 4 * (int)rate;
        tapMix = 0.0;
        step10ms = c * 100.0;
        for (int ch = 0; ch < 2; ++ch) {
            lenMix[ch] = 0.0;
            ring[ch].assign(ringSize, 0.0);
            for (auto& s : pathA[ch]) s = Stage{};
            for (auto& s : pathB[ch]) s = Stage{};
            for (auto& s : notch[ch]) s = Stage{};
            dOut[ch] = 0.0;
            wet[ch] = 0.0;
        }
        inv = dmix = xfade = mix = fb = freq = 0.0;
        invD = dmixD = xfadeD = mixD = fbD = freqD = 0.0;
    }

    void suspend() { phase[0] = phase[1] = 0; }

    void process(const float* inL, const float* inR, float* outL, float* outR, int frames, const TimeInfo& time) {
        int done = 0;
        while (done < frames) {
            // A short rest still counts as a whole piece: 40 frames make 16, 16 and 8. Ramps and
            // counter move per piece, so the block size affects the result.
            int n = frames - done < 16 ? frames - done : 16;
            if ((counter & 255u) == 0) update(time);
            freq += freqD;
            counter += 1;
            mix += mixD;
            fb += fbD;
            xfade += xfadeD;
            dmix += dmixD;
            inv += invD;
            // Negative for a downward shift; the later cast to unsigned wraps it into a backward
            // turn. At 44100 Hz, -625 Hz gives -60869717 of the 2^32 units in a turn.
            int32_t inc = (int32_t)(freq * pf * (low ? 10.0 : 5000.0));
            for (int i = done; i < done + n; ++i) frame(inL[i], inR[i], outL[i], outR[i], inc);
            offset = -offset;
            done += n;
        }
    }

    int32_t delayTarget(int ch) const { return lenNext[ch]; }

private:
    void update(const TimeInfo& time) {
        freqD = (freqTarget - freq) * 0.00390625;
        invD = (invTarget - inv) * 0.00390625;
        mixD = ((double)value[1] - mix) * 0.00390625;
        fbD = (fbTarget - fb) * 0.00390625;
        xfadeD = ((double)value[22] - xfade) * 0.00390625;
        dmixD = ((double)value[21] - dmix) * 0.00390625;
        if (time.tempoValid && time.tempo > 0.0) {
            double bps = time.tempo * 0.0166666666666666;
            for (int ch = 0; ch < 2; ++ch) {
                // A running fade reads at lenNext, so moving it now would make the delay jump; the
                // new length waits for a later update.
                if (lenMix[ch] != 0.0) continue;
                double want = (hostRate / bps) * beatsOf[ch];
                long long w = (long long)want;
                // Clamped while still long long, since a very slow tempo exceeds int. A delay of
                // ringSize would land on the slot just written and act as no delay.
                if (w > ringSize - 1) w = ringSize - 1;
                lenNext[ch] = (int)w;
            }
        }
        if (tapMix == 0.0) tapOn = notches;
    }

    void frame(float inLeft, float inRight, float& outLeft, float& outRight, int32_t inc) {
        pos = pos % ringSize;
        phase[0] = phase[0] + (uint32_t)inc;
        phase[1] = lock ? phase[0] : phase[1] + (uint32_t)inc;

        double x[2] = {inLeft, inRight};
        double v[2];
        for (int ch = 0; ch < 2; ++ch) {
            int other = 1 - ch;
            double crossed = (dOut[other] - dOut[ch]) * xfade + dOut[ch];
            double blend = (crossed - wet[ch]) * dmix + wet[ch];
            v[ch] = blend * fb + x[ch];
            v[ch] = v[ch] + offset;
        }
        // wet still holds the previous frame's result here, so the wet signal lags the dry one by
        // a frame.
        outLeft = (float)((wet[0] - x[0]) * mix + x[0]);
        outRight = (float)((wet[1] - x[1]) * mix + x[1]);

        double u[2] = {v[0], v[1]};
        // With both taps at 0 the network is bypassed: u equals v and the average below returns it
        // unchanged. Otherwise tap n is the output of n + 1 stages, and the 33 stages run whatever
        // the tap, so their history is current when it moves.
        if (tapOn != 0 || tapOff != 0) {
            double taps[2][33];
            for (int ch = 0; ch < 2; ++ch) {
                double s = v[ch];
                for (int k = 0; k < 33; ++k) taps[ch][k] = s = notch[ch][k].run(s, coef[8]);
            }
            if (tapOn != tapOff) {
                if (tapMix < 1.0) {
                    tapMix += step10ms;
                } else {
                    tapMix = 0.0;
                    tapOff = tapOn;
                }
            }
            for (int ch = 0; ch < 2; ++ch)
                u[ch] = taps[ch][tapOff] + (taps[ch][tapOn] - taps[ch][tapOff]) * tapMix;
        }
        for (int ch = 0; ch < 2; ++ch) u[ch] = (u[ch] + v[ch]) * 0.5;

        for (int ch = 0; ch < 2; ++ch) {
            double a = u[ch];
            double b = u[ch];
            for (int k = 0; k < 6; ++k) a = pathA[ch][k].run(a, coef[k]);
            for (int k = 0; k < 6; ++k) b = pathB[ch][k].run(b, coef[6 + k]);
            // The top byte picks the coarse angle, the next byte the fine one, and the low 16 bits
            // are dropped: 0x40000000 gives hi 64, a quarter turn.
            unsigned hi = phase[ch] >> 24;
            unsigned lo = (phase[ch] >> 16) & 255;
            double cs = cc[hi] * cf[lo] - sc[hi] * sf[lo];
            double sn = sc[hi] * cf[lo] + cc[hi] * sf[lo];
            wet[ch] = ch == 0 ? cs * a + sn * b : cs * a + (sn * b) * inv;

            // Written before the reads below, so a length of 0 returns the current wet sample.
            ring[ch][pos] = wet[ch];
            if (lenNext[ch] != len[ch]) {
                if (lenMix[ch] < 1.0) {
                    lenMix[ch] += step10ms;
                } else {
                    lenMix[ch] = 0.0;
                    len[ch] = lenNext[ch];
                }
            }
            double older = ring[ch][(pos - len[ch] + ringSize) % ringSize];
            double newer = ring[ch][(pos - lenNext[ch] + ringSize) % ringSize];
            dOut[ch] = (newer - older) * lenMix[ch] + older;
        }
        pos += 1;
    }

    float hostRate;
    double sc[256], cc[256], sf[256], cf[256];
    float value[23] = {};
    double freqTarget = 0.0, fbTarget = 0.0, invTarget = 1.0;
    int notches = 0;
    bool low = false, lock = false;
    double beatsOf[2] = {1.0 / 64, 1.0 / 64};

    double pf = 0.0, coef[12] = {}, step10ms = 0.0;
    int ringSize = 0, pos = 0;
    int tapOn = 0, tapOff = 0;
    double tapMix = 0.0;
    int len[2] = {}, lenNext[2] = {};
    double lenMix[2] = {};
    std::vector<double> ring[2];
    Stage pathA[2][6], pathB[2][6], notch[2][33];
    double dOut[2] = {}, wet[2] = {};
    uint32_t phase[2] = {};
    uint32_t counter = 0;
    // Added to the feedback sum and negated after each piece, so silence reaches the filters as a
    // tiny alternating value.
    double offset = 1.0e-18;
    double freq = 0, freqD = 0, mix = 0, mixD = 0, fb = 0, fbD = 0, inv = 0, invD = 0;
    double xfade = 0, xfadeD = 0, dmix = 0, dmixD = 0;
};

}  // namespace model
