// The readouts of Average and Peak-hold, which show no single record: stacks of traces locked to
// one signal (the same tones at the same phases in every trace, the noise new in each), held to
// the textbook figures of the signal's own components.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "EngineFixture.h"
#include "engine/Measurements.h"
#include "engine/SpectrumTools.h"

namespace tq::test {
namespace {

using M = Measure;
using W = NotTold;

constexpr int kTraces = 8;

// A stack: a sine of amplitude 0.9 at bin f0 (fractional), harmonics and spurs in dB re the
// fundamental, and Gaussian noise at `snr` dB below it in each trace (1 Hz a bin).
struct Stack {
    const char* what;
    int window;
    int n;
    double f0;
    double snr;
    std::vector<std::pair<int, double>> harmonics;  // order, dBc
    std::vector<std::pair<double, double>> spurs;    // bin, dBc
    std::vector<std::pair<std::vector<M>, W>> untold = {}; // readouts that read N/A, by rule
    std::vector<std::pair<std::vector<M>, W>> heldUntold = {}; // and further ones in Peak-hold
    std::vector<std::pair<std::vector<M>, W>> meanUntold = {}; // Average's: the fit's on the mean trace
};

// The traces of a stack and the powers of its components: the fundamental's, the harmonics',
// the spurs' (each A^2/2), the largest harmonic or spur, and the noise: the mean square of the
// mean of the traces' noise (what Average keeps of it) and the mean of their mean squares (what
// one trace holds).
struct Made {
    std::vector<std::vector<float>> traces;
    double fundamental = 0, harmonics = 0, spurs = 0, largest = 0, meanNoise = 0, traceNoise = 0;
};

Made make(const Stack& s) {
    Made m;
    const double A = 0.9, N = s.n;
    m.fundamental = A * A / 2;
    std::vector<std::pair<double, double>> parts; // bin, amplitude (besides the fundamental)
    for (auto [order, dbc] : s.harmonics) {
        const double a = A * std::pow(10.0, dbc / 20);
        parts.push_back({order * s.f0, a});
        m.harmonics += a * a / 2;
        m.largest = std::max(m.largest, a * a / 2);
    }
    for (auto [bin, dbc] : s.spurs) {
        const double a = A * std::pow(10.0, dbc / 20);
        parts.push_back({bin, a});
        m.spurs += a * a / 2;
        m.largest = std::max(m.largest, a * a / 2);
    }
    std::mt19937_64 gen(uint64_t(s.n) * 7919u + uint64_t(s.f0 * 1000));
    std::normal_distribution<double> noise(0.0, std::sqrt(m.fundamental / std::pow(10.0, s.snr / 10)));
    std::vector<double> mean(size_t(s.n), 0.0);
    for (int t = 0; t < kTraces; ++t) {
        std::vector<float> trace(size_t(s.n));
        for (int i = 0; i < s.n; ++i) {
            const double x = 2 * M_PI * i / N;
            double v = A * std::sin(s.f0 * x + 0.3);
            for (size_t j = 0; j < parts.size(); ++j) v += parts[j].second * std::sin(parts[j].first * x + 1.1 * double(j + 1));
            const double e = noise(gen);
            mean[size_t(i)] += e / kTraces;
            m.traceNoise += e * e / N / kTraces;
            trace[size_t(i)] = float(v + e);
        }
        m.traces.push_back(std::move(trace));
    }
    for (double e : mean) m.meanNoise += e * e / N;
    return m;
}

// The textbook readouts of a signal whose noise has the power `noise`.
std::array<double, kMeasureCount> textbook(const Made& m, double noise) {
    auto dB = [](double r) { return 10 * std::log10(r); };
    std::array<double, kMeasureCount> v{};
    const double rest = m.harmonics + m.spurs + noise;
    v[size_t(M::SNR)] = dB(m.fundamental / (m.spurs + noise));
    v[size_t(M::THD)] = dB(m.harmonics / m.fundamental);
    v[size_t(M::SINAD)] = dB(m.fundamental / rest);
    v[size_t(M::SFDR)] = dB(m.fundamental / m.largest);
    v[size_t(M::ENOB)] = (v[size_t(M::SINAD)] - 1.76) / 6.02;
    v[size_t(M::THDN)] = dB(rest / m.fundamental);
    return v;
}

// The held maximum of k independent noise powers of one mean is this many times that mean.
double heldPeaks(int k) {
    double h = 0;
    for (int i = 1; i <= k; ++i) h += 1.0 / i;
    return h;
}

class SpanRoadTest : public EngineTest {
protected:
    // The readouts of the stack in `mode`: the mean of the traces (Average), or their held
    // maxima after the last (Peak-hold).
    Readouts readouts(const Stack& s, const Made& m, FftMode mode) {
        load(kTraces, s.n, [&](int t, int i) { return m.traces[size_t(t)][size_t(i)]; }, s.window, double(s.n));
        cs().st.THDdB = 1;
        cs().st.ModeFFT = mode;
        cs().st.AverVal = mode == FftMode::Average ? kTraces : 1;
        if (mode == FftMode::Average) {
            EXPECT_TRUE(compute(0));
        } else {
            for (int t = 0; t < kTraces; ++t) EXPECT_TRUE(compute(t));
        }
        return ReadoutsShown();
    }

    // Average's readouts, which must be those of Single Trace on the group's mean trace (summed
    // and divided in single precision, as the spectrum's is).
    Readouts averageOf(const Stack& s, const Made& m) {
        const Readouts average = readouts(s, m, FftMode::Average);
        std::vector<float> mean(size_t(s.n), 0.0f);
        for (const auto& t : m.traces)
            for (size_t i = 0; i < mean.size(); ++i) mean[i] += t[i];
        for (float& v : mean) v /= float(kTraces);
        load(1, s.n, [&](int, int i) { return mean[size_t(i)]; }, s.window, double(s.n));
        cs().st.THDdB = 1;
        EXPECT_TRUE(compute(0));
        const Readouts single = ReadoutsShown();
        for (int i = 0; i < kMeasureCount; ++i) {
            EXPECT_EQ(average[size_t(i)].value, single[size_t(i)].value) << "measure " << i;
            EXPECT_EQ(int(average[size_t(i)].why), int(single[size_t(i)].why)) << "measure " << i;
        }
        return average;
    }

    // Every readout within 0.5 dB of `want` (ENOB 0.1 bit), or N/A by the rule the stack names;
    // a readout of `mayBe` may also read N/A by its rule. Those that count the noise within
    // `noiseDb` (ENOB within a sixth of it).
    void check(const Stack& s, const Readouts& r, const std::array<double, kMeasureCount>& want,
               const std::pair<std::vector<M>, W>& mayBe = {}, double noiseDb = 0.5) {
        for (int i = 0; i < kMeasureCount; ++i) {
            const M m = M(i);
            W rule = W::Told;
            for (const auto& [measures, why] : s.untold)
                if (std::find(measures.begin(), measures.end(), m) != measures.end()) rule = why;
            if (rule != W::Told) {
                EXPECT_FALSE(r[size_t(i)].value.has_value()) << "measure " << i << " reads " << r[size_t(i)].value.value_or(0);
                EXPECT_EQ(int(r[size_t(i)].why), int(rule)) << "measure " << i;
                continue;
            }
            const auto& [maybe, why] = mayBe;
            if (!r[size_t(i)].value && r[size_t(i)].why == why && std::find(maybe.begin(), maybe.end(), m) != maybe.end())
                continue;
            if (!r[size_t(i)].value) {
                ADD_FAILURE() << "measure " << i << " reads N/A by rule " << int(r[size_t(i)].why);
                continue;
            }
            const bool noise = std::find(kNoise.begin(), kNoise.end(), m) != kNoise.end();
            const double dB = noise ? std::max(noiseDb, 0.5) : 0.5;
            EXPECT_NEAR(*r[size_t(i)].value, want[size_t(i)], m == M::ENOB ? dB / 5 : dB) << "measure " << i;
        }
    }
};

const int hann = 7, blackman = 3, bh = 4, flatTop = 5;

// Average keeps the tones and the mean of the noise: every readout is the textbook figure of
// the mean record. Peak-hold keeps the tones and the held peaks of the noise: THD and SFDR are
// the signal's, the noise reads as the mean of its held peaks (within a dB: the held maxima of
// neighbouring bins go together).
constexpr double kHeldNoiseDb = 1.0;
// The fit of Average's mean trace tells no component less than a bin from where a harmonic lies
// from that harmonic: all six read N/A there.
const std::vector<std::pair<std::vector<M>, W>> kBesideAbsentH2 = {{{M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN},
                                                                     W::HarmonicOrSpur}};
const Stack kStacks[] = {
    {"Hann, h2 and h3", hann, 1024, 100.3, 70, {{2, -60}, {3, -70}}, {}},
    // A spur beside where an absent harmonic lies is a spur, not the harmonic.
    {"Hann, a -60 dBc spur 1 bin above the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{201.6, -60}}},
    {"Hann, a -60 dBc spur 2 bins below the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{198.6, -60}}},
    {"Hann, a -60 dBc spur 3 bins above the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{203.6, -60}}},
    {"flat top, f0 on a bin, a -60 dBc spur 4 bins above the absent h2", flatTop, 1024, 100, 80, {{3, -65}}, {{204.3, -60}}},
    {"flat top, f0 on a bin, a -60 dBc spur 5 bins below the absent h2", flatTop, 1024, 100, 80, {{3, -65}}, {{195.3, -60}}},
    {"Blackman-Harris, a -60 dBc spur 2 bins above the absent h2", bh, 1024, 100.3, 80, {{3, -65}}, {{202.6, -60}}},
    {"Blackman-Harris, a -60 dBc spur 5 bins below the absent h2", bh, 1024, 100.3, 80, {{3, -65}}, {{195.6, -60}}},
    // h4 (5200.8) folds to 1104.8.
    {"Blackman, a -33 dBc spur 1.2 bins from where h4 folds", blackman, 4096, 1300.2, 50, {{2, -45}}, {{1106.0, -33}}, {},
     {{{M::THD}, W::ThdUnknown}}},
    // The same with h3 at -80 dBc: in Peak-hold the held noise leaves it too near to tell THD; a
    // bin from the spur, what a harmonic beating with it might hide is more than 5 % of h3.
    {"Hann, h3 at -80 dBc, a -60 dBc spur 1 bin above the absent h2", hann, 1024, 100.3, 80, {{3, -80}}, {{201.6, -60}},
     {{{M::THD}, W::ThdUnknown}}},
    {"Hann, h3 at -80 dBc, a -60 dBc spur 2 bins below the absent h2", hann, 1024, 100.3, 80, {{3, -80}}, {{198.6, -60}}, {},
     {{{M::THD}, W::ThdUnknown}}},
    {"Hann, h3 at -80 dBc, a -60 dBc spur 3 bins above the absent h2", hann, 1024, 100.3, 80, {{3, -80}}, {{203.6, -60}}, {},
     {{{M::THD}, W::ThdUnknown}}},
    // Beside a harmonic that is there.
    {"Hann, h2 at -60 dBc and a -66 dBc spur 3 bins above it", hann, 1024, 100.3, 80, {{2, -60}, {3, -65}}, {{203.6, -66}}},
    // Two tones as large as each other, well inside one main lobe, are not told apart.
    {"Blackman-Harris, h2 at -60 dBc and a -60 dBc spur 2.5 bins below it", bh, 1024, 100.3, 80, {{2, -60}, {3, -65}}, {{198.1, -60}},
     {{{M::SNR, M::THD, M::SFDR}, W::HarmonicOrSpur}, {{M::SINAD, M::ENOB, M::THDN}, W::NoiseUntold}}},
    // A tone a fraction of a bin from where the harmonic lies may be either.
    {"Hann, a -60 dBc spur 0.3 bin from the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{200.9, -60}},
     {{{M::SNR, M::THD, M::SFDR}, W::HarmonicOrSpur}}, {}, kBesideAbsentH2},
    {"Hann, a -60 dBc spur 0.1 bin from the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{200.5, -60}},
     {{{M::SNR, M::THD, M::SFDR}, W::HarmonicOrSpur}}, {}, kBesideAbsentH2},
    {"Blackman-Harris, a -60 dBc spur 0.45 bin from the absent h2", bh, 1024, 100.3, 80, {{3, -65}}, {{201.05, -60}},
     {{{M::SNR, M::THD, M::SFDR}, W::HarmonicOrSpur}}, {}, kBesideAbsentH2},
    // Past half a bin it is a spur beside the harmonic's position.
    {"Hann, a -60 dBc spur 0.7 bin from the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{201.3, -60}}, {}, {},
     kBesideAbsentH2},
    // (In Peak-hold the held noise beating with the spur's leakage leaves the absent h2's power
    // too uncertain for THD.)
    {"Blackman-Harris, a -60 dBc spur 0.6 bin from the absent h2", bh, 1024, 100.3, 80, {{3, -65}}, {{200.0, -60}}, {},
     {{{M::THD}, W::ThdUnknown}}, kBesideAbsentH2},
    // A spur inside DC's span is a spur of the noise.
    {"Hann, a -28 dBc spur 3.7 bins from DC", hann, 1024, 100.3, 70, {{2, -50}}, {{3.7, -28}}},
};

TEST_F(SpanRoadTest, AverageReadsTheMeanRecordsFigures) {
    for (const Stack& s : kStacks) {
        SCOPED_TRACE(s.what);
        const Made m = make(s);
        Stack mean = s;
        mean.untold = s.meanUntold;
        check(mean, averageOf(s, m), textbook(m, m.meanNoise));
    }
}

TEST_F(SpanRoadTest, PeakHoldReadsTheTonesAndTheHeldNoise) {
    for (const Stack& s : kStacks) {
        SCOPED_TRACE(s.what);
        const Made m = make(s);
        Stack held = s;
        held.untold.insert(held.untold.end(), s.heldUntold.begin(), s.heldUntold.end());
        check(held, readouts(s, m, FftMode::PeakHold), textbook(m, heldPeaks(kTraces) * m.traceNoise), {}, kHeldNoiseDb);
    }
}

// Harmonics at their positions and a spur clear of them, with every window: a harmonic's main
// lobe holds the harmonic, and no spur is seen beside it. With a tone between bins some windows
// leave more leakage than noise in the noise bins, and the noise is not told. (Uniform and
// Hamming leave so much of it in the harmonics' spans that THD is not known either.)
TEST_F(SpanRoadTest, HarmonicsAtTheirPositionsWithEveryWindow) {
    const Stack base[] = {
        {"h2 and h3, a spur", 0, 1024, 100.3, 70, {{2, -50}, {3, -55}}, {{331.2, -55}}},
        {"h2 to h5 between bins, N 4096", 0, 4096, 400.37, 70, {{2, -50}, {3, -55}, {4, -60}, {5, -58}}, {}},
        {"h2 and h3 folded", 0, 2048, 700.45, 70, {{2, -50}, {3, -52}}, {}},
    };
    for (int window : {1, 2, 3, 4, 5, 6, 7, 9})
        for (Stack s : base) {
            s.window = window;
            SCOPED_TRACE(std::string(s.what) + ", window " + std::to_string(window));
            const Made m = make(s);
            check(s, averageOf(s, m), textbook(m, m.meanNoise));
            check(s, readouts(s, m, FftMode::PeakHold), textbook(m, heldPeaks(kTraces) * m.traceNoise),
                  {kNoise, W::NoiseUntold}, kHeldNoiseDb);
        }
}

// Each rule of the spans names itself on a stack where it is true, and leaves every readout told
// on one just beyond its border (Hann: a main lobe of 2 bins each side; Peak-hold).
TEST_F(SpanRoadTest, RulesAtTheirBorders) {
    const std::vector<M> all = {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const std::vector<M> distortion = {M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const Stack table[] = {
        // The peak less than two half-widths above DC, or less than one below the last bin.
        {"f0 on bin 3", hann, 1024, 3, 70, {{2, -50}}, {}, {{all, W::AtEdge}}},
        {"f0 on bin 4", hann, 1024, 4, 70, {{2, -50}}, {}},
        {"f0 on bin 510", hann, 1024, 510, 70, {{3, -50}}, {}, {{all, W::AtEdge}}},
        {"f0 on bin 509", hann, 1024, 509, 70, {{3, -50}}, {}},
        // h2 folds 3 bins from the fundamental (their main lobes share two bins), or 4 (one; f0 on a
        // bin, whose Hann lobe leaves nothing further out).
        {"h2 folds 3 bins above f0", hann, 1024, (1024 - 3) / 3.0, 70, {{2, -50}}, {}, {{distortion, W::HarmonicHidden}}},
        {"h2 folds 4 bins above f0", hann, 1024, (1024 - 4) / 3.0, 70, {{2, -50}}, {}},
        // A tone 0.45 bin from where the absent h2 lies may be it; 0.6 bin away it is a spur.
        {"a spur 0.45 bin from the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{201.05, -60}},
         {{{M::SNR, M::THD, M::SFDR}, W::HarmonicOrSpur}}},
        {"a spur 0.6 bin from the absent h2", hann, 1024, 100.3, 80, {{3, -65}}, {{200.0, -60}}},
        // A spur 4 bins from h2 through the Triangular window, whose leakage falls slowly: h2 10 dB
        // above it leaks enough into its bins that the two beating together might move SNR by
        // more than half a dB; 20 dB above it, not.
        {"Triangular, a -60 dBc spur 4 bins above h2 at -50 dBc", 9, 1024, 100.3, 80, {{2, -50}, {3, -65}},
         {{204.6, -60}}, {{{M::SNR}, W::NoiseUntold}}},
        {"Triangular, a -60 dBc spur 4 bins above h2 at -60 dBc", 9, 1024, 100.3, 80, {{2, -60}, {3, -65}}, {{204.6, -60}}},
    };
    for (const Stack& s : table) {
        SCOPED_TRACE(s.what);
        const Made m = make(s);
        check(s, readouts(s, m, FftMode::PeakHold), textbook(m, heldPeaks(kTraces) * m.traceNoise), {}, kHeldNoiseDb);
    }
}

// Peak-hold through the whitening (its band far from every tone) with a spur inside the main
// lobe of DC or of Nyquist: the spur's power is its leakage over the bins the whitening leaves,
// where bin 0, which holds both of its halves (at f and at -f) as no other bin does, counts half,
// and so does the Nyquist bin, which the spectrum does not show. Counted whole at DC and not at
// all at Nyquist, it read the spur 15 to 31 % high beside DC (SNR and SFDR 0.6 to 1.2 dB low)
// and 15 % low beside Nyquist (SNR 0.7 dB high). Each readout is the one the stack gives
// without the whitening, and beside DC, where the pair places the spur with its two halves
// beating together (on a point of its grid, so that its place is exact), the textbook's.
TEST_F(SpanRoadTest, WhitenedSpurInsideAnEdgesLobe) {
    const Stack table[] = {
        {"Blackman-Exact, N 4096, a -40 dBc spur 27/32 bin from DC", blackman, 4096, 573.99, 110, {}, {{0.84375, -40}}},
        {"Hann, N 1024, a -45 dBc spur 3/4 bin from DC", hann, 1024, 100.3, 110, {}, {{0.75, -45}}},
        {"Blackman-Harris, N 2048, a -40 dBc spur 1.25 bins from DC", bh, 2048, 300.4, 110, {}, {{1.25, -40}}},
        {"Hann, N 1024, a -45 dBc spur 3/4 bin below Nyquist", hann, 1024, 100.3, 110, {}, {{511.25, -45}}},
        {"Hann, N 2048, a -50 dBc spur 0.6 bin below Nyquist", hann, 2048, 300.4, 110, {}, {{1023.4, -50}}},
        {"Hann, N 1024, a -45 dBc spur 1.1 bins below Nyquist", hann, 1024, 100.3, 110, {}, {{510.9, -45}}},
        {"Hann, N 2048, a -50 dBc spur 0.9 bin below Nyquist", hann, 2048, 300.4, 110, {}, {{1023.1, -50}}},
    };
    auto held = [&](const Stack& s, const Made& m, bool whitened) {
        load(kTraces, s.n, [&](int t, int i) { return m.traces[size_t(t)][size_t(i)]; }, s.window, double(s.n));
        cs().st.THDdB = 1;
        cs().st.ModeFFT = FftMode::PeakHold;
        cs().st.AverVal = 1;
        if (whitened) {
            EXPECT_EQ(ApplyWhitening(float(0.35 * s.n), 1, float(0.4 * s.n), 1), ToolSetup::Ok);
        }
        ClearPeakHold(size_t(std::max(cs().sp.HoldBins, 0)) + 1);
        for (int t = 0; t < kTraces; ++t) EXPECT_TRUE(compute(t));
        const Readouts r = ReadoutsShown();
        cs().sp.WhiteOn = kFalse;
        return r;
    };
    for (const Stack& s : table) {
        SCOPED_TRACE(s.what);
        const Made m = make(s);
        const Readouts plain = held(s, m, false), whitened = held(s, m, true);
        const auto want = textbook(m, heldPeaks(kTraces) * m.traceNoise);
        const bool besideDc = s.spurs.front().first < s.n / 4.0; // (every row has its spur)
        for (M k : {M::SNR, M::SINAD, M::SFDR}) {
            const Readout &p = plain[size_t(k)], &w = whitened[size_t(k)];
            // Beside Nyquist, where the spur's two halves' beating may move what it reads by
            // more than its bound, both leave it untold by the same rule.
            if (!besideDc && !p.value) {
                EXPECT_EQ(int(w.why), int(p.why)) << "measure " << int(k);
                continue;
            }
            ASSERT_TRUE(w.value.has_value()) << "measure " << int(k) << " N/A by rule " << int(w.why);
            ASSERT_TRUE(p.value.has_value()) << "measure " << int(k) << " N/A by rule " << int(p.why);
            EXPECT_NEAR(*w.value, *p.value, 0.02) << "measure " << int(k);
            if (besideDc) {
                EXPECT_NEAR(*w.value, want[size_t(k)], 0.1) << "measure " << int(k);
            }
        }
    }
}

// A spur within a main lobe of Nyquist shares its bins with its image beyond it (at N - f), the
// two halves beating there at an angle its phase fixes: it is placed where both halves explain
// its bins, and the readouts their beating may move beyond their bounds are not told (placed by
// one lobe, a -45 dBc spur 3/4 bin below Nyquist with Hann read SNR 0.58 dB high, 0.6 bin below
// 1.6 dB high, a quarter of a bin below 7.5 dB high, with nothing untold).
TEST_F(SpanRoadTest, SpurBelowNyquist) {
    const int bartlett = 2;
    const struct {
        int window, n;
        double f0;
    } rows[] = {{hann, 1024, 100.3}, {hann, 2048, 300.4}, {bartlett, 1024, 100.3}, {bartlett, 2048, 300.4}};
    for (const auto& row : rows)
        for (double below : {0.1, 0.25, 0.4, 0.6, 0.75, 0.9, 1.1})
            for (double dbc : {-40.0, -50.0}) {
                const Stack s{"", row.window, row.n, row.f0, 110, {}, {{row.n / 2.0 - below, dbc}}};
                SCOPED_TRACE("window " + std::to_string(row.window) + ", N " + std::to_string(row.n) + ", a " +
                             std::to_string(dbc) + " dBc spur " + std::to_string(below) + " bin below Nyquist");
                const Made m = make(s);
                const Readouts r = readouts(s, m, FftMode::PeakHold);
                const auto want = textbook(m, heldPeaks(kTraces) * m.traceNoise);
                for (M k : {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}) {
                    const Readout& o = r[size_t(k)];
                    if (o.value) {
                        EXPECT_NEAR(*o.value, want[size_t(k)], k == M::ENOB ? 0.1 : 0.5) << "measure " << int(k);
                    } else {
                        EXPECT_EQ(int(o.why), int(k == M::SFDR ? W::SfdrUnknown : W::NoiseUntold)) << "measure " << int(k);
                    }
                }
                // Beyond the reach of its image's main lobe the spur is told.
                if (below > 0.8) {
                    EXPECT_TRUE(r[size_t(M::SNR)].value.has_value());
                }
            }
}

// A harmonic within a main lobe of Nyquist folds to a known place, and its bins hold its two
// halves there (at f and at N - f) beating at an angle its phase fixes: what one lobe leaves of
// them is its image's, not a spur beside it (taken for one, the harmonic's bins below Nyquist
// went to a spur, and THD and SFDR, with SNR, read HarmonicOrSpur with nothing beside it: h7
// half a bin below Nyquist with Hann, flat top and Bartlett; and what one lobe left of the two
// halves, checked as what the harmonic's lobe holds beyond it, left SNR HarmonicOrSpur with Hann
// half a bin to 0.75 bin below Nyquist). A real spur 0.3 bin beside such a
// harmonic is still one no one tells from it (Hann and Bartlett: HarmonicOrSpur).
TEST_F(SpanRoadTest, HarmonicBelowNyquist) {
    const int bartlett = 2;
    for (int window : {hann, flatTop, bartlett})
        for (double below : {0.5, 0.75, 1.0, 1.25, 1.5})
            for (bool spur : {false, true}) {
                if (spur && window == flatTop) continue;
                const double at = 512.0 - below;
                Stack s{"", window, 1024, at / 7.0, 100, {{7, -50.0}}, {}};
                if (spur) s.spurs.push_back({at - 0.3, -50.0});
                SCOPED_TRACE("window " + std::to_string(window) + ", h7 " + std::to_string(below) + " bin below Nyquist" +
                             (spur ? ", a spur 0.3 bin below it" : ""));
                const Readouts r = readouts(s, make(s), FftMode::PeakHold);
                if (spur) {
                    // SNR, THD and SFDR hang on whether it is the harmonic or a spur; 0.75 bin
                    // below Nyquist the spur lies within a lobe of its own image too, and what
                    // their beating leaves untold names them first.
                    int beside = 0;
                    for (M k : {M::SNR, M::THD, M::SFDR}) {
                        EXPECT_FALSE(r[size_t(k)].value.has_value()) << "measure " << int(k);
                        beside += r[size_t(k)].why == W::HarmonicOrSpur ? 1 : 0;
                    }
                    if (below != 0.75) {
                        EXPECT_GT(beside, 0);
                    }
                    continue;
                }
                for (M k : {M::SNR, M::THD, M::SFDR})
                    EXPECT_NE(int(r[size_t(k)].why), int(W::HarmonicOrSpur)) << "measure " << int(k);
            }
}

// Spurs 10 to 20 dB above one trace's noise in a bin, held over eight traces: each trace holds
// the spur and its beating with that trace's noise, and the largest of them stands above the
// spur by more than the held noise beside it (a tone 20 dB over one trace's noise, by 19 times
// that noise beyond the background; where a spur's skirt is nearer the noise, by more than the
// skirt itself). Taken as seen, such spurs read 70 % high on the whole, and SNR low where they
// are a good part of what it divides by. Each spur's own power varies with its beating with
// the held noise (a quarter of it); their mean is their own within 10 %.
TEST_F(SpanRoadTest, HeldSpursReadTheirOwnPower) {
    const std::pair<int, double> windows[] = {{hann, 60}, {blackman, 58}, {bh, 62}}; // and SNR of one trace
    const std::pair<double, double> spurs[] = {{150.3, -70}, {230.7, -72}, {310.45, -74}, {390.2, -75}};
    double sum = 0.0;
    int found = 0, placed = 0;
    for (const auto& [window, snr] : windows)
        for (int shift = 0; shift < 12; ++shift) {
            Stack s{"held spurs", window, 1024, 60.37 + 0.11 * shift, snr, {}, {spurs, spurs + 4}};
            const Made m = make(s);
            (void)readouts(s, m, FftMode::PeakHold);
            const Spectrum& sp = cs().sp;
            const SpectrumAnalysis a = AnalyseSpectrum(sp.SpMag, sp.HoldBins, sp.PeakBin, ShapeOfSpectrumWindow(), {}, Span{});
            for (const auto& [bin, dbc] : spurs) {
                ++placed;
                const int32_t k = int32_t(std::lround(bin));
                const auto t = std::find_if(a.spurs.begin(), a.spurs.end(), [&](const Tone& u) { return u.span.has(k); });
                if (t == a.spurs.end()) continue;
                sum += t->power / a.fundamentalPower / std::pow(10.0, dbc / 10);
                ++found;
            }
        }
    EXPECT_GE(found, placed * 3 / 4);
    EXPECT_NEAR(sum / std::max(found, 1), 1.0, 0.1);
}

// Spectra no transform of a record gives (not numbers, infinities, the largest floats, a tone
// beside every harmonic's position) are analysed to an end: every readout has a value or a rule.
TEST(SpanRoad, HostileSpectraEndQuietly) {
    const WindowShape hann = ShapeOfWindow(WindowFunction::Hann, 1024);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    auto with = [](std::initializer_list<std::pair<int, float>> bins, float floor) {
        std::vector<float> mag(512, floor);
        for (auto [b, v] : bins) mag[size_t(b)] = v;
        return mag;
    };
    const struct {
        const char* what;
        std::vector<float> mag;
    } cases[] = {
        {"a bin not a number beside a harmonic", with({{100, 1.0f}, {201, nan}}, 1e-6f)},
        {"an infinite harmonic", with({{100, 1.0f}, {200, inf}, {201, inf}}, 1e-6f)},
        {"an infinite fundamental", with({{100, inf}}, 1e-6f)},
        {"the largest floats", with({{100, big}, {199, big}, {202, big}, {300, big}}, big)},
        {"a tone beside every harmonic's position", with({{100, 1.0f}, {202, 0.01f}, {298, 0.01f}, {403, 0.01f}, {497, 0.01f}}, 1e-6f)},
        {"every bin not a number", with({}, nan)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const Readouts r = ReadoutsOf(PowersOfSpans(AnalyseSpectrum(k.mag, 512, 100, hann), hann), 1);
        for (int i = 0; i < kMeasureCount; ++i) {
            EXPECT_EQ(r[size_t(i)].value.has_value(), r[size_t(i)].why == W::Told) << "measure " << i;
            if (r[size_t(i)].value) {
                EXPECT_TRUE(std::isfinite(*r[size_t(i)].value)) << "measure " << i;
            }
        }
    }
}

// Stacks drawn the way a test engineer's signals look: a tone between bins, harmonics 2 to 5, a
// spur anywhere (beside a harmonic's position in one of three), every window. Whatever is told
// is the signal's own figure; what is not carries the name of its rule.
TEST_F(SpanRoadTest, DrawnStacks) {
    std::mt19937 gen(20261216);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    struct Count {
        int told = 0, untold = 0, wrong = 0;
    };
    std::map<FftMode, Count> count;
    for (int n = 0; n < 40; ++n) {
        Stack s{"drawn", 1 + n % 10, n % 2 ? 4096 : 1024, 0, 60 + 30 * u(gen), {}, {}};
        s.f0 = 20 + (s.n / 9.0) * u(gen);
        for (int order = 2; order <= 5; ++order) s.harmonics.push_back({order, -50 - 30 * u(gen)});
        const double at = n % 3 == 0 ? 2 * s.f0 + (u(gen) < 0.5 ? -1 : 1) * (0.6 + 4 * u(gen)) : 10 + (s.n / 2 - 20) * u(gen);
        s.spurs.push_back({at, -50 - 30 * u(gen)});
        const std::string what = "stack " + std::to_string(n) + ", window " + std::to_string(s.window) + ", N " +
                                 std::to_string(s.n) + ", f0 " + std::to_string(s.f0) + ", spur " + std::to_string(at);
        SCOPED_TRACE(what);
        const Made m = make(s);
        for (FftMode mode : {FftMode::Average, FftMode::PeakHold}) {
            const bool held = mode == FftMode::PeakHold;
            const auto want = textbook(m, held ? heldPeaks(kTraces) * m.traceNoise : m.meanNoise);
            const Readouts r = held ? readouts(s, m, mode) : averageOf(s, m);
            Count& c = count[mode];
            for (int i = 0; i < kMeasureCount; ++i) {
                if (!r[size_t(i)].value) {
                    EXPECT_NE(int(r[size_t(i)].why), int(W::Told)) << "measure " << i;
                    ++c.untold;
                    continue;
                }
                ++c.told;
                const bool noise = std::find(kNoise.begin(), kNoise.end(), M(i)) != kNoise.end();
                const double error = std::abs(*r[size_t(i)].value - want[size_t(i)]) * (M(i) == M::ENOB ? 5 : 1);
                if (error > (held && noise ? kHeldNoiseDb : 0.5)) {
                    ++c.wrong;
                    std::printf("[ drawn stacks ] %s, %s: measure %d reads %.2f, the signal's figure %.2f\n", what.c_str(),
                                held ? "Peak-hold" : "Average", i, *r[size_t(i)].value, want[size_t(i)]);
                }
            }
        }
    }
    for (auto [mode, c] : count)
        std::printf("[ drawn stacks ] %s: %d readouts told, %d N/A, %d off\n", mode == FftMode::Average ? "Average" : "Peak-hold",
                    c.told, c.untold, c.wrong);
    // A spur whose main lobe reaches into a harmonic's span from outside it (the Triangular
    // window's, 4.5 bins beside h2) still loses a part of itself there.
    EXPECT_LE(count[FftMode::Average].wrong, 1);
}

} // namespace
} // namespace tq::test
