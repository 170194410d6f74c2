// The six measurements of arbitrary records (fuzz/MeasureInput.h): any samples, numbers and not,
// huge and tiny, 128 to 65536 of them, through both roads the Spectrum window takes: the fit of
// the record's tones (Single Trace, Stacked, Average's mean trace) and the spans of its spectrum
// (Peak-hold). Every readout is either a finite value or N/A, on the fit's road with the rule
// that says so; a record holding a sample that is infinite or not a number tells nothing from its
// fit. Each road costs at most kCostBound times what it costs a clean tone of the same length,
// window and processing (the processor time of this thread, beyond a slack for the clock).
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "FuzzHarness.h"
#include "MeasureInput.h"
#include "engine/Measurements.h"
#include "engine/ToneFit.h"
#include "platform/EoFFT.h"

namespace {

using namespace tq;
using fuzz::MeasureSpec;
using fuzz::Special;

// A road costs at most this many times a clean tone (a record of many components costs a few
// times it), beyond kCostSlack seconds.
constexpr double kCostBound = 25.0, kCostSlack = 0.05;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The record's samples 0 .. count-1 before any window.
std::vector<double> samplesOf(const MeasureSpec& s, int32_t count) {
    std::vector<double> x(size_t(count), 0.0);
    const double scale = std::ldexp(1.0, s.scale);
    for (const fuzz::MeasureTone& t : s.tones)
        for (int k = 1; k <= t.harmonics + 1; ++k) {
            const double a = scale * std::pow(10.0, (t.level - (k - 1) * t.step) / 20.0);
            const double w = fuzz::kTwoPi * k * t.bin / double(s.n);
            for (int32_t i = 0; i < count; ++i) x[size_t(i)] += a * std::sin(w * i + k * t.phase);
        }
    if (!s.tile.empty()) {
        const double a = scale * std::pow(10.0, s.tileLevel / 20.0) / 32768.0;
        for (int32_t i = 0; i < count; ++i) x[size_t(i)] += a * s.tile[size_t(i) % s.tile.size()];
    }
    switch (s.special) {
    case Special::Silence: std::fill(x.begin(), x.end(), 0.0); break;
    case Special::Constant: std::fill(x.begin(), x.end(), scale); break;
    default: break;
    }
    return x;
}

// The special sample of the input in place of sample at (modulo the record's length).
void putSpecial(const MeasureSpec& s, std::vector<double>& x) {
    using L = std::numeric_limits<double>;
    double v = 0.0;
    switch (s.special) {
    case Special::NaN: v = L::quiet_NaN(); break;
    case Special::PlusInf: v = L::infinity(); break;
    case Special::MinusInf: v = -L::infinity(); break;
    case Special::Max: v = L::max(); break;
    case Special::MinusMax: v = -L::max(); break;
    case Special::Denormal: v = L::denorm_min(); break;
    case Special::Huge: v = 1e300; break;
    default: return;
    }
    if (!x.empty()) x[size_t(s.specialAt) % x.size()] = v;
}

// The magnitudes of bins 0 .. n/2 of the samples (padded with zeros to n), weighted by w
// where w is given.
std::vector<float> magnitudes(int32_t n, const std::vector<double>& x, const std::vector<double>* w) {
    static std::map<int32_t, std::unique_ptr<platform::FFTPair>> transforms;
    auto& t = transforms[n];
    if (!t) t = std::make_unique<platform::FFTPair>(n);
    std::vector<float> re(size_t(n), 0.0f), im(size_t(n), 0.0f);
    for (size_t i = 0; i < x.size() && i < re.size(); ++i) re[i] = float(w ? x[i] * (*w)[i] : x[i]);
    t->forwardReal(re.data(), re.data(), im.data());
    std::vector<float> mag(size_t(n / 2 + 1));
    for (size_t k = 0; k < mag.size(); ++k) mag[k] = std::hypot(re[k], im[k]);
    return mag;
}

// The largest bin from `from` on, as the display step searches it (`from` when no bin is a
// number above 0).
int32_t peakOf(const std::vector<float>& mag, int32_t from, int32_t bins) {
    int32_t at = from;
    float peak = 0.0f;
    for (int32_t k = from; k < bins; ++k)
        if (mag[size_t(k)] > peak) peak = mag[size_t(k)], at = k;
    return at;
}

bool finiteRecord(const std::vector<double>& x) {
    for (double v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

// Every value told is a finite number; a readout's caption shows it, or N/A.
void checkValues(const MeasureValues& v, int16_t thdDb) {
    for (int i = 0; i < kMeasureCount; ++i) {
        const std::optional<double>& x = v[size_t(i)];
        fuzz::Check(!x || std::isfinite(*x), "a readout that is not a finite number");
        const std::string caption = MeasureCaption(Measure(i), x, thdDb);
        fuzz::Check((caption.find("N/A") != std::string::npos) == !x, "a caption that does not show its value");
    }
    if (thdDb != 0 && thdDb != 1)
        fuzz::Check(!v[size_t(Measure::THD)] && !v[size_t(Measure::THDN)], "THD told in neither dB nor percent");
}

// Single Trace: the fit of the record as the Spectrum window's trace gives it, through the band
// filter or the whitening where the input asks for one.
void fitRoad(const MeasureSpec& s, const WindowShape& full) {
    const WindowShape shape = ShapeOfWindow(WindowFunction(s.window), s.read);
    ToneRecord r;
    r.n = s.n;
    r.read = s.read;
    r.searchFrom = s.searchFrom;
    r.lobe = full.lobe;
    std::vector<double> x = samplesOf(s, s.read);
    std::vector<double> w(size_t(s.read), 1.0);
    if (shape.weights) w = *shape.weights;
    putSpecial(s, x);
    r.samples = x;
    const std::vector<float> mag = magnitudes(s.n, r.samples, &w);
    r.peakBin = s.peakBin >= 0 ? s.peakBin : peakOf(mag, s.searchFrom, s.n / 2);
    if (s.processed != fuzz::Processed::None) {
        // The band filter passes the band alone; the whitening sets it to the band's largest
        // magnitude. The window's weights over the samples read, then padding.
        Processing& p = r.processing;
        const size_t half = size_t(s.n / 2) + 1;
        if (shape.weights) {
            p.weights.assign(size_t(s.n), 0.0);
            std::copy(w.begin(), w.end(), p.weights.begin());
        }
        const bool white = s.processed == fuzz::Processed::Whitening;
        float largest = 0.0f;
        for (int32_t b = s.bandLow; b <= s.bandHigh; ++b) largest = std::max(largest, mag[size_t(b)]);
        p.gain.resize(half);
        p.added.resize(half);
        for (size_t b = 0; b < half; ++b) {
            const bool in = int32_t(b) >= s.bandLow && int32_t(b) <= s.bandHigh;
            p.gain[b] = in != white ? 1.0 : 0.0;
            p.added[b] = white && in ? double(largest) / s.n : 0.0;
        }
    }

    const Readouts out = ReadoutsOf(FitTones(r), s.thdDb);
    for (const Readout& o : out)
        fuzz::Check(o.value.has_value() == (o.why == NotTold::Told),
                    "a readout with both a value and a rule, or neither");
    const MeasureValues v = ValuesOf(out);
    checkValues(v, s.thdDb);
    if (!finiteRecord(r.samples))
        for (const auto& value : v)
            fuzz::Check(!value, "a value told of a record holding a sample that is not a number");
}

// Average and Peak-hold: the spans of the spectrum of the whole record, weighted by the window,
// through the band filter where the input asks for it.
void spanRoad(const MeasureSpec& s, const WindowShape& full) {
    std::vector<double> x = samplesOf(s, s.n);
    putSpecial(s, x);
    const std::vector<double> ones(size_t(s.n), 1.0);
    std::vector<float> mag = magnitudes(s.n, x, full.weights ? full.weights.get() : &ones);
    const int32_t bins = s.n / 2;
    // The band filter passes the band alone; the spans are told which bins it passes.
    std::vector<double> passed;
    if (s.processed == fuzz::Processed::BandFilter) {
        passed.assign(mag.size(), 0.0);
        for (int32_t k = s.bandLow; k <= s.bandHigh; ++k) passed[size_t(k)] = 1.0;
        for (size_t k = 0; k < mag.size(); ++k) mag[k] *= float(passed[k]);
    }
    const int32_t peak = peakOf(mag, s.searchFrom, bins);
    checkValues(ValuesOf(ReadoutsOf(PowersOfSpans(AnalyseSpectrum(mag, bins, peak, full, passed), full), s.thdDb)), s.thdDb);
}

// A clean tone in place of the input's record: one tone between bins a tenth of the way up the
// band, 60 dB above a tile of noise, through the same window and processing.
MeasureSpec cleanOf(const MeasureSpec& s) {
    MeasureSpec c = s;
    c.scale = 0;
    c.special = Special::None;
    c.peakBin = -1;
    c.thdDb = 1;
    c.tones = {fuzz::MeasureTone{double(s.n) / 10.0 + 0.37, -6, 0.3, 0, 0}};
    c.tile.resize(1021);
    uint32_t r = 12345;
    for (int16_t& v : c.tile) {
        r = r * 1664525u + 1013904223u;
        v = int16_t(r >> 16);
    }
    c.tileLevel = -66;
    return c;
}

// The road `road` on s within kCostBound times its cost on a clean tone (the least of three,
// kept for each length, samples read, window and processing).
void withinCost(const MeasureSpec& s, const WindowShape& full, int which,
                const std::function<void(const MeasureSpec&, const WindowShape&)>& road) {
    static std::map<std::tuple<int, int32_t, int32_t, int16_t, int, int32_t, int32_t>, double> clean;
    const auto key = std::make_tuple(which, s.n, s.read, s.window, int(s.processed), s.bandLow, s.bandHigh);
    auto at = clean.find(key);
    if (at == clean.end()) {
        const MeasureSpec c = cleanOf(s);
        double least = 1e300;
        for (int i = 0; i < 3; ++i) {
            const double t0 = threadSeconds();
            road(c, full);
            least = std::min(least, threadSeconds() - t0);
        }
        at = clean.emplace(key, least).first;
    }
    const double t0 = threadSeconds();
    road(s, full);
    fuzz::Check(threadSeconds() - t0 <= kCostBound * at->second + kCostSlack, "a record that costs many times a clean tone");
}

} // namespace

TQ_FUZZ_TARGET(data, size) {
    const MeasureSpec s = fuzz::ParseMeasureInput(std::string_view(reinterpret_cast<const char*>(data), size));
    const WindowShape full = ShapeOfWindow(WindowFunction(s.window), s.n);
    withinCost(s, full, 0, fitRoad);
    withinCost(s, full, 1, spanRoad);
}
