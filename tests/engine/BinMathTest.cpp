#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "EngineFixture.h"

namespace tq::test {
namespace {

// Bins of every size, sign and quadrant, exact zeros, values at the tolerance of Atan2, full
// scale, and odd values. The phase loop must give, bit for bit, what the plain formula gives
// with the library's arctangent.
std::vector<float> binValues() {
    std::vector<float> v{0.0f, -0.0f, 1.0f, -1.0f, 1e-7f, -1e-7f, 9.9999e-8f, 1.0000001e-7f, 32767.0f,
                         std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exp(-40, 40);
    for (int i = 0; i < 60000; ++i) v.push_back(std::ldexp(mant(rng), exp(rng)));
    for (int i = 0; i < 4000; ++i) v.push_back(std::nextafter(1.0f, 2.0f * float(i % 2)) * float(1 + i % 3));
    return v;
}

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

TEST(BinMath, PhasesMatchThePlainArctangentBitForBit) {
    resetCommonSettings();
    const double pi = Pi;
    const std::vector<float> v = binValues();
    std::mt19937 rng(5);
    std::vector<float> re(v.size() + 1), im(v.size() + 1);
    for (size_t k = 0; k < v.size(); ++k) {
        re[k + 1] = v[k];
        im[k + 1] = k % 3 == 0 ? v[(k * 7919) % v.size()] : v[k] * std::ldexp(1.0f, int(rng() % 9) - 4) * (k % 2 ? 1.f : -1.f);
    }
    const int32_t n = int32_t(v.size());
    forEveryRegisterWidth([&] {
        std::vector<float> out(v.size() + 1), outAver(v.size() + 1);
        engine_detail::phasesDeg(re.data(), im.data(), out.data(), n);
        engine_detail::phasesDegAver(re.data(), im.data(), outAver.data(), n);
        int bad = 0;
        for (int32_t k = 1; k <= n && bad < 10; ++k) {
            const double a = Atan2(im[size_t(k)], re[size_t(k)]);
            const float plain = static_cast<float>(a / pi * 180.0), aver = static_cast<float>(180.0 * a / pi);
            if (!sameBits(out[size_t(k)], plain) && !(std::isnan(plain) && std::isnan(out[size_t(k)]))) {
                ADD_FAILURE() << "phase of (" << re[size_t(k)] << ", " << im[size_t(k)] << "): " << out[size_t(k)] << " vs " << plain;
                ++bad;
            }
            if (!sameBits(outAver[size_t(k)], aver) && !(std::isnan(aver) && std::isnan(outAver[size_t(k)]))) {
                ADD_FAILURE() << "Average-mode phase of (" << re[size_t(k)] << ", " << im[size_t(k)] << ")";
                ++bad;
            }
        }
    });
}

// One unit in the last place of a single value of size |x| (x normal).
long double ulpOf(long double x) {
    int e = 0;
    std::frexp(std::fabs(x), &e);
    return std::ldexp(1.0L, std::max(e, -125) - 24);
}

// The magnitudes are taken in single precision: the square of the imaginary part, the sum with
// the square of the real part and the root, and the product with 2/gain (kept as two singles),
// each rounded once, leave the result within 3 roundings (3 * 2^-24) of the exact value,
// relative. Parts beyond the range where the squares keep their digits, NaNs and infinities take
// the formula in double precision: those give exactly what it gives. Every register width gives
// the same values.
TEST(BinMath, MagnitudesAgreeWithTheExactValueWithinThreeRoundings) {
    const std::vector<float> v = binValues();
    std::vector<float> re(v.begin(), v.end()), im(v.rbegin(), v.rend());
    // Parts of one bin close together and far apart in size, and a bin of zeros at the end.
    std::mt19937 rng(17);
    for (int i = 0; i < 20000; ++i) {
        const float a = std::ldexp(float(rng() % 100000 + 1), int(rng() % 80) - 60);
        re.push_back(i % 2 ? a : -a);
        im.push_back(std::ldexp(a, int(rng() % 61) - 30) * (i % 3 ? 1.0f : -1.0f));
    }
    re.push_back(0.0f);
    im.push_back(-0.0f);
    const int32_t n = int32_t(re.size());
    for (float gain : {1.0f, 0.5f, 0.42f, 0.28f, 0.35875f}) {
        SCOPED_TRACE(gain);
        resetCommonSettings();
        cs().sp.WinGain = gain;
        std::vector<float> first;
        forEveryRegisterWidth([&] {
            std::vector<float> out(size_t(n) + 1, 7.0f);
            engine_detail::magnitudes(re.data(), im.data(), n, out.data());
            EXPECT_EQ(out[size_t(n)], 7.0f) << "a bin past the end was written";
            out.resize(size_t(n));
            if (first.empty()) first = out;
            int bad = 0;
            for (size_t b = 0; b < out.size() && bad < 10; ++b) {
                const long double r = re[b], i = im[b];
                const long double exact = 2.0L * std::sqrt(r * r + i * i) / (long double)gain;
                const float big = std::max(std::fabs(re[b]), std::fabs(im[b]));
                const bool inRange = !std::isnan(re[b]) && !std::isnan(im[b]) &&
                                     ((big >= 0x1p-50f && big <= 0x1p62f) || big == 0.0f);
                bool ok;
                if (inRange) {
                    ok = std::fabs((long double)out[b] - exact) <= 3 * 0x1p-24L * exact;
                } else {
                    const float plain = static_cast<float>(2.0 * std::sqrt(double(re[b]) * re[b] + double(im[b]) * im[b]) / double(gain));
                    ok = sameBits(out[b], plain) || (std::isnan(plain) && std::isnan(out[b]));
                }
                if (!ok || !sameBits(out[b], first[b])) {
                    ADD_FAILURE() << re[b] << ", " << im[b] << ": " << out[b] << " vs " << double(exact)
                                  << " (first width " << first[b] << ")";
                    ++bad;
                }
            }
        });
    }
}

// The levels are taken in single precision: the quotient by full scale is the single division's
// (which is the double quotient rounded to single), its logarithm comes from a polynomial of the
// mantissa about 1 and the exponent, and the level lies within 2 units in the last place of the
// exact 20 log10(q). That holds down to 0 dB: near q = 1 the units are those of the small level
// itself, and q = 1 gives 0. A q of 0 gives 20 * Log10(0) (-10 * FullScale); a negative, NaN,
// infinite or subnormal q exactly what the formula gives in double precision. Every register
// width gives the same values.
TEST(BinMath, LevelsAgreeWithTheExactLogarithmWithinTwoUnits) {
    std::vector<float> m;
    for (float x : binValues()) m.push_back(std::fabs(x));
    m.push_back(-1.0f); // never a magnitude, but the loop must not make one up
    m.push_back(-0.0f);
    // Every 61st single of the octaves about 1, where the polynomial does all the work, and a few
    // units on either side of every power of two in octaves near 1 and far from it.
    for (float x = 0.5f; x < 2.0f; x = std::bit_cast<float>(std::bit_cast<uint32_t>(x) + 61)) m.push_back(x);
    for (int e : {-149, -126, -3, -1, 0, 1, 60, 127}) {
        float x = std::ldexp(1.0f, e);
        for (int u = 0; u < 4; ++u) x = std::nextafter(x, 0.0f);
        for (int u = 0; u < 8 && std::isfinite(x); ++u, x = std::nextafter(x, HUGE_VALF)) m.push_back(x);
    }
    for (float fs : {1.0f, 32767.0f, 1000.0f, 3e-38f, 0.0f}) {
        SCOPED_TRACE(fs);
        resetCommonSettings();
        cs().ds.FullScale = fs;
        std::vector<float> first;
        forEveryRegisterWidth([&] {
            std::vector<float> out(m.size());
            engine_detail::levelsDb(m.data(), out.data(), int32_t(m.size()));
            if (first.empty()) first = out;
            int bad = 0;
            for (size_t b = 0; b < m.size() && bad < 10; ++b) {
                const float q = static_cast<float>(double(m[b]) / double(fs));
                bool ok;
                if (q >= std::numeric_limits<float>::min() && q <= std::numeric_limits<float>::max()) {
                    const long double exact = 20.0L * std::log10((long double)q);
                    ok = exact == 0.0L ? out[b] == 0.0f : std::fabs((long double)out[b] - exact) <= 2 * ulpOf(exact);
                } else {
                    // A q of 0 reads the level of silence.
                    const float plain = static_cast<float>(q == 0.0f ? SilenceDb() : 20.0 * Log10(double(q)));
                    ok = sameBits(out[b], plain) || (std::isnan(plain) && std::isnan(out[b]));
                }
                if (!ok || !sameBits(out[b], first[b])) {
                    ADD_FAILURE() << "level of " << m[b] << ": " << out[b] << " (first width " << first[b] << ")";
                    ++bad;
                }
            }
        });
    }
    // The levels of the display array: 0 reads -10 * FullScale for 16-bit samples.
    resetCommonSettings();
    cs().ds.FullScale = 32767.0f;
    EXPECT_EQ(engine_detail::levelDb(0.0f), -327670.0f);
    EXPECT_EQ(engine_detail::levelDb(32767.0f), 0.0f);
}

} // namespace
} // namespace tq::test
