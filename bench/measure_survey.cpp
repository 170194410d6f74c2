// A survey of the six spectrum measurements on random records as a test engineer's signals look:
// each record is built from a recipe (a sine, harmonics 2 to 7 where they fold, spurs, AM or FM
// sidebands, Gaussian noise, rounding to 8, 16 or 24 bits, the band filter or the whitening), the
// fit of its tones is run on it (the engine's FitTones on a ToneRecord filled as the program fills
// it), and every readout is held against the textbook figure of the record's own components. Each
// rule that leaves readouts untold is judged true or not of the record from its recipe, so an N/A
// whose rule is not true of the record shows as a needless N/A.
//
// Usage (Release build, TQ_BENCH=ON):
//   measure_survey [--seed S] [--count C] [--<category>[=C] ...] [--worst K] [--verify K] [--each]
//   measure_survey --replay '<recipe>'
//   measure_survey --list
// Without a category, all of them are surveyed (half the count general records, the other half
// shared by the corner categories). Every record prints as a one-line recipe that --replay
// builds again exactly.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/CommonSettings.h"
#include "core/WindowFunctions.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/Measurements.h"
#include "engine/Readouts.h"
#include "engine/SpectrumTools.h"
#include "engine/ToneFit.h"

#include "../tests/engine/ToneRecords.h"
#include "engine/TraceStep.h"
#include "engine/fit/FitRules.h"
#include "engine/fit/RecordFit.h"
#include "platform/EoFFT.h"

#include "SurveyEnvelope.h"

namespace {

using tq::Measure;
using tq::NotTold;
constexpr int kSix = tq::kMeasureCount;
constexpr double kA = 0.9;          // the fundamental's amplitude (full scale 1)
constexpr double kPs = kA * kA / 2; // and its power

// ---- Recipes -----------------------------------------------------------------------------

struct Harm {
    int order = 2;
    double dbc = -60, phase = 0;
};
struct Spur {
    double bin = 0, dbc = -80, phase = 0;
};

// A record as a one-line text: every number that builds it. Frequencies in bins of the record
// (N samples at N Hz: 1 Hz a bin), levels in dB re the carrier, phases in radians at sample 0.
struct Recipe {
    std::string cat = "general";
    int n = 4096, window = 7, bits = 0; // bits: samples rounded to a signed code of that many bits
    double snr = 80;                    // dB re A^2/2; 0: no noise
    double f0 = 400.3, phase = 0.3;
    std::vector<Harm> harm;
    std::vector<Spur> spurs;
    double amDbc = 0, amBins = 0, amPhase = 0;  // AM: each sideband's level, its distance; 0 bins: none
    double fmBeta = 0, fmBins = 0, fmPhase = 0; // FM: the index, the sidebands' spacing; 0 bins: none
    int proc = 0;                               // 1 band filter lo..hi Hz, 2 whitening of bins lo..hi
    double lo = 0, hi = 0;
    bool linear = false; // the linear amplitude axis: the peak search starts at bin 0
    uint64_t seed = 1;   // of the noise
};

// The shortest decimal text that reads back as the same double.
std::string num(double v) {
    char buf[40];
    for (int p = 6; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

std::string textOf(const Recipe& r) {
    std::string s = "cat=" + r.cat + " n=" + std::to_string(r.n) + " w=" + std::to_string(r.window) +
                    " bits=" + std::to_string(r.bits) + " snr=" + num(r.snr) + " f0=" + num(r.f0) + " ph=" + num(r.phase);
    if (!r.harm.empty()) {
        s += " h=";
        for (size_t i = 0; i < r.harm.size(); ++i)
            s += (i ? "," : "") + std::to_string(r.harm[i].order) + "/" + num(r.harm[i].dbc) + "/" + num(r.harm[i].phase);
    }
    if (!r.spurs.empty()) {
        s += " s=";
        for (size_t i = 0; i < r.spurs.size(); ++i)
            s += (i ? "," : "") + num(r.spurs[i].bin) + "/" + num(r.spurs[i].dbc) + "/" + num(r.spurs[i].phase);
    }
    if (r.amBins > 0) s += " am=" + num(r.amDbc) + "/" + num(r.amBins) + "/" + num(r.amPhase);
    if (r.fmBins > 0) s += " fm=" + num(r.fmBeta) + "/" + num(r.fmBins) + "/" + num(r.fmPhase);
    if (r.proc == 1) s += " bf=" + num(r.lo) + "/" + num(r.hi);
    if (r.proc == 2) s += " wh=" + num(r.lo) + "/" + num(r.hi);
    if (r.linear) s += " lin=1";
    s += " seed=" + std::to_string(r.seed);
    return s;
}

std::vector<double> numbersOf(const std::string& v, char sep) {
    std::vector<double> out;
    std::stringstream ss(v);
    std::string part;
    while (std::getline(ss, part, sep)) out.push_back(std::strtod(part.c_str(), nullptr));
    return out;
}

std::optional<Recipe> parseRecipe(const std::string& text) {
    Recipe r;
    std::stringstream ss(text);
    std::string field;
    while (ss >> field) {
        const size_t eq = field.find('=');
        if (eq == std::string::npos) return std::nullopt;
        const std::string k = field.substr(0, eq), v = field.substr(eq + 1);
        auto triples = [&](auto make) {
            std::stringstream items(v);
            std::string item;
            while (std::getline(items, item, ',')) {
                const std::vector<double> t = numbersOf(item, '/');
                if (t.size() != 3) return false;
                make(t);
            }
            return true;
        };
        auto pair = [&](double& a, double& b) {
            const std::vector<double> t = numbersOf(v, '/');
            if (t.size() != 2) return false;
            a = t[0];
            b = t[1];
            return true;
        };
        auto triple = [&](double& a, double& b, double& c) {
            const std::vector<double> t = numbersOf(v, '/');
            if (t.size() != 3) return false;
            a = t[0];
            b = t[1];
            c = t[2];
            return true;
        };
        bool ok = true;
        if (k == "cat") r.cat = v;
        else if (k == "n") r.n = std::atoi(v.c_str());
        else if (k == "w") r.window = std::atoi(v.c_str());
        else if (k == "bits") r.bits = std::atoi(v.c_str());
        else if (k == "snr") r.snr = std::strtod(v.c_str(), nullptr);
        else if (k == "f0") r.f0 = std::strtod(v.c_str(), nullptr);
        else if (k == "ph") r.phase = std::strtod(v.c_str(), nullptr);
        else if (k == "h") ok = triples([&](const std::vector<double>& t) { r.harm.push_back({int(t[0]), t[1], t[2]}); });
        else if (k == "s") ok = triples([&](const std::vector<double>& t) { r.spurs.push_back({t[0], t[1], t[2]}); });
        else if (k == "am") ok = triple(r.amDbc, r.amBins, r.amPhase);
        else if (k == "fm") ok = triple(r.fmBeta, r.fmBins, r.fmPhase);
        else if (k == "bf") { r.proc = 1; ok = pair(r.lo, r.hi); }
        else if (k == "wh") { r.proc = 2; ok = pair(r.lo, r.hi); }
        else if (k == "lin") r.linear = v == "1";
        else if (k == "seed") r.seed = std::strtoull(v.c_str(), nullptr, 10);
        else ok = false;
        if (!ok) return std::nullopt;
    }
    const bool pow2 = r.n >= 64 && (r.n & (r.n - 1)) == 0;
    if (!pow2 || r.window < 1 || r.window > 10 || !(r.f0 > 0 && r.f0 < r.n / 2.0)) return std::nullopt;
    return r;
}

// ---- The record's components -------------------------------------------------------------

enum class Kind : char { Fundamental, Harmonic, Spur, Sideband };

struct Line {
    double bin, amp, phase;
    Kind kind;
    int order; // a harmonic's
};

// A frequency in bins folded into 0 .. n/2.
double foldBin(double f, int n) {
    double r = std::fmod(f, double(n));
    if (r < 0) r += n;
    return r > n / 2.0 ? n - r : r;
}

// FM sidebands below this part of the carrier's amplitude (-140 dB) are left out of the record.
constexpr double kBesselFloor = 1e-7;

std::vector<Line> linesOf(const Recipe& r) {
    std::vector<Line> v;
    double carrier = kA;
    if (r.fmBins > 0) carrier = kA * std::cyl_bessel_j(0.0, r.fmBeta);
    v.push_back({r.f0, carrier, r.phase, Kind::Fundamental, 1});
    for (const Harm& h : r.harm) v.push_back({h.order * r.f0, kA * std::pow(10.0, h.dbc / 20), h.phase, Kind::Harmonic, h.order});
    for (const Spur& s : r.spurs) v.push_back({s.bin, kA * std::pow(10.0, s.dbc / 20), s.phase, Kind::Spur, 0});
    if (r.amBins > 0) {
        // A (1 + m sin(wm t + psi)) sin(wc t + phi): two sidebands of A m / 2.
        const double a = kA * std::pow(10.0, r.amDbc / 20);
        v.push_back({r.f0 - r.amBins, a, r.phase - r.amPhase + M_PI / 2, Kind::Sideband, 0});
        v.push_back({r.f0 + r.amBins, a, r.phase + r.amPhase - M_PI / 2, Kind::Sideband, 0});
    }
    if (r.fmBins > 0) {
        // sin(wc t + phi + beta sin(wm t + psi)) = sum over k of J_k(beta) sin((wc + k wm) t + phi + k psi).
        const double j0 = std::abs(std::cyl_bessel_j(0.0, r.fmBeta));
        for (int k = 1; k <= 40; ++k) {
            const double jk = std::cyl_bessel_j(double(k), r.fmBeta);
            if (std::abs(jk) < kBesselFloor * j0) break;
            const double lower = (k % 2 ? -1.0 : 1.0) * jk;
            v.push_back({r.f0 + k * r.fmBins, kA * std::abs(jk), r.phase + k * r.fmPhase + (jk < 0 ? M_PI : 0), Kind::Sideband, 0});
            v.push_back({r.f0 - k * r.fmBins, kA * std::abs(lower), r.phase - k * r.fmPhase + (lower < 0 ? M_PI : 0),
                         Kind::Sideband, 0});
        }
    }
    return v;
}

// Adds a sinusoid to x[0 .. n-1], its rotor set exactly every 256 samples.
void addLine(const Line& l, int n, double* x) {
    const double w = 2 * M_PI * l.bin / n;
    const std::complex<double> step(std::cos(w), std::sin(w));
    for (int i0 = 0; i0 < n; i0 += 256) {
        std::complex<double> z = std::polar(1.0, std::fmod(w * i0, 2 * M_PI) + l.phase);
        const int end = std::min(n, i0 + 256);
        for (int i = i0; i < end; ++i) {
            x[i] += l.amp * z.imag();
            z *= step;
        }
    }
}

// ---- The processing and the peak, as the program has them -------------------------------

struct Transforms {
    int32_t fwd = 0, inv = 0;
};
Transforms& transformsOf(int n) {
    static std::map<int, Transforms> all;
    Transforms& t = all[n];
    if (!t.fwd) {
        t.fwd = tq::platform::EoFFTInit(n, tq::platform::kFFTForward);
        t.inv = tq::platform::EoFFTInit(n, tq::platform::kFFTInverse);
    }
    return t;
}

// The shared state as a load of one trace of the recipe's length leaves it, with the band filter
// or the whitening set (the whitening's value is taken later, from the record).
void setState(const Recipe& r) {
    tq::CommonSettings& c = tq::cs();
    c.ds.FFTSize = c.ds.Sp_Samples = r.n;
    c.ds.SamplesRead = 0;
    c.ds.NoTraces = 1;
    c.ds.SampleRate = r.n;
    c.ds.FullScale = 1.0f;
    c.st.NewDS = 1;
    c.st.FFT_Window = static_cast<tq::WindowFunction>(r.window);
    c.st.TimeWindowed = 0;
    c.st.ModeFFT = tq::FftMode::SingleTrace;
    c.st.YLinear = r.linear ? tq::kTrue : tq::kFalse;
    tq::SetFFTRes();
    tq::SetWindowGain();
    c.sp.BoxFilterOn = c.sp.WhiteOn = tq::kFalse;
    if (r.proc == 1) {
        tq::BandFilterParams p;
        if (tq::BandFilterSetup(float(r.lo), 1.0, float(r.hi), 1.0, c.sp.MaxFreq, r.n, p) != tq::ToolSetup::Ok) {
            std::fprintf(stderr, "the band filter of the recipe is refused\n");
            std::exit(2);
        }
        c.sp.FilterHP = p.FilterHP;
        c.sp.FilterLP = p.FilterLP;
        c.sp.HPEdge = p.HPEdge;
        c.sp.LPEdge = p.LPEdge;
        c.sp.FilterBinWidth = p.FilterBinWidth;
        c.sp.HPBin = p.HPBin;
        c.sp.LPBin = p.LPBin;
        c.sp.HPEdgeBin = p.HPEdgeBin;
        c.sp.LPEdgeBin = p.LPEdgeBin;
        c.sp.HPStep = p.HPStep;
        c.sp.LPStep = p.LPStep;
        c.sp.BoxFilterOn = tq::kTrue;
    }
    if (r.proc == 2) {
        c.sp.FilterBinWidth = tq::engine_detail::filterBinWidth(c.sp.MaxFreq, r.n);
        c.sp.WhiteLowF = float(r.lo);
        c.sp.WhiteHighF = float(r.hi);
        c.sp.WhiteLowBin = int32_t(r.lo);
        c.sp.WhiteHighBin = int32_t(r.hi);
        c.sp.WhiteRe = c.sp.WhiteIm = 0.0f;
        c.sp.WhiteOn = tq::kTrue;
    }
}

// The whitening's value: the transform value of the windowed trace with the largest positive real
// part in the band (the data set is this one trace).
void whiteningValue(const std::vector<float>& trace, int n) {
    tq::Spectrum& sp = tq::cs().sp;
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    tq::platform::EoFFTRealWeighted(transformsOf(n).fwd, trace.data(), tq::engine_detail::windowWeights(n), re.data(),
                                    im.data(), n);
    float best = 0.0f, bestIm = 0.0f;
    for (int64_t k = std::max<int64_t>(sp.WhiteLowBin, 0); k <= std::min<int64_t>(sp.WhiteHighBin, n / 2); ++k)
        if (re[size_t(k)] > best) {
            best = re[size_t(k)];
            bestIm = im[size_t(k)];
        }
    sp.WhiteRe = best;
    sp.WhiteIm = bestIm;
}

// The spectrum's peak bin as the display step finds it: on the magnitudes of the windowed trace
// as processed, from bin 3 on the dB axis (the first largest) or bin 0 on the linear axis.
int32_t peakOf(const std::vector<float>& trace, int n) {
    const tq::CommonSettings& c = tq::cs();
    const Transforms& t = transformsOf(n);
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n)), mag(static_cast<size_t>(n));
    tq::platform::EoFFTRealWeighted(t.fwd, trace.data(), tq::engine_detail::windowWeights(n), re.data(), im.data(), n);
    if (c.sp.BoxFilterOn) {
        tq::engine_detail::bandFilterBins(re.data(), im.data(), n, false);
        tq::platform::EoFFT(t.inv, re.data(), im.data());
        tq::platform::EoFFT(t.fwd, re.data(), im.data());
    }
    if (c.sp.WhiteOn) tq::WhitenBand(re.data(), im.data(), n);
    const int32_t bins = c.sp.NoBins;
    tq::engine_detail::magnitudes(re.data(), im.data(), bins, mag.data());
    float peak = -c.ds.FullScale, floor = c.ds.FullScale;
    int32_t peakBin = 0, floorBin = 0;
    if (c.st.YLinear != 0) tq::engine_detail::peakAndFloor(tq::engine_detail::Take::AtLeast, mag.data(), 0, bins, peak, peakBin, floor, floorBin);
    else tq::engine_detail::peakAndFloor(tq::engine_detail::Take::Above, mag.data(), std::min(3, bins), bins, peak, peakBin, floor, floorBin);
    return peakBin;
}

// The power per sample of a part of the record as the processing leaves it: weighed by the window,
// transformed, each bin processed (with `added`, what the processing adds of its own is in it).
// The processed power of a part, and (kept) the mean square of the gain over that power: the noise
// in the bins where that power lies is the noise there times it.
double processedPower(const std::vector<double>& part, int n, const tq::Processing& p, bool added,
                      double* kept = nullptr) {
    const Transforms& t = transformsOf(n);
    std::vector<float> x(static_cast<size_t>(n)), re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    double w2 = 0;
    for (int i = 0; i < n; ++i) {
        const double w = p.weights.empty() ? 1.0 : p.weights[size_t(i)];
        x[size_t(i)] = float(w * part[size_t(i)]);
        w2 += w * w;
    }
    tq::platform::EoFFTReal(t.fwd, x.data(), re.data(), im.data());
    double e = 0, e4 = 0;
    for (int b = 0; b <= n / 2; ++b) {
        const double g = p.gain[size_t(b)];
        std::complex<double> v = g * std::complex<double>(re[size_t(b)], im[size_t(b)]);
        if (added) v += p.added[size_t(b)];
        e += (b == 0 || b == n / 2 ? 1.0 : 2.0) * std::norm(v);
        e4 += (b == 0 || b == n / 2 ? 1.0 : 2.0) * g * g * std::norm(v);
    }
    if (kept) *kept = e > 0 ? e4 / e : 0.0;
    return e * n / w2; // the forward transform divides by n
}

// ---- A record built from its recipe -----------------------------------------------------

struct Built {
    Recipe r;
    std::vector<Line> lines;
    std::vector<double> raw, proc; // per line: a^2/2, and as the processing leaves it
    std::vector<double> kept;      // per line: the mean square of the gain over what it keeps
    double noiseRaw = 0, noiseProc = 0;
    double values[kSix] = {};      // the textbook figures
    double alt[kSix] = {};         // and where a component lies at a stated limit's border, the other reading's
    bool hasAlt = false;
    tq::ToneRecord rec;
    std::vector<float> trace;
};

// A rule is true of the record, false, or the record lies at its border (either answer is right).
enum class Truth : uint8_t { No = 0, Border = 1, Yes = 2 };
Truth orOf(Truth a, Truth b) { return std::max(a, b); }

// Components fainter than this (120 dB below the carrier) are the rounding of the samples.
constexpr double kFaint = 1e-12;

// What a fit of the fundamental (its amplitude, phase and frequency) leaves of a small component
// `delta` bins from it, over that component's power: the component's envelope over the record,
// e^(2 pi i delta t) for t from -1/2 to 1/2, less what a constant and a line take of it.
double leftBesideFundamental(double delta) {
    constexpr int kPoints = 256;
    std::complex<double> c0, c1;
    std::vector<std::complex<double>> f(kPoints);
    for (int k = 0; k < kPoints; ++k) {
        const double t = (k + 0.5) / kPoints - 0.5;
        f[size_t(k)] = std::polar(1.0, 2 * M_PI * delta * t);
        c0 += f[size_t(k)] / double(kPoints);
        c1 += f[size_t(k)] * t * 12.0 / double(kPoints);
    }
    double left = 0;
    for (int k = 0; k < kPoints; ++k) left += std::norm(f[size_t(k)] - c0 - c1 * ((k + 0.5) / kPoints - 0.5)) / kPoints;
    return left;
}

// The stated limit of what a record tells: a component less than a quarter of a bin from the
// fundamental is the fundamental's where what the fundamental's columns leave of it stands below
// the look's 14 dB (25 times) over one bin's noise `nb`: Yes; No where that stands four times
// above it or the component lies further; between, either.
Truth partOfFundamental(double delta, double raw, double nb) {
    if (delta >= 0.25) return Truth::No;
    const double left = leftBesideFundamental(delta) * raw;
    return left < 25.0 * nb / 4 ? Truth::Yes : (left < 4 * 25.0 * nb ? Truth::Border : Truth::No);
}

// The rounding of samples to a step where the noise is less than a step: what it makes of a
// sample x, its mean over the noise, sum over m of (step / pi m) (-1)^m sin(2 pi m x / step)
// exp(-2 pi^2 m^2 sigma^2 / step^2) (with a noise of less than a fiftieth of a step, the
// rounding itself).
struct Rounding {
    bool below = false;
    double step = 0, sigma = 0;
    int terms = 0;
    double mean(double x) const {
        if (terms == 0) return std::nearbyint(x / step) * step - x;
        double v = 0;
        for (int m = 1; m <= terms; ++m)
            v += step / (M_PI * m) * (m % 2 ? -1.0 : 1.0) * std::sin(2 * M_PI * m * x / step) *
                 std::exp(-2 * M_PI * M_PI * m * m * sigma * sigma / (step * step));
        return v;
    }
};
Rounding roundingOf(const Recipe& r) {
    Rounding out;
    if (r.bits <= 0) return out;
    out.step = 1.0 / std::pow(2.0, r.bits - 1);
    out.sigma = r.snr != 0 ? std::sqrt(kPs / std::pow(10.0, r.snr / 10)) : 0.0;
    out.below = out.sigma < out.step;
    out.terms = out.sigma > out.step / 50 ? int(std::ceil(out.step / out.sigma)) : 0;
    return out;
}

// Where the noise is less than a step, the rounding's mean at each sample (of the record's
// components x) holds harmonics of the fundamental of every order; those of orders 2 to 7 (with
// those of higher orders that a coherent record aliases there) lie where the record's harmonics
// do and add to them: what the fit's columns there hold, components of the record, not noise.
// `harm[h]`: the power of harmonic h with the rounding's, as processed (`amp[h]`, `phase[h]`: that
// sinusoid at h f0 as it is before processing); `taken`: the rounding's harmonics' own power, as
// processed (the noise less that is the rest of the rounding). False
// where the noise is a step or more, or the fundamental moves (AM, FM).
bool roundedHarmonics(const Built& b, const std::vector<double>& x, const tq::Processing& p, double harm[8], double& taken,
                      double amp[8], double phase[8]) {
    const Rounding rounding = roundingOf(b.r);
    if (!rounding.below || b.r.fmBins > 0 || b.r.amBins > 0) return false;
    const int n = b.r.n;
    std::vector<double> e(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) e[size_t(t)] = rounding.mean(x[size_t(t)]);
    auto powerOf = [&](double amp, double phase, int h) {
        if (b.r.proc == 0) return amp * amp / 2;
        std::vector<double> part(static_cast<size_t>(n), 0.0);
        addLine({h * b.r.f0, amp, phase, Kind::Harmonic, h}, n, part.data());
        double kept = 1.0;
        return processedPower(part, n, p, false, &kept);
    };
    taken = 0;
    for (int h = 2; h <= 7; ++h) {
        // The rounding's sin and cos coefficients at the harmonic's place over the record.
        double s = 0, c = 0;
        const double w = 2 * M_PI * h * b.r.f0 / n;
        for (int t = 0; t < n; ++t) {
            s += 2.0 / n * e[size_t(t)] * std::sin(std::fmod(w * t, 2 * M_PI));
            c += 2.0 / n * e[size_t(t)] * std::cos(std::fmod(w * t, 2 * M_PI));
        }
        taken += powerOf(std::hypot(s, c), std::atan2(c, s), h);
        for (const Line& l : b.lines)
            if (l.kind == Kind::Harmonic && l.order == h) {
                s += l.amp * std::cos(l.phase);
                c += l.amp * std::sin(l.phase);
            }
        amp[h] = std::hypot(s, c);
        phase[h] = std::atan2(c, s);
        harm[h] = powerOf(amp[h], phase[h], h);
    }
    return true;
}

// ---- What no record tells beside a harmonic and between close spurs ----------------------

// A value below `border`: Yes where it lies `margin` times inside, Border up to the border, No
// from it on.
Truth inside(double v, double border, double margin) {
    if (v < border / margin) return Truth::Yes;
    return v < border ? Truth::Border : Truth::No;
}

// As `inside`, where the fit judges v as the record's noise moves it, by `spread` (one standard
// deviation) about its value here: Border also beyond the border by less than two of those, where
// the noise takes the fit's own v inside about once in 45 records or more often (beyond only in
// expectation, the record itself may read either way).
Truth insideOrNear(double v, double border, double margin, double spread) {
    const Truth t = inside(v, border, margin);
    return t == Truth::No && v - 2.0 * spread < border ? Truth::Border : t;
}

// A spur or sideband (line k) less than a bin from where harmonic h lies, present or absent, is
// that harmonic to the fit (a stated limit of what a record tells) where the step its columns
// take toward it stays under 4.5 standard deviations of the distance there and what a moving
// amplitude explains there under 36 times the noise per sample `var`, or where it stands less
// than 14 dB (25 times) over one bin's noise: Yes four times inside (in power: the step half the
// deviations), Border up to the border and beyond it by less than two of the noise's own spreads
// of what the fit judges (the step: one deviation; the moving amplitude's four columns and a
// sinusoid's two, as the noise adds to them: the square roots of 8 + 4 v and 1 + 2 v, v in units
// of the noise). The deviation: that of a sinusoid of what the columns hold, and h times the
// fundamental's (its amplitude `carrier`), where the place itself lies.
struct Beside {
    size_t k;
    int h;
    Truth t;
    double share, rest; // processed: what the harmonic's columns hold, and what they leave as noise
};
Truth besideHarmonic(const survey::EnvelopeFit& f, int h, double spurPower, double carrier, double var, int n) {
    const double sd = std::sqrt(6 * var / (M_PI * M_PI * n) * (1 / std::max(f.mean, 1e-300) + h * h / (carrier * carrier)));
    const Truth step = insideOrNear(std::abs(f.step) / sd, 4.5, 2.0, 1.0);
    const double moved = n * f.moving / 2 / var, stands = spurPower / (2 * var / n);
    const Truth moving = insideOrNear(moved, 36.0, 4.0, std::sqrt(8.0 + 4.0 * moved));
    return orOf(insideOrNear(stands, 25.0, 4.0, std::sqrt(1.0 + 2.0 * stands)), std::min(step, moving));
}

// Two spurs or sidebands less than a bin apart whose one sinusoid's moving amplitude explains
// less than 21 times the noise per sample are one spur to the fit: the record holds their sum,
// beat included (Border as beside a harmonic, up to two of the noise's spreads beyond).
struct OneSpur {
    size_t i, j;
    Truth t;
    double total; // processed
};

struct Limits {
    std::vector<Beside> beside;
    std::vector<OneSpur> pairs;
};

// The components the stated limits join, each alone in its bin's reach: a spur or sideband 2 bins
// or more from the fundamental and a bin from the band's edges, with no other within a bin, beside
// one harmonic's place (itself alone there) or one other such component. `amp`, `phase`: the
// harmonics with the rounding's where `withRounding`.
Limits limitsOf(const Built& b, bool withRounding, const double amp[8], const double phase[8]) {
    Limits out;
    const int n = b.r.n;
    const double f0 = b.r.f0, var = b.noiseRaw, half = n / 2.0;
    if (!(var > 0)) return out;
    double place[8] = {};
    for (int h = 2; h <= 7; ++h) place[h] = foldBin(h * f0, n);
    auto clear = [&](double at) { return at >= 1.0 && half - at >= 1.0 && std::abs(at - f0) >= 2.0; };
    std::vector<size_t> comps;
    for (size_t k = 1; k < b.lines.size(); ++k)
        if (b.lines[k].kind != Kind::Harmonic && b.raw[k] >= kFaint * b.raw[0] && b.raw[k] > 0) comps.push_back(k);
    auto within = [&](double at, size_t self) {
        std::vector<size_t> v;
        for (size_t k : comps)
            if (k != self && std::abs(foldBin(b.lines[k].bin, n) - at) < 1.0) v.push_back(k);
        return v;
    };
    auto places = [&](double at, int self) {
        std::vector<int> v;
        for (int h = 2; h <= 7; ++h)
            if (h != self && std::abs(place[h] - at) < 1.0) v.push_back(h);
        return v;
    };
    auto phasor = [&](size_t k) { return survey::phasorOf(b.lines[k].bin, b.lines[k].amp, b.lines[k].phase, n); };
    for (size_t k : comps) {
        const double at = foldBin(b.lines[k].bin, n);
        const std::vector<size_t> others = within(at, k);
        const std::vector<int> hs = places(at, 0);
        if (!clear(at)) continue;
        if (hs.size() == 1 && others.empty()) {
            const int h = hs[0];
            if (!clear(place[h]) || !places(place[h], h).empty() || within(place[h], k).size() > 0) continue;
            survey::Phasor harm{place[h], {}};
            if (withRounding) harm = survey::phasorOf(h * f0, amp[h], phase[h], n);
            for (size_t q = 1; q < b.lines.size() && !withRounding; ++q)
                if (b.lines[q].kind == Kind::Harmonic && b.lines[q].order == h) harm.z += phasor(q).z;
            const survey::EnvelopeFit f = survey::envelopeOf({harm, phasor(k)}, place[h]);
            const Truth t = besideHarmonic(f, h, b.raw[k], b.lines[0].amp, var, n);
            const double part = b.proc[k] / b.raw[k];
            if (t != Truth::No) out.beside.push_back({k, h, t, f.mean / 2 * part, (f.total - f.mean) / 2 * part});
        } else if (hs.empty() && others.size() == 1 && others[0] > k) {
            const size_t j = others[0];
            const double atj = foldBin(b.lines[j].bin, n);
            if (!clear(atj) || !places(atj, 0).empty() || within(atj, j).size() != 1) continue;
            const double ref = (at * b.raw[k] + atj * b.raw[j]) / (b.raw[k] + b.raw[j]);
            const survey::EnvelopeFit f = survey::envelopeOf({phasor(k), phasor(j)}, ref);
            const double moved = n * f.moving / 2 / var;
            const Truth t = insideOrNear(moved, 21.0, 4.0, std::sqrt(8.0 + 4.0 * moved));
            const double part = (b.proc[k] + b.proc[j]) / (b.raw[k] + b.raw[j]);
            if (t != Truth::No) out.pairs.push_back({k, j, t, f.total / 2 * part});
        }
    }
    return out;
}

// The textbook figures of a record: the fundamental over its harmonics, the noise and the other
// components, each as processed. The fundamental holds the components the stated limit beside it
// gives it; with `lenient`, the limits beside the harmonics and between close spurs join those at
// their border too. `rounded`: the harmonics with the rounding's (then `taken` is the rounding's
// own), or null.
void textbookOf(const Built& b, const Limits& limits, bool lenient, const double* rounded, double taken, double* values) {
    const int n = b.r.n;
    std::vector<double> power(b.proc);
    std::vector<double> harms; // harmonics as their columns hold a spur beside them
    double harm[8] = {}, left = 0;
    for (int h = 2; h <= 7 && rounded; ++h) harm[h] = rounded[h];
    auto joins = [&](Truth t) { return t == Truth::Yes || (lenient && t == Truth::Border); };
    for (const Beside& m : limits.beside) {
        if (!joins(m.t)) continue;
        power[m.k] = 0;
        left += m.rest;
        if (rounded) harm[m.h] = m.share;
        else harms.push_back(m.share);
        for (size_t q = 1; q < b.lines.size() && !rounded; ++q)
            if (b.lines[q].kind == Kind::Harmonic && b.lines[q].order == m.h) power[q] = 0;
    }
    for (const OneSpur& m : limits.pairs)
        if (joins(m.t)) {
            power[m.i] = m.total;
            power[m.j] = 0;
        }
    double Ps = 0, Ph = 0, Po = left, largest = 0;
    for (size_t k = 0; k < b.lines.size(); ++k) {
        const Line& l = b.lines[k];
        const bool own = l.kind != Kind::Harmonic && l.kind != Kind::Fundamental &&
                         partOfFundamental(std::abs(foldBin(l.bin, n) - b.r.f0), b.raw[k], 2 * b.noiseRaw / n) == Truth::Yes;
        if (l.kind == Kind::Fundamental) Ps += power[k];
        else if (own) Ps += power[k];
        else if (!(rounded && l.kind == Kind::Harmonic)) {
            (l.kind == Kind::Harmonic ? Ph : Po) += power[k];
            largest = std::max(largest, power[k]);
        }
    }
    for (int h = 2; h <= 7 && rounded; ++h) {
        Ph += harm[h];
        largest = std::max(largest, harm[h]);
    }
    for (double v : harms) {
        Ph += v;
        largest = std::max(largest, v);
    }
    tq::test::textbookFigures(Ps, Ph, rounded ? b.noiseProc - taken : b.noiseProc, Po, largest, values);
}

Built build(const Recipe& r) {
    Built b;
    b.r = r;
    b.lines = linesOf(r);
    const int n = r.n;
    setState(r);
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (const Line& l : b.lines) {
        b.raw.push_back(l.amp * l.amp / 2);
        addLine(l, n, x.data());
    }
    const double sigma = r.snr != 0 ? std::sqrt(kPs / std::pow(10.0, r.snr / 10)) : 0.0;
    std::mt19937_64 gen(r.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double step = r.bits > 0 ? 1.0 / std::pow(2.0, r.bits - 1) : 0.0;
    b.trace.resize(static_cast<size_t>(n));
    std::vector<double> noise(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double y = x[size_t(i)] + (sigma > 0 ? sigma * gauss(gen) : 0.0);
        if (step > 0) y = std::nearbyint(y / step) * step;
        b.trace[size_t(i)] = float(y);
        noise[size_t(i)] = double(b.trace[size_t(i)]) - x[size_t(i)];
        b.noiseRaw += noise[size_t(i)] * noise[size_t(i)] / n;
    }
    if (r.proc == 2) whiteningValue(b.trace, n);
    tq::ToneRecord& rec = b.rec;
    rec.samples.assign(b.trace.begin(), b.trace.end());
    rec.read = rec.n = n;
    rec.peakBin = peakOf(b.trace, n);
    rec.searchFrom = r.linear ? 0 : std::min(3, std::max(tq::cs().sp.NoBins, 0));
    rec.lobe = tq::windowOrUniform(static_cast<tq::WindowFunction>(r.window)).lobe;
    tq::engine_detail::processingShown(rec.processing, n, false);
    // Each part as the processing leaves it (known only now: the whitening's value is the trace's).
    if (r.proc != 0) {
        std::vector<double> part(static_cast<size_t>(n));
        for (const Line& l : b.lines) {
            std::fill(part.begin(), part.end(), 0.0);
            addLine(l, n, part.data());
            double kept = 1.0;
            b.proc.push_back(processedPower(part, n, rec.processing, false, &kept));
            b.kept.push_back(kept);
        }
        b.noiseProc = processedPower(noise, n, rec.processing, true);
    } else {
        b.proc = b.raw;
        b.kept.assign(b.raw.size(), 1.0);
        b.noiseProc = b.noiseRaw;
    }
    // The textbook: the fundamental over its harmonics, the noise and the other components; where
    // a component lies at the border of a stated limit, by either reading.
    double rounded[8] = {}, taken = 0, amp[8] = {}, phase[8] = {};
    const bool withRounding = roundedHarmonics(b, x, rec.processing, rounded, taken, amp, phase);
    const Limits limits = limitsOf(b, withRounding, amp, phase);
    textbookOf(b, limits, false, withRounding ? rounded : nullptr, taken, b.values);
    b.hasAlt = std::any_of(limits.beside.begin(), limits.beside.end(), [](const Beside& m) { return m.t == Truth::Border; }) ||
               std::any_of(limits.pairs.begin(), limits.pairs.end(), [](const OneSpur& m) { return m.t == Truth::Border; });
    if (b.hasAlt) textbookOf(b, limits, true, withRounding ? rounded : nullptr, taken, b.alt);
    return b;
}

// ---- What is true of a record ------------------------------------------------------------

// A distance less than `border`, judged to `slack`.
Truth nearer(double d, double border, double slack = 0.02) {
    if (d < border - slack) return Truth::Yes;
    if (d < border + slack) return Truth::Border;
    return Truth::No;
}
// A power ratio below 1, judged to `factor`.
Truth below(double ratio, double factor = 1.26) {
    if (ratio < 1 / factor) return Truth::Yes;
    if (ratio < factor) return Truth::Border;
    return Truth::No;
}
// Yes where a test fails under the lenient and the strict reading, Border where they differ.
Truth eitherWay(bool strictHolds, bool lenientHolds) {
    if (strictHolds) return Truth::No;
    return lenientHolds ? Truth::Border : Truth::Yes;
}

constexpr int kRules = int(NotTold::NoUnit) + 1;
const char* const kRuleNames[kRules] = {"Told",       "NoTone",         "NotLargest", "AtEdge",     "Unresolved",  "HarmonicHidden",
                                        "HarmonicOrSpur", "ThdUnknown", "SfdrUnknown", "SpursTogether", "NoiseUntold", "NoUnit"};
const char* const kRuleShort[kRules] = {"", "Tone", "Largst", "Edge", "Unres", "HHid", "HoS", "Thd?", "Sfdr?", "Spur2", "Noise?", "Unit"};
const char* const kMeasureNames[kSix] = {"SNR", "THD", "SINAD", "SFDR", "ENOB", "THD+N"};

// truth[rule][measure]: whether the rule, which leaves that readout untold, is true of the record.
struct Truths {
    Truth t[kRules][kSix] = {};
    void set(NotTold rule, std::initializer_list<Measure> ms, Truth v) {
        for (Measure m : ms) t[int(rule)][int(m)] = orOf(t[int(rule)][int(m)], v);
    }
    Truth any(Measure m) const {
        Truth v = Truth::No;
        for (int k = 1; k < kRules; ++k) v = orOf(v, t[k][int(m)]);
        return v;
    }
};

// The rounding of a record whose noise is less than a step is a function of the fundamental's
// phase (with its harmonics; the spurs and sidebands are left out of the model): its mean over
// the noise, sum over m of (step / pi m) (-1)^m sin(2 pi m x / step) exp(-2 pi^2 m^2 sigma^2 /
// step^2), holds harmonics k f0 of every order. Where those of order 8 and above fold, sorted,
// that stand clear of one bin's noise and of the rounding of single precision.
std::vector<double> roundingLines(const Built& b) {
    const Recipe& r = b.r;
    std::vector<double> at;
    if (r.bits <= 0) return at;
    const Rounding rounding = roundingOf(r);
    if (!rounding.below) return at;
    constexpr int G = 16384;
    std::vector<float> e(static_cast<size_t>(G)), re(static_cast<size_t>(G)), im(static_cast<size_t>(G));
    for (int j = 0; j < G; ++j) {
        const double th = 2 * M_PI * j / G;
        double x = 0;
        for (const Line& l : b.lines)
            if (l.kind == Kind::Fundamental || l.kind == Kind::Harmonic) x += l.amp * std::sin(l.order * th + l.phase);
        e[size_t(j)] = float(rounding.mean(x));
    }
    tq::platform::EoFFTReal(transformsOf(G).fwd, e.data(), re.data(), im.data());
    const double least = std::max(kFaint * b.raw[0], 2 * 2 * rounding.sigma * rounding.sigma / r.n);
    for (int k = 8; k < G / 2; ++k) {
        const double p = 2 * (double(re[size_t(k)]) * re[size_t(k)] + double(im[size_t(k)]) * im[size_t(k)]);
        if (p >= least) at.push_back(foldBin(k * r.f0, r.n));
    }
    std::sort(at.begin(), at.end());
    return at;
}

// What the fit's two columns of a sinusoid at `bin` (cos and sin over the n samples) tell of its
// power A^2/2, with a noise of `var` per sample: the coefficients' covariance is C = var (X'X)^-1,
// 2 var / n on each well inside the band; beside Nyquist or DC the sine column is small and C
// large along it. `own`: the variance from the sinusoid itself, g' C g (g its coefficients);
// `alone`: that of the noise in its columns, tr(C^2) / 2.
struct PowerVariance {
    double own = 0, alone = 0;
};
PowerVariance powerVariance(double bin, int n, double var, double amp, double phase) {
    // Within a hundredth of a bin of Nyquist or DC the fit takes a cosine alone, its power the
    // mean square of its samples: known as well as one inside the band.
    const double at = foldBin(bin, n), c = 2 * var / n;
    if (at < 0.01 || n / 2.0 - at < 0.01) return {amp * amp * c, c * c};
    // X'X from the sum of e^(2 i th k) over the samples, th = 2 pi bin / n.
    const double th2 = 4 * M_PI * bin / n;
    const std::complex<double> q = std::polar(1.0, th2), qn = std::polar(1.0, std::fmod(th2 * n, 2 * M_PI));
    const std::complex<double> z = std::abs(1.0 - q) < 1e-12 ? std::complex<double>(n, 0) : (1.0 - qn) / (1.0 - q);
    const double cc = n / 2.0 + z.real() / 2, ss = n / 2.0 - z.real() / 2, cs = z.imag() / 2, det = cc * ss - cs * cs;
    PowerVariance out;
    if (!(det > 1e-12 * cc * cc)) return {HUGE_VAL, HUGE_VAL};
    const double caa = var * ss / det, cab = -var * cs / det, cbb = var * cc / det;
    const double ga = amp * std::sin(phase), gb = amp * std::cos(phase);
    out.own = ga * ga * caa + 2 * ga * gb * cab + gb * gb * cbb;
    out.alone = (caa * caa + 2 * cab * cab + cbb * cbb) / 2;
    return out;
}

// As powerVariance, of the powers together of sinusoids fitted each with its own two columns at
// the folded bins `at` (amplitudes and phases amp/phase): two less than about a third of a bin
// apart share what they hold, and their powers together are known far less well than one's.
PowerVariance sharedVariance(const std::vector<double>& at, int n, double var, const std::vector<double>& amp,
                             const std::vector<double>& phase) {
    const size_t m = 2 * at.size();
    std::vector<double> G(m * m, 0.0), x(m);
    for (int i = 0; i < n; ++i) {
        for (size_t k = 0; k < at.size(); ++k) {
            const double th = 2 * M_PI * at[k] * i / n;
            x[2 * k] = std::cos(th);
            x[2 * k + 1] = std::sin(th);
        }
        for (size_t r = 0; r < m; ++r)
            for (size_t c = 0; c < m; ++c) G[r * m + c] += x[r] * x[c];
    }
    // C = var G^-1 by Gauss-Jordan.
    std::vector<double> C(m * m, 0.0);
    for (size_t r = 0; r < m; ++r) C[r * m + r] = var;
    for (size_t p = 0; p < m; ++p) {
        const double d = G[p * m + p];
        if (!(std::abs(d) > 1e-12 * n)) return {HUGE_VAL, HUGE_VAL};
        for (size_t c = 0; c < m; ++c) {
            G[p * m + c] /= d;
            C[p * m + c] /= d;
        }
        for (size_t r = 0; r < m; ++r)
            if (r != p) {
                const double f = G[r * m + p];
                for (size_t c = 0; c < m; ++c) {
                    G[r * m + c] -= f * G[p * m + c];
                    C[r * m + c] -= f * C[p * m + c];
                }
            }
    }
    std::vector<double> g(m);
    for (size_t k = 0; k < at.size(); ++k) {
        g[2 * k] = amp[k] * std::sin(phase[k]);
        g[2 * k + 1] = amp[k] * std::cos(phase[k]);
    }
    PowerVariance out;
    for (size_t r = 0; r < m; ++r)
        for (size_t c = 0; c < m; ++c) {
            out.own += g[r] * C[r * m + c] * g[c];
            out.alone += C[r * m + c] * C[r * m + c] / 2;
        }
    return out;
}

Truths truthsOf(const Built& b) {
    const Recipe& r = b.r;
    const int n = r.n;
    const double R = n, f0 = r.f0, F = b.proc[0], Fraw = b.raw[0];
    Truths out;
    // The fundamental at the band's edges.
    out.set(NotTold::AtEdge, tq::kAllSix, orOf(nearer(f0, 1.0), nearer(n / 2.0 - f0, 0.5)));
    // Where the harmonics lie, present or not.
    double place[8] = {};
    for (int h = 2; h <= 7; ++h) place[h] = foldBin(h * f0, n);
    for (int h = 2; h <= 7; ++h)
        out.set(NotTold::HarmonicHidden, tq::kDistortion, orOf(nearer(place[h], 1.0), nearer(std::abs(place[h] - f0), 1.0)));
    std::vector<size_t> spurs; // spurs and sidebands that are components of the record
    for (size_t k = 1; k < b.lines.size(); ++k) {
        const Line& l = b.lines[k];
        if (b.raw[k] < kFaint * Fraw) continue;
        const double at = foldBin(l.bin, n), d = std::abs(at - f0);
        if (l.kind == Kind::Harmonic) {
            // A harmonic less than a bin from the fundamental is not told from it; one 1 to 2 bins
            // away is fitted beside it in its own columns, and either answer is taken.
            out.set(NotTold::Unresolved, tq::kAllSix, d < 1.0 ? nearer(d, 1.0) : (d < 2.0 ? Truth::Border : Truth::No));
            continue;
        }
        const Truth own = partOfFundamental(d, b.raw[k], 2 * b.noiseRaw / R);
        if (own == Truth::Yes) continue;
        spurs.push_back(k);
        out.set(NotTold::Unresolved, tq::kAllSix, own == Truth::Border ? Truth::Border : nearer(d, 2.0));
        for (int h = 2; h <= 7; ++h) out.set(NotTold::HarmonicOrSpur, tq::kAllSix, nearer(std::abs(at - place[h]), 1.0));
    }
    // Two spurs less than a bin apart; SFDR where what one of them may hold (the square of the sum
    // of their amplitudes) moves the largest harmonic or spur by more than half a dB (12 %; either
    // answer from a quarter of it to one and a half times it: of two it took for one, the fit
    // knows only what the record holds of them); where the fit takes them for one and they hold a
    // sixteenth or more of the noise and spurs, their beating moves the noise readouts too (either
    // answer).
    double spursAll = b.noiseProc;
    for (size_t k : spurs) spursAll += b.proc[k];
    auto movesSfdr = [&](size_t i, size_t j) {
        const double pair = std::pow(std::sqrt(b.proc[i]) + std::sqrt(b.proc[j]), 2.0);
        double largest = 0;
        for (size_t k = 1; k < b.lines.size(); ++k)
            if (b.raw[k] >= kFaint * Fraw && b.lines[k].kind != Kind::Fundamental) largest = std::max(largest, b.proc[k]);
        return pair >= 1.5 * 1.12 * largest ? Truth::Yes : (pair >= largest / 4 ? Truth::Border : Truth::No);
    };
    for (size_t i = 0; i < spurs.size(); ++i)
        for (size_t j = i + 1; j < spurs.size(); ++j) {
            const Truth apart =
                nearer(std::abs(foldBin(b.lines[spurs[i]].bin, n) - foldBin(b.lines[spurs[j]].bin, n)), 1.0);
            out.set(NotTold::SpursTogether, {Measure::SFDR}, std::min(apart, movesSfdr(spurs[i], spurs[j])));
            if (apart != Truth::No && b.proc[spurs[i]] + b.proc[spurs[j]] >= spursAll / 16.0)
                out.set(NotTold::SpursTogether, tq::kNoise, Truth::Border);
        }

    // The noise per sample the fit leaves, and in a tone's two columns.
    const double nbProc = 2 * b.noiseProc / R;
    const int lobe = b.rec.lobe;
    out.set(NotTold::NoTone, tq::kAllSix, below(F / (10.0 * (2 * lobe + 1) * nbProc)));
    // The largest tone where the peak search looks.
    const double searchFrom = r.linear ? 0 : 3;
    Truth notLargest = f0 < searchFrom - 0.5 ? Truth::Yes : Truth::No;
    for (size_t k = 1; k < b.lines.size(); ++k)
        if (foldBin(b.lines[k].bin, n) < searchFrom) notLargest = orOf(notLargest, below(F / b.proc[k]));
    out.set(NotTold::NotLargest, tq::kAllSix, notLargest);

    // The harmonics as the fit's columns hold them: one folding less than a quarter of a bin from
    // the fundamental is the fundamental, harmonics less than half a bin apart are one, and one
    // less than a bin from DC or the fundamental is not counted.
    struct Slot {
        double at, raw = 0, proc = 0, part = 0;
        bool counted;
        double kept = 1.0;
        PowerVariance v{}; // of its power as read
        double spread = 0; // how far apart the places of the harmonics it holds lie (bins)
        std::vector<int> orders{};
    };
    std::vector<Slot> slots;
    auto partAt = [&](double at) {
        const std::vector<double>& g = b.rec.processing.gain;
        if (g.empty()) return 1.0;
        const double v = g[std::min(g.size() - 1, size_t(std::lround(at)))];
        return v * v;
    };
    for (int h = 2; h <= 7; ++h) {
        const double x = place[h];
        if (std::abs(x - f0) < 0.25) continue;
        Slot* into = nullptr;
        for (Slot& s : slots)
            if (std::abs(x - s.at) < 0.5) {
                into = &s;
                s.spread = std::max(s.spread, std::abs(x - s.at));
            }
        if (!into) {
            slots.push_back({x, 0, 0, partAt(x), !(x < 1.0 || std::abs(x - f0) < 1.0)});
            into = &slots.back();
            into->v.alone = powerVariance(x, n, b.noiseRaw, 0, 0).alone;
        }
        into->orders.push_back(h);
        for (size_t k = 1; k < b.lines.size(); ++k)
            if (b.lines[k].kind == Kind::Harmonic && b.lines[k].order == h) {
                const Line& l = b.lines[k];
                into->v.own += powerVariance(l.bin, n, b.noiseRaw, l.amp, l.phase).own;
                into->raw += b.raw[k];
                into->proc += b.proc[k];
                into->part = b.raw[k] > 0 ? b.proc[k] / b.raw[k] : into->part;
                into->kept = b.kept[k];
            }
    }
    // The variance of a slot's power as the fit reads it: where it holds harmonics folding apart
    // (more than a hundredth of a bin), each is fitted with its own columns, and those share what
    // they hold: their powers together are known far less well than one sinusoid's.
    auto sharedOf = [&](const Slot& s) {
        if (!(s.spread > 0.01)) return s.part * s.kept * s.v.own + s.kept * s.kept * s.v.alone;
        // Each at its bin unfolded: the samples of a sinusoid and of its fold are the same.
        std::vector<double> places, at, amp, phase;
        for (int h : s.orders) {
            if (std::any_of(places.begin(), places.end(), [&](double a) { return std::abs(a - place[h]) <= 0.01; })) continue;
            places.push_back(place[h]);
            at.push_back(h * f0);
            amp.push_back(0);
            phase.push_back(0);
            for (const Line& l : b.lines)
                if (l.kind == Kind::Harmonic && l.order == h) {
                    at.back() = l.bin;
                    amp.back() = l.amp;
                    phase.back() = l.phase;
                }
        }
        const PowerVariance v = sharedVariance(at, n, b.noiseRaw, amp, phase);
        return s.part * s.kept * v.own + s.kept * s.kept * v.alone;
    };
    // THD: the counted harmonics together known to kClear (their sigma from the noise in their
    // columns, processed: the noise in the bins where their processed power lies), under a lenient
    // and a strict reading of the border. A part the processing leaves
    // of less than kGone of a component's power may count for nothing: the fit takes it as the
    // gain where the component's main power lies.
    constexpr double kGone = 1e-5;
    auto thdKnown = [&](double clear, double least) {
        double sum = 0, var = 0;
        for (const Slot& s : slots) {
            if (!s.counted || s.part <= least) continue;
            sum += s.proc;
            var += sharedOf(s);
        }
        return sum > 0 && std::sqrt(var) <= clear * sum;
    };
    auto bothReadings = [&](auto known) {
        const bool strict = known(tq::kClear / 1.25, 0.0) && known(tq::kClear / 1.25, kGone);
        const bool lenient = known(tq::kClear * 1.25, 0.0) || known(tq::kClear * 1.25, kGone);
        return eitherWay(strict, lenient);
    };
    out.set(NotTold::ThdUnknown, {Measure::THD}, bothReadings(thdKnown));
    // SFDR: the largest harmonic or spur known, and none that is not known might be larger.
    struct Comp {
        double proc, sigma, part;
    };
    std::vector<Comp> comps;
    for (const Slot& s : slots)
        if (s.counted && s.part > 0)
            comps.push_back({s.proc, std::sqrt(sharedOf(s)), s.part});
    for (size_t k : spurs) {
        const double part = b.raw[k] > 0 ? b.proc[k] / b.raw[k] : 0, kept = b.kept[k];
        const Line& l = b.lines[k];
        const PowerVariance v = powerVariance(l.bin, n, b.noiseRaw, l.amp, l.phase);
        if (part > 0) comps.push_back({b.proc[k], std::sqrt(part * kept * v.own + kept * kept * v.alone), part});
    }
    auto sfdrKnown = [&](double clear, double least) {
        double largest = 0;
        auto isClear = [&](const Comp& c) { return c.proc > 0 && c.sigma <= clear * c.proc; };
        for (const Comp& c : comps)
            if (c.part > least && isClear(c)) largest = std::max(largest, c.proc);
        bool known = largest > 0;
        for (const Comp& c : comps)
            if (c.part > least && !isClear(c) && c.proc + 2 * c.sigma > largest) known = false;
        return known;
    };
    out.set(NotTold::SfdrUnknown, {Measure::SFDR}, bothReadings(sfdrKnown));

    // The rounding's own harmonics, where the noise is less than a step: each one less than 2
    // bins from the fundamental, less than a bin from where a harmonic lies or from a spur or
    // another of them may leave readouts untold (their levels are modelled, so either answer is
    // taken).
    const std::vector<double> rounding = roundingLines(b);
    for (double at : rounding) {
        const double d = std::abs(at - f0);
        if (d > 1e-6) out.set(NotTold::Unresolved, tq::kAllSix, nearer(d, 2.0) == Truth::No ? Truth::No : Truth::Border);
        for (int h = 2; h <= 7; ++h)
            if (std::abs(at - place[h]) > 1e-6 && nearer(std::abs(at - place[h]), 1.0) != Truth::No)
                out.set(NotTold::HarmonicOrSpur, tq::kAllSix, Truth::Border);
        for (size_t k : spurs)
            if (nearer(std::abs(at - foldBin(b.lines[k].bin, n)), 1.0) != Truth::No)
                out.set(NotTold::SpursTogether, {Measure::SFDR}, Truth::Border);
    }
    for (size_t k = 1; k < rounding.size(); ++k)
        if (rounding[k] - rounding[k - 1] > 1e-6 && nearer(rounding[k] - rounding[k - 1], 1.0) != Truth::No)
            out.set(NotTold::SpursTogether, {Measure::SFDR}, Truth::Border);

    // The noise: none beyond the rounding of single precision (140 dB down) is no noise to tell. A
    // coherent record rounded to steps whose error repeats within 8 samples holds that error on
    // its harmonics, not as noise.
    bool periodic = r.snr == 0 && r.bits > 0;
    int64_t g = n;
    for (const Line& l : b.lines) {
        periodic = periodic && l.bin == std::floor(l.bin);
        if (periodic) g = std::gcd(g, int64_t(std::llround(std::abs(l.bin))));
    }
    periodic = periodic && n / g <= 8;
    double spurSum = 0, harmSum = 0;
    for (size_t k : spurs) spurSum += b.proc[k];
    for (const Slot& s : slots)
        if (s.counted) harmSum += s.proc;
    const double noise = periodic ? 0.0 : b.noiseProc;
    if (periodic) harmSum += b.noiseProc;
    constexpr double kRoundingNoise = 1e-14;
    out.set(NotTold::NoiseUntold, {Measure::SNR}, below((noise + spurSum) / (kRoundingNoise * F), 3.0));
    out.set(NotTold::NoiseUntold, {Measure::SINAD, Measure::ENOB, Measure::THDN},
            below((noise + spurSum + harmSum) / (kRoundingNoise * F), 3.0));
    // SINAD, THD+N and ENOB count the harmonics: untold where those whose columns the record does
    // not tell apart (beside Nyquist or DC, whose second column is small; two less than about a
    // third of a bin apart, fitted each with its own columns) are not known together to
    // kHarmonicsShare of what those readouts divide by. Where a coefficient's variance reaches four
    // times a clear sinusoid's: read from a fifth to a third of a bin. The variance of harmonics
    // fitted apart that a slot above holds is that of their columns together.
    auto harmonicsKnown = [&](double share, double ill) {
        double var = 0;
        for (const Slot& s : slots) {
            const bool shared = std::min(s.at, n / 2.0 - s.at) < ill || (s.spread > 0.01 && s.spread < 1.5 * ill);
            if (s.counted && shared) var += sharedOf(s);
        }
        return std::sqrt(var) <= share * (noise + spurSum + harmSum);
    };
    out.set(NotTold::NoiseUntold, {Measure::SINAD, Measure::ENOB, Measure::THDN},
            eitherWay(harmonicsKnown(tq::fit::kHarmonicsShare / 1.25, 0.3),
                      harmonicsKnown(tq::fit::kHarmonicsShare * 1.25, 0.13)));
    // With processing on show, the noise each column of the fit took (a chi-square of one degree)
    // is known only as its mean: DC's column, the fundamental's four (its two, its frequency and
    // one more), each harmonic slot's two, and three for each spur the search finds (14 dB over
    // one bin's noise), each as the processing keeps a sinusoid there.
    if (b.rec.processing.on()) {
        double squares = partAt(0) * partAt(0) + 4 * (F / Fraw) * (F / Fraw);
        for (const Slot& s : slots) squares += 2 * s.part * s.part;
        for (size_t k : spurs)
            if (b.raw[k] >= 25 * 2 * b.noiseRaw / R && b.raw[k] > 0) squares += 3 * std::pow(b.proc[k] / b.raw[k], 2);
        const double taken = b.noiseRaw / R * std::sqrt(2 * squares);
        constexpr double kTakenShare = 0.06;
        if (taken > 0) {
            out.set(NotTold::NoiseUntold, {Measure::SNR}, below((b.noiseProc + spurSum) * kTakenShare / taken));
            out.set(NotTold::NoiseUntold, {Measure::SINAD, Measure::ENOB, Measure::THDN},
                    below((b.noiseProc + spurSum + harmSum) * kTakenShare / taken));
        }
    }
    return out;
}

// ---- One record surveyed ----------------------------------------------------------------

struct Outcome {
    tq::Readouts readouts;
    tq::ReadoutPowers powers;
    double seconds = 0;
};

// The recipe of the record being fitted, for a crash or a hang to name.
char gCurrent[4096] = "";
std::atomic<int64_t> gFitStart{0}; // steady-clock milliseconds; 0: no fit under way
constexpr int64_t kHangMs = 60000;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void say(const char* s) {
    if (write(2, s, std::strlen(s)) < 0) return;
}

extern "C" void onFatal(int sig) {
    say("\nmeasure_survey: the fit died (signal) on the record\n  --replay '");
    say(gCurrent);
    say("'\n");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void watchdog() {
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const int64_t t = gFitStart.load();
            if (t != 0 && nowMs() - t > kHangMs) {
                say("\nmeasure_survey: the fit has run for a minute on the record\n  --replay '");
                say(gCurrent);
                say("'\n");
                _exit(3);
            }
        }
    }).detach();
}

Outcome fitOf(const Built& b) {
    Outcome o;
    const std::string text = textOf(b.r);
    std::snprintf(gCurrent, sizeof gCurrent, "%s", text.c_str());
    gFitStart = nowMs();
    const auto t0 = std::chrono::steady_clock::now();
    o.powers = tq::FitTones(b.rec);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gFitStart = 0;
    o.readouts = tq::ReadoutsOf(o.powers, 1);
    return o;
}

// How a readout came out.
enum class Verdict { Within, Off, FarOff, NotApplicable };

struct Judged {
    Verdict v[kSix];
    double err[kSix] = {};     // told: the readout less the textbook figure (ENOB in bits)
    bool needless[kSix] = {};  // N/A, and no rule that leaves it untold is true of the record
    bool misnamed[kSix] = {};  // N/A by a rule that is not true, where another that is true would
    bool toldByRule[kSix] = {}; // told, where a rule that leaves it untold is true of the record
    double score = 0;          // the worst error, in dB (ENOB's times 6.02)
    int needlessCount = 0;
};

Judged judge(const Built& b, const Outcome& o, const Truths& t) {
    Judged j;
    for (int i = 0; i < kSix; ++i) {
        const tq::Readout& x = o.readouts[size_t(i)];
        const Measure m = Measure(i);
        if (!x.value) {
            j.v[i] = Verdict::NotApplicable;
            if (t.t[int(x.why)][i] == Truth::No) {
                if (t.any(m) == Truth::No) {
                    j.needless[i] = true;
                    ++j.needlessCount;
                } else {
                    j.misnamed[i] = true;
                }
            }
            continue;
        }
        double e = *x.value - b.values[i];
        // At a stated limit's border either reading is right: the nearer is taken.
        if (b.hasAlt && std::abs(*x.value - b.alt[i]) < std::abs(e)) e = *x.value - b.alt[i];
        j.err[i] = std::isfinite(e) ? e : 999.0;
        const double dbErr = std::abs(j.err[i]) * (m == Measure::ENOB ? 6.02 : 1.0);
        const double tol = m == Measure::ENOB ? 0.1 : 0.5;
        const double far = m == Measure::ENOB ? 0.2 : 1.0;
        j.v[i] = std::abs(j.err[i]) <= tol ? Verdict::Within : (std::abs(j.err[i]) <= far ? Verdict::Off : Verdict::FarOff);
        j.toldByRule[i] = t.any(m) == Truth::Yes;
        j.score = std::max(j.score, dbErr);
    }
    return j;
}

std::string truthsText(const Truths& t) {
    std::string s;
    for (int k = 1; k < kRules; ++k) {
        Truth v = Truth::No;
        for (int i = 0; i < kSix; ++i) v = orOf(v, t.t[k][i]);
        if (v == Truth::No) continue;
        s += std::string(s.empty() ? "" : ", ") + kRuleNames[k] + (v == Truth::Border ? " (border)" : "");
    }
    return s.empty() ? "none" : s;
}

// "SNR 57.31 (+0.02)  THD N/A ThdUnknown ..." on one line.
std::string readoutsText(const Built& b, const Outcome& o, const Judged& j) {
    std::string s;
    char buf[160];
    for (int i = 0; i < kSix; ++i) {
        const tq::Readout& x = o.readouts[size_t(i)];
        if (x.value) std::snprintf(buf, sizeof buf, "%s %.2f (%+.2f)", kMeasureNames[i], *x.value, j.err[i]);
        else
            std::snprintf(buf, sizeof buf, "%s N/A %s%s", kMeasureNames[i], kRuleNames[int(x.why)],
                          j.needless[i] ? "!" : (j.misnamed[i] ? "?" : ""));
        s += std::string(i ? "  " : "") + buf;
    }
    return s;
}

// ---- Categories -------------------------------------------------------------------------

struct Rng {
    std::mt19937_64 g;
    explicit Rng(uint64_t seed) : g(seed) {}
    double u(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
    int i(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); }
    bool p(double q) { return u(0, 1) < q; }
    double phase() { return round4(u(0, 2 * M_PI)); }
    static double round4(double v) { return std::nearbyint(v * 1e4) / 1e4; }
    static double round2(double v) { return std::nearbyint(v * 1e2) / 1e2; }
};

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Harmonics 2 to 7, each there with probability q, at lo to hi dBc.
void someHarmonics(Rng& g, Recipe& r, double q, double lo, double hi, int except = 0) {
    for (int h = 2; h <= 7; ++h)
        if (h != except && g.p(q)) r.harm.push_back({h, Rng::round2(g.u(lo, hi)), g.phase()});
}

// One bin's noise re the carrier in dB (the noise per sample over half the record's length).
double binNoiseDbc(const Recipe& r) { return -r.snr + 10 * std::log10(2.0 / r.n); }

// Sidebands 1 .. 40 bins out, kept inside the band (1.5 bins from its edges) or left out.
void someModulation(Rng& g, Recipe& r) {
    const double pick = g.u(0, 1);
    if (pick > 0.3) return;
    const bool am = pick < 0.15;
    for (int tries = 0; tries < 10; ++tries) {
        const double fm = Rng::round4(g.u(1, 40));
        if (am) {
            if (r.f0 - fm < 1.5 || r.f0 + fm > r.n / 2.0 - 1.5) continue;
            r.amDbc = Rng::round2(g.u(-60, -6));
            r.amBins = fm;
            r.amPhase = g.phase();
            return;
        }
        Recipe t = r;
        t.fmBeta = Rng::round4(g.u(0.01, 1.0));
        t.fmBins = fm;
        t.fmPhase = g.phase();
        bool inside = true;
        for (const Line& l : linesOf(t))
            if (l.kind == Kind::Sideband && (l.bin < 1.5 || l.bin > r.n / 2.0 - 1.5)) inside = false;
        if (inside) {
            r = t;
            return;
        }
    }
}

int drawBits(Rng& g) {
    const double u = g.u(0, 1);
    return u < 0.35 ? 0 : (u < 0.5 ? 24 : (u < 0.8 ? 16 : 8));
}

// Band filter edges in Hz (bins): the pass band holds the fundamental's main lobe.
void someBandFilter(Rng& g, Recipe& r, int lobe) {
    const double margin = lobe + 3;
    const double hpMax = r.f0 - margin, lpMin = r.f0 + margin;
    r.proc = 1;
    r.lo = hpMax > 2 ? Rng::round2(g.u(std::min(1.0, hpMax), hpMax)) : 0;
    r.hi = lpMin < r.n / 2.0 ? Rng::round2(std::min(r.n / 2.0, lpMin + g.u(0, 1) * g.u(0, 1) * 7 * r.f0)) : r.n / 2.0;
}

// A whitening band of 3 to n/16 bins away from the fundamental, half of them over a harmonic.
void someWhitening(Rng& g, Recipe& r, int lobe) {
    for (int tries = 0; tries < 20; ++tries) {
        const int width = g.i(3, std::max(3, r.n / 16));
        double centre = g.u(2 + width / 2.0, r.n / 2.0 - 2 - width / 2.0);
        if (g.p(0.5)) centre = foldBin(g.i(2, 7) * r.f0, r.n);
        const int lo = int(std::floor(centre - width / 2.0)), hi = lo + width;
        if (lo < 2 || hi > r.n / 2 - 2) continue;
        if (r.f0 > lo - lobe - 3 && r.f0 < hi + lobe + 3) continue;
        r.proc = 2;
        r.lo = lo;
        r.hi = hi;
        return;
    }
}

Recipe general(Rng& g) {
    Recipe r;
    r.n = 1 << g.i(10, 16);
    r.window = g.i(1, 10);
    r.bits = drawBits(g);
    r.snr = Rng::round2(g.u(40, 110));
    const double top = r.n / 2.0 - 3;
    r.f0 = Rng::round4(g.p(0.5) ? g.u(3, top) : std::exp(g.u(std::log(3.0), std::log(top))));
    r.phase = g.phase();
    someHarmonics(g, r, 0.6, -100, -40);
    const int spurs = g.i(0, 3);
    for (int k = 0; k < spurs; ++k) r.spurs.push_back({Rng::round4(g.u(1.5, r.n / 2.0 - 1.5)), Rng::round2(g.u(-110, -40)), g.phase()});
    someModulation(g, r);
    const int lobe = tq::windowOrUniform(static_cast<tq::WindowFunction>(r.window)).lobe;
    const double u = g.u(0, 1);
    if (u < 0.2) someBandFilter(g, r, lobe);
    else if (u < 0.3) someWhitening(g, r, lobe);
    r.linear = g.p(0.1);
    return r;
}

// A harmonic 0.02 to 0.24 bin from Nyquist, at four phases a record (a group of four shares the rest).
Recipe nyquistHarmonic(Rng& g, int index) {
    Recipe r;
    r.n = 1 << g.i(10, 14);
    r.window = g.i(1, 10);
    r.bits = g.p(0.5) ? 0 : 24;
    r.snr = Rng::round2(g.u(50, 110));
    // With h 2 to 4 another harmonic folds onto the fundamental or DC, which hides it.
    const int h = g.p(0.75) ? g.i(5, 7) : g.i(2, 4);
    const double d = Rng::round4(g.u(0.02, 0.24));
    r.f0 = (r.n / 2.0 - d) / h;
    for (int tries = 0; tries < 50; ++tries) {
        const int m = 2 * g.i(0, (h - 1) / 2) + 1; // h f0 = m n/2 -+ d, m odd and below h
        const double f0 = (m * r.n / 2.0 + (g.p(0.5) ? d : -d)) / h;
        if (f0 > 3 && f0 < r.n / 2.0 - 3) {
            r.f0 = f0;
            break;
        }
    }
    r.phase = g.phase();
    someHarmonics(g, r, 0.4, -90, -40, h);
    r.harm.push_back({h, Rng::round2(g.u(-90, -40)), Rng::round4(std::fmod(g.u(0, M_PI / 4) + (index % 4) * M_PI / 4, 2 * M_PI))});
    return r;
}

// A band filter that removes every harmonic, flat top or Uniform, a -104 dBc spur in its pass band.
Recipe filterAllHarmonics(Rng& g) {
    for (;;) {
        Recipe r;
        r.window = g.p(0.5) ? 5 : 10;
        r.n = 1 << g.i(11, 15);
        r.bits = g.p(0.7) ? 0 : 24;
        r.snr = g.p(0.3) ? 0 : Rng::round2(g.u(80, 110));
        r.f0 = Rng::round4(g.u(0.03, 0.47) * r.n);
        r.phase = g.phase();
        someHarmonics(g, r, 0.7, -90, -40);
        if (r.harm.empty()) r.harm.push_back({2, Rng::round2(g.u(-90, -40)), g.phase()});
        const int lobe = tq::windowOrUniform(static_cast<tq::WindowFunction>(r.window)).lobe;
        double below = 0, above = r.n / 2.0 + lobe + 2;
        for (const Harm& h : r.harm) {
            const double at = foldBin(h.order * r.f0, r.n);
            if (at < r.f0) below = std::max(below, at);
            else above = std::min(above, at);
        }
        // Stop edges (5 % beyond the pass edges) a main lobe and two bins clear of every harmonic.
        const double hpLow = (below + lobe + 2) * 1.05, hpHigh = r.f0 - lobe - 3;
        const double lpHigh = std::min(r.n / 2.0, (above - lobe - 2) / 1.05), lpLow = r.f0 + lobe + 3;
        if (hpLow > hpHigh || lpLow > lpHigh) continue;
        r.proc = 1;
        r.lo = Rng::round2(g.u(hpLow, hpHigh));
        r.hi = Rng::round2(g.u(lpLow, lpHigh));
        // The spur inside the pass band, 3 bins or more from the fundamental.
        const double sLo = r.lo + lobe + 1, sHi = r.hi - lobe - 1;
        if (sHi - sLo < 8) continue;
        double s = 0;
        for (int tries = 0; tries < 20 && s == 0; ++tries) {
            const double at = g.u(sLo, sHi);
            if (std::abs(at - r.f0) >= 3) s = Rng::round4(at);
        }
        if (s == 0) continue;
        r.spurs.push_back({s, -104, g.phase()});
        return r;
    }
}

// A spur 0.02 to 0.3 bin from a harmonic's place (present or absent), 15 to 30 dB over one bin's noise.
Recipe spurNearHarmonic(Rng& g) {
    for (;;) {
        Recipe r;
        r.window = g.p(0.5) ? 5 : g.i(1, 10);
        r.n = 1 << g.i(10, 15);
        r.bits = g.p(0.6) ? 0 : (g.p(0.5) ? 16 : 24);
        r.snr = g.p(0.2) ? 8 : Rng::round2(g.u(40, 100));
        r.f0 = Rng::round4(g.u(20, r.n / 2.0 - 20));
        r.phase = g.phase();
        const int h = g.i(2, 7);
        const double at = foldBin(h * r.f0, r.n);
        bool clear = at > 5 && at < r.n / 2.0 - 5 && std::abs(at - r.f0) > 5;
        for (int k = 2; k <= 7; ++k)
            if (k != h && std::abs(foldBin(k * r.f0, r.n) - at) < 3) clear = false;
        if (!clear) continue;
        someHarmonics(g, r, 0.4, -90, -40, h);
        if (g.p(0.5)) r.harm.push_back({h, Rng::round2(std::min(-20.0, binNoiseDbc(r) + g.u(15, 45))), g.phase()});
        const double off = Rng::round4(g.u(0.02, 0.3)) * (g.p(0.5) ? 1 : -1);
        r.spurs.push_back({at + off, Rng::round2(std::min(-10.0, binNoiseDbc(r) + g.u(15, 30))), g.phase()});
        return r;
    }
}

// Two spurs 0.1 to 0.3 bin apart.
Recipe spursClose(Rng& g) {
    Recipe r;
    r.n = 1 << g.i(10, 15);
    r.window = g.i(1, 10);
    r.bits = drawBits(g) == 8 ? 16 : 0;
    r.snr = Rng::round2(g.u(60, 110));
    r.f0 = Rng::round4(g.u(10, r.n / 2.0 - 10));
    r.phase = g.phase();
    someHarmonics(g, r, 0.5, -90, -40);
    for (;;) {
        const double s = Rng::round4(g.u(5, r.n / 2.0 - 5));
        bool clear = std::abs(s - r.f0) > 4;
        for (int h = 2; h <= 7; ++h) clear = clear && std::abs(s - foldBin(h * r.f0, r.n)) > 3;
        if (!clear) continue;
        r.spurs.push_back({s, Rng::round2(g.u(-90, -50)), g.phase()});
        r.spurs.push_back({s + Rng::round4(g.u(0.1, 0.3)), Rng::round2(g.u(-90, -50)), g.phase()});
        return r;
    }
}

// FM with sidebands 2.2 to 38 bins out; the first record is beta 0.1, 3 bins, Blackman-Exact, N
// 4096, carrier 2000.7.
Recipe fmSidebands(Rng& g, int index) {
    Recipe r;
    if (index == 0) {
        r.window = 3;
        r.n = 4096;
        r.f0 = 2000.7;
        r.snr = 80;
        r.fmBeta = 0.1;
        r.fmBins = 3;
        r.fmPhase = 0.2;
        r.seed = 1;
        return r;
    }
    for (;;) {
        r = Recipe{};
        r.n = 1 << g.i(11, 15);
        r.window = g.i(1, 10);
        r.bits = g.p(0.7) ? 0 : 16;
        r.snr = Rng::round2(g.u(50, 110));
        r.fmBeta = Rng::round4(g.u(0.05, 1.0));
        r.fmBins = Rng::round4(g.u(2.2, 38));
        r.fmPhase = g.phase();
        r.f0 = Rng::round4(g.u(1.5, r.n / 2.0 - 1.5));
        r.phase = g.phase();
        someHarmonics(g, r, 0.4, -90, -40);
        bool inside = true;
        for (const Line& l : linesOf(r))
            if (l.kind == Kind::Sideband && (l.bin < 1.5 || l.bin > r.n / 2.0 - 1.5)) inside = false;
        if (inside) return r;
    }
}

// Three -80 dBc spurs 1.3 bins apart, the nearest 3 bins from h2 (Blackman-Harris, N 4096).
Recipe threeSpursByH2(Rng& g) {
    for (;;) {
        Recipe r;
        r.window = 4;
        r.n = 4096;
        r.snr = Rng::round2(g.u(70, 110));
        r.f0 = Rng::round4(g.u(100, 1000));
        r.phase = g.phase();
        r.harm.push_back({2, Rng::round2(g.u(-80, -50)), g.phase()});
        if (g.p(0.5)) r.harm.push_back({3, Rng::round2(g.u(-90, -60)), g.phase()});
        const double side = g.p(0.5) ? 1 : -1, h2 = 2 * r.f0;
        bool clear = true;
        for (int k = 0; k < 3; ++k) {
            const double s = h2 + side * (3 + 1.3 * k);
            for (int h = 3; h <= 7; ++h) clear = clear && std::abs(s - foldBin(h * r.f0, r.n)) > 2;
            r.spurs.push_back({s, -80, g.phase()});
        }
        if (clear) return r;
    }
}

// A -50 dBc spur 1 to 2 bins from where an absent h3 lies, 95 bins from f0.
Recipe absentH3Spur(Rng& g) {
    Recipe r;
    r.n = 1 << g.i(10, 15);
    r.window = g.i(1, 10);
    r.snr = Rng::round2(g.u(50, 110));
    r.bits = g.p(0.7) ? 0 : 16;
    const double d = Rng::round4(g.u(1.0, 2.0)) * (g.p(0.5) ? 1 : -1);
    const int geometry = g.i(0, 2);
    double spur = 0;
    if (geometry == 0) { // h3 unfolded, the spur above f0
        r.f0 = (95 - d) / 2;
        spur = r.f0 + 95;
    } else if (geometry == 1) { // h3 folded, the spur above f0
        r.f0 = (r.n - 95 + d) / 4;
        spur = r.f0 + 95;
    } else { // h3 folded, the spur below f0
        r.f0 = (r.n + 95 + d) / 4;
        spur = r.f0 - 95;
    }
    r.phase = g.phase();
    if (g.p(0.5)) r.harm.push_back({2, Rng::round2(g.u(-90, -50)), g.phase()});
    r.spurs.push_back({spur, -50, g.phase()});
    return r;
}

// 8-bit steps, coherent f0 200 of 2048, flat top.
Recipe eightBitCoherent(Rng& g) {
    Recipe r;
    r.n = 2048;
    r.window = 5;
    r.bits = 8;
    r.f0 = 200;
    r.phase = g.phase();
    r.snr = g.p(0.5) ? 0 : Rng::round2(g.u(40, 110));
    someHarmonics(g, r, 0.3, -70, -40);
    return r;
}

// 8 bits at N 1024 with Hann on 40 traces of a steady signal (new noise each).
Recipe eightBitTraces(Rng& g) {
    Recipe r;
    r.n = 1024;
    r.window = 7;
    r.bits = 8;
    r.snr = Rng::round2(g.u(40, 80));
    r.f0 = Rng::round4(g.u(10, 500));
    r.phase = g.phase();
    someHarmonics(g, r, 0.5, -70, -40);
    return r;
}

// h6 exactly 1.0 bin from f0: 7 f0 = k n -+ 1 or 5 f0 = k n -+ 1.
Recipe h6OneBin(Rng& g) {
    Recipe r;
    r.n = 1 << g.i(10, 15);
    r.window = g.i(1, 10);
    r.bits = g.p(0.7) ? 0 : 16;
    r.snr = Rng::round2(g.u(50, 110));
    for (;;) {
        const int div = g.p(0.5) ? 7 : 5, k = g.i(1, 3), sign = g.p(0.5) ? 1 : -1;
        const double f0 = (double(k) * r.n + sign) / div;
        if (f0 > 3 && f0 < r.n / 2.0 - 3) {
            r.f0 = f0;
            break;
        }
    }
    r.phase = g.phase();
    someHarmonics(g, r, 0.4, -90, -40, 6);
    if (g.p(0.6)) r.harm.push_back({6, Rng::round2(g.u(-80, -40)), g.phase()});
    return r;
}

// f0 exactly 0.5 bin below Nyquist, at five phases (a group of five shares the rest).
Recipe f0HalfBelowNyquist(Rng& g, int index) {
    Recipe r;
    r.n = 1 << g.i(10, 15);
    r.window = g.i(1, 10);
    r.bits = g.p(0.7) ? 0 : 16;
    r.snr = Rng::round2(g.u(50, 110));
    r.f0 = r.n / 2.0 - 0.5;
    r.phase = Rng::round4(std::fmod(g.u(0, 2 * M_PI / 5) + (index % 5) * 2 * M_PI / 5, 2 * M_PI));
    someHarmonics(g, r, 0.5, -90, -40);
    if (g.p(0.3)) r.spurs.push_back({Rng::round4(g.u(5, r.n / 2.0 - 10)), Rng::round2(g.u(-90, -50)), g.phase()});
    return r;
}

struct Category {
    const char* name;
    const char* what;
    int group; // records of one group share their signal (drawn from the group's seed)
};
const Category kCategories[] = {
    {"general", "random records: every window, N 1024 to 65536, rounding, harmonics, spurs, AM/FM, filter, whitening", 1},
    {"nyquist-harmonic", "a harmonic 0.02 to 0.24 bin from Nyquist, four phases", 4},
    {"filter-all-harmonics", "a band filter removing every harmonic (flat top, Uniform), a -104 dBc spur in its pass band", 1},
    {"spur-near-harmonic", "a spur 0.02 to 0.3 bin from a harmonic's place, 15 to 30 dB over one bin's noise", 1},
    {"spurs-close", "two spurs 0.1 to 0.3 bin apart", 1},
    {"fm-sidebands", "FM with sidebands 2.2 to 38 bins out", 1},
    {"three-spurs-h2", "three -80 dBc spurs 1.3 bins apart, the nearest 3 bins from h2 (Blackman-Harris, N 4096)", 1},
    {"absent-h3-spur", "a -50 dBc spur 1 to 2 bins from where an absent h3 lies, 95 bins from f0", 1},
    {"8bit-coherent", "8-bit steps, coherent f0 200 of 2048, flat top", 1},
    {"8bit-40traces", "8 bits at N 1024, Hann, 40 traces of a steady signal (new noise each)", 40},
    {"h6-one-bin", "h6 exactly 1.0 bin from f0", 1},
    {"f0-half-below-nyquist", "f0 exactly 0.5 bin below Nyquist, five phases", 5},
};
constexpr int kCategoryCount = int(std::size(kCategories));

Recipe recipeOf(int cat, uint64_t seed, int index) {
    const int group = kCategories[cat].group;
    const uint64_t groupSeed = mix(seed ^ mix(uint64_t(cat) * 1000003u + uint64_t(index / group)));
    Rng g(groupSeed);
    Recipe r;
    switch (cat) {
    case 0: r = general(g); break;
    case 1: r = nyquistHarmonic(g, index); break;
    case 2: r = filterAllHarmonics(g); break;
    case 3: r = spurNearHarmonic(g); break;
    case 4: r = spursClose(g); break;
    case 5: r = fmSidebands(g, index); break;
    case 6: r = threeSpursByH2(g); break;
    case 7: r = absentH3Spur(g); break;
    case 8: r = eightBitCoherent(g); break;
    case 9: r = eightBitTraces(g); break;
    case 10: r = h6OneBin(g); break;
    default: r = f0HalfBelowNyquist(g, index); break;
    }
    r.cat = kCategories[cat].name;
    if (!(cat == 5 && index == 0)) r.seed = mix(seed ^ mix(uint64_t(cat) * 7919u + uint64_t(index) * 104729u + 17u)) >> 16;
    return r;
}

// ---- The cost ---------------------------------------------------------------------------

// A clean tone (a tone and noise, Hann) of length n, as the record's
// processing has it: none, the band filter passing a twentieth to nine twentieths of the rate,
// or the whitening of 0.30 to 0.35 of it. Built once for each length and processing.
const Built& cleanRecord(int n, int proc) {
    static std::map<std::pair<int, int>, Built> made;
    const auto key = std::make_pair(n, proc);
    if (auto it = made.find(key); it != made.end()) return it->second;
    Recipe r;
    r.cat = "clean";
    r.n = n;
    r.f0 = std::floor(n * 0.0977) + 0.37;
    r.snr = 80;
    r.proc = proc;
    if (proc == 1) {
        r.lo = n / 20.0;
        r.hi = n * 9 / 20.0;
    } else if (proc == 2) {
        r.lo = std::floor(n * 0.30);
        r.hi = std::floor(n * 0.35);
    }
    return made.emplace(key, build(r)).first->second;
}

// The fit's cost on a record and on the clean tone of its length and processing, timed on this
// thread in turn (the record, then the clean tone, round after round): the least time of each.
// Whatever else the machine runs weighs on both alike, so the ratio of the same code on the same
// record holds from run to run; a record whose ratio after three rounds is within reach of 2.5
// (over 1.8) gets eight rounds.
// `first` is a time of the record already taken (its first fit, which may have made the
// length's tables).
struct Cost {
    double seconds, clean;
};

Cost costOf(const Built& b, double first) {
    // TQ_SURVEY_UNTIMED: the readouts alone (a dump's comparison), no cost taken.
    if (std::getenv("TQ_SURVEY_UNTIMED")) return {first, first};
    const Built& cb = cleanRecord(b.r.n, b.r.proc);
    Cost c{first, fitOf(cb).seconds};
    int rounds = 3;
    for (int k = 1; k < rounds; ++k) {
        c.seconds = std::min(c.seconds, fitOf(b).seconds);
        c.clean = std::min(c.clean, fitOf(cb).seconds);
        if (k == 2 && rounds == 3 && c.seconds > 1.8 * c.clean) rounds = 8;
    }
    return c;
}

// ---- The engine's own road, for --verify ------------------------------------------------

// The record as the program reads it: a work file of the trace, the spectrum computed, the
// processing applied by its tool, and the record on show taken by RecordShown.
bool engineRecord(const Built& b, const std::string& folder, tq::ToneRecord& out) {
    const Recipe& r = b.r;
    tq::workFile().close();
    tq::resetCommonSettings();
    tq::CommonSettings& c = tq::cs();
    c.ds.CurTempFile = folder + "/survey.sp";
    FILE* f = std::fopen(c.ds.CurTempFile.c_str(), "wb");
    if (!f || std::fwrite(b.trace.data(), sizeof(float), b.trace.size(), f) != b.trace.size()) return false;
    std::fclose(f);
    tq::WorkFileChanged();
    c.ds.Sp_Samples = c.ds.FFTSize = r.n;
    c.ds.NoTraces = 1;
    c.ds.SampleRate = r.n;
    c.ds.FullScale = 1.0f;
    c.st.NewDS = 1;
    c.st.FFT_Window = static_cast<tq::WindowFunction>(r.window);
    c.st.TimeWindowed = 0;
    c.st.ModeFFT = tq::FftMode::SingleTrace;
    c.st.YLinear = r.linear ? tq::kTrue : tq::kFalse;
    c.ct.TraceBase = 1;
    c.ct.CurTrace = 0;
    c.ct.TraceStep = 1;
    c.ct.StepBytes = 4LL * r.n;
    c.ct.TracePos = 1;
    c.sp.DrawPoints = 358;
    c.sp.TimeData.assign(size_t(r.n) + 1, 0.0f);
    tq::SetFFTRes();
    tq::SetWindowGain();
    if (!tq::Recompute(tq::StepKind::None)) return false;
    if (r.proc == 1 && tq::ApplyBandFilter(float(r.lo), 1.0, float(r.hi), 1.0) != tq::ToolSetup::Ok) return false;
    if (r.proc == 2 && tq::ApplyWhitening(float(r.lo), 1.0, float(r.hi), 1.0) != tq::ToolSetup::Ok) return false;
    return tq::RecordShown(out);
}

// Whether the survey's record is the one the program reads; what differs, if not.
std::string sameRecord(const tq::ToneRecord& a, const tq::ToneRecord& b) {
    if (a.samples != b.samples) return "samples";
    if (a.read != b.read || a.n != b.n) return "length";
    if (a.peakBin != b.peakBin) return "peak bin " + std::to_string(a.peakBin) + " against " + std::to_string(b.peakBin);
    if (a.searchFrom != b.searchFrom) return "search start";
    if (a.lobe != b.lobe) return "lobe";
    if (a.processing.gain != b.processing.gain) return "processing gain";
    if (a.processing.added != b.processing.added) return "processing added";
    if (a.processing.weights != b.processing.weights) return "window weights";
    return "";
}

// ---- The survey -------------------------------------------------------------------------

struct Tally {
    int64_t records = 0, readouts = 0, told = 0, within = 0, off = 0, farOff = 0, na = 0, needless = 0, misnamed = 0,
            toldByRule = 0;
    int64_t byRule[kRules] = {};
    void add(const Outcome& o, const Judged& j) {
        ++records;
        for (int i = 0; i < kSix; ++i) {
            ++readouts;
            switch (j.v[i]) {
            case Verdict::Within: ++told, ++within; break;
            case Verdict::Off: ++told, ++off; break;
            case Verdict::FarOff: ++told, ++farOff; break;
            case Verdict::NotApplicable:
                ++na;
                ++byRule[int(o.readouts[size_t(i)].why)];
                needless += j.needless[i];
                misnamed += j.misnamed[i];
                break;
            }
            toldByRule += j.toldByRule[i];
        }
    }
    void add(const Tally& t) {
        records += t.records;
        readouts += t.readouts;
        told += t.told;
        within += t.within;
        off += t.off;
        farOff += t.farOff;
        na += t.na;
        needless += t.needless;
        misnamed += t.misnamed;
        toldByRule += t.toldByRule;
        for (int k = 0; k < kRules; ++k) byRule[k] += t.byRule[k];
    }
};

struct Noted {
    double score;
    std::string line;
};

struct Slowest {
    double ratio, seconds, clean;
    std::string recipe;
    int cat;
};

void printRow(const char* name, const Tally& t) {
    auto per = [&](int64_t v) { return t.readouts ? 1000.0 * double(v) / double(t.readouts) : 0.0; };
    std::printf("%-22s %6" PRId64 " %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f", name, t.records, per(t.told),
                per(t.within), per(t.off), per(t.farOff), per(t.na), per(t.needless), per(t.misnamed), per(t.toldByRule));
    for (int k = 1; k < kRules - 1; ++k) std::printf(" %6.1f", per(t.byRule[k]));
    std::printf("\n");
}

// The fit's own state on a record: where it started, what its last look found beside the tones,
// and every sinusoid of the model told (bins of the transform, level re the fundamental).
void printFitState(const tq::ToneRecord& rec) {
    tq::fit::Prepared pr;
    pr.d.y = rec.samples.data();
    pr.d.R = rec.read;
    pr.d.c = (double(rec.read) - 1.0) / 2.0;
    double sum = 0.0;
    for (int32_t i = 0; i < rec.read; ++i) sum += rec.samples[size_t(i)];
    pr.mean = sum / std::max(rec.read, 1);
    tq::fit::RecordFit f;
    if (rec.read < 16 || !tq::fit::fitRecord(pr, rec, f) || f.all.slots.empty()) {
        std::printf("the fit's state: none (the record cannot be fitted)\n");
        return;
    }
    const double n = rec.n, top = f.all.slots[0].size();
    std::printf("the fit's state: start %.4f%s%s; left beside: fundamental %d, harmonic %d, spur %d, edge %d; hidden %d\n",
                f.start.nu * n, f.start.beyond ? " (beyond the band)" : "", f.start.largerBelow ? " (larger below)" : "",
                f.search.besideFundamental, f.search.besideHarmonic, f.search.together, f.search.atEdge, f.tones.hidden);
    for (size_t k = 0; k < f.all.slots.size(); ++k) {
        const tq::fit::Slot& s = f.all.slots[k];
        std::printf("  %-9s %2d  at %12.4f  %8.2f dB  columns %d%s\n", k >= f.tones.m.slots.size() ? "spur" : "tone", s.m,
                    s.x * n, 10.0 * std::log10(std::max(s.size(), 1e-300) / top), s.kept, s.even ? "" : ", unlike");
    }
}

void printReplay(const Built& b, const Outcome& o, const Truths& t, const Judged& j, double clean) {
    std::printf("recipe: %s\n", textOf(b.r).c_str());
    std::printf("N %d, window %d (%s, lobe %d), peak bin %d, search from %d%s\n", b.r.n, b.r.window,
                tq::windowOrUniform(static_cast<tq::WindowFunction>(b.r.window)).name, b.rec.lobe, b.rec.peakBin, b.rec.searchFrom,
                b.r.proc == 1 ? ", band filter" : (b.r.proc == 2 ? ", whitening" : ""));
    std::printf("components (bin folded, a^2/2 re the fundamental's A^2/2%s):\n", b.r.proc ? ", as processed" : "");
    for (size_t k = 0; k < b.lines.size(); ++k) {
        const Line& l = b.lines[k];
        const char* kind = l.kind == Kind::Fundamental ? "fundamental" : (l.kind == Kind::Harmonic ? "harmonic" : (l.kind == Kind::Spur ? "spur" : "sideband"));
        std::printf("  %-11s %s%-2s at %12.4f  %9.2f dB", kind, l.kind == Kind::Harmonic ? "h" : "",
                    l.kind == Kind::Harmonic ? std::to_string(l.order).c_str() : "", foldBin(l.bin, b.r.n),
                    10 * std::log10(b.raw[k] / kPs));
        if (b.r.proc) std::printf("  processed %9.2f dB", 10 * std::log10(b.proc[k] / b.proc[0]));
        std::printf("\n");
    }
    std::printf("  noise: %.2f dB re the fundamental (one bin %.2f dB)%s\n", 10 * std::log10(b.noiseRaw / b.raw[0]),
                10 * std::log10(2 * b.noiseRaw / b.r.n / b.raw[0]),
                b.r.proc ? (", processed " + num(std::nearbyint(1e2 * 10 * std::log10(b.noiseProc / b.proc[0])) / 1e2) + " dB").c_str() : "");
    std::printf("fit: fundamental %.6g, %zu harmonics told (sum %.3g), %zu spurs, noise and spurs %.4g; %.3f ms (%.2f x a clean tone)\n",
                o.powers.fundamental.power, o.powers.harmonics.size(), o.powers.harmonicSum, o.powers.spurs.size(), o.powers.noise,
                o.seconds * 1e3, o.seconds / clean);
    for (size_t k = 0; k < o.powers.harmonics.size(); ++k)
        std::printf("  harmonic %zu: %.2f dBc (sigma %.2g of it)\n", k, 10 * std::log10(o.powers.harmonics[k].power / o.powers.fundamental.power),
                    o.powers.harmonics[k].sigma / o.powers.harmonics[k].power);
    for (size_t k = 0; k < o.powers.spurs.size(); ++k)
        std::printf("  spur %zu: %.2f dBc (sigma %.2g of it)\n", k, 10 * std::log10(o.powers.spurs[k].power / o.powers.fundamental.power),
                    o.powers.spurs[k].sigma / o.powers.spurs[k].power);
    std::printf("%-6s %12s %12s %9s  %s\n", "", "readout", "textbook", "error", "");
    for (int i = 0; i < kSix; ++i) {
        const tq::Readout& x = o.readouts[size_t(i)];
        if (x.value)
            std::printf("%-6s %12.3f %12.3f %+9.3f  %s\n", kMeasureNames[i], *x.value, b.values[i], j.err[i],
                        j.v[i] == Verdict::Within ? "" : (j.v[i] == Verdict::Off ? "off" : "FAR OFF"));
        else
            std::printf("%-6s %12s %12.3f %9s  N/A by %s%s\n", kMeasureNames[i], "N/A", b.values[i], "", kRuleNames[int(x.why)],
                        j.needless[i] ? ", which is not true of the record: NEEDLESS" : (j.misnamed[i] ? " (not true; another rule is)" : ""));
    }
    if (b.hasAlt) {
        std::printf("at a stated limit's border, the other reading:");
        for (int i = 0; i < kSix; ++i) std::printf("  %s %.3f", kMeasureNames[i], b.alt[i]);
        std::printf("\n");
    }
    std::printf("rules true of the record: %s\n", truthsText(t).c_str());
}

int usage() {
    std::fprintf(stderr,
                 "usage: measure_survey [--seed S] [--count C] [--<category>[=C] ...] [--worst K] [--verify K] [--each]\n"
                 "       measure_survey --replay '<recipe>'\n"
                 "       measure_survey --list\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    int count = 3000, worst = 3, verify = 0;
    std::vector<int> perCat(kCategoryCount, -1); // -1: not chosen; 0: a share of --count
    bool any = false, each = false;
    std::string replay;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        auto value = [&](const char* flag) -> std::optional<std::string> {
            const std::string f = flag;
            if (arg == f && a + 1 < argc) return std::string(argv[++a]);
            if (arg.rfind(f + "=", 0) == 0) return arg.substr(f.size() + 1);
            return std::nullopt;
        };
        if (auto v = value("--seed")) seed = std::strtoull(v->c_str(), nullptr, 10);
        else if (auto v2 = value("--count")) count = std::atoi(v2->c_str());
        else if (auto v3 = value("--worst")) worst = std::atoi(v3->c_str());
        else if (auto v4 = value("--verify")) verify = std::atoi(v4->c_str());
        else if (auto v5 = value("--replay")) replay = *v5;
        else if (arg == "--each") each = true;
        else if (arg == "--list") {
            for (const Category& c : kCategories) std::printf("--%-22s %s\n", c.name, c.what);
            return 0;
        } else {
            bool known = false;
            for (int c = 0; c < kCategoryCount; ++c) {
                const std::string flag = std::string("--") + kCategories[c].name;
                if (arg == flag) perCat[size_t(c)] = 0;
                else if (arg.rfind(flag + "=", 0) == 0) perCat[size_t(c)] = std::max(1, std::atoi(arg.c_str() + flag.size() + 1));
                else continue;
                known = any = true;
            }
            if (!known) return usage();
        }
    }
    tq::resetCommonSettings();
    std::signal(SIGSEGV, onFatal);
    std::signal(SIGABRT, onFatal);
    std::signal(SIGFPE, onFatal);
    std::signal(SIGBUS, onFatal);
    std::signal(SIGILL, onFatal);
    watchdog();

    if (!replay.empty()) {
        const std::optional<Recipe> r = parseRecipe(replay);
        if (!r) {
            std::fprintf(stderr, "the recipe cannot be read\n");
            return 2;
        }
        const Built b = build(*r);
        Outcome o = fitOf(b);
        double seconds = o.seconds, clean = fitOf(cleanRecord(r->n, r->proc)).seconds;
        for (int i = 0; i < 7; ++i) {
            seconds = std::min(seconds, fitOf(b).seconds);
            clean = std::min(clean, fitOf(cleanRecord(r->n, r->proc)).seconds);
        }
        o.seconds = seconds;
        const Truths t = truthsOf(b);
        printReplay(b, o, t, judge(b, o, t), clean);
        printFitState(b.rec);
        return 0;
    }

    // How many records each category takes.
    if (!any) std::fill(perCat.begin(), perCat.end(), 0);
    int shares = 0, fixed = 0;
    for (int c = 0; c < kCategoryCount; ++c) {
        if (perCat[size_t(c)] == 0) shares += c == 0 ? kCategoryCount - 1 : 1;
        if (perCat[size_t(c)] > 0) fixed += perCat[size_t(c)];
    }
    for (int c = 0; c < kCategoryCount; ++c)
        if (perCat[size_t(c)] == 0) {
            const int weight = c == 0 ? kCategoryCount - 1 : 1; // general: half of a full survey
            int k = std::max(1, int(std::lround(double(std::max(count - fixed, 0)) * weight / std::max(shares, 1))));
            const int group = kCategories[c].group;
            if (group > 1) k = std::max(group, k / group * group);
            perCat[size_t(c)] = k;
        }

    std::string verifyFolder;
    if (verify > 0) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tq_measure_survey_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return 2;
        verifyFolder = tmpl;
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<Tally> tallies(kCategoryCount);
    std::vector<std::vector<Noted>> worstOff(kCategoryCount), worstNeedless(kCategoryCount);
    std::vector<Slowest> slow;
    int verified = 0, verifyFailed = 0;
    double fitSeconds = 0;
    // TQ_SURVEY_DUMP=<file>: each record's six readouts to the last bit, or the rule of each N/A.
    FILE* dump = std::getenv("TQ_SURVEY_DUMP") ? std::fopen(std::getenv("TQ_SURVEY_DUMP"), "w") : nullptr;
    for (int c = 0; c < kCategoryCount; ++c) {
        for (int i = 0; i < perCat[size_t(c)]; ++i) {
            const Recipe r = recipeOf(c, seed, i);
            Built b = build(r);
            Outcome o = fitOf(b);
            const Cost cost = costOf(b, o.seconds);
            fitSeconds += cost.seconds;
            const Truths t = truthsOf(b);
            const Judged j = judge(b, o, t);
            tallies[size_t(c)].add(o, j);
            if (dump) {
                std::fprintf(dump, "%s %d", kCategories[c].name, i);
                for (int m = 0; m < kSix; ++m) {
                    const tq::Readout& x = o.readouts[size_t(m)];
                    if (x.value) std::fprintf(dump, " %.17g", *x.value);
                    else std::fprintf(dump, " N/A:%s", kRuleNames[int(x.why)]);
                }
                std::fprintf(dump, "\n");
            }
            if (each)
                std::printf("%s\n      rules: %s\n      --replay '%s'\n", readoutsText(b, o, j).c_str(), truthsText(t).c_str(),
                            textOf(r).c_str());
            char head[64];
            if (j.score > 0.5) {
                std::snprintf(head, sizeof head, "%.2f dB", j.score);
                worstOff[size_t(c)].push_back({j.score, std::string(head) + ": " + readoutsText(b, o, j) + "\n      rules: " +
                                                            truthsText(t) + "\n      --replay '" + textOf(r) + "'"});
            }
            if (j.needlessCount > 0)
                worstNeedless[size_t(c)].push_back({double(j.needlessCount), readoutsText(b, o, j) + "\n      rules: " + truthsText(t) +
                                                                               "\n      --replay '" + textOf(r) + "'"});
            slow.push_back({cost.seconds / cost.clean, cost.seconds, cost.clean, textOf(r), c});
            if (i < verify) {
                tq::ToneRecord e;
                std::string why = engineRecord(b, verifyFolder, e) ? sameRecord(b.rec, e) : "the engine could not compute it";
                if (why.empty()) {
                    const tq::Readouts re = tq::ReadoutsOf(tq::FitTones(e), 1);
                    for (int m = 0; m < kSix; ++m)
                        if (re[size_t(m)].value != o.readouts[size_t(m)].value || re[size_t(m)].why != o.readouts[size_t(m)].why)
                            why = std::string("readout ") + kMeasureNames[m];
                }
                ++verified;
                if (!why.empty()) {
                    ++verifyFailed;
                    std::printf("verify: the engine's record differs (%s): --replay '%s'\n", why.c_str(), textOf(r).c_str());
                }
                tq::workFile().close();
                tq::resetCommonSettings();
            }
        }
    }
    if (dump) std::fclose(dump);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("measure_survey --seed %" PRIu64, seed);
    for (int c = 0; c < kCategoryCount; ++c)
        if (perCat[size_t(c)] > 0) std::printf(" --%s=%d", kCategories[c].name, perCat[size_t(c)]);
    std::printf("\n%.1f s (the fits %.1f s)\n\n", elapsed, fitSeconds);
    std::printf("Per 1000 readouts. told: a value; <=.5: within 0.5 dB of the textbook (ENOB 0.1 bit); .5-1: 0.5 to 1 dB off\n"
                "(ENOB 0.1 to 0.2 bit); >1: more; N/A by each rule; needl: N/A whose rule is not true of the record and no\n"
                "other rule that would leave it untold is; misnm: N/A by a rule not true where another is; rule+t: told where\n"
                "a rule that leaves it untold is true of the record.\n\n");
    std::printf("%-22s %6s %6s %6s %6s %6s %6s %6s %6s %6s", "category", "recs", "told", "<=.5", ".5-1", ">1", "N/A", "needl",
                "misnm", "rule+t");
    for (int k = 1; k < kRules - 1; ++k) std::printf(" %6s", kRuleShort[k]);
    std::printf("\n");
    Tally all;
    for (int c = 0; c < kCategoryCount; ++c) {
        if (tallies[size_t(c)].records == 0) continue;
        printRow(kCategories[c].name, tallies[size_t(c)]);
        all.add(tallies[size_t(c)]);
    }
    printRow("all", all);

    if (worst > 0) {
        std::printf("\nThe worst records (readout (error); N/A rule, ! needless, ? misnamed):\n");
        for (int c = 0; c < kCategoryCount; ++c) {
            auto& off = worstOff[size_t(c)];
            auto& nl = worstNeedless[size_t(c)];
            if (off.empty() && nl.empty()) continue;
            std::printf("\n%s: %zu records off by more than 0.5 dB, %zu with a needless N/A\n", kCategories[c].name, off.size(), nl.size());
            auto byScore = [](const Noted& a, const Noted& b) { return a.score > b.score; };
            std::stable_sort(off.begin(), off.end(), byScore);
            std::stable_sort(nl.begin(), nl.end(), byScore);
            for (size_t k = 0; k < off.size() && int(k) < worst; ++k) std::printf("  off %s\n", off[k].line.c_str());
            for (size_t k = 0; k < nl.size() && int(k) < worst; ++k) std::printf("  needless: %s\n", nl[k].line.c_str());
        }
    }

    std::sort(slow.begin(), slow.end(), [](const Slowest& a, const Slowest& b) { return a.ratio > b.ratio; });
    std::printf("\nCost: the fit's time over a clean tone's of the same N and processing, the two timed in turn on one\n"
                "thread, the least of three rounds of each (eight where the ratio is over 1.8); fit s and clean s: the sums\n"
                "of those least times.\n\n%-22s %6s %6s %6s %6s %6s %8s %8s\n",
                "category", "recs", "median", "p90", "max", ">2.5", "fit s", "clean s");
    auto costRow = [&](const char* name, int cat) {
        std::vector<double> r;
        double fit = 0, clean = 0;
        for (const Slowest& s : slow)
            if (cat < 0 || s.cat == cat) {
                r.push_back(s.ratio);
                fit += s.seconds;
                clean += s.clean;
            }
        if (r.empty()) return;
        std::sort(r.begin(), r.end());
        const int64_t over = std::count_if(r.begin(), r.end(), [](double v) { return v > 2.5; });
        std::printf("%-22s %6zu %6.2f %6.2f %6.2f %6" PRId64 " %8.3f %8.3f\n", name, r.size(), r[r.size() / 2], r[r.size() * 9 / 10],
                    r.back(), over, fit, clean);
    };
    for (int c = 0; c < kCategoryCount; ++c) costRow(kCategories[c].name, c);
    costRow("all", -1);
    auto printSlow = [](const Slowest& s) {
        std::printf("  %5.2f%s %8.3f ms (clean %.3f ms)  --replay '%s'\n", s.ratio, s.ratio > 2.5 ? " !" : "  ", s.seconds * 1e3,
                    s.clean * 1e3, s.recipe.c_str());
    };
    std::printf("\nThe slowest records (! above 2.5):\n");
    for (size_t k = 0; k < slow.size() && int(k) < std::max(worst, 1) * 3; ++k) printSlow(slow[k]);
    std::printf("\nThe slowest of each category:\n");
    for (int c = 0; c < kCategoryCount; ++c)
        for (const Slowest& s : slow)
            if (s.cat == c) {
                printSlow(s);
                break;
            }
    if (verify > 0) {
        std::printf("\nverify: %d records built as the program builds them, %d differ\n", verified, verifyFailed);
        tq::workFile().close();
        std::error_code ec;
        std::filesystem::remove_all(verifyFolder, ec);
    }
    return 0;
}
