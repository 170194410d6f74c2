#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>

#include "EngineFixture.h"
#include "engine/Measurements.h"
#include "support/DztFixture.h"

namespace tq::test {
namespace {

using Ranges = std::vector<std::pair<int32_t, int32_t>>;

std::vector<int32_t> expand(const Ranges& r) {
    std::vector<int32_t> v;
    for (auto [a, b] : r)
        for (int32_t k = a; k <= b; ++k) v.push_back(k);
    return v;
}

std::vector<float> flat(int32_t bins, float level) { return std::vector<float>(size_t(bins), level); }

TEST(Measurements, WindowHalfWidth) {
    EXPECT_EQ(FundamentalHalfWidth(8, false), 10);
    EXPECT_EQ(FundamentalHalfWidth(16, false), 20);
    EXPECT_EQ(FundamentalHalfWidth(8, true), 16);
    EXPECT_EQ(FundamentalHalfWidth(16, true), 16); // a waveform sheet whatever its bits
}

// The noise list leaves out the fundamental's window and every harmonic's window; harmonic
// windows are one bin wider and stand twice where they overlap.
TEST(Measurements, BinLists) {
    const struct {
        int32_t peak, e, hold;
        Ranges noise, harmonics;
    } cases[] = {
        {100, 10, 512,
         {{2, 89}, {111, 188}, {212, 288}, {312, 388}, {412, 488}},
         {{189, 211}, {289, 311}, {389, 411}, {489, 511}}}, // harmonic 6 would reach 611
        {20, 10, 512,  // windows cover every gap; 49..51, 69..71, ... stand twice
         {{2, 9}},
         {{29, 51}, {49, 71}, {69, 91}, {89, 111}, {109, 131}, {129, 151}}},
        {300, 10, 512, {{2, 289}}, {}}, // no harmonic below the last bin
        {1, 10, 512, {}, {{2, 13}, {2, 14}, {2, 15}, {2, 16}, {2, 17}, {2, 18}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.peak);
        const AnalysisSets s = CalcAnSets(flat(k.hold, 0.001f), k.hold, k.peak, k.e);
        EXPECT_EQ(s.noise, expand(k.noise));
        EXPECT_EQ(s.harmonics, expand(k.harmonics));
        EXPECT_NEAR(s.Pn, 1e-6 * double(s.noise.size()), 1e-9);
        EXPECT_NEAR(s.Ph, 1e-6 * double(s.harmonics.size()), 1e-9);
    }
}

TEST(Measurements, FundamentalAmplitude) {
    // The window +-e within bins 1 .. HoldBins gives the root of its power; a peak closer to
    // either end gives its own magnitude.
    const struct {
        int32_t peak;
        double a1;
    } cases[] = {
        {100, std::sqrt(4.0 + 20 * 0.01)},
        {11, std::sqrt(4.0 + 20 * 0.01)}, // window 1 .. 21 fits
        {10, 2.0},                        // would reach bin 0
        {501, std::sqrt(4.0 + 20 * 0.01)},
        {502, std::sqrt(4.0 + 19 * 0.01)}, // window 492 .. 512, and bin 512 reads 0
        {503, 2.0},
    };
    for (const auto& k : cases) {
        std::vector<float> mag = flat(512, 0.1f);
        mag[size_t(k.peak)] = 2.0f;
        EXPECT_NEAR(CalcAnSets(mag, 512, k.peak, 10).A1, k.a1, 1e-6) << k.peak;
    }
}

// A fundamental at bin 100, a tone at 150 (between fundamental and first harmonic: noise, and
// below the spur search) and a second harmonic at 200, on a floor of 1e-4.
TEST(Measurements, KnownSpectrum) {
    std::vector<float> mag = flat(512, 1e-4f);
    mag[100] = 1.0f;
    mag[150] = 0.01f;
    mag[200] = 0.001f;
    const AnalysisSets s = CalcAnSets(mag, 512, 100, 10);
    ASSERT_TRUE(s.spurLevel.has_value());
    EXPECT_EQ(*s.spurLevel, 0.001f); // the harmonic, not the louder tone below 2 * PeakBin
    const double a1 = std::sqrt(1.0 + 20e-8);
    const double pn = 396e-8 + 1e-4;         // 397 noise bins, one of them the tone
    const double ph = 91e-8 + 1e-6;          // 92 harmonic bins, one of them the harmonic
    EXPECT_NEAR(s.A1, a1, 1e-7);
    EXPECT_NEAR(s.Pn, pn, 1e-10);
    EXPECT_NEAR(s.Ph, ph, 1e-11);

    const double sinad = 20 * std::log10(a1 / std::sqrt(pn + ph));
    const MeasureValues dB = CalcAn(mag, 512, 100, 10, 1);
    const double expect[kMeasureCount] = {20 * std::log10(a1 / std::sqrt(pn)), 20 * std::log10(std::sqrt(ph) / a1),
                                          sinad, 60.0, (sinad - 1.76) / 6.02,
                                          20 * std::log10(std::sqrt(pn + ph) / a1)};
    for (int i = 0; i < kMeasureCount; ++i) {
        ASSERT_TRUE(dB[size_t(i)].has_value()) << i;
        EXPECT_NEAR(*dB[size_t(i)], expect[i], 1e-3) << i;
    }
    const MeasureValues pct = CalcAn(mag, 512, 100, 10, 0);
    EXPECT_NEAR(*pct[size_t(Measure::THD)], 100 * std::sqrt(ph) / a1, 1e-6);
    EXPECT_NEAR(*pct[size_t(Measure::THDN)], 100 * std::sqrt(pn + ph) / a1, 1e-6);
}

// What cannot be computed has no value (and reads "N/A").
TEST(Measurements, WhatCannotBeComputed) {
    using M = Measure;
    auto with = [](std::initializer_list<std::pair<int, float>> bins, float floor = 1e-4f) {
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
        {"all zero", with({}, 0.0f), 100, 1, {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN}},
        {"peak at bin 1: no noise bins", with({{1, 1.0f}}), 1, 1, {M::SNR}},
        {"no harmonic, no spur above the peak", with({{300, 1.0f}}), 300, 1, {M::THD, M::SFDR}},
        // Windows cover every noise bin; a candidate at bin 8 would need bins from -2.
        {"spur search reaches below bin 0", with({{4, 1.0f}, {8, 0.1f}}), 4, 1, {M::SNR, M::SFDR}},
        {"no harmonic power, no spur, in dB", with({{100, 1.0f}}, 0.0f), 100, 1,
         {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN}},
        {"no harmonic power in percent", with({{100, 1.0f}}, 0.0f), 100, 0,
         {M::SNR, M::SINAD, M::SFDR, M::ENOB}},
        {"unknown THD unit", with({{100, 1.0f}, {200, 0.01f}}), 100, 2, {M::THD, M::THDN}},
        {"peak beyond the spectrum", with({{100, 1.0f}}), 512, 1,
         {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const MeasureValues v = CalcAn(k.mag, 512, k.peak, 10, k.thdDb);
        for (int i = 0; i < kMeasureCount; ++i) {
            const bool missing = std::find(k.missing.begin(), k.missing.end(), M(i)) != k.missing.end();
            EXPECT_EQ(v[size_t(i)].has_value(), !missing) << "measure " << i;
        }
    }
    // Without harmonic power THD and THD+N read 0 % in percent.
    const MeasureValues pct = CalcAn(with({{100, 1.0f}}, 0.0f), 512, 100, 10, 0);
    EXPECT_EQ(*pct[size_t(M::THD)], 0.0);
    EXPECT_EQ(*pct[size_t(M::THDN)], 0.0);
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
    sp.SpMag = flat(512, 1e-4f);
    sp.SpMag[100] = 1.0f;
    sp.SpMag[200] = 0.001f;
    sp.HoldBins = 512;
    sp.PeakBin = 100;
    cs().ds.DataBits = 8;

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
