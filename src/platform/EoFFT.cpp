#include "platform/EoFFT.h"

#include <fftw3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace tq::platform {

namespace {

// One FFTW plan, made on its own aligned buffer and only ever executed on that buffer: the
// caller's arrays are copied in and out. (Executing a plan on other arrays is not safe for
// every length, since their alignment may differ from the buffer the plan was made for.)
class Plan {
public:
    Plan(int32_t n, int direction) : n_(n) {
        buf_ = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(n)));
        if (!buf_) return;
        plan_ = fftwf_plan_dft_1d(n, buf_, buf_, direction == kFFTForward ? FFTW_FORWARD : FFTW_BACKWARD,
                                  FFTW_ESTIMATE);
        forward_ = direction == kFFTForward;
    }
    ~Plan() {
        if (plan_) fftwf_destroy_plan(plan_);
        if (buf_) fftwf_free(buf_);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    bool ok() const { return plan_ != nullptr; }
    int32_t size() const { return n_; }

    // The copies in and out are built for the widest registers the processor has.
    __attribute__((target_clones("avx512f", "avx2", "default"))) void run(float* re, float* im) {
        for (int32_t k = 0; k < n_; ++k) {
            buf_[k][0] = re[k];
            buf_[k][1] = im[k];
        }
        fftwf_execute(plan_);
        if (forward_ && (n_ & (n_ - 1)) == 0) {
            // Dividing by a power of two is multiplying by its exact reciprocal.
            const float r = 1.0f / static_cast<float>(n_);
            for (int32_t k = 0; k < n_; ++k) {
                re[k] = buf_[k][0] * r;
                im[k] = buf_[k][1] * r;
            }
        } else if (forward_) {
            const float n = static_cast<float>(n_);
            for (int32_t k = 0; k < n_; ++k) {
                re[k] = buf_[k][0] / n;
                im[k] = buf_[k][1] / n;
            }
        } else {
            for (int32_t k = 0; k < n_; ++k) {
                re[k] = buf_[k][0];
                im[k] = buf_[k][1];
            }
        }
    }

private:
    int32_t n_ = 0;
    bool forward_ = true;
    fftwf_complex* buf_ = nullptr;
    fftwf_plan plan_ = nullptr;
};

struct Registry {
    std::map<std::pair<int32_t, int>, std::unique_ptr<Plan>> plans; // kept for reuse
    std::map<int32_t, Plan*> handles;
    int32_t next = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

int32_t EoFFTInit(int32_t n, int direction) {
    if (n < 1 || (direction != kFFTForward && direction != kFFTInverse)) return 0;
    Registry& r = registry();
    auto& slot = r.plans[{n, direction}];
    if (!slot) {
        auto p = std::make_unique<Plan>(n, direction);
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
    auto& hs = registry().handles;
    auto it = hs.find(handle);
    if (it == hs.end() || !re || !im) return;
    it->second->run(re, im);
}

int32_t EoFFTSize(int32_t handle) {
    auto& hs = registry().handles;
    auto it = hs.find(handle);
    return it == hs.end() ? 0 : it->second->size();
}

void EoFFTClose(int32_t handle) { registry().handles.erase(handle); }

} // namespace tq::platform
