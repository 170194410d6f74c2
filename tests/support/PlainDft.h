#pragma once
// The discrete Fourier transform written out plainly, in double precision: what the FFT
// component and the engine are checked against.
#include <cmath>
#include <complex>
#include <vector>

namespace tq::test {

// (1/N) * sum x(n) e^(-2 pi i k n / N), in double.
inline std::vector<std::complex<double>> plainDft(const std::vector<double>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> X(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> s = 0;
        for (size_t j = 0; j < n; ++j) s += x[j] * std::polar(1.0, -2.0 * M_PI * double((k * j) % n) / double(n));
        X[k] = s / double(n);
    }
    return X;
}

} // namespace tq::test
