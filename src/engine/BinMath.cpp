// The per-bin loops of every spectrum: magnitudes, dB levels and phases.
#include <cmath>
#include <cstdint>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq::engine_detail {

namespace {
const double kLn10 = std::log(10.0);
} // namespace

void magnitudes(const float* re, const float* im, int32_t bins, float* out) {
    const double g = double(cs().sp.WinGain);
    for (int32_t b = 0; b < bins; ++b)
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
    for (int32_t k = 1; k <= n; ++k) out[k] = static_cast<float>(Atan2(im[k], re[k]) / pi * 180.0);
}

} // namespace tq::engine_detail
