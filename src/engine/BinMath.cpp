// The per-bin loops of every spectrum: magnitudes, dB levels and phases.
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq::engine_detail {

namespace {
const double kLn10 = std::log(10.0);
} // namespace

void magnitudes(const float* re, const float* im, int32_t bins, float* out) {
    const double g = double(cs().sp.WinGain);
    int32_t b = 0;
#if defined(__SSE2__)
    // Two bins at a time with the same operations (the square root of a sum of squares needs
    // none of the library's error handling, which keeps the compiler from doing this itself).
    const __m128d two = _mm_set1_pd(2.0), gain = _mm_set1_pd(g);
    for (; b + 2 <= bins; b += 2) {
        const __m128d r = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, re[b + 1], re[b]));
        const __m128d i = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, im[b + 1], im[b]));
        const __m128d m = _mm_div_pd(_mm_mul_pd(two, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(r, r), _mm_mul_pd(i, i)))), gain);
        alignas(16) float f[4];
        _mm_store_ps(f, _mm_cvtpd_ps(m));
        out[b] = f[0];
        out[b + 1] = f[1];
    }
#endif
    for (; b < bins; ++b)
        out[b] = static_cast<float>(2.0 * std::sqrt(double(re[b]) * re[b] + double(im[b]) * im[b]) / g);
}

void levelsDb(const float* m, float* out, int32_t n) {
    const double fs = double(cs().ds.FullScale);
    const double zero = Log10(0.0);
    for (int32_t b = 0; b < n; ++b) {
        const float q = static_cast<float>(double(m[b]) / fs);
        out[b] = static_cast<float>(20.0 * (q == 0.0f ? zero : std::log(double(q)) / kLn10));
    }
}

void phasesDeg(const float* re, const float* im, float* out, int32_t n) {
    const double pi = cs().ws.Pi;
    constexpr double kPi = 3.14159265358979;
    for (int32_t k = 1; k <= n; ++k) {
        // Atan2(im, re), written out here so that the loop calls nothing but the arctangent.
        const double x = re[k], y = im[k];
        double a;
        if (std::fabs(x) >= 1e-7) {
            a = std::atan(y / x);
            if (x < 0) a = y >= 0 ? a + kPi : a - kPi;
        } else {
            a = std::fabs(y) < 1e-7 ? 0.0 : (y > 0 ? 1.5707963267949 : -1.5707963267949);
        }
        out[k] = static_cast<float>(a / pi * 180.0);
    }
}

} // namespace tq::engine_detail
