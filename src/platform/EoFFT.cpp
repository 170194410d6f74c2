#include "platform/EoFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/WidePass.h"

namespace tq::platform {

namespace {

// The library's planner is not thread-safe (executing plans is): every plan is made and
// destroyed under this lock. It is never destroyed itself, as plans kept in static storage are
// destroyed at exit.
std::mutex& plannerLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// ---- Comparing plans ---------------------------------------------------------------------
//
// A plan describes itself as a tree: "(solver atoms... (child) ...)". The in-place plan of a
// length often runs a child plan into a buffer and copies the buffer back ("dft-buffered",
// whose second child copies and whose third does nothing); the out-of-place plan runs the same
// child straight into the output. Copies change no value, so two plans whose trees are equal
// once each such buffered step is replaced by its child do the same arithmetic.

struct PlanNode {
    std::string head;                 // the solver, with its atoms
    std::vector<PlanNode> kids;
};

class PlanParser {
public:
    explicit PlanParser(const std::string& s) : s_(s) {}

    bool parse(PlanNode& out) {
        skipBlanks();
        return node(out) && (skipBlanks(), pos_ == s_.size());
    }

private:
    void skipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool node(PlanNode& out) {
        if (pos_ >= s_.size() || s_[pos_] != '(' || ++depth_ > 64) return false;
        ++pos_;
        for (;;) {
            skipBlanks();
            if (pos_ >= s_.size()) return false;
            const char c = s_[pos_];
            if (c == ')') {
                ++pos_;
                --depth_;
                return true;
            }
            if (c == '(') {
                out.kids.emplace_back();
                if (!node(out.kids.back())) return false;
                continue;
            }
            // An atom: a quoted text or a run of other characters.
            std::string atom;
            if (c == '"') {
                const size_t end = s_.find('"', pos_ + 1);
                if (end == std::string::npos) return false;
                atom = s_.substr(pos_, end + 1 - pos_);
                pos_ = end + 1;
            } else {
                while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\n' && s_[pos_] != '\t' &&
                       s_[pos_] != '\r' && s_[pos_] != '(' && s_[pos_] != ')')
                    atom += s_[pos_++];
            }
            if (!out.kids.empty()) return false; // atoms come before the children
            if (!out.head.empty()) out.head += ' ';
            out.head += atom;
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
    int depth_ = 0;
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A subtree that only copies: the library's rank-0 transforms.
bool onlyCopies(const PlanNode& n) {
    if (!(n.head == "dft-r2hc-1" || startsWith(n.head, "rdft-rank0-"))) return false;
    for (const PlanNode& k : n.kids)
        if (!onlyCopies(k)) return false;
    return true;
}

std::string canonical(const PlanNode& n) {
    if (startsWith(n.head, "dft-buffered-") && n.kids.size() == 3 && onlyCopies(n.kids[1]) &&
        n.kids[2].head == "dft-nop" && n.kids[2].kids.empty())
        return canonical(n.kids[0]);
    std::string s = "(";
    s += n.head;
    for (const PlanNode& k : n.kids) {
        s += ' ';
        s += canonical(k);
    }
    s += ')';
    return s;
}

std::string planText(fftwf_plan p) {
    char* t = fftwf_sprint_plan(p);
    if (!t) return {};
    std::string s(t);
    std::free(t);
    return s;
}

// The text of a plan with its buffered copies taken out; empty when it cannot be read.
std::string arithmeticOf(const std::string& text) {
    PlanNode root;
    if (!PlanParser(text).parse(root)) return {};
    return canonical(root);
}

struct FftwFree {
    void operator()(fftwf_complex* p) const { fftwf_free(p); }
};
using Buffer = std::unique_ptr<fftwf_complex[], FftwFree>;

Buffer allocate(int32_t n) { return Buffer(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(n)))); }

} // namespace

// One transform of one length and direction: its plan, made on its own aligned buffers and only
// ever executed on them, with the caller's arrays copied in and out. (Executing a plan on
// other arrays is not safe for every length, since their alignment may differ from the buffers
// the plan was made for.)
class Transform {
public:
    Transform(int32_t n, int direction) : n_(n), forward_(direction == kFFTForward) {
        const int sign = forward_ ? FFTW_FORWARD : FFTW_BACKWARD;
        std::lock_guard<std::mutex> lock(plannerLock());
        in_ = allocate(n);
        if (!in_) return;
        // The in-place plan sets the values; the out-of-place one is taken where it does the same
        // arithmetic.
        fftwf_plan inPlace = fftwf_plan_dft_1d(n, in_.get(), in_.get(), sign, FFTW_ESTIMATE);
        if (!inPlace) return;
        reference_ = planText(inPlace);
        Buffer out = allocate(n);
        fftwf_plan outOfPlace = out ? fftwf_plan_dft_1d(n, in_.get(), out.get(), sign, FFTW_ESTIMATE) : nullptr;
        const std::string same = arithmeticOf(reference_);
        if (outOfPlace && !same.empty() && arithmeticOf(planText(outOfPlace)) == same) {
            fftwf_destroy_plan(inPlace);
            plan_ = outOfPlace;
            outBuf_ = std::move(out);
            out_ = outBuf_.get();
        } else {
            if (outOfPlace) fftwf_destroy_plan(outOfPlace);
            plan_ = inPlace;
            out_ = in_.get();
        }
        if (!forward_) return;
        // Real samples of an even length go through a complex transform of half the length, the
        // even samples as its real parts and the odd ones as its imaginary parts, whose result is
        // then split into the transform of the real samples (see runHalves); an odd length goes
        // through the library's real-to-complex transform. Either way the values lie within
        // single-precision rounding of the exact transform (not bit for bit those of the complex
        // one). The library's own real-to-complex plans take that split a pair of bins at a
        // time, which costs more than the half-length transform itself; here it runs a register
        // of bins at a time. Planned on their own arrays, executed only on them.
        if (n % 2 == 0) {
            const int32_t m = n / 2;
            halfIn_ = allocate(m);
            halfOut_ = allocate(m);
            if (halfIn_ && halfOut_)
                halfPlan_ = fftwf_plan_dft_1d(m, halfIn_.get(), halfOut_.get(), FFTW_FORWARD, FFTW_ESTIMATE);
            if (halfPlan_) {
                makeTwiddles();
                reference_ += "\nreal by halves\n";
                reference_ += planText(halfPlan_);
            }
        } else {
            realIn_.reset(fftwf_alloc_real(size_t(n)));
            realOut_ = allocate(n / 2 + 1);
            if (realIn_ && realOut_)
                realPlan_ = fftwf_plan_dft_r2c_1d(n, realIn_.get(), realOut_.get(), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
            if (realPlan_) {
                reference_ += '\n';
                reference_ += planText(realPlan_);
            }
        }
        if (!realPlan_ && !halfPlan_) {
            fftwf_destroy_plan(plan_);
            plan_ = nullptr;
        }
    }
    ~Transform() {
        std::lock_guard<std::mutex> lock(plannerLock());
        if (plan_) fftwf_destroy_plan(plan_);
        if (realPlan_) fftwf_destroy_plan(realPlan_);
        if (halfPlan_) fftwf_destroy_plan(halfPlan_);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    bool ok() const { return plan_ != nullptr; }
    int32_t size() const { return n_; }
    bool outOfPlace() const { return out_ != in_.get(); }
    const std::string& reference() const { return reference_; }

    // The copies in and out are built for the widest registers the processor has.
    TQ_WIDE_PASS void run(float* re, float* im) {
        fftwf_complex* in = in_.get();
        for (int32_t k = 0; k < n_; ++k) {
            in[k][0] = re[k];
            in[k][1] = im[k];
        }
        fftwf_execute(plan_);
        out(re, im);
    }

    // The transform of real samples x (weighed by w when given; each product rounded to single),
    // bins 0 .. count-1 into re and im. The bins above the middle are the mirror of those below:
    // bin n-k is the complex conjugate of bin k, exactly.
    TQ_WIDE_PASS void runReal(const float* x, const float* w,
                                                                              float* re, float* im, int32_t count) {
        if (halfPlan_) return runHalves(x, w, re, im, count);
        weighInto(x, w, realIn_.get());
        fftwf_execute(realPlan_);
        const fftwf_complex* o = realOut_.get();
        const int32_t half = std::min(count, n_ / 2 + 1);
        if ((n_ & (n_ - 1)) == 0) {
            // Dividing by a power of two is multiplying by its exact reciprocal.
            const float r = 1.0f / static_cast<float>(n_);
            for (int32_t k = 0; k < half; ++k) {
                re[k] = o[k][0] * r;
                im[k] = o[k][1] * r;
            }
        } else {
            const float n = static_cast<float>(n_);
            for (int32_t k = 0; k < half; ++k) {
                re[k] = o[k][0] / n;
                im[k] = o[k][1] / n;
            }
        }
        for (int32_t k = std::max(half, 1); k < count; ++k) {
            re[k] = re[n_ - k];
            im[k] = -im[n_ - k];
        }
    }

    // The forward transform of real samples as runReal gives it; an inverse transform takes them
    // as a complex input with zero imaginary parts.
    void runForwardReal(const float* x, const float* w, float* re, float* im, int32_t count) {
        if (realPlan_ || halfPlan_) return runReal(x, w, re, im, count);
        std::vector<float> a(static_cast<size_t>(n_)), b(static_cast<size_t>(n_), 0.0f);
        for (int32_t k = 0; k < n_; ++k) a[size_t(k)] = w ? x[k] * w[k] : x[k];
        run(a.data(), b.data());
        std::copy(a.begin(), a.begin() + count, re);
        std::copy(b.begin(), b.begin() + count, im);
    }

    // The real parts of the result, scaled as run scales them.
    TQ_WIDE_PASS void runToReal(const float* re, const float* im,
                                                                                float* x) {
        fftwf_complex* in = in_.get();
        for (int32_t k = 0; k < n_; ++k) {
            in[k][0] = re[k];
            in[k][1] = im[k];
        }
        fftwf_execute(plan_);
        const fftwf_complex* o = out_;
        if (forward_ && (n_ & (n_ - 1)) == 0) {
            const float r = 1.0f / static_cast<float>(n_);
            for (int32_t k = 0; k < n_; ++k) x[k] = o[k][0] * r;
        } else if (forward_) {
            const float n = static_cast<float>(n_);
            for (int32_t k = 0; k < n_; ++k) x[k] = o[k][0] / n;
        } else {
            for (int32_t k = 0; k < n_; ++k) x[k] = o[k][0];
        }
    }

private:
    // The n samples x, each weighed by w when given (the product rounded to single), into `in`.
    [[gnu::always_inline]] inline void weighInto(const float* x, const float* w, float* in) const {
        if (w) {
            for (int32_t k = 0; k < n_; ++k) in[k] = x[k] * w[k];
        } else {
            std::copy(x, x + n_, in);
        }
    }

    // The transform of real samples of an even length n = 2m. The samples (weighed by w when
    // given) are taken as m complex values z[j] = x[2j] + i x[2j+1], and Z is their transform
    // of length m. With W = e^(-2 pi i / n), bin k of the transform of x is
    //     X[k] = (Z[k] + conj Z[m-k]) / 2  -  i W^k (Z[k] - conj Z[m-k]) / 2,   0 < k < m,
    //     X[0] = Re Z[0] + Im Z[0],   X[m] = Re Z[0] - Im Z[0],
    // each scaled by 1/n as every forward transform is. With t[k] = -i W^k / 2 (divided by n as
    // well where n is a power of two, which changes no digit), a bin takes two sums, a complex
    // product and a sum, each product and sum rounded once in single precision; the twiddles
    // are the double-precision values rounded once. Where n is no power of two the bin is then
    // divided by n. Bins m+1 .. count-1 are the mirror of those below.
    TQ_WIDE_PASS void runHalves(const float* x, const float* w,
                                                                                float* re, float* im, int32_t count) {
        weighInto(x, w, reinterpret_cast<float*>(halfIn_.get()));
        fftwf_execute(halfPlan_);
        const int32_t m = n_ / 2;
        const float* z = reinterpret_cast<const float*>(halfOut_.get());
        const bool exact = (n_ & (n_ - 1)) == 0;
        const float r = exact ? 1.0f / static_cast<float>(n_) : 1.0f;
        const float nf = static_cast<float>(n_);
        const int32_t half = std::min(count, m + 1);
        if (half > 0) {
            re[0] = exact ? (z[0] + z[1]) * r : (z[0] + z[1]) / nf;
            im[0] = 0.0f;
        }
        const int32_t inner = std::min(half, m);
        const float* tr = twRe_.data();
        const float* ti = twIm_.data();
        const float h = exact ? 0.5f * r : 0.5f;
        splitBins(z, tr, ti, h, m, inner, re, im);
        if (!exact) {
            for (int32_t k = 1; k < inner; ++k) {
                re[k] /= nf;
                im[k] /= nf;
            }
        }
        if (half > m) {
            re[m] = exact ? (z[0] - z[1]) * r : (z[0] - z[1]) / nf;
            im[m] = 0.0f;
        }
        for (int32_t k = std::max(half, 1); k < count; ++k) {
            re[k] = re[n_ - k];
            im[k] = -im[n_ - k];
        }
    }

    // Bins 1 .. end-1 of the split above, from the interleaved half-length result z: eight bins
    // at a time (Z[k .. k+7] and, reversed, Z[m-k-7 .. m-k], each taken apart into real and
    // imaginary parts), then one at a time; both do the same operations in the same order.
    using F8 = float __attribute__((vector_size(32)));
    typedef F8 F8u __attribute__((aligned(4), may_alias));   // at any address, for every compiler
    [[gnu::always_inline]] static inline void splitBins(const float* __restrict z, const float* __restrict tr,
                                                        const float* __restrict ti, float h, int32_t m, int32_t end,
                                                        float* __restrict re, float* __restrict im) {
        int32_t k = 1;
        const F8 hv = {h, h, h, h, h, h, h, h};
        for (; k + 8 <= end; k += 8) {
            const F8 a0 = *reinterpret_cast<const F8u*>(z + 2 * k), a1 = *reinterpret_cast<const F8u*>(z + 2 * k + 8);
            const float* b = z + 2 * (m - k - 7);
            const F8 b0 = *reinterpret_cast<const F8u*>(b), b1 = *reinterpret_cast<const F8u*>(b + 8);
            const F8 ar = __builtin_shufflevector(a0, a1, 0, 2, 4, 6, 8, 10, 12, 14);
            const F8 ai = __builtin_shufflevector(a0, a1, 1, 3, 5, 7, 9, 11, 13, 15);
            const F8 br = __builtin_shufflevector(b0, b1, 14, 12, 10, 8, 6, 4, 2, 0);
            const F8 bi = __builtin_shufflevector(b0, b1, 15, 13, 11, 9, 7, 5, 3, 1);
            const F8 sr = ar + br, si = ai - bi;
            const F8 dr = ar - br, di = ai + bi;
            const F8 wr = *reinterpret_cast<const F8u*>(tr + k), wi = *reinterpret_cast<const F8u*>(ti + k);
            *reinterpret_cast<F8u*>(re + k) = hv * sr + (wr * dr - wi * di);
            *reinterpret_cast<F8u*>(im + k) = hv * si + (wr * di + wi * dr);
        }
        for (; k < end; ++k) {
            const int32_t j = m - k;
            const float ar = z[2 * k], ai = z[2 * k + 1], br = z[2 * j], bi = z[2 * j + 1];
            const float sr = ar + br, si = ai - bi;   // Z[k] + conj Z[m-k]
            const float dr = ar - br, di = ai + bi;   // Z[k] - conj Z[m-k]
            re[k] = h * sr + (tr[k] * dr - ti[k] * di);
            im[k] = h * si + (tr[k] * di + ti[k] * dr);
        }
    }

    // t[k] = -i W^k / 2 = (-sin(2 pi k/n) - i cos(2 pi k/n)) / 2 for k < m, divided by n where
    // n is a power of two.
    void makeTwiddles() {
        const int32_t m = n_ / 2;
        const bool exact = (n_ & (n_ - 1)) == 0;
        const double s = exact ? 0.5 / double(n_) : 0.5;
        twRe_.resize(size_t(m));
        twIm_.resize(size_t(m));
        for (int32_t k = 0; k < m; ++k) {
            const double a = 2.0 * std::numbers::pi * double(k) / double(n_);
            twRe_[size_t(k)] = static_cast<float>(-std::sin(a) * s);
            twIm_[size_t(k)] = static_cast<float>(-std::cos(a) * s);
        }
    }

    // Bins 0 .. count-1 of the result into re and im.
    [[gnu::always_inline]] inline void out(float* re, float* im, int32_t count) {
        const fftwf_complex* o = out_;
        if (forward_ && (n_ & (n_ - 1)) == 0) {
            // Dividing by a power of two is multiplying by its exact reciprocal.
            const float r = 1.0f / static_cast<float>(n_);
            for (int32_t k = 0; k < count; ++k) {
                re[k] = o[k][0] * r;
                im[k] = o[k][1] * r;
            }
        } else if (forward_) {
            const float n = static_cast<float>(n_);
            for (int32_t k = 0; k < count; ++k) {
                re[k] = o[k][0] / n;
                im[k] = o[k][1] / n;
            }
        } else {
            for (int32_t k = 0; k < count; ++k) {
                re[k] = o[k][0];
                im[k] = o[k][1];
            }
        }
    }
    [[gnu::always_inline]] inline void out(float* re, float* im) { out(re, im, n_); }

    struct FftwFreeReal {
        void operator()(float* p) const { fftwf_free(p); }
    };

    int32_t n_ = 0;
    bool forward_ = true;
    Buffer in_, outBuf_;
    fftwf_complex* out_ = nullptr;
    fftwf_plan plan_ = nullptr;
    std::unique_ptr<float[], FftwFreeReal> realIn_;   // the real-to-complex transform's arrays
    Buffer realOut_;
    fftwf_plan realPlan_ = nullptr;
    Buffer halfIn_, halfOut_;   // the half-length transform of an even length's real samples
    fftwf_plan halfPlan_ = nullptr;
    std::vector<float> twRe_, twIm_;
    std::string reference_;
};

namespace {

struct Registry {
    std::map<std::pair<int32_t, int>, std::unique_ptr<Transform>> plans; // kept for reuse
    std::map<int32_t, Transform*> handles;
    int32_t next = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

Transform* find(int32_t handle) {
    auto& hs = registry().handles;
    auto it = hs.find(handle);
    return it == hs.end() ? nullptr : it->second;
}

} // namespace

int32_t EoFFTInit(int32_t n, int direction) {
    if (n < 1 || (direction != kFFTForward && direction != kFFTInverse)) return 0;
    Registry& r = registry();
    auto& slot = r.plans[{n, direction}];
    if (!slot) {
        auto p = std::make_unique<Transform>(n, direction);
        if (!p->ok()) {
            r.plans.erase({n, direction});
            return 0;
        }
        slot = std::move(p);
    }
    while (r.handles.count(r.next)) r.next = r.next == INT32_MAX ? 1 : r.next + 1;
    const int32_t h = r.next;
    r.next = h == INT32_MAX ? 1 : h + 1;
    r.handles[h] = slot.get();
    return h;
}

void EoFFT(int32_t handle, float* re, float* im) {
    Transform* t = find(handle);
    if (t && re && im) t->run(re, im);
}

void EoFFTReal(int32_t handle, const float* x, float* re, float* im) {
    Transform* t = find(handle);
    if (t && x && re && im) t->runForwardReal(x, nullptr, re, im, t->size());
}

void EoFFTRealWeighted(int32_t handle, const float* x, const float* w, float* re, float* im, int32_t count) {
    Transform* t = find(handle);
    if (t && x && re && im) t->runForwardReal(x, w, re, im, std::clamp(count, 0, t->size()));
}

int32_t EoFFTSize(int32_t handle) {
    Transform* t = find(handle);
    return t ? t->size() : 0;
}

void EoFFTClose(int32_t handle) { registry().handles.erase(handle); }

std::string EoFFTAlgorithm(int32_t n, int direction) {
    if (n < 1 || (direction != kFFTForward && direction != kFFTInverse)) return {};
    const Transform t(n, direction);
    return t.reference();
}

FFTPair::FFTPair(int32_t n)
    : n_(std::max<int32_t>(n, 0)), fwd_(n >= 1 ? std::make_unique<Transform>(n, kFFTForward) : nullptr),
      inv_(n >= 1 ? std::make_unique<Transform>(n, kFFTInverse) : nullptr) {}

FFTPair::~FFTPair() = default;

bool FFTPair::ok() const { return fwd_ && inv_ && fwd_->ok() && inv_->ok(); }

void FFTPair::forward(float* re, float* im) {
    if (ok()) fwd_->run(re, im);
}

void FFTPair::inverse(float* re, float* im) {
    if (ok()) inv_->run(re, im);
}

void FFTPair::forwardReal(const float* x, float* re, float* im) {
    if (ok()) fwd_->runForwardReal(x, nullptr, re, im, n_);
}

void FFTPair::inverseReal(const float* re, const float* im, float* x) {
    if (ok()) inv_->runToReal(re, im, x);
}

} // namespace tq::platform
