// What the engine hands the windows stays bit for bit what it was when these checksums were
// taken: the spectra, phases, display arrays, draw lists and time samples of every trace, the
// entering traces of the waterfalls, the whitening value and the time waterfall's samples, for
// several lengths (a power of two, one the FFT library plans differently in place and out of
// place, one that is no power of two), windows, modes and tools. The checksums hold for the
// transform algorithms this machine's FFT library picks; where it picks others (another
// library build or processor), the values may differ in the last bits and the test says so
// and skips.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "EngineFixture.h"
#include "engine/SpectrumTools.h"
#include "engine/TimeRows.h"
#include "platform/EoFFT.h"

namespace tq::test {
namespace {

// FNV-1a over the bytes of the values.
struct Checksum {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(T v) { bytes(&v, sizeof v); }
    void floats(const std::vector<float>& v, size_t from, size_t to) {
        to = std::min(to, v.size());
        if (from < to) bytes(v.data() + from, (to - from) * sizeof(float));
        value(uint64_t(to));
    }
};

// A trace generator that is the same with every standard library: a tone that moves from
// trace to trace, a second one, and noise from a fixed linear congruential sequence.
float sample(int t, int i, int n) {
    uint32_t x = uint32_t(t) * 2654435761u + uint32_t(i) * 40503u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    const float noise = float(int32_t(x % 2001u) - 1000) * 0.01f;
    return 900.0f * float(std::sin(2 * M_PI * (3 + t % 17) * i / n)) +
           120.0f * float(std::cos(2 * M_PI * (n / 5 + t % 3) * i / n)) + noise;
}

class UnchangedOutputs : public EngineTest {
protected:
    Checksum sum;

    void takeSpectrum() {
        const auto& sp = cs().sp;
        const size_t N = size_t(cs().ds.FFTSize);
        sum.floats(sp.SpMag, 0, N);
        sum.floats(sp.SpPhase, 0, N / 2 + 1);
        sum.floats(sp.TimeData, 0, N);
        sum.floats(sp.SpDisplay, 0, size_t(sp.NoBins) + 1);
        sum.floats(sp.DrawAmp, 0, size_t(sp.DrawCount) + 1);
        sum.floats(sp.DrawLogX, 0, size_t(sp.DrawCount) + 1);
        sum.value(sp.PeakBin);
        sum.value(sp.PeakdB);
        sum.value(sp.FloordB);
    }
};

// The lengths the cases use, and the library's algorithms for them when the checksums were
// taken.
constexpr int kLengths[] = {128, 256, 510, 512, 4096};
constexpr uint64_t kAlgorithms = 0x8b6f9e587ceb2bfeu;

TEST_F(UnchangedOutputs, SpectraAndTimeSamples) {
    Checksum algorithms;
    for (int n : kLengths)
        for (int direction : {platform::kFFTForward, platform::kFFTInverse}) {
            const std::string a = platform::EoFFTAlgorithm(n, direction);
            algorithms.bytes(a.data(), a.size());
        }
    if (algorithms.h != kAlgorithms)
        GTEST_SKIP() << "the FFT library picks other algorithms on this machine (0x" << std::hex << algorithms.h
                     << "): the checksums do not apply";
    struct Case {
        const char* what;
        int n, traces, window;
        FftMode mode;
        int timeWindowed;
        bool white, gain, backwards;
        uint64_t expect;
    };
    const Case cases[] = {
        {"512, Hann", 512, 24, 7, FftMode::SingleTrace, 0, false, false, false, 0xf04e6425148f0564u},
        {"128, Hamming, weighted, gain", 128, 24, 8, FftMode::SingleTrace, 1, false, true, false, 0x8e52c1ee1b08636du},
        {"510, Hann, stepping back", 510, 16, 7, FftMode::SingleTrace, 0, false, false, true, 0xf615d9f44e882541u},
        {"4096, uniform, peak-hold", 4096, 6, 10, FftMode::PeakHold, 0, false, false, false, 0xebf5b62c99f2d884u},
        {"256, Hann, groups of 3", 256, 24, 7, FftMode::Average, 1, false, true, false, 0x0f6c1c60e18eb3d1u},
        {"256, Hann, whitening, stepping back", 256, 24, 7, FftMode::SingleTrace, 0, true, true, true, 0xe47a2c2cc73af8c3u},
        {"510, Gaussian, groups, whitening", 510, 16, 6, FftMode::Average, 0, true, false, false, 0xa64117b044f7c8beu},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sum = {};
        load(k.traces, k.n, [&](int t, int i) { return sample(t, i, k.n); }, k.window, 8000.0, 1000.0f);
        auto& c = cs();
        c.st.ModeFFT = k.mode;
        c.st.AverVal = 3;
        c.st.TimeWindowed = int16_t(k.timeWindowed);
        c.sp.GainOn = k.gain ? kTrue : kFalse;
        c.sp.GainFactor = 1.5f;
        if (k.mode == FftMode::Average) {
            c.ct.TraceStep = 3;
            c.ct.StepBytes = 4LL * k.n * 3;
        }
        if (k.white) {
            ASSERT_EQ(ApplyWhitening(400, 1, 1500, 1), ToolSetup::Ok);
            sum.value(c.sp.WhiteRe);
            sum.value(c.sp.WhiteIm);
        }
        const int positions = k.mode == FftMode::Average ? k.traces / 3 : k.traces;
        for (int p = 0; p < positions; ++p) {
            if (k.backwards && p + 2 < positions) {
                c.sp.ScrollBack = kTrue;
                c.sp.BottenScan = 1;
                c.sp.BottenTrace = p + 2;
                c.sp.TimeScrollBack = kTrue;
                c.sp.TimeBottenTrace = p + 1;
            }
            ASSERT_TRUE(compute(p));
            takeSpectrum();
            if (k.backwards && p + 2 < positions) {
                sum.floats(c.sp.SpMag2, 0, size_t(k.n) / 2);
                sum.floats(c.sp.TimeData2, 0, size_t(k.n));
                c.sp.ScrollBack = kFalse;
                c.sp.BottenScan = 0;
                c.sp.TimeScrollBack = kFalse;
                c.sp.TimeBottenTrace = 0;
            }
        }
        TimeRows rows;
        ASSERT_TRUE(rows.run(0, positions - 1, [&](int64_t, const float* s) {
            sum.bytes(s, sizeof(float) * size_t(rows.samples()));
        }));
        if (k.expect == 0) std::printf("    %s: 0x%016" PRIx64 "\n", k.what, sum.h);
        else EXPECT_EQ(sum.h, k.expect);
        WhiteningOff();
    }
}

} // namespace
} // namespace tq::test
