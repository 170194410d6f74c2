#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sys/wait.h>

#include "EngineFixture.h"
#include "ToneRecords.h"
#include "engine/Measurements.h"
#include "engine/SpectrumTools.h"
#include "support/DztFixture.h"

namespace tq::test {
namespace {

std::vector<float> flat(int32_t bins, float level) { return std::vector<float>(size_t(bins), level); }

// Gaussian noise of unit variance from a fixed seed: the same numbers on every machine.
class Gauss {
public:
    explicit Gauss(uint64_t seed) : g_(seed) {}
    double operator()() {
        const double u1 = (double(g_() >> 11) + 1.0) * 0x1.0p-53, u2 = double(g_() >> 11) * 0x1.0p-53;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }

private:
    std::mt19937_64 g_;
};

TEST(Measurements, ShapesOfTheWindows) {
    const struct {
        int code;
        int32_t lobe;
        double enbw;
    } cases[] = {
        {7, 2, 1.5},        // Hann
        {4, 4, 2.0044},     // Blackman-Harris, 4 terms
        {5, 3, 2.9656},     // flat top
        {10, 1, 1.0},       // Uniform
        {0, 1, 1.0},        // a code outside the table weights nothing
    };
    for (const auto& k : cases) {
        const WindowShape w = ShapeOfWindow(WindowFunction(k.code), 4096);
        EXPECT_EQ(w.lobe, k.lobe) << k.code;
        EXPECT_NEAR(w.enbw, k.enbw, 2e-3) << k.code;
        EXPECT_GE(w.spread, 1.0) << k.code;
    }
}

// One signal of the table: a sine of amplitude A at bin f0 (fractional: between bins), its
// harmonics, a spur, an offset and Gaussian noise, in a transform of N samples (1 Hz a bin).
struct Signal {
    const char* what;
    int window;
    int n;
    double f0;
    double snr;                                    // dB re the fundamental; 0: no noise
    std::vector<std::pair<int, double>> harmonics; // order, dBc
    double spurBin = 0, spurDbc = 0;               // 0: no spur
    double dc = 0;
    std::vector<Measure> na;                       // the measures that must read "N/A"
    std::vector<std::pair<double, double>> more = {}; // further spurs: bin, dBc
    double sineDb = 0;                             // the sine's level re amplitude A (the noise stays)
    double phase = 0.3;                            // the fundamental's phase at sample 0
    bool linear = false;                           // the linear axis: the peak search starts at bin 0
};

// The textbook figures of a signal from its own components: the fundamental's power A^2/2, the
// harmonics' and the spur's a^2/2, and the mean square of the noise actually added. Spurs are
// noise to SNR and SINAD; SFDR is the fundamental over the largest harmonic or spur.
struct Figures {
    std::vector<float> trace;
    double values[kMeasureCount] = {};
    double noiseShareSnr = 0, noiseShareSinad = 0; // the noise's part of the powers under SNR and SINAD
};

Figures figuresOf(const Signal& s) {
    Figures f;
    const double A0 = 0.9, A = A0 * std::pow(10.0, s.sineDb / 20), Ps = A * A / 2;
    const double sigma = s.snr != 0 ? std::sqrt(A0 * A0 / 2 / std::pow(10.0, s.snr / 10)) : 0.0;
    Gauss gauss(uint64_t(s.n) * 1000003u + uint64_t(s.f0 * 1000) + uint64_t(s.window));
    std::vector<double> amps;
    double Ph = 0, Pspur = 0, Pn = 0, largest = 0;
    for (size_t h = 0; h < s.harmonics.size(); ++h) {
        const auto [m, dbc] = s.harmonics[h];
        amps.push_back(A * std::pow(10.0, dbc / 20));
        double power = amps.back() * amps.back() / 2;
        // A harmonic exactly at Nyquist is a cosine: its power is what its samples hold.
        const double at = std::fmod(m * s.f0, double(s.n));
        if (std::abs(at - s.n / 2.0) < 1e-6) {
            power = 0;
            for (int i = 0; i < s.n; ++i) {
                const double v = amps.back() * std::sin(m * s.f0 * 2 * M_PI * double(i) / s.n + 1.1 * double(h + 1));
                power += v * v / s.n;
            }
        }
        Ph += power;
        largest = std::max(largest, power);
    }
    const double spurAmp = s.spurBin > 0 ? A * std::pow(10.0, s.spurDbc / 20) : 0.0;
    Pspur = spurAmp * spurAmp / 2;
    largest = std::max(largest, Pspur);
    std::vector<double> moreAmps;
    for (auto [bin, dbc] : s.more) {
        moreAmps.push_back(A * std::pow(10.0, dbc / 20));
        Pspur += moreAmps.back() * moreAmps.back() / 2;
        largest = std::max(largest, moreAmps.back() * moreAmps.back() / 2);
    }
    f.trace.resize(size_t(s.n));
    for (int i = 0; i < s.n; ++i) {
        const double t = 2 * M_PI * double(i) / s.n;
        double x = s.dc + A * std::sin(s.f0 * t + s.phase);
        for (size_t h = 0; h < amps.size(); ++h)
            x += amps[h] * std::sin(s.harmonics[h].first * s.f0 * t + 1.1 * double(h + 1));
        if (spurAmp > 0) x += spurAmp * std::sin(s.spurBin * t + 2.0);
        for (size_t j = 0; j < moreAmps.size(); ++j) x += moreAmps[j] * std::sin(s.more[j].first * t + 0.7 * double(j + 2));
        const double noise = sigma * gauss();
        Pn += noise * noise / s.n;
        f.trace[size_t(i)] = float(x + noise);
    }
    textbookFigures(Ps, Ph, Pn, Pspur, largest, f.values);
    f.noiseShareSnr = Pn / (Pn + Pspur);
    f.noiseShareSinad = Pn / (Ph + Pn + Pspur);
    return f;
}

// Runs a signal through the engine and holds every readout to its textbook figure: within
// 0.5 dB (ENOB 0.1 bit), or "N/A" where the signal says so. The worst error of each window is
// kept for the summary.
class MeasureTest : public EngineTest {
protected:
    void check(const Signal& s) {
        using M = Measure;
        const size_t measures = kMeasureCount;
        const Figures f = figuresOf(s);
        load(1, s.n, [&](int, int i) { return f.trace[size_t(i)]; }, s.window, double(s.n));
        cs().st.THDdB = 1;
        cs().st.YLinear = s.linear ? kTrue : kFalse;
        ASSERT_TRUE(compute(0));
        if (s.na.size() < measures) {
            // Beside DC a wide window's peak may lie on a neighbouring bin.
            ASSERT_NEAR(cs().sp.PeakBin, s.f0, s.linear ? 1.5 : 0.5);
        }
        const MeasureValues v = CalcAn();
        for (int i = 0; i < kMeasureCount; ++i) {
            const M m = M(i);
            if (std::find(s.na.begin(), s.na.end(), m) != s.na.end()) {
                EXPECT_FALSE(v[size_t(i)].has_value()) << "measure " << i << " reads " << v[size_t(i)].value_or(0);
                continue;
            }
            if (!v[size_t(i)]) {
                ADD_FAILURE() << "measure " << i << " reads N/A";
                continue;
            }
            EXPECT_NEAR(*v[size_t(i)], f.values[i], m == M::ENOB ? 0.1 : 0.5) << "measure " << i;
        }
        // THD and THD+N in percent are the same ratios.
        cs().st.THDdB = 0;
        const MeasureValues pct = CalcAn();
        for (M m : {M::THD, M::THDN}) {
            ASSERT_EQ(pct[size_t(m)].has_value(), v[size_t(m)].has_value());
            if (v[size_t(m)]) {
                EXPECT_NEAR(*pct[size_t(m)], 100 * std::pow(10.0, *v[size_t(m)] / 20), 1e-9);
            }
        }
    }
};

// Synthetic signals through the engine against their textbook figures: every value within
// 0.5 dB (ENOB 0.1 bit), with every window; "N/A" where the record cannot tell it.
TEST_F(MeasureTest, MeasurementsOfSyntheticSignals) {
    using M = Measure;
    const std::vector<M> all = {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const std::vector<M> distortion = {M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const int hann = 7, bh = 4, flatTop = 5, hamming = 8, triangular = 9, uniform = 10;
    const Signal table[] = {
        // what, window, N, f0, SNR, harmonics, spur bin and dBc, offset, N/A
        {"Hann, middle, on a bin", hann, 4096, 400, 70, {{2, -60}, {3, -70}}, 0, 0, 0, {}},
        {"Hann, middle, between bins", hann, 4096, 400.5, 90, {{2, -80}, {3, -75}}, 0, 0, 0, {}},
        {"Hann, low, on a bin", hann, 4096, 8, 60, {{2, -50}, {3, -60}}, 0, 0, 0, {}},
        {"Hann, low, between bins", hann, 4096, 10.37, 50, {{2, -40}}, 0, 0, 0, {}},
        {"Hann, high, a spur", hann, 4096, 1700.3, 80, {}, 1000.6, -60, 0, {M::THD}},
        {"Hann, spur below 2 f0", hann, 4096, 200, 60, {{2, -55}, {3, -58}}, 310.5, -50, 0, {}},
        {"Hann, harmonics 29 to 34 dB above the noise in a bin", hann, 4096, 200, 60, {{2, -70}, {3, -65}}, 310.5, -50, 0, {}},
        {"Hann, offset", hann, 4096, 300.3, 60, {{2, -45}}, 0, 0, 0.2, {}},
        {"Hann, SNR 40", hann, 4096, 123.4, 40, {{2, -40}, {3, -50}}, 0, 0, 0, {}},
        {"Hann, N 512", hann, 512, 20.5, 70, {{2, -55}, {4, -60}}, 0, 0, 0, {}},
        {"Hann, N 512, bin 16", hann, 512, 16, 80, {{2, -40}, {3, -50}}, 0, 0, 0, {}},
        {"Hann, bin 2", hann, 4096, 2, 60, {{2, -40}}, 0, 0, 0, all},
        {"Blackman-Harris, middle, between bins", bh, 4096, 500.5, 40, {{2, -35}, {3, -55}}, 0, 0, 0, {}},
        {"Blackman-Harris, low, on a bin", bh, 4096, 8, 90, {{2, -80}, {3, -70}}, 0, 0, 0, {}},
        {"Blackman-Harris, high SNR", bh, 4096, 250.25, 90, {{2, -70}, {5, -80}}, 170.7, -75, 0, {}},
        {"Blackman-Harris, N 512", bh, 512, 50.25, 80, {{2, -70}, {3, -60}}, 0, 0, 0, {}},
        {"Blackman-Harris, offset", bh, 512, 33.7, 60, {{2, -50}}, 0, 0, -0.1, {}},
        {"flat top, on a bin", flatTop, 4096, 300, 60, {{2, -50}, {3, -55}}, 0, 0, 0, {}},
        {"flat top, between bins: the fit reads past the leakage", flatTop, 4096, 300.5, 60, {{2, -50}, {3, -55}}, 0, 0, 0, {}},
        {"Uniform, coherent", uniform, 4096, 64, 80, {{2, -70}, {3, -80}}, 0, 0, 0, {}},
        {"Uniform, coherent, N 512", uniform, 512, 31, 50, {{2, -40}}, 77, -55, 0, {}},
        {"Uniform, between bins: the fit reads past the leakage", uniform, 4096, 100.5, 60, {{2, -50}}, 0, 0, 0, {}},
        // Tones close to the fundamental or to a harmonic keep spans of their own.
        {"Hann, sidebands 12 bins away", hann, 4096, 500.3, 80, {}, 0, 0, 0, {M::THD}, {{488.3, -60}, {512.3, -60}}},
        {"Hann, sidebands 30 bins away", hann, 4096, 500.3, 80, {}, 0, 0, 0, {M::THD}, {{470.3, -60}, {530.3, -60}}},
        {"Hann, a spur 35 bins above", hann, 4096, 700.45, 80, {}, 735.2, -60, 0, {M::THD}},
        {"Blackman-Harris, a spur 10 bins above", bh, 1024, 100.3, 80, {{2, -70}}, 110.3, -60, 0, {}},
        {"Hann, a spur 5 bins above h2", hann, 4096, 300.3, 80, {{2, -50}, {3, -60}}, 605.6, -60, 0, {}},
        {"Hann, a spur 7 bins below h3", hann, 4096, 300.3, 80, {{2, -55}, {3, -50}}, 893.9, -60, 0, {}},
        {"Blackman-Harris, a spur 6 bins above h2", bh, 4096, 250.7, 85, {{2, -55}}, 507.4, -65, 0, {}},
        // Harmonics count where they fold to.
        {"Hann, h3 aliased (f0 above N/6)", hann, 1024, 200.3, 75, {{3, -55}}, 0, 0, 0, {}},
        {"Hann, h2 aliased (f0 above N/4)", hann, 1024, 300.3, 70, {{2, -50}, {3, -60}}, 0, 0, 0, {}},
        {"Blackman-Harris, h2 and h3 aliased", bh, 4096, 1400.6, 80, {{2, -60}, {3, -65}}, 0, 0, 0, {}},
        {"Hann, h7 within a main lobe of Nyquist", hann, 1024, 510.5 / 7, 70, {{2, -60}, {7, -50}}, 0, 0, 0, {}},
        {"Blackman-Harris, h7 within a main lobe of Nyquist", bh, 4096, 2045.0 / 7, 80, {{3, -65}, {7, -55}}, 0, 0, 0, {}},
        {"Hann, h3 folds onto the fundamental", hann, 4096, 1024, 70, {{2, -60}, {3, -55}}, 0, 0, 0, distortion},
        // No tone, no numbers.
        {"Hann, pure noise", hann, 4096, 300, 0.001, {}, 0, 0, 0, all, {}, -400},
        {"Hann, a sine 20 dB below the noise", hann, 4096, 300.3, 0.001, {}, 0, 0, 0, all, {}, -20},
        {"Blackman-Harris, pure noise", bh, 1024, 300, 0.001, {}, 0, 0, 0, all, {}, -400},
        // Values that can be told are shown.
        {"Hann, low, h2 in the skirt", hann, 1024, 8.3, 60, {{2, -45}}, 0, 0, 0, {}},
        {"Hann, h2 8 dB above the noise in its span", hann, 4096, 400.3, 60, {{2, -78}}, 0, 0, 0, {M::THD, M::SFDR}},
        // A pure tone between bins: the window's own sidelobes are no spurs, and without a
        // harmonic or a spur THD and SFDR have nothing to tell.
        {"flat top, pure tone between bins", flatTop, 4096, 1000.4, 90, {}, 0, 0, 0, {M::THD, M::SFDR}},
        {"Hamming, pure tone between bins", hamming, 4096, 1000.4, 90, {}, 0, 0, 0, {M::THD, M::SFDR}},
        {"Uniform, pure tone between bins", uniform, 4096, 1000.4, 90, {}, 0, 0, 0, {M::THD, M::SFDR}},
        // A component at the level of the fundamental's own leakage is a spur of its own.
        {"Hann, N 1024, a -40 dBc spur 3 bins above f0 between bins", hann, 1024, 200.3, 80, {{2, -70}}, 203.3, -40, 0, {}},
        {"Hann, N 4096, a -60 dBc spur 6 bins below a half-bin f0", hann, 4096, 700.5, 90, {{2, -80}}, 694.5, -60, 0, {}},
        {"Hann, AM sidebands 5 bins out", hann, 4096, 600.3, 80, {{2, -60}}, 0, 0, 0, {}, {{595.3, -46}, {605.3, -46}}},
        {"Hann, FM sidebands 8 bins out", hann, 4096, 500.3, 80, {{2, -75}}, 0, 0, 0, {}, {{492.3, -40}, {508.3, -40}}},
        {"Blackman-Harris, a -60 dBc spur 11 bins out, h2 at -70 dBc", bh, 4096, 300.3, 85, {{2, -70}}, 311.3, -60, 0, {}},
        // Harmonics 5, 6 and 7 fold onto 4, 3 and 2: each pair is one tone.
        {"Hann, harmonics folding onto one another (f0 = N/9)", hann, 4096, 4096.0 / 9, 70, {{2, -60}, {3, -65}, {5, -70}}, 0, 0, 0, {}},
        {"Hann, h5 exactly at Nyquist (f0 = N/10)", hann, 1024, 102.4, 70, {{2, -60}, {5, -50}}, 0, 0, 0, {}},
        {"Blackman-Harris, h7 folds onto the fundamental (f0 = N/8)", bh, 4096, 4096.0 / 8 + 0.0, 80, {{4, -55}}, 0, 0, 0, distortion},
        // Every window, a tone between bins.
        {"Triangular, between bins", triangular, 4096, 300.37, 70, {{2, -60}, {3, -65}}, 0, 0, 0, {}},
        {"Triangular, N 1024, between bins", triangular, 1024, 100.5, 60, {{2, -50}}, 0, 0, 0, {}},
        {"Uniform, between bins", uniform, 4096, 300.37, 70, {{2, -60}, {3, -65}}, 0, 0, 0, {}},
        {"Uniform, N 512, half a bin", uniform, 512, 40.5, 60, {{2, -45}}, 0, 0, 0, {}},
        // What the record cannot tell.
        {"Hann, a -30 dBc tone half a bin from the fundamental", hann, 4096, 400.3, 80, {{2, -60}}, 0, 0, 0, all, {{400.8, -30}}},
        {"Hann, h3 folds onto DC (f0 = N/3 + 0.2)", hann, 4096, 4096.0 / 3 + 0.2, 70, {{3, -50}}, 0, 0, 0, distortion},
        {"Hann, two spurs 1.3 bins apart: the fit tells them apart", hann, 4096, 300.3, 80, {{2, -60}}, 0, 0, 0, {}, {{700.2, -60}, {701.5, -62}}},
        // A sine below the peak search, larger than the tone the search finds: nothing is shown.
        {"Uniform, a larger sine on bin 2", uniform, 4096, 300.3, 70, {{2, -60}}, 0, 0, 0, all, {{2.0, 20}}},
        {"Hann, a larger sine on bin 1", hann, 4096, 300.3, 70, {{2, -60}}, 0, 0, 0, all, {{1.0, 20}}},
        // Clean spurs and sidebands, each well clear of the others: SFDR is told.
        {"Hann, N 1024, a -60 dBc spur and a second 3.5 bins away", hann, 1024, 200.3, 80, {{2, -70}}, 0, 0, 0, {}, {{350.2, -60}, {353.7, -66}}},
        {"Blackman-Harris, N 2048, AM 2 %: sidebands 20 bins out", bh, 2048, 500.3, 80, {}, 0, 0, 0, {M::THD}, {{480.3, -40}, {520.3, -40}}},
        {"flat top, FM beta 0.02: sidebands 10 bins out", flatTop, 4096, 700.3, 90, {}, 0, 0, 0, {M::THD},
         {{690.3, -40}, {710.3, -40}, {680.3, -86}, {720.3, -86}}},
        {"Hann, two tones, the second at -1 dBc", hann, 4096, 300.3, 70, {{2, -60}}, 0, 0, 0, {}, {{700.2, -1}}},
        // A small spur found beside a large tone stays where it was found, and is no second spur.
        {"window 6, two tones, the second at -1 dBc", 6, 4096, 700.1, 70, {{2, -60}, {3, -70}}, 0, 0, 0, {}, {{959.347, -1}}},
        {"Hamming, two tones, the second at -1 dBc", hamming, 4096, 700.1, 70, {{2, -60}, {3, -70}}, 0, 0, 0, {}, {{959.347, -1}}},
        {"Triangular, N 1024, two tones, the second at -1 dBc", triangular, 1024, 83.4425, 70, {{2, -60}, {3, -70}}, 0, 0, 0, {},
         {{114.5262, -1}}},
        // A harmonic less than a bin from the fundamental or from DC is fitted beside it: SNR stays.
        {"Hann, h2 folds 0.5 bin above the fundamental", hann, 4096, (4096 - 0.5) / 3, 70, {{2, -50}}, 0, 0, 0, distortion},
        {"Hann, h4 0.6 bin from DC, h2 0.3 bin from Nyquist", hann, 4096, 4096.6 / 4, 70, {{2, -50}, {4, -55}}, 0, 0, 0, distortion},
    };
    for (const Signal& s : table) {
        SCOPED_TRACE(s.what);
        check(s);
    }
}

// The same signals with every one of the ten windows: the fit reads the record, so no window's
// leakage reaches the readouts.
TEST_F(MeasureTest, EveryWindowReadsTheTextbookFigures) {
    const Signal base[] = {
        {"between bins", 0, 4096, 400.37, 75, {{2, -60}, {3, -68}, {5, -72}}, 0, 0, 0, {}},
        {"a -40 dBc spur 3 bins above, N 1024", 0, 1024, 200.3, 80, {{2, -70}}, 203.3, -40, 0, {}},
        {"sidebands 5 bins out, an offset", 0, 4096, 600.3, 80, {{2, -60}}, 0, 0, 0.1, {}, {{595.3, -46}, {605.3, -46}}},
        {"N 512, low", 0, 512, 12.7, 60, {{2, -45}, {3, -50}}, 0, 0, 0, {}},
        {"N 8192, SNR 90", 0, 8192, 1234.56, 90, {{2, -80}, {3, -85}}, 3000.2, -95, 0, {}},
    };
    for (int window = 1; window <= 10; ++window)
        for (Signal s : base) {
            s.window = window;
            SCOPED_TRACE(std::string(s.what) + ", window " + std::to_string(window));
            check(s);
        }
}

// A fundamental more than half a bin from Nyquist or more than a bin from DC is measured at
// every phase (DC's side on the linear axis, whose peak search starts at bin 0).
TEST_F(MeasureTest, TheEdgesOfTheBandAtEveryPhase) {
    using M = Measure;
    const std::vector<M> thd = {M::THD};
    for (int window : {7, 4})
        for (double f0 : {511.0, 511.25, 511.4, 1.125, 1.25, 1.375, 1.6})
            for (double phase : {0.0, 0.7, 1.4, 2.1, 2.8}) {
                Signal s{"an edge", window, 1024, f0, 70, {}, 200.3, -50, 0, thd};
                s.phase = phase;
                s.linear = f0 < 3;
                SCOPED_TRACE("window " + std::to_string(window) + ", f0 " + std::to_string(f0) + ", phase " +
                             std::to_string(phase));
                check(s);
            }
    // Nearer the edges the record cannot tell the fundamental from its mirror: no value at all.
    for (double f0 : {511.7, 511.85, 0.6})
        for (double phase : {0.0, 0.7, 1.4, 2.1, 2.8}) {
            Signal s{"beyond an edge", 7, 1024, f0, 70, {}, 200.3, -50, 0, {}};
            s.phase = phase;
            s.linear = true;
            SCOPED_TRACE("f0 " + std::to_string(f0) + ", phase " + std::to_string(phase));
            const Figures f = figuresOf(s);
            load(1, s.n, [&](int, int i) { return f.trace[size_t(i)]; }, s.window, double(s.n));
            cs().st.YLinear = kTrue;
            ASSERT_TRUE(compute(0));
            const MeasureValues v = CalcAn();
            for (int i = 0; i < kMeasureCount; ++i) EXPECT_FALSE(v[size_t(i)].has_value()) << "measure " << i << " reads " << v[size_t(i)].value_or(0);
        }
}

// FM with beta 0.5, its eight sidebands 4 bins apart: every window reads the same figures, SFDR
// that of the first pair (11.76 dB).
TEST_F(MeasureTest, FmSidebandsWithEveryWindow) {
    Signal s{"FM, beta 0.5", 0, 4096, 500.3, 90, {}, 0, 0, 0, {Measure::THD}};
    const double j0 = std::cyl_bessel_j(0.0, 0.5);
    for (int k = 1; k <= 4; ++k) {
        const double dbc = 20 * std::log10(std::cyl_bessel_j(double(k), 0.5) / j0);
        s.more.push_back({500.3 - 4 * k, dbc});
        s.more.push_back({500.3 + 4 * k, dbc});
    }
    for (int window = 1; window <= 10; ++window) {
        s.window = window;
        SCOPED_TRACE("window " + std::to_string(window));
        check(s);
    }
}

// Every rule that leaves a readout untold gives its own name, on the fit of a record and on the
// spans of a spectrum.
TEST_F(MeasureTest, EachRuleNamesItsReason) {
    using M = Measure;
    using W = NotTold;
    const int hann = 7;
    const struct {
        Signal s;
        int16_t thdDb;
        std::vector<std::pair<std::vector<M>, W>> untold;
    } cases[] = {
        {{"pure noise", hann, 4096, 300, 0.001, {}, 0, 0, 0, {}, {}, -400}, 1, {{{M::SNR, M::THD, M::SFDR}, W::NoTone}}},
        {{"a larger sine on bin 1", hann, 4096, 300.3, 70, {{2, -60}}, 0, 0, 0, {}, {{1.0, 20}}}, 1,
         {{{M::SNR, M::SINAD, M::ENOB}, W::NotLargest}}},
        {{"a quarter of a bin from Nyquist", hann, 1024, 511.75, 70, {}, 200.3, -50, 0, {}}, 1,
         {{{M::SNR, M::SFDR, M::THDN}, W::AtEdge}}},
        {{"a -30 dBc tone half a bin from the fundamental", hann, 4096, 400.3, 80, {{2, -60}}, 0, 0, 0, {}, {{400.8, -30}}},
         1, {{{M::SNR, M::THD}, W::Unresolved}}},
        {{"h3 folds onto DC", hann, 4096, 4096.0 / 3 + 0.2, 70, {{3, -50}}, 0, 0, 0, {}}, 1,
         {{{M::THD, M::THDN, M::SINAD, M::ENOB, M::SFDR}, W::HarmonicHidden}}},
        {{"h2 8 dB above the noise in its span", hann, 4096, 400.3, 60, {{2, -78}}, 0, 0, 0, {}}, 1,
         {{{M::THD}, W::ThdUnknown}, {{M::SFDR}, W::SfdrUnknown}}},
        {{"two spurs 0.6 bin apart", hann, 4096, 300.3, 80, {{2, -60}}, 0, 0, 0, {}, {{700.2, -60}, {700.8, -62}}}, 1,
         {{{M::SFDR}, W::SpursTogether}}},
        {{"THD asked for in neither dB nor percent", hann, 4096, 300.3, 70, {{2, -50}}, 0, 0, 0, {}}, 2,
         {{{M::THD, M::THDN}, W::NoUnit}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.s.what);
        const Figures f = figuresOf(k.s);
        load(1, k.s.n, [&](int, int i) { return f.trace[size_t(i)]; }, k.s.window, double(k.s.n));
        cs().st.THDdB = k.thdDb;
        ASSERT_TRUE(compute(0));
        const Readouts r = ReadoutsShown();
        for (const auto& [measures, why] : k.untold)
            for (M m : measures) {
                EXPECT_FALSE(r[size_t(m)].value.has_value()) << "measure " << int(m);
                EXPECT_EQ(int(r[size_t(m)].why), int(why)) << "measure " << int(m);
            }
    }
    // The spans: no noise bins left (a spectrum that is the tone and its harmonic alone).
    WindowShape hannShape;
    hannShape.lobe = 2;
    hannShape.enbw = 1.5;
    std::vector<float> mag(512, 0.0f);
    mag[100] = 1.0f;
    mag[200] = 0.01f;
    const Readouts r = ReadoutsOf(PowersOfSpans(AnalyseSpectrum(mag, 512, 100, hannShape), hannShape), 1);
    for (M m : {M::SNR, M::SINAD, M::ENOB, M::THDN}) EXPECT_EQ(int(r[size_t(m)].why), int(W::NoiseUntold)) << int(m);
    EXPECT_TRUE(r[size_t(M::THD)].value.has_value());
}

// N 512 records: the fit tells the noise of the record itself, so SNR lies within 0.2 dB of the
// SNR the record's own noise gives, record after record and window after window.
TEST_F(MeasureTest, SnrOfShortRecordsIsTheRecordsOwn) {
    int records = 0;
    double worstError = 0;
    for (int window : {7, 4, 5, 10, 9})
        for (int k = 0; k < 12; ++k) {
            const Signal s{"N 512", window, 512, 60.0 + 3.37 * k, 60, {}, 0, 0, 0, {}};
            SCOPED_TRACE("window " + std::to_string(window) + ", f0 " + std::to_string(s.f0));
            const Figures f = figuresOf(s);
            load(1, s.n, [&](int, int i) { return f.trace[size_t(i)]; }, s.window, double(s.n));
            ASSERT_TRUE(compute(0));
            const auto snr = CalcAn()[size_t(Measure::SNR)];
            ASSERT_TRUE(snr.has_value());
            EXPECT_NEAR(*snr, f.values[int(Measure::SNR)], 0.2);
            worstError = std::max(worstError, std::abs(*snr - f.values[int(Measure::SNR)]));
            ++records;
        }
    std::printf("[ SNR, N 512 ] %d records, worst error %.3f dB\n", records, worstError);
}

// A transient at the start of a recording (a click, a tone switched on late, a fade-in) lies
// where every window weighs nothing, but it pulls the fit of the tone all the same. It is noise:
// the readouts that count the noise are told, with the transient in it, and no rule says that
// a component lies beside the fundamental.
TEST_F(MeasureTest, AStartTransientIsNoise) {
    constexpr int n = 8192;
    constexpr double cycles = 170.6667, a = 0.5;
    for (int kind = 0; kind < 3; ++kind)
        for (int window : {7, 4}) {
            SCOPED_TRACE("transient " + std::to_string(kind) + ", window " + std::to_string(window));
            Gauss g(5);
            std::vector<float> samples(static_cast<size_t>(n));
            double transient = 0.0;
            for (int i = 0; i < n; ++i) {
                const double tone = a * std::sin(2 * M_PI * cycles * i / n + 0.4);
                double x = tone;
                if (kind == 0 && i < 20) x += 0.05 * std::exp(-i / 5.0); // a click
                if (kind == 1 && i < 50) x = 0.0;                         // switched on at sample 50
                if (kind == 2 && i < 100) x *= i / 100.0;                 // a fade-in
                transient += (x - tone) * (x - tone);
                samples[size_t(i)] = float(x + 1e-5 * g());
            }
            load(1, n, [&](int, int i) { return samples[size_t(i)]; }, window, 48000.0);
            cs().st.THDdB = 1;
            ASSERT_TRUE(compute(0));
            const Readouts r = ReadoutsShown();
            const double snr = 10 * std::log10(a * a / 2 / (transient / n + 1e-10));
            for (Measure m : {Measure::SNR, Measure::SINAD}) {
                ASSERT_TRUE(r[size_t(m)].value.has_value()) << "measure " << int(m) << " N/A by " << int(r[size_t(m)].why);
                EXPECT_NEAR(*r[size_t(m)].value, snr, 0.5) << "measure " << int(m);
            }
            for (const auto& o : r) EXPECT_NE(o.why, NotTold::Unresolved);
        }
}

// Peak-hold's held maxima are no record: it keeps the spans of the spectrum. Average is read by
// the fit of its mean trace: of a group of one trace, that trace's own readouts.
TEST_F(MeasureTest, PeakHoldKeepsTheSpansAverageItsMeanTrace) {
    const Signal s{"Hann, between bins", 7, 4096, 400.5, 70, {{2, -60}}, 0, 0, 0, {}};
    const Figures f = figuresOf(s);
    load(1, s.n, [&](int, int i) { return f.trace[size_t(i)]; }, s.window, double(s.n));
    ASSERT_TRUE(compute(0));
    const MeasureValues single = CalcAn();
    cs().st.AverVal = 1;
    cs().st.ModeFFT = FftMode::Average;
    ASSERT_TRUE(compute(0));
    EXPECT_EQ(CalcAn(), single);
    cs().st.ModeFFT = FftMode::PeakHold;
    ASSERT_TRUE(compute(0));
    const WindowShape w = ShapeOfWindow(cs().st.FFT_Window, cs().ds.FFTSize);
    EXPECT_EQ(CalcAn(), CalcAn(cs().sp.SpMag, cs().sp.HoldBins, cs().sp.PeakBin, w, cs().st.THDdB));
}

// With the band filter on, the readouts are those of the trace it leaves: a harmonic filtered out
// does not count, and the noise is that of the band. The gain changes no readout.
TEST_F(MeasureTest, TheFilteredTraceIsMeasured) {
    const Signal s{"Hann, h3 beyond the band", 7, 4096, 300.3, 70, {{2, -50}, {3, -60}}, 0, 0, 0, {}};
    const Figures f = figuresOf(s);
    load(1, s.n, [&](int, int i) { return f.trace[size_t(i)]; }, s.window, double(s.n));
    cs().st.THDdB = 1;
    ASSERT_TRUE(compute(0));
    const MeasureValues plain = CalcAn();
    ASSERT_TRUE(plain[size_t(Measure::SNR)].has_value());
    ASSERT_EQ(ApplyBandFilter(100, 1, 700, 1), ToolSetup::Ok);
    const MeasureValues v = CalcAn();
    ASSERT_TRUE(v[size_t(Measure::THD)].has_value());
    EXPECT_NEAR(*v[size_t(Measure::THD)], -50.0, 0.5);
    ASSERT_TRUE(v[size_t(Measure::SFDR)].has_value());
    EXPECT_NEAR(*v[size_t(Measure::SFDR)], 50.0, 0.5);
    // About 600 of 2048 bins pass: the noise falls by some 5 dB.
    ASSERT_TRUE(v[size_t(Measure::SNR)].has_value());
    EXPECT_GT(*v[size_t(Measure::SNR)], *plain[size_t(Measure::SNR)] + 4.0);
    EXPECT_LT(*v[size_t(Measure::SNR)], *plain[size_t(Measure::SNR)] + 6.5);
    cs().sp.GainOn = kTrue;
    cs().sp.GainFactor = 10.0f;
    ASSERT_TRUE(compute(0));
    const MeasureValues gained = CalcAn();
    for (int i = 0; i < kMeasureCount; ++i) {
        ASSERT_EQ(gained[size_t(i)].has_value(), v[size_t(i)].has_value()) << i;
        if (v[size_t(i)]) {
            EXPECT_NEAR(*gained[size_t(i)], *v[size_t(i)], 0.01) << i;
        }
    }
    BandFilterOff();
}

// Samples past those read are zero padding, and the fit leaves them out: a tone read over 3000
// samples of a transform of 4096 reads the figures of those 3000.
TEST_F(MeasureTest, PaddingIsLeftOut) {
    const Signal s{"Hann, 3000 of 4096", 7, 3000, 300.37 * 3000 / 4096, 70, {{2, -60}}, 0, 0, 0, {}};
    const Figures f = figuresOf(s);
    load(1, 4096, [&](int, int i) { return i < 3000 ? f.trace[size_t(i)] : 0.0f; }, s.window, 4096.0);
    cs().ds.SamplesRead = 3000;
    cs().st.THDdB = 1;
    ASSERT_TRUE(compute(0));
    const MeasureValues v = CalcAn();
    for (int i = 0; i < kMeasureCount; ++i) {
        ASSERT_TRUE(v[size_t(i)].has_value()) << i;
        EXPECT_NEAR(*v[size_t(i)], f.values[i], i == int(Measure::ENOB) ? 0.1 : 0.5) << i;
    }
}

// What cannot be computed honestly has no value (and reads "N/A").
TEST(Measurements, WhatCannotBeComputed) {
    using M = Measure;
    const std::vector<M> all = {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    // Hann's main lobe and noise bandwidth, without its weights: the spectra below were not
    // made by a transform.
    WindowShape hann;
    hann.lobe = 2;
    hann.enbw = 1.5;
    hann.spread = 1.9;
    auto with = [](std::initializer_list<std::pair<int, float>> bins, float floor) {
        std::vector<float> mag = flat(512, floor);
        for (auto [b, v] : bins) mag[size_t(b)] = v;
        return mag;
    };
    const struct {
        const char* what;
        std::vector<float> mag;
        int32_t peak;
        int16_t thdDb;
        std::vector<M> missing;
    } cases[] = {
        {"all zero", with({}, 0.0f), 100, 1, all},
        {"fundamental in DC's main lobe", with({{3, 1.0f}}, 1e-4f), 3, 1, all},
        {"fundamental at the end of the spectrum", with({{510, 1.0f}}, 1e-4f), 510, 1, all},
        {"peak beyond the spectrum", with({{100, 1.0f}}, 1e-4f), 512, 1, all},
        {"no harmonic in the spectrum, no spur", with({{300, 1.0f}}, 1e-4f), 300, 1, {M::THD, M::SFDR}},
        {"no noise", with({{100, 1.0f}, {200, 0.01f}}, 0.0f), 100, 1, {M::SNR, M::SINAD, M::ENOB, M::THDN}},
        {"harmonic under the noise", with({{100, 1.0f}, {200, 1e-4f}}, 1e-4f), 100, 1, {M::THD, M::SFDR}},
        {"unknown THD unit", with({{100, 1.0f}, {200, 0.01f}}, 1e-6f), 100, 2, {M::THD, M::THDN}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const MeasureValues v = CalcAn(k.mag, 512, k.peak, hann, k.thdDb);
        for (int i = 0; i < kMeasureCount; ++i) {
            const bool missing = std::find(k.missing.begin(), k.missing.end(), M(i)) != k.missing.end();
            EXPECT_EQ(v[size_t(i)].has_value(), !missing) << "measure " << i;
        }
    }
}

TEST(Measurements, Captions) {
    using M = Measure;
    const struct {
        M m;
        std::optional<double> v;
        int16_t thdDb;
        const char* text;
    } cases[] = {
        {M::SNR, 57.345, 1, "SNR: 57.35dB  "},
        {M::SNR, 12.5, 1, "SNR: 12.5dB  "},
        {M::SNR, 3.0, 1, "SNR: 3dB  "},
        {M::SNR, 0.004, 1, "SNR: 0dB  "},
        {M::SNR, -0.004, 1, "SNR: 0dB  "},
        {M::THD, -57.188, 1, "THD: -57.19dB  "},
        {M::THD, 0.1234, 0, "THD: 0.12%  "},
        {M::THDN, 1.5, 0, "THD+N: 1.5%  "},
        {M::THDN, -40.0, 1, "THD+N: -40dB  "},
        {M::SINAD, 49.92, 1, "SINAD: 49.92dB  "},
        {M::SFDR, 60.0, 1, "SFDR: -60dB  "},
        {M::SFDR, 0.001, 1, "SFDR: 0dB  "},
        {M::ENOB, (49.92 - 1.76) / 6.02, 1, "ENOB: 8Bits  "},
        {M::SNR, std::nullopt, 1, "SNR: N/A  "},
        {M::THD, std::nullopt, 0, "THD: N/A  "},
        {M::ENOB, std::nullopt, 1, "ENOB: N/A  "},
    };
    for (const auto& k : cases) EXPECT_EQ(MeasureCaption(k.m, k.v, k.thdDb), k.text);
}

TEST(Measurements, FlagsAndNewValue) {
    TempFolder folder;
    auto& sp = cs().sp;
    sp.SpMag = flat(512, 1e-6f);
    sp.SpMag[100] = 1.0f;
    sp.SpMag[200] = 0.001f;
    sp.HoldBins = 512;
    sp.PeakBin = 100;
    cs().ds.FFTSize = 1024;
    cs().st.FFT_Window = WindowFunction::Uniform;

    SetMeasureOn(Measure::SFDR, true);
    SetMeasureOn(Measure::THD, true);
    EXPECT_EQ(sp.AnActive, kTrue);
    EXPECT_EQ(sp.SfdrOn, kTrue);
    auto captions = NewValue();
    for (int i = 0; i < kMeasureCount; ++i)
        EXPECT_EQ(captions[size_t(i)].has_value(), i == int(Measure::SFDR) || i == int(Measure::THD)) << i;
    EXPECT_EQ(*captions[size_t(Measure::SFDR)], "SFDR: -60dB  ");

    SetMeasureOn(Measure::SFDR, false);
    EXPECT_EQ(sp.AnActive, kTrue);
    SetMeasureOn(Measure::THD, false);
    EXPECT_EQ(sp.AnActive, kFalse);
    SetMeasureOn(Measure::ENOB, true);
    MeasuresOff();
    EXPECT_EQ(sp.AnActive, kFalse);
    EXPECT_EQ(sp.EnobOn, kFalse);
}

// Full-scale sines with known harmonics and noise, through the engine (Hann window), against
// the figures of the signal by their textbook definitions, computed independently with numpy.
TEST_F(EngineTest, MeasurementsAgreeWithTextbookFigures) {
    const std::string script = std::string(TQ_SOURCE_DIR) + "/tests/engine/measure_fixtures.py";
    const std::string out = folder.file("fixtures");
    std::filesystem::create_directories(out);
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + out + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77) GTEST_SKIP() << "numpy is not installed";
    ASSERT_EQ(rc, 0) << cmd;

    for (const char* name : {"bits8", "bits16"}) {
        SCOPED_TRACE(name);
        std::map<std::string, double> f;
        std::ifstream in(out + "/" + name + ".txt");
        for (std::string key; in >> key;) in >> f[key];
        const std::vector<float> trace = readFloats(out + "/" + name + ".sp");
        const int n = int(f["samples"]);
        ASSERT_EQ(trace.size(), size_t(n));
        load(1, n, [&](int, int i) { return trace[size_t(i)]; }, 7, 48000.0, float(f["fullscale"]));
        cs().ds.DataBits = int16_t(f["bits"]);
        ASSERT_TRUE(compute(0));
        ASSERT_EQ(cs().sp.PeakBin, int32_t(f["bin"]));

        cs().st.THDdB = 1;
        const MeasureValues v = CalcAn();
        const struct {
            Measure m;
            const char* key;
            double tolerance;
        } figures[] = {
            {Measure::SNR, "SNR", 0.5},     {Measure::THD, "THD", 0.5},   {Measure::THDN, "THDN", 0.5},
            {Measure::SINAD, "SINAD", 0.5}, {Measure::SFDR, "SFDR", 0.5}, {Measure::ENOB, "ENOB", 0.5 / 6.02},
        };
        for (const auto& k : figures) {
            ASSERT_TRUE(v[size_t(k.m)].has_value()) << k.key;
            EXPECT_NEAR(*v[size_t(k.m)], f[k.key], k.tolerance) << k.key;
        }
        cs().st.THDdB = 0;
        const auto pct = CalcAn()[size_t(Measure::THD)];
        ASSERT_TRUE(pct.has_value());
        EXPECT_NEAR(20 * std::log10(*pct / f["THDpct"]), 0.0, 0.5);
    }
}

} // namespace
} // namespace tq::test
