// The six readouts from the powers an analysis found, and their captions.
#include "engine/Readouts.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"

namespace tq {

namespace {

// A result that is not a finite number cannot be shown.
std::optional<double> finite(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// 10*log10 of a power ratio; a ratio of 0 has no level.
std::optional<double> dB(double ratio) {
    if (!(ratio > 0.0)) return std::nullopt;
    return finite(10.0 * std::log10(ratio));
}

// THD and THD+N from a power ratio: dB, or percent of the amplitude.
std::optional<double> ratioIn(double powerRatio, int16_t thdDb) {
    if (thdDb == 1) return dB(powerRatio);
    if (powerRatio >= 0.0) return finite(100.0 * std::sqrt(powerRatio));
    return std::nullopt;
}

// The value of a readout, or the reason it has none: a value that is not a finite number has
// the reason `otherwise`.
void set(Readouts& r, Measure m, std::optional<double> v, NotTold otherwise) {
    Readout& out = r[size_t(m)];
    out.value = v;
    out.why = v ? NotTold::Told : otherwise;
}

} // namespace

std::optional<double> SfdrOf(const ReadoutPowers& p) {
    double largest = 0.0;
    auto each = [&](auto&& f) {
        for (const Power& t : p.harmonics) f(t);
        for (const Power& t : p.spurs) f(t);
    };
    each([&](const Power& t) {
        if (t.clear()) largest = std::max(largest, t.power);
    });
    bool known = largest > 0.0;
    each([&](const Power& t) {
        if (!t.clear() && t.power + 2.0 * t.sigma > largest) known = false;
    });
    return known ? dB(p.fundamental.power / largest) : std::nullopt;
}

double HarmonicsPower(const ReadoutPowers& p) {
    double sum = 0.0;
    for (const Power& h : p.harmonics) sum += std::max(h.power, 0.0);
    return sum;
}

double HarmonicsSigma(const ReadoutPowers& p) {
    double var = 0.0;
    for (const Power& h : p.harmonics) var += h.sigma * h.sigma;
    return std::sqrt(var);
}

bool ThdKnown(const ReadoutPowers& p) {
    const double sum = HarmonicsPower(p);
    return sum > 0.0 && HarmonicsSigma(p) <= kClear * sum;
}

void ReadoutPowers::deny(std::initializer_list<Measure> measures, NotTold reason) {
    for (Measure m : measures)
        if (why[size_t(m)] == NotTold::Told) why[size_t(m)] = reason;
}

void ReadoutPowers::denyAll(NotTold reason) { deny(kAllSix, reason); }

Readouts ReadoutsOf(const ReadoutPowers& p, int16_t thdDb) {
    Readouts r;
    for (int i = 0; i < kMeasureCount; ++i) r[size_t(i)].why = p.why[size_t(i)];
    const double F = p.fundamental.power;
    if (thdDb != 0 && thdDb != 1)
        for (Measure m : {Measure::THD, Measure::THDN})
            if (r[size_t(m)].why == NotTold::Told) r[size_t(m)].why = NotTold::NoUnit;
    auto open = [&](Measure m) { return r[size_t(m)].why == NotTold::Told; };
    if (open(Measure::SNR)) set(r, Measure::SNR, p.noise > 0.0 ? dB(F / p.noise) : std::nullopt, NotTold::NoiseUntold);
    if (open(Measure::THD)) {
        set(r, Measure::THD, ThdKnown(p) ? ratioIn(HarmonicsPower(p) / F, thdDb) : std::nullopt, NotTold::ThdUnknown);
    }
    const double rest = p.harmonicSum + p.noise;
    if (open(Measure::SINAD)) set(r, Measure::SINAD, rest > 0.0 ? dB(F / rest) : std::nullopt, NotTold::NoiseUntold);
    if (open(Measure::THDN))
        set(r, Measure::THDN, rest > 0.0 ? ratioIn(rest / F, thdDb) : std::nullopt, NotTold::NoiseUntold);
    if (open(Measure::ENOB)) {
        const Readout& s = r[size_t(Measure::SINAD)];
        set(r, Measure::ENOB, s.value ? finite((*s.value - 1.76) / 6.02) : std::nullopt, s.why);
    }
    if (open(Measure::SFDR)) set(r, Measure::SFDR, SfdrOf(p), NotTold::SfdrUnknown);
    return r;
}

MeasureValues ValuesOf(const Readouts& r) {
    MeasureValues v;
    for (int i = 0; i < kMeasureCount; ++i) v[size_t(i)] = r[size_t(i)].value;
    return v;
}

std::string MeasureCaption(Measure m, std::optional<double> value, int16_t thdDb) {
    static const char* const kPrefix[kMeasureCount] = {"SNR: ", "THD: ", "SINAD: ", "SFDR: ", "ENOB: ", "THD+N: "};
    const char* unit = "dB  ";
    if (m == Measure::ENOB) unit = "Bits  ";
    if ((m == Measure::THD || m == Measure::THDN) && thdDb != 1) unit = "%  ";
    std::string text = kPrefix[int(m)];
    if (!value) return text + "N/A  ";
    // Two decimals, read back, in the shortest form: 12.50 shows as 12.5, 0.004 as 0.
    double shown = Val(FormatNum(*value, "###0.00"));
    if (m == Measure::SFDR) shown = -shown;
    if (shown == 0.0) shown = 0.0; // no "-0"
    return text + NumText(shown) + unit;
}

} // namespace tq
