#pragma once
// Sums over a record of R samples of products of sinusoids, in closed form: what the normal
// equations of a fit of sinusoids at known frequencies need, without a pass over the samples.
// Time is counted from the record's middle, t = i - (R - 1) / 2 for i = 0 .. R-1.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tq {

// A sinusoid of the model: cos and sin of (omega t + phi).
struct Sinusoid {
    double omega = 0.0, phi = 0.0;
    bool operator==(const Sinusoid&) const = default;
};

// coef * t^k * cos(omega t + phi) of sinusoid `of`, or its sine with `sine`; k is 0 or 1.
struct SinusoidTerm {
    double coef = 1.0;
    int k = 0;
    bool sine = false;
    int of = 0;
    bool operator==(const SinusoidTerm&) const = default;
};
// A column of a model: a sum of such terms (DC is the cosine of frequency 0).
using SinusoidColumn = std::vector<SinusoidTerm>;

// The sums of products of columns over the sinusoids given.
class SinusoidGram {
public:
    // sin and cos of half a sinusoid's frequency, and of R times that.
    struct Half {
        double s = 0.0, c = 1.0, sn = 0.0, cn = 1.0;
    };
    SinusoidGram() = default;
    SinusoidGram(std::vector<Sinusoid> sinusoids, int32_t R);
    // The gram of other sinusoids, its buffers kept: the products of the pairs of sinusoids that
    // it held already (the same frequency and phase, over the same R) are kept, each pair's
    // products being made from that pair alone.
    void reset(const std::vector<Sinusoid>& sinusoids, int32_t R);
    // No products are kept: the next reset makes every pair afresh.
    void forget();
    // The sums of products of every pair of the columns: G[a * p + b] for a <= b, p columns
    // (G holds p * p values; the entries below the diagonal are left as they are). The closed
    // forms of each pair of sinusoids the columns use are made once, for all their terms, and
    // kept for later columns of the same sinusoids.
    void productsOf(const std::vector<SinusoidColumn>& cols, std::vector<double>& G);
    const std::vector<Sinusoid>& sinusoids() const { return s_; }

private:
    void makeBasis();
    std::vector<Sinusoid> s_;
    std::vector<double> cos_, sin_;
    int32_t R_ = 0;
    std::vector<char> made_;     // per sinusoid: its products are in basis_
    std::vector<char> filled_;   // per sinusoid: its products with every other filled one are in basis_
    std::vector<double> was_;    // the basis of the sinusoids before the last reset
    std::vector<double> basis_;  // the sums of products of every pair of terms, 4 a sinusoid
    // Per sinusoid, sin and cos of half its frequency and of R times that (4 values): a sinusoid
    // kept at a reset keeps them.
    std::vector<double> halves_;
    void makeHalves(const std::vector<Sinusoid>& was);
    // Buffers of a reset and of makeBasis, kept from one call to the next: the halves being made,
    // where each sinusoid was, the sinusoids before, each sinusoid's halves.
    std::vector<double> halvesWere_;
    std::vector<std::size_t> from_;
    std::vector<Sinusoid> before_;
    std::vector<Half> half_;
    // Each column's terms as their coefficients and places among the basis terms, for one call.
    std::vector<std::size_t> first_;
    std::vector<std::pair<double, std::size_t>> terms_;
    std::vector<double> with_; // per column of several terms, its sums with each basis term

};

} // namespace tq
