#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sys/wait.h>

#include "EngineFixture.h"
#include "engine/Measurements.h"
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
    for (auto [m, dbc] : s.harmonics) {
        amps.push_back(A * std::pow(10.0, dbc / 20));
        Ph += amps.back() * amps.back() / 2;
        largest = std::max(largest, amps.back() * amps.back() / 2);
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
        double x = s.dc + A * std::sin(s.f0 * t + 0.3);
        for (size_t h = 0; h < amps.size(); ++h)
            x += amps[h] * std::sin(s.harmonics[h].first * s.f0 * t + 1.1 * double(h + 1));
        if (spurAmp > 0) x += spurAmp * std::sin(s.spurBin * t + 2.0);
        for (size_t j = 0; j < moreAmps.size(); ++j) x += moreAmps[j] * std::sin(s.more[j].first * t + 0.7 * double(j + 2));
        const double noise = sigma * gauss();
        Pn += noise * noise / s.n;
        f.trace[size_t(i)] = float(x + noise);
    }
    auto dB = [](double r) { return 10 * std::log10(r); };
    const double sinad = dB(Ps / (Ph + Pn + Pspur));
    f.values[int(Measure::SNR)] = dB(Ps / (Pn + Pspur));
    f.values[int(Measure::THD)] = dB(Ph / Ps);
    f.values[int(Measure::SINAD)] = sinad;
    f.values[int(Measure::SFDR)] = dB(Ps / largest);
    f.values[int(Measure::ENOB)] = (sinad - 1.76) / 6.02;
    f.values[int(Measure::THDN)] = dB((Ph + Pn + Pspur) / Ps);
    f.noiseShareSnr = Pn / (Pn + Pspur);
    f.noiseShareSinad = Pn / (Ph + Pn + Pspur);
    return f;
}

// Synthetic signals through the engine against their textbook figures: with Hann and
// Blackman-Harris every value within 0.5 dB (ENOB 0.1 bit), with the flat top within 1 dB,
// Uniform with coherent sampling within 0.5 dB; "N/A" where that cannot be had.
TEST_F(EngineTest, MeasurementsOfSyntheticSignals) {
    using M = Measure;
    const std::vector<M> all = {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const std::vector<M> distortion = {M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const int hann = 7, bh = 4, flatTop = 5, hamming = 8, uniform = 10;
    const Signal table[] = {
        // what, window, N, f0, SNR, harmonics, spur bin and dBc, offset, N/A
        {"Hann, middle, on a bin", hann, 4096, 400, 70, {{2, -60}, {3, -70}}, 0, 0, 0, {}},
        {"Hann, middle, between bins", hann, 4096, 400.5, 90, {{2, -80}, {3, -75}}, 0, 0, 0, {}},
        {"Hann, low, on a bin", hann, 4096, 8, 60, {{2, -50}, {3, -60}}, 0, 0, 0, {}},
        {"Hann, low, between bins", hann, 4096, 10.37, 50, {{2, -40}}, 0, 0, 0, {}},
        {"Hann, high, a spur", hann, 4096, 1700.3, 80, {}, 1000.6, -60, 0, {M::THD}},
        {"Hann, spur below 2 f0", hann, 4096, 200, 60, {{2, -55}, {3, -58}}, 310.5, -50, 0, {}},
        {"Hann, harmonics under the noise", hann, 4096, 200, 60, {{2, -70}, {3, -65}}, 310.5, -50, 0, {M::THD}},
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
        {"flat top, between bins: leakage over the noise", flatTop, 4096, 300.5, 60, {{2, -50}, {3, -55}}, 0, 0, 0,
         {M::SNR, M::SINAD, M::ENOB, M::THDN}},
        {"Uniform, coherent", uniform, 4096, 64, 80, {{2, -70}, {3, -80}}, 0, 0, 0, {}},
        {"Uniform, coherent, N 512", uniform, 512, 31, 50, {{2, -40}}, 77, -55, 0, {}},
        {"Uniform, between bins: leakage everywhere", uniform, 4096, 100.5, 60, {{2, -50}}, 0, 0, 0, all},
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
        // A pure tone between bins: the window's own sidelobes are no spurs.
        {"flat top, pure tone between bins", flatTop, 4096, 1000.4, 90, {}, 0, 0, 0,
         {M::THD, M::SFDR, M::SNR, M::SINAD, M::ENOB, M::THDN}},
        {"Hamming, pure tone between bins", hamming, 4096, 1000.4, 90, {}, 0, 0, 0,
         {M::THD, M::SFDR, M::SNR, M::SINAD, M::ENOB, M::THDN}},
        {"Uniform, pure tone between bins", uniform, 4096, 1000.4, 90, {}, 0, 0, 0, all},
    };
    for (const Signal& s : table) {
        SCOPED_TRACE(s.what);
        const Figures f = figuresOf(s);
        load(1, s.n, [&](int, int i) { return f.trace[size_t(i)]; }, s.window, double(s.n));
        cs().st.THDdB = 1;
        ASSERT_TRUE(compute(0));
        if (s.na.size() < all.size()) {
            ASSERT_NEAR(cs().sp.PeakBin, s.f0, 0.5);
        }
        const MeasureValues v = CalcAn();
        const double tolerance = s.window == flatTop ? 1.0 : 0.5;
        // The window weighs the noise samples unequally, so one spectrum tells their mean square
        // only to a relative deviation of sqrt(2 (sum w^4 / (sum w^2)^2 - 1/N)): about 0.26 dB
        // for Hann over 512 samples. Three such deviations are allowed where that is more than
        // the target, on the measures in the part the noise has in them.
        double w2 = 0, w4 = 0;
        for (double w : *ShapeOfWindow(WindowFunction(s.window), s.n).weights) {
            w2 += w * w;
            w4 += w * w * w * w;
        }
        const double deviationDb = 3 * 10 * std::log10(1 + std::sqrt(2 * (w4 / (w2 * w2) - 1.0 / s.n)));
        for (int i = 0; i < kMeasureCount; ++i) {
            const M m = M(i);
            const double noisePart = m == M::SNR ? f.noiseShareSnr : m == M::THD || m == M::SFDR ? 0.0 : f.noiseShareSinad;
            const double allowed = std::max(tolerance, deviationDb * noisePart);
            if (std::find(s.na.begin(), s.na.end(), m) != s.na.end()) {
                EXPECT_FALSE(v[size_t(i)].has_value()) << "measure " << i << " reads " << v[size_t(i)].value_or(0);
                continue;
            }
            if (!v[size_t(i)]) {
                ADD_FAILURE() << "measure " << i << " reads N/A";
                continue;
            }
            EXPECT_NEAR(*v[size_t(i)], f.values[i], m == M::ENOB ? allowed / 5 : allowed) << "measure " << i;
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
