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

// The per-bin phase and level loops must give, bit for bit, what the plain formulas give with
// the library's arctangent and logarithm: bins of every size, sign and quadrant, exact zeros,
// values at the tolerance of Atan2, full scale, and odd values.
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

TEST(BinMath, MagnitudesMatchThePlainFormulaBitForBit) {
    const std::vector<float> v = binValues();
    std::vector<float> re(v.begin(), v.end()), im(v.rbegin(), v.rend());
    for (float gain : {1.0f, 0.5f, 0.42f, 0.28f, 0.35875f}) {
        resetCommonSettings();
        cs().sp.WinGain = gain;
        forEveryRegisterWidth([&] {
            std::vector<float> out(v.size());
            engine_detail::magnitudes(re.data(), im.data(), int32_t(v.size()), out.data());
            for (size_t b = 0; b < v.size(); ++b) {
                const float plain = static_cast<float>(
                    2.0 * std::sqrt(double(re[b]) * re[b] + double(im[b]) * im[b]) / double(gain));
                ASSERT_TRUE(sameBits(out[b], plain) || (std::isnan(plain) && std::isnan(out[b])))
                    << re[b] << ", " << im[b] << ": " << out[b] << " vs " << plain;
            }
        });
    }
}

TEST(BinMath, LevelsMatchThePlainLogarithmBitForBit) {
    std::vector<float> m;
    for (float x : binValues()) m.push_back(std::fabs(x));
    m.push_back(-1.0f); // never a magnitude, but the loop must not make one up
    // A few units on either side of every 2^-7 step of the mantissa, in octaves near 1 and far
    // from it: the logarithm is taken in slices of the mantissa, and 1 is where it is smallest.
    for (int e : {-149, -126, -3, -1, 0, 1, 60, 127})
        for (int k = 0; k <= 128; ++k) {
            const float edge = std::ldexp(1.0f + float(k) / 128.0f, std::max(e, -126));
            float x = edge;
            for (int u = 0; u < 4; ++u) x = std::nextafter(x, 0.0f);
            for (int u = 0; u < 8 && std::isfinite(x); ++u, x = std::nextafter(x, HUGE_VALF))
                m.push_back(e == -149 ? std::ldexp(x, -23) : x);
        }
    for (float fs : {1.0f, 32767.0f, 3e-38f, 0.0f}) {
        SCOPED_TRACE(fs);
        resetCommonSettings();
        cs().ds.FullScale = fs;
        forEveryRegisterWidth([&] {
            std::vector<float> out(m.size());
            engine_detail::levelsDb(m.data(), out.data(), int32_t(m.size()));
            int bad = 0;
            for (size_t b = 0; b < m.size() && bad < 10; ++b) {
                const float q = static_cast<float>(double(m[b]) / double(fs));
                const float plain = static_cast<float>(20.0 * Log10(double(q)));
                if (!sameBits(out[b], plain) && !(std::isnan(plain) && std::isnan(out[b]))) {
                    ADD_FAILURE() << "level of " << m[b] << ": " << out[b] << " vs " << plain;
                    ++bad;
                }
            }
        });
    }
}

} // namespace
} // namespace tq::test
