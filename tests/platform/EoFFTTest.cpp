// The FFT component: split real and imaginary arrays transformed in place, the forward
// transform divided by N, handles per length and direction.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/EoFFT.h"
#include "support/PlainDft.h"

namespace tq::test {
namespace {

using namespace platform;

TEST(EoFFT, ForwardMatchesPlainDftAndInverseGivesInputBack) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int n : {2, 8, 510, 1024}) {
        SCOPED_TRACE(n);
        // One float of offset, so the caller's arrays are not aligned as FFTW would align them.
        std::vector<float> reBuf(size_t(n) + 1), imBuf(size_t(n) + 1);
        float* re = reBuf.data() + 1;
        float* im = imBuf.data() + 1;
        std::vector<double> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) x[size_t(i)] = re[i] = u(rng);
        const auto X = plainDft(x);

        const int32_t fwd = EoFFTInit(n, kFFTForward);
        const int32_t inv = EoFFTInit(n, kFFTInverse);
        ASSERT_GT(fwd, 0);
        ASSERT_GT(inv, 0);
        EXPECT_EQ(EoFFTSize(fwd), n);
        EoFFT(fwd, re, im);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k], X[size_t(k)].real(), 2e-6) << k;
            EXPECT_NEAR(im[k], X[size_t(k)].imag(), 2e-6) << k;
        }
        EoFFT(inv, re, im);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(re[i], x[size_t(i)], 1e-5);
            EXPECT_NEAR(im[i], 0.0, 1e-5);
        }
        EoFFTClose(fwd);
        EoFFTClose(inv);
        float keep = re[0];
        EoFFT(fwd, re, im); // closed: nothing happens
        EXPECT_EQ(re[0], keep);
    }
    EXPECT_EQ(EoFFTInit(0, kFFTForward), 0);
    EXPECT_EQ(EoFFTInit(8, 0), 0);
}

} // namespace
} // namespace tq::test
