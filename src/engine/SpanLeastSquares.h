// Weighted least squares of a few unknowns by Householder reflections, for the fits the span
// analysis makes over a few bins (engine-internal).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace tq::span_passes {

// The sum of a[i] b[i] over i < n, in four running sums (the fits' time goes to these).
inline double dotOf(const double* a, const double* b, size_t n) {
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (size_t k = 0; k < 4; ++k) s[k] += a[i + k] * b[i + k];
    for (; i < n; ++i) s[0] += a[i] * b[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Weighted least squares of a few unknowns: rows of m basis values (one after the other), the
// value and the weight.
// The unknowns, what they leave, and the variance of the sum of those `sum` names, scaled by
// what they leave where that is more than the weights expect. Solved by Householder reflections
// of the weighted rows, each column scaled to length 1 (the columns' sizes differ by many
// orders); none when a column is all but a combination of the others.
struct Fitted {
    std::vector<double> x;
    double misfit = 0.0, variance = 0.0;
    // The variance of sum_j c[j] x[j] (c the gradient of any function of the unknowns, for its
    // variance near them): |u|^2 with R^T u = c over the columns' scales, scaled as `variance`.
    double varianceOf(const std::vector<double>& c) const {
        const size_t m = x.size();
        static thread_local std::vector<double> u; // kept from one call to the next
        u.assign(m, 0.0);
        double v = 0.0;
        for (size_t j = 0; j < m; ++j) {
            double t = j < c.size() ? c[j] / scale[j] : 0.0;
            for (size_t i = 0; i < j; ++i) t -= r[i * m + j] * u[i];
            u[j] = t / r[j * m + j];
            v += u[j] * u[j];
        }
        return v * spread;
    }
    std::vector<double> r, scale; // R of the scaled weighted rows (row-major), the columns' scales
    double spread = 1.0;          // what the unknowns leave over what the weights expect (at least 1)
};
// The Householder reflections of leastSquares a column at a time, so that the reflections of
// the columns a run of fits shares are made once: a copy taken after them takes each fit's own.
class Reflections {
public:
    Reflections() = default;
    Reflections(const std::vector<double>& y, const std::vector<double>& w) { reset(y, w); }
    // Anew for values y and weights w, no column added (the room of those before kept).
    void reset(const std::vector<double>& y, const std::vector<double>& w) {
        n_ = y.size();
        root_.resize(n_);
        b_.resize(n_);
        for (size_t i = 0; i < n_; ++i) {
            root_[i] = std::sqrt(std::max(w[i], 0.0));
            b_[i] = root_[i] * y[i];
        }
        scale_.clear();
        twice_.clear();
    }
    size_t columns() const { return scale_.size(); }
    // Adds the column whose row i is column[i * stride]: weighted, scaled to length 1 and
    // reflected by those before it, then by its own. False where it is all but 0 or a
    // combination of those before it (the fit is then none).
    bool add(const double* column, size_t stride) {
        const size_t j = columns();
        grow(cols_, j + 1);
        double* a = cols_.data() + j * n_;
        for (size_t i = 0; i < n_; ++i) a[i] = root_[i] * column[i * stride];
        const double scale = std::sqrt(dotOf(a, a, n_));
        scale_.push_back(scale);
        if (!(scale > 0.0) || !std::isfinite(scale) || j >= n_) return false;
        for (size_t i = 0; i < n_; ++i) a[i] /= scale;
        return reflectFrom(j, 0);
    }
    // The column as add takes it, reflected by the columns added so far (`done` of them), into
    // a; its scale. For a copy of these reflections with more columns added since, to which
    // addReflected adds it without those first steps.
    double reflectedOf(const double* column, size_t stride, std::vector<double>& a, size_t& done) const {
        a.resize(n_);
        for (size_t i = 0; i < n_; ++i) a[i] = root_[i] * column[i * stride];
        const double scale = std::sqrt(dotOf(a.data(), a.data(), n_));
        done = 0;
        if (!(scale > 0.0) || !std::isfinite(scale) || columns() >= n_) return scale;
        for (size_t i = 0; i < n_; ++i) a[i] /= scale;
        for (done = 0; done < columns(); ++done) reflect(done, a.data());
        return scale;
    }
    // add of the column reflectedOf gave a and scale, the same to the last bit.
    bool addReflected(const std::vector<double>& a0, double scale, size_t done) {
        const size_t j = columns();
        grow(cols_, j + 1);
        double* a = cols_.data() + j * n_;
        std::copy(a0.begin(), a0.end(), a);
        scale_.push_back(scale);
        if (!(scale > 0.0) || !std::isfinite(scale) || j >= n_) return false;
        return reflectFrom(j, done);
    }
    // The column's own reflections from r on, then its own (column j, after weighing and
    // scaling).
    bool reflectFrom(size_t j, size_t from) {
        double* a = cols_.data() + j * n_;
        for (size_t r = from; r < j; ++r) reflect(r, a);
        const double norm = std::sqrt(dotOf(a + j, a + j, n_ - j));
        if (!(norm > 1e-10)) return false;
        const double alpha = a[j] > 0.0 ? -norm : norm;
        grow(v_, j + 1);
        double* v = v_.data() + j * n_;
        std::copy(a + j, a + n_, v);
        v[0] -= alpha;
        twice_.push_back(2.0 / dotOf(v, v, n_ - j));
        // Of the column's own reflection only row j is read again (R's diagonal).
        a[j] -= dotOf(v, a + j, n_ - j) * twice_[j] * v[0];
        reflect(j, b_.data());
        return true;
    }
    // Back to `from`, of which this is a copy with columns added since: its columns alone.
    void backTo(const Reflections& from) {
        const size_t j = from.columns();
        scale_.resize(j);
        twice_.resize(j);
        b_ = from.b_;
    }
    // The root of each row's weight.
    const std::vector<double>& roots() const { return root_; }
    // c (n rows) from the reflected rows back to the rows as given: the columns' reflections
    // applied from the last to the first.
    void unreflect(std::vector<double>& c) const {
        c.resize(n_);
        for (size_t r = columns(); r-- > 0;) reflect(r, c.data());
    }
    // What a fit over the columns added leaves in each weighted row as given: the reflected
    // values beyond the columns' rows, taken back.
    void leftInRows(std::vector<double>& c) const {
        c.assign(n_, 0.0);
        std::copy(b_.begin() + std::ptrdiff_t(std::min(columns(), n_)), b_.end(), c.begin() + std::ptrdiff_t(std::min(columns(), n_)));
        unreflect(c);
    }
    // What the columns added leave: the misfit solve gives them, without solving.
    double residual() const {
        double s = 0.0;
        for (size_t i = columns(); i < n_; ++i) s += b_[i] * b_[i];
        return s;
    }
    // The unknowns of the columns added into x, as solve gives them, without their variances;
    // false where there are none.
    bool unknownsInto(std::vector<double>& x) const;
    // The unknowns of the columns added, as leastSquares gives them.
    std::optional<Fitted> solve(const std::vector<size_t>& sum) const;
    // The same into f, whose buffers a run of fits keeps; false where solve gives none.
    bool solveInto(const std::vector<size_t>& sum, Fitted& f) const;

private:
    // Room for `columns` columns of n rows in c (those beyond the columns added are rewritten
    // before they are read: none is set to 0 again).
    void grow(std::vector<double>& c, size_t columns) const {
        if (c.size() < columns * n_) c.resize(columns * n_);
    }
    // Reflection r of column c (its rows r on).
    void reflect(size_t r, double* c) const {
        const double* v = v_.data() + r * n_;
        double d = dotOf(v, c + r, n_ - r) * twice_[r];
        for (size_t i = r; i < n_; ++i) c[i] -= d * v[i - r];
    }
    size_t n_ = 0;
    std::vector<double> root_, b_, cols_, v_, scale_;
    std::vector<double> twice_; // 2 over |v|^2 of each reflection
};

inline std::optional<Fitted> Reflections::solve(const std::vector<size_t>& sum) const {
    Fitted f;
    if (!solveInto(sum, f)) return std::nullopt;
    return f;
}

inline bool Reflections::unknownsInto(std::vector<double>& x) const {
    const size_t m = columns();
    if (m == 0 || n_ <= m) return false;
    auto col = [&](size_t j) { return cols_.data() + j * n_; };
    x.assign(m, 0.0);
    for (size_t j = m; j-- > 0;) {
        double t = b_[j];
        for (size_t c = j + 1; c < m; ++c) t -= col(c)[j] * x[c];
        x[j] = t / col(j)[j];
    }
    for (size_t j = 0; j < m; ++j) x[j] /= scale_[j];
    return true;
}

inline bool Reflections::solveInto(const std::vector<size_t>& sum, Fitted& f) const {
    const size_t m = columns();
    if (m == 0 || n_ <= m) return false;
    auto col = [&](size_t j) { return cols_.data() + j * n_; };
    f.misfit = 0.0;
    f.x.assign(m, 0.0);
    for (size_t j = m; j-- > 0;) {
        double t = b_[j];
        for (size_t c = j + 1; c < m; ++c) t -= col(c)[j] * f.x[c];
        f.x[j] = t / col(j)[j];
    }
    for (size_t i = m; i < n_; ++i) f.misfit += b_[i] * b_[i];
    f.r.assign(m * m, 0.0);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = i; j < m; ++j) f.r[i * m + j] = col(j)[i];
    f.scale.assign(scale_.begin(), scale_.end());
    f.spread = std::max(f.misfit / double(n_ - m), 1.0);
    static thread_local std::vector<double> c; // kept from one fit to the next
    c.assign(m, 0.0);
    for (size_t j : sum) c[j] = 1.0;
    f.variance = f.varianceOf(c);
    for (size_t j = 0; j < m; ++j) f.x[j] /= f.scale[j];
    for (double x : f.x)
        if (!std::isfinite(x)) return false;
    return std::isfinite(f.misfit) && std::isfinite(f.variance);
}

// The weighted least squares of `basis` (rows of m values) for y into f, made in r (both kept by a
// run of fits for their room); false where there are none.
inline bool leastSquaresInto(Reflections& r, const std::vector<double>& basis, size_t m, const std::vector<double>& y,
                             const std::vector<double>& w, const std::vector<size_t>& sum, Fitted& f) {
    const size_t n = y.size();
    if (m == 0 || n <= m) return false;
    r.reset(y, w);
    for (size_t j = 0; j < m; ++j)
        if (!r.add(basis.data() + j, m)) return false;
    return r.solveInto(sum, f);
}

// The same, its fit as a value.
inline std::optional<Fitted> leastSquares(const std::vector<double>& basis, size_t m, const std::vector<double>& y,
                                          const std::vector<double>& w, const std::vector<size_t>& sum) {
    Reflections r;
    Fitted f;
    if (!leastSquaresInto(r, basis, m, y, w, sum, f)) return std::nullopt;
    return f;
}

} // namespace tq::span_passes
