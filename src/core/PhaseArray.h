#pragma once
// The phases of the current spectrum (SpPhase), taken when something first reads them.
//
// The phase of every bin costs an arctangent, and only the Phase window and the phase
// references read them. So the engine hands the array the bins of a spectrum and the function
// that turns them into phases, and the array computes them at its first read: a trace step that
// nothing reads the phases of costs a copy of the bins instead. Every read gives the values the
// function gives for those bins, which are the values it would have given at the step.
//
// Reading (the conversion to the vector, size, [], data, begin/end) works as on the vector it
// holds. Writing the array anew (assign, =, overwrite) forgets bins still waiting; editing it
// in place (edit, the non-const [] and data) computes them first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tq {

class PhaseArray {
public:
    // The phases of bins re[1..n], im[1..n] into out[1..n]; out[0] and beyond n are left.
    using Compute = void (*)(const float* re, const float* im, float* out, int32_t n);

    PhaseArray() = default;
    PhaseArray(std::initializer_list<float> v) : v_(v) {}
    PhaseArray(std::vector<float> v) : v_(std::move(v)) {}
    PhaseArray& operator=(std::initializer_list<float> v) {
        forget();
        v_ = v;
        return *this;
    }
    PhaseArray& operator=(std::vector<float> v) {
        forget();
        v_ = std::move(v);
        return *this;
    }

    // ---- reading ----
    const std::vector<float>& values() const {
        settle();
        return v_;
    }
    operator const std::vector<float>&() const { return values(); }
    size_t size() const { return v_.size(); }
    bool empty() const { return v_.empty(); }
    float operator[](size_t i) const { return values()[i]; }
    const float* data() const { return values().data(); }
    std::vector<float>::const_iterator begin() const { return values().begin(); }
    std::vector<float>::const_iterator end() const { return values().end(); }

    // ---- writing ----
    void assign(size_t n, float v) {
        forget();
        v_.assign(n, v);
    }
    // The vector itself, with every phase computed.
    std::vector<float>& edit() {
        settle();
        return v_;
    }
    // The vector itself, to be written anew: phases still waiting are forgotten, not computed
    // (the elements keep what they held before).
    std::vector<float>& overwrite() {
        forget();
        return v_;
    }
    float& operator[](size_t i) { return edit()[i]; }
    float* data() { return edit().data(); }

    // Elements 1..n become the phases of bins re[1..n], im[1..n] (by `compute`, at the first
    // read); the array is made at least n + 1 long, its other elements are kept.
    void computeLater(const float* re, const float* im, int32_t n, Compute compute) {
        forget();
        if (n < 1 || !compute) return;
        if (v_.size() < size_t(n) + 1) v_.resize(size_t(n) + 1, 0.0f);
        re_.resize(size_t(n) + 1);
        im_.resize(size_t(n) + 1);
        std::copy(re + 1, re + 1 + n, re_.begin() + 1);
        std::copy(im + 1, im + 1 + n, im_.begin() + 1);
        pending_ = n;
        compute_ = compute;
    }

    // Whether phases are still to be computed (for tests).
    bool waiting() const { return pending_ > 0; }

private:
    void forget() { pending_ = 0; }
    void settle() const {
        if (pending_ < 1) return;
        const int32_t n = pending_;
        pending_ = 0;
        compute_(re_.data(), im_.data(), v_.data(), n);
    }

    mutable std::vector<float> v_;
    std::vector<float> re_, im_;   // the bins waiting, at positions 1..pending_
    mutable int32_t pending_ = 0;
    Compute compute_ = nullptr;
};

} // namespace tq
