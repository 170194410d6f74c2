// The GPR filter suggestion: band-filter corners from the -10 dB band around the peak.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/SpectrumTools.h"

namespace tq {

using namespace engine_detail;

namespace {

// A frequency as the suggestion shows it: Hz up to 1000, then kHz, above 10^6 MHz, with one
// decimal at most. Empty when it rounds to nothing.
std::optional<std::string> shownFrequency(float x, const char* gap) {
    double v = x;
    const char* unit = "Hz";
    if (x > 1000.0f) v = double(x) * 1e-3, unit = "kHz";
    if (x > 1000000.0f) v = double(x) * 1e-6, unit = "MHz";
    const double shown = Val(FormatNum(v, "###.#"));
    if (!(shown != 0.0) || !std::isfinite(shown)) return std::nullopt;
    return NumText(shown) + gap + unit;
}

} // namespace

GprBand GPRFilter() {
    const CommonSettings& c = cs();
    const Spectrum& sp = c.sp;
    const int64_t n = std::min<int64_t>(clng(c.ds.FFTSize / 2.0), int64_t(sp.SpMag.size()));
    // The level of bin b in dB re FullScale; a magnitude of 0 lies below every level.
    auto level = [&](int64_t b) {
        const float q = static_cast<float>(double(sp.SpMag[size_t(b)]) / double(c.ds.FullScale));
        if (q == 0.0f) return -std::numeric_limits<float>::infinity();
        return static_cast<float>(20.0 * Log10Window(q));
    };
    const float limit = static_cast<float>(sp.PeakdB - 10.0);

    GprBand g;
    const int64_t peak = std::max<int64_t>(sp.PeakBin, 0);
    for (int64_t b = peak; b < n; ++b)
        if (level(b) <= limit) {
            g.highBin = int32_t(b);
            g.highFound = true;
            break;
        }
    for (int64_t b = std::min(peak, n - 1); b >= 1; --b)
        if (level(b) <= limit) {
            g.lowBin = int32_t(b);
            break;
        }
    const double offset = c.ws.GPREdgeOffset;
    g.GPR_HP = static_cast<float>(double(sp.BinWidth) * g.lowBin + offset);
    g.GPR_LP = static_cast<float>(double(sp.BinWidth) * g.highBin + offset);
    g.maxFreq = sp.MaxFreq;
    return g;
}

GprTexts GprFilterTexts(const GprBand& band) {
    auto inBand = [&](float x) {
        return band.maxFreq > 0.0f && std::isfinite(band.maxFreq) && x > band.maxFreq ? band.maxFreq : x;
    };
    const float lp = inBand(band.GPR_LP + 0.1f * band.GPR_LP);
    const float hp = inBand(band.GPR_HP - 0.1f * band.GPR_HP);
    const float fc = inBand(band.GPR_HP + (band.GPR_LP - band.GPR_HP) / 2.0f);
    const auto hpText = shownFrequency(hp, " ");
    const auto lpText = shownFrequency(lp, " ");
    const auto fcText = shownFrequency(fc, "  ");
    GprTexts t{"Fc =  N/A", "HP =   N/A", "LP =   N/A"};
    // A value that cannot be shown leaves the whole suggestion without values.
    if (!hpText || (band.highFound && (!lpText || !fcText))) return t;
    t.HP = "HP =   " + *hpText;
    if (band.highFound) {
        t.LP = "LP =   " + *lpText;
        t.Fc = "Fc =  " + *fcText;
    }
    return t;
}

} // namespace tq
