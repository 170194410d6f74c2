#include "engine/RefDisplay.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/Engine.h"

namespace tq {

void ReferenceDisplayValues(const std::vector<float>& data, float df, float maxFreq, int32_t fullScale, int32_t& bins,
                            std::vector<float>& val) {
    const auto& c = cs();
    const float binWidth = c.sp.BinWidth;
    const int32_t stored = std::max(bins, 0);

    // The first stored bin at or above the current bin width.
    int32_t k0 = 0;
    if (!(df >= binWidth))
        for (int32_t k = 1; k <= stored; ++k)
            if (static_cast<float>(double(df) * k) >= binWidth) {
                k0 = k;
                break;
            }

    val.assign(size_t(stored) + 1, 0.0f);
    const bool linear = c.st.YLinear == kTrue;
    if (!linear && fullScale == 0) return;
    for (int32_t i = 0; k0 + i <= stored; ++i) {
        const size_t k = size_t(k0) + size_t(i);
        const float a = k < data.size() ? data[k] : 0.0f;
        if (linear) {
            val[size_t(i)] = a;
            continue;
        }
        const float q = static_cast<float>(double(a) / double(fullScale));
        if (!(q >= 0.0f) || !std::isfinite(q)) return;
        val[size_t(i)] = q == 0.0f ? kEmptyBinDb : static_cast<float>(20.0 * Log10Window(q));
    }

    // A reference reaching above the current range is cut to it, until it is set or read again.
    if (maxFreq > c.sp.MaxFreq) {
        if (!(df > 0.0f)) return;
        const float cut = c.sp.MaxFreq / df + 1.0f;
        const std::optional<int32_t> n = ToInt32(cut);
        if (!n) return;
        // Never past the stored values (a rounding up can reach one beyond them).
        bins = std::min<int32_t>(*n, int32_t(std::max<size_t>(data.size(), 1) - 1));
    }
}

} // namespace tq
