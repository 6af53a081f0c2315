// The peer of the engine benchmarks: Debian's Bode frequency shifter (swh-plugins), loaded through
// its LADSPA interface, two instances for the two channels of a stereo frame.
#pragma once

#include <dlfcn.h>
#include <ladspa.h>

#include <vector>

namespace bench_support {

class BodePeer {
public:
    // `shiftHz` is the peer's "Frequency shift" control; each instance feeds both of its outputs.
    BodePeer(const char* library, double rate, float shiftHz) : shift_(shiftHz) {
        handle_ = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) return;
        auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(handle_, "ladspa_descriptor"));
        descriptor_ = entry ? entry(0) : nullptr;
        if (!descriptor_) return;
        for (auto& instance : instances_) {
            instance = descriptor_->instantiate(descriptor_, static_cast<unsigned long>(rate));
            if (!instance) return;
            if (descriptor_->activate) descriptor_->activate(instance);
        }
        ready_ = true;
    }
    ~BodePeer() {
        for (auto* instance : instances_)
            if (instance) descriptor_->cleanup(instance);
        if (handle_) dlclose(handle_);
    }
    BodePeer(const BodePeer&) = delete;
    BodePeer& operator=(const BodePeer&) = delete;

    bool ready() const { return ready_; }

    // One host block of `frames` frames: the left input through one instance, the right through the other.
    void process(const float* inL, const float* inR, float* outL, float* outR, unsigned long frames) {
        const float* in[2] = {inL, inR};
        float* up[2] = {outL, outR};
        if (down_.size() < frames) down_.resize(frames);
        for (int c = 0; c < 2; ++c) {
            LADSPA_Handle h = instances_[c];
            // Ports: 0 shift, 1 input, 2 down output, 3 up output, 4 latency.
            descriptor_->connect_port(h, 0, &shift_);
            descriptor_->connect_port(h, 1, const_cast<float*>(in[c]));
            descriptor_->connect_port(h, 2, down_.data());
            descriptor_->connect_port(h, 3, up[c]);
            descriptor_->connect_port(h, 4, &latency_);
            descriptor_->run(h, frames);
        }
    }

private:
    void* handle_ = nullptr;
    const LADSPA_Descriptor* descriptor_ = nullptr;
    LADSPA_Handle instances_[2] = {};
    bool ready_ = false;
    float shift_;
    float latency_ = 0.0f;
    std::vector<float> down_;
};

}  // namespace bench_support
