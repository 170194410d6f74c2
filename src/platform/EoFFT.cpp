#include "platform/EoFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
        // Real samples go through the library's real-to-complex transform: half the work of the
        // complex one, its values within single-precision rounding of the exact transform (not
        // bit for bit those of the complex one). Planned on its own arrays, executed only on them.
        realIn_.reset(fftwf_alloc_real(size_t(n)));
        realOut_ = allocate(n / 2 + 1);
        if (realIn_ && realOut_)
            realPlan_ = fftwf_plan_dft_r2c_1d(n, realIn_.get(), realOut_.get(), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        if (!realPlan_) {
            fftwf_destroy_plan(plan_);
            plan_ = nullptr;
            return;
        }
        reference_ += "\n" + planText(realPlan_);
    }
    ~Transform() {
        std::lock_guard<std::mutex> lock(plannerLock());
        if (plan_) fftwf_destroy_plan(plan_);
        if (realPlan_) fftwf_destroy_plan(realPlan_);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    bool ok() const { return plan_ != nullptr; }
    int32_t size() const { return n_; }
    bool outOfPlace() const { return out_ != in_.get(); }
    const std::string& reference() const { return reference_; }

    // The copies in and out are built for the widest registers the processor has.
    __attribute__((target_clones("avx512f", "avx2", "default"))) void run(float* re, float* im) {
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
    __attribute__((target_clones("avx512f", "avx2", "default"))) void runReal(const float* x, const float* w,
                                                                              float* re, float* im, int32_t count) {
        float* in = realIn_.get();
        if (w) {
            for (int32_t k = 0; k < n_; ++k) in[k] = x[k] * w[k];
        } else {
            std::copy(x, x + n_, in);
        }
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
        if (realPlan_) return runReal(x, w, re, im, count);
        std::vector<float> a(static_cast<size_t>(n_)), b(static_cast<size_t>(n_), 0.0f);
        for (int32_t k = 0; k < n_; ++k) a[size_t(k)] = w ? x[k] * w[k] : x[k];
        run(a.data(), b.data());
        std::copy(a.begin(), a.begin() + count, re);
        std::copy(b.begin(), b.begin() + count, im);
    }

    // The real parts of the result, scaled as run scales them.
    __attribute__((target_clones("avx512f", "avx2", "default"))) void runToReal(const float* re, const float* im,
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
