// The spectrum measurements and their readout texts.
#include "engine/Measurements.h"

#include <cmath>
#include <cstdlib>

#include "core/NumText.h"

namespace tq {

namespace {

// A result that is not a finite number cannot be shown.
std::optional<double> finite(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// 20*log10 of a ratio; a ratio of 0 has no level.
std::optional<double> dB(double ratio) {
    if (!(ratio > 0.0)) return std::nullopt;
    return finite(20.0 * std::log10(ratio));
}

// THD and THD+N: r as dB or percent.
std::optional<double> ratioIn(double r, int16_t thdDb) {
    if (thdDb == 1) return dB(r);
    if (thdDb == 0) return finite(100.0 * r);
    return std::nullopt;
}

} // namespace

int32_t FundamentalHalfWidth(int16_t dataBits, bool isSht) {
    if (isSht) return 16;
    return dataBits > 8 ? 20 : 10;
}

AnalysisSets CalcAnSets(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin, int32_t e) {
    AnalysisSets s;
    const int64_t hold = holdBins;
    const int64_t P = peakBin;
    if (hold <= 0 || P < 0 || P >= hold || e < 1) return s;
    const int64_t filled = std::min<int64_t>(hold, int64_t(mag.size()));
    auto at = [&](int64_t k) { return k >= 0 && k < filled ? mag[size_t(k)] : 0.0f; };
    auto sq = [&](int64_t k) {
        const double m = at(k);
        return m * m;
    };

    // The fundamental.
    if (P - e >= 1 && P + e <= hold) {
        double sum = 0.0;
        for (int64_t k = P - e; k <= P + e; ++k) sum += sq(k);
        s.A1 = std::sqrt(sum);
    } else {
        s.A1 = at(P);
    }

    // Harmonics 2 .. 7 that lie wholly below the last bin.
    int64_t lastHarmonic = 1;
    for (int64_t m = 2; m <= 7 && m * P + e + 1 < hold; ++m) {
        lastHarmonic = m;
        for (int64_t k = m * P - (e + 1); k <= m * P + (e + 1); ++k)
            if (k >= 2) s.harmonics.push_back(int32_t(k));
    }

    // Noise: what lies below the fundamental and between its multiples, outside every window.
    auto inWindow = [&](int64_t k) {
        if (std::llabs(k - P) <= e) return true;
        for (int64_t m = 2; m <= lastHarmonic; ++m)
            if (std::llabs(k - m * P) <= e + 1) return true;
        return false;
    };
    for (int64_t k = 2; k <= P - e - 1; ++k) s.noise.push_back(int32_t(k));
    for (int64_t h = 1; h <= 5 && (h + 1) * P + e + 1 < hold; ++h)
        for (int64_t k = h * P + 1; k <= (h + 1) * P - 1; ++k)
            if (!inWindow(k)) s.noise.push_back(int32_t(k));

    // The spur: the candidate that stands highest above its neighbourhood, searched downwards.
    // A candidate is a bin above the spur level so far; its neighbourhood must lie at or above
    // bin 0, otherwise the search cannot be completed and there is no spur.
    float spur = -100.0f;
    float best = 0.0f;
    bool found = false;
    bool complete = true;
    for (int64_t j = hold; j >= 2 * P; --j) {
        const float m = at(j);
        if (!(m > spur)) continue;
        if (j - e < 0) {
            complete = false;
            break;
        }
        float sum = 0.0f;
        for (int64_t k = j - e; k <= j + e; ++k) sum += at(k);
        const float mean = sum / float(2 * e);
        const float prominence = m - mean;
        if (prominence > best) {
            spur = m;
            best = prominence;
            found = true;
        }
    }
    if (found && complete) s.spurLevel = spur;

    for (int32_t k : s.harmonics) s.Ph += sq(k);
    for (int32_t k : s.noise) s.Pn += sq(k);
    return s;
}

std::optional<double> CalcSNR(double A1, double Pn) {
    if (!(A1 > 0.0) || !(Pn > 0.0)) return std::nullopt;
    return dB(A1 / std::sqrt(Pn));
}

std::optional<double> CalcTHD(double A1, double Ph, bool anyHarmonic, int16_t thdDb) {
    if (!(A1 > 0.0) || !anyHarmonic) return std::nullopt;
    return ratioIn(std::sqrt(Ph) / A1, thdDb);
}

std::optional<double> CalcTHDN(double A1, double Pn, double Ph, bool anyBin, int16_t thdDb) {
    if (!(A1 > 0.0) || !anyBin) return std::nullopt;
    return ratioIn(std::sqrt(Pn + Ph) / A1, thdDb);
}

std::optional<double> CalcSINAD(double A1, double Pn, double Ph) {
    if (!(A1 > 0.0) || !(Pn + Ph > 0.0)) return std::nullopt;
    return dB(A1 / std::sqrt(Pn + Ph));
}

std::optional<double> CalcSFDR(float peakMag, std::optional<float> spurLevel) {
    if (!spurLevel || !(*spurLevel > 0.0f)) return std::nullopt;
    return dB(double(peakMag) / double(*spurLevel));
}

std::optional<double> CalcENOB(std::optional<double> sinad) {
    if (!sinad) return std::nullopt;
    return finite((*sinad - 1.76) / 6.02);
}

MeasureValues CalcAn(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin, int32_t e, int16_t thdDb) {
    MeasureValues v;
    if (holdBins <= 0 || peakBin < 0 || peakBin >= holdBins) return v;
    const AnalysisSets s = CalcAnSets(mag, holdBins, peakBin, e);
    const float peakMag = size_t(peakBin) < mag.size() ? mag[size_t(peakBin)] : 0.0f;
    const bool anyHarmonic = !s.harmonics.empty();
    v[size_t(Measure::SNR)] = CalcSNR(s.A1, s.Pn);
    v[size_t(Measure::THD)] = CalcTHD(s.A1, s.Ph, anyHarmonic, thdDb);
    v[size_t(Measure::SFDR)] = CalcSFDR(peakMag, s.spurLevel);
    v[size_t(Measure::SINAD)] = CalcSINAD(s.A1, s.Pn, s.Ph);
    v[size_t(Measure::ENOB)] = CalcENOB(v[size_t(Measure::SINAD)]);
    v[size_t(Measure::THDN)] = CalcTHDN(s.A1, s.Pn, s.Ph, anyHarmonic || !s.noise.empty(), thdDb);
    return v;
}

MeasureValues CalcAn() {
    const CommonSettings& c = cs();
    return CalcAn(c.sp.SpMag, c.sp.HoldBins, c.sp.PeakBin, FundamentalHalfWidth(c.ds.DataBits, c.ds.IsSht != 0),
                  c.st.THDdB);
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

std::array<std::optional<std::string>, kMeasureCount> NewValue() {
    const MeasureValues v = CalcAn();
    std::array<std::optional<std::string>, kMeasureCount> captions;
    for (int i = 0; i < kMeasureCount; ++i) {
        const Measure m = Measure(i);
        if (MeasureFlag(m) != 0) captions[size_t(i)] = MeasureCaption(m, v[size_t(i)], cs().st.THDdB);
    }
    return captions;
}

Flag& MeasureFlag(Measure m) {
    Spectrum& sp = cs().sp;
    switch (m) {
    case Measure::SNR: return sp.SnrOn;
    case Measure::THD: return sp.ThdOn;
    case Measure::SINAD: return sp.SinadOn;
    case Measure::SFDR: return sp.SfdrOn;
    case Measure::ENOB: return sp.EnobOn;
    case Measure::THDN: break;
    }
    return sp.ThdNOn;
}

void SetMeasureOn(Measure m, bool on) {
    MeasureFlag(m) = on ? kTrue : kFalse;
    bool any = false;
    for (int i = 0; i < kMeasureCount; ++i) any = any || MeasureFlag(Measure(i)) != 0;
    cs().sp.AnActive = any ? kTrue : kFalse;
}

void MeasuresOff() {
    for (int i = 0; i < kMeasureCount; ++i) MeasureFlag(Measure(i)) = kFalse;
    cs().sp.AnActive = kFalse;
}

} // namespace tq
