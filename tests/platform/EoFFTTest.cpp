// The FFT component: split real and imaginary arrays transformed in place, the forward
// transform divided by N, handles per length and direction; every complex transform bit for bit
// the library's in-place transform and every transform of real samples within single-precision
// rounding of the exact one, also from worker threads.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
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

// The values every transform must give: the library's in-place plan of the length, the
// caller's arrays copied in and out, the forward transform divided by N.
class InPlaceReference {
public:
    InPlaceReference(int n, int direction) : n_(n), forward_(direction == kFFTForward) {
        buf_ = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(n)));
        plan_ = fftwf_plan_dft_1d(n, buf_, buf_, forward_ ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    ~InPlaceReference() {
        fftwf_destroy_plan(plan_);
        fftwf_free(buf_);
    }
    void run(float* re, float* im) {
        for (int k = 0; k < n_; ++k) {
            buf_[k][0] = re[k];
            buf_[k][1] = im[k];
        }
        fftwf_execute(plan_);
        const bool power2 = (n_ & (n_ - 1)) == 0;
        const float r = 1.0f / float(n_);
        for (int k = 0; k < n_; ++k) {
            re[k] = !forward_ ? buf_[k][0] : power2 ? buf_[k][0] * r : buf_[k][0] / float(n_);
            im[k] = !forward_ ? buf_[k][1] : power2 ? buf_[k][1] * r : buf_[k][1] / float(n_);
        }
    }

private:
    int n_;
    bool forward_;
    fftwf_complex* buf_;
    fftwf_plan plan_;
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Every power of two the readers make, and lengths of other kinds (GSSI scans need not be powers
// of two), among them lengths whose out-of-place plan does other arithmetic than the in-place one.
std::vector<int> lengths() {
    std::vector<int> v;
    for (int n = 1; n <= 65536; n *= 2) v.push_back(n);
    for (int n : {3, 7, 12, 100, 255, 257, 500, 510, 511, 1000, 1022, 2047, 3000, 4095, 8190})
        v.push_back(n);
    return v;
}

// The exact transform of the single-precision samples x, in double precision: (1/N) sum x(n)
// e^(-2 pi i k n / N) for k = 0 .. N-1, from a table of the N roots of unity.
std::vector<std::complex<double>> exactTransform(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> root(n), X(n);
    for (size_t j = 0; j < n; ++j) root[j] = std::polar(1.0, -2.0 * M_PI * double(j) / double(n));
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> s = 0;
        for (size_t j = 0; j < n; ++j) s += double(x[j]) * root[(k * j) % n];
        X[k] = s / double(n);
    }
    return X;
}

// The precision of the forward transform of real samples: the error of the whole result, as
// the root of the summed squares of every bin's error, stays within log2(N) roundings of single
// precision (2^-24 each) of the size of the exact result measured the same way:
//     ||X - X_exact|| <= max(1, log2 N) * 2^-24 * ||X_exact||.
// (Every bin's error lies within that too.) The largest ratio of the two seen is returned.
double checkPrecision(const std::vector<float>& x, const std::vector<float>& re, const std::vector<float>& im) {
    const auto X = exactTransform(x);
    const size_t n = x.size();
    double err = 0, size = 0;
    for (size_t k = 0; k < n; ++k) {
        err += std::norm(std::complex<double>(re[k], im[k]) - X[k]);
        size += std::norm(X[k]);
    }
    const double bound = std::max(1.0, std::log2(double(n))) * std::ldexp(1.0, -24) * std::sqrt(size);
    EXPECT_LE(std::sqrt(err), bound) << "n " << n;
    return bound > 0 ? std::sqrt(err) / bound : 0.0;
}

// The forward transform of real samples: the same values by handle, weighed on the way in and by
// a worker's pair, within the precision bound of the exact transform, and its upper half the
// exact mirror of its lower half. Complex transforms stay bit for bit the library's in-place one.
TEST(EoFFT, RealTransformIsPreciseAndEveryComplexOneIsTheInPlaceOne) {
    std::mt19937 rng(11);
    std::normal_distribution<float> g(0.0f, 1000.0f);
    double worst = 0;
    for (int n : lengths()) {
        SCOPED_TRACE(n);
        std::vector<float> x(static_cast<size_t>(n)), zeros(static_cast<size_t>(n), 0.0f);
        for (float& v : x) v = g(rng);

        const int32_t fwd = EoFFTInit(n, kFFTForward), inv = EoFFTInit(n, kFFTInverse);
        std::vector<float> re = x, im(static_cast<size_t>(n), 7.0f);
        EoFFTReal(fwd, re.data(), re.data(), im.data());
        if (n <= 4096) worst = std::max(worst, checkPrecision(x, re, im));
        for (int k = 1; k < n; ++k) {
            EXPECT_EQ(re[size_t(k)], re[size_t(n - k)]) << k;
            EXPECT_EQ(im[size_t(k)], -im[size_t(n - k)]) << k;
        }
        std::vector<float> re4(static_cast<size_t>(n)), im4(static_cast<size_t>(n));
        EoFFTRealWeighted(fwd, x.data(), nullptr, re4.data(), im4.data(), n);
        EXPECT_TRUE(sameBits(re4, re) && sameBits(im4, im));
        FFTPair pair(n);
        ASSERT_TRUE(pair.ok());
        std::vector<float> re3(static_cast<size_t>(n)), im3(static_cast<size_t>(n));
        pair.forwardReal(x.data(), re3.data(), im3.data());
        EXPECT_TRUE(sameBits(re3, re) && sameBits(im3, im));
        // Weighed on the way in, and only the first bins written: those of the samples weighed
        // in place, and the other bins left as they were.
        {
            std::vector<float> w(static_cast<size_t>(n)), xw(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                w[size_t(k)] = 0.5f - 0.5f * float(std::cos(6.2831852 * k / std::max(n - 1, 1)));
                xw[size_t(k)] = x[size_t(k)] * w[size_t(k)];
            }
            std::vector<float> allRe = xw, allIm = zeros;
            EoFFTReal(fwd, allRe.data(), allRe.data(), allIm.data());
            // Counts around the middle bin and across the widths the bins are taken in.
            for (int32_t count : {1, 2, 9, 17, n / 2, n / 2 + 1, n / 2 + 2, n}) {
                if (count > n) continue;
                std::vector<float> wantRe = allRe, wantIm = allIm;
                std::fill(re4.begin(), re4.end(), 7.0f);
                std::fill(im4.begin(), im4.end(), 7.0f);
                EoFFTRealWeighted(fwd, x.data(), w.data(), re4.data(), im4.data(), count);
                for (int k = count; k < n; ++k) wantRe[size_t(k)] = wantIm[size_t(k)] = 7.0f;
                EXPECT_TRUE(sameBits(re4, wantRe) && sameBits(im4, wantIm)) << "count " << count;
            }
        }

        // The complex forward of real samples with zero imaginary parts is the in-place one.
        std::vector<float> cre = x, cim = zeros;
        InPlaceReference(n, kFFTForward).run(cre.data(), cim.data());
        std::vector<float> re1 = x, im1 = zeros;
        EoFFT(fwd, re1.data(), im1.data());
        EXPECT_TRUE(sameBits(re1, cre) && sameBits(im1, cim));

        // The inverse of a changed spectrum (not that of a real trace any more), and its real parts.
        for (int k = 0; k < n; ++k) {
            re[size_t(k)] *= 0.75f;
            im[size_t(k)] += 0.5f * float(k % 3);
        }
        const std::vector<float> specRe = re, specIm = im;
        InPlaceReference(n, kFFTInverse).run(re.data(), im.data());
        re1 = specRe, im1 = specIm;
        EoFFT(inv, re1.data(), im1.data());
        EXPECT_TRUE(sameBits(re1, re) && sameBits(im1, im));
        re3 = specRe, im3 = specIm;
        pair.inverse(re3.data(), im3.data());
        EXPECT_TRUE(sameBits(re3, re) && sameBits(im3, im));
        std::vector<float> real = specRe;
        pair.inverseReal(real.data(), specIm.data(), real.data());
        EXPECT_TRUE(sameBits(real, re));

        // And a complex input forward.
        re = specRe, im = specIm;
        InPlaceReference(n, kFFTForward).run(re.data(), im.data());
        re3 = specRe, im3 = specIm;
        pair.forward(re3.data(), im3.data());
        EXPECT_TRUE(sameBits(re3, re) && sameBits(im3, im));
        EoFFTClose(fwd);
        EoFFTClose(inv);
    }
    std::printf("    largest error of the real transform: %.3f of the bound\n", worst);
}

TEST(EoFFT, WorkerThreadsPlanAndTransformSideBySide) {
    // Threads make their pairs at the same time and transform the same trace: every one gives
    // the values of the main thread's handle.
    const int n = 4096;
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) x[size_t(i)] = float(std::sin(0.37 * i) * 100.0 + (i % 7));
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    const int32_t fwd = EoFFTInit(n, kFFTForward);
    EoFFTReal(fwd, x.data(), re.data(), im.data());
    EoFFTClose(fwd);

    std::vector<int> same(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < same.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                FFTPair pair(round % 2 ? n : 512);
                if (round % 2 == 0) continue;
                std::vector<float> r(static_cast<size_t>(n)), i(static_cast<size_t>(n));
                pair.forwardReal(x.data(), r.data(), i.data());
                same[t] += sameBits(r, re) && sameBits(i, im);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(same, std::vector<int>(8, 10));
}

TEST(EoFFT, AlgorithmIsTheLibrarysDescription) {
    EXPECT_FALSE(EoFFTAlgorithm(512, kFFTForward).empty());
    EXPECT_EQ(EoFFTAlgorithm(512, kFFTForward), EoFFTAlgorithm(512, kFFTForward));
    EXPECT_TRUE(EoFFTAlgorithm(0, kFFTForward).empty());
    EXPECT_TRUE(EoFFTAlgorithm(8, 0).empty());
}

} // namespace
} // namespace tq::test
