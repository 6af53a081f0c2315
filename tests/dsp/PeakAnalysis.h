// Magnitude spectrum of a stretch of signal (Blackman-Harris window, FFTW) and peak measurements.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dsptest {

class Spectrum {
public:
    // `signal` from `start`, `size` samples (a power of two); bins of rate/size hertz.
    Spectrum(const std::vector<float>& signal, size_t start, size_t size, double rate) : size_(size), rate_(rate) {
        double* in = fftw_alloc_real(size);
        fftw_complex* out = fftw_alloc_complex(size / 2 + 1);
        fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE);
        for (size_t i = 0; i < size; ++i) {
            const double t = 2.0 * 3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(size);
            const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
            in[i] = w * signal[start + i];
        }
        fftw_execute(plan);
        magnitude_.resize(size / 2 + 1);
        for (size_t k = 0; k <= size / 2; ++k) magnitude_[k] = std::hypot(out[k][0], out[k][1]);
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);
    }

    // Frequency of the strongest bin.
    double peakHz() const {
        const auto it = std::max_element(magnitude_.begin() + 1, magnitude_.end());
        return static_cast<double>(it - magnitude_.begin()) * rate_ / static_cast<double>(size_);
    }

    // Strongest magnitude within +-4 bins of `hz` (the window's main lobe is 4 bins wide each side).
    double levelAt(double hz) const {
        const long centre = std::lround(hz * static_cast<double>(size_) / rate_);
        double best = 0.0;
        for (long k = std::max(1L, centre - 4); k <= std::min<long>(static_cast<long>(magnitude_.size()) - 1, centre + 4); ++k)
            best = std::max(best, magnitude_[k]);
        return best;
    }

    double binHz() const { return rate_ / static_cast<double>(size_); }

private:
    size_t size_;
    double rate_;
    std::vector<double> magnitude_;
};

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace dsptest
