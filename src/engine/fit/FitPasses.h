#pragma once
// The passes of the fit over a record's samples: the sums a right-hand side of the normal
// equations needs, the model summed and taken off the samples, each sinusoid alone, and the
// record's own spectrum at any frequency. Each sinusoid's values come from a
// rotor turned one sample at a time and set again every kExactEvery samples, so that no
// rounding builds up: the model's sinusoids exactly every kExactRuns runs of those and between
// from a rotor turned a run at a time (a rounding a run), the record's spectrum exactly at every
// run. The sums of a right-hand side take no rotor a sample: a second-order recursion over a
// span of the run's samples gives each span's sum, turned to the span's place by the run's rotor.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/fit/FitModel.h"

namespace tq::fit {

constexpr int32_t kExactEvery = 256;
constexpr int32_t kExactRuns = 16;

// The sums a right-hand side of the normal equations needs at the model's frequencies: per slot
// those of y with its cosine and its sine and, with `time`, of t y (t = i - c) with them, by one
// pass over the samples (the slots as the inner dimension); and the samples' own sum (DC's).
struct SlotSums {
    std::vector<double> yc, ys, tyc, tys;
    double dc = 0.0;
    bool time = false;
};
void slotSums(const Model& m, const Data& d, bool time, SlotSums& out);

// While one is open for a record's samples, the sums slotSums makes of them are kept, each slot's
// by its frequency: a later pass that asks for a slot at the same frequency (one held while
// others step) takes them from there. Each slot's sums are made in a lane of their own, so they
// are the same to the last bit either way. The sums with t are made only for the slots whose
// frequency columns use them (a tied tone's, a free sinusoid's); the others' are left 0.
class KeptSums {
public:
    explicit KeptSums(const Data& d);
    ~KeptSums();
    KeptSums(const KeptSums&) = delete;
    KeptSums& operator=(const KeptSums&) = delete;
};

// The sum of the samples' squares (in a register's lanes, sumOfProducts); while a KeptSums is open for
// them, made once.
double sumOfSquares(const Data& d);

// The right-hand side of the normal equations from those sums: each column's sum of products
// with the samples.
void rightHandSide(const Model& m, const SlotSums& q, const std::vector<SinusoidColumn>& cols, std::vector<double>& r);

// Eight doubles, one register of the widest processors (two or four of the narrower ones).
typedef double Lanes8 __attribute__((vector_size(64)));
// The lanes of a register added in one fixed order, whatever width the processor adds them in.
__attribute__((always_inline)) inline double laneSum(const Lanes8& q) {
    return ((q[0] + q[4]) + (q[2] + q[6])) + ((q[1] + q[5]) + (q[3] + q[7]));
}
// The sum of a[k] b[k] for k < n, in eight running sums (a register's lanes) added in one fixed
// order: every width gives the same value. Inline, for the passes built for the wide registers.
__attribute__((always_inline)) inline double dotInLanes(const double* a, const double* b, int n) {
    Lanes8 q{}, x, y;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __builtin_memcpy(&x, a + k, sizeof x);
        __builtin_memcpy(&y, b + k, sizeof y);
        q += x * y;
    }
    for (; k < n; ++k) q[0] += a[k] * b[k];
    return laneSum(q);
}
// dotInLanes of four rows a[0 .. 3] with b at once (each the same value as alone): the four
// sums run side by side.
__attribute__((always_inline)) inline void dotsInLanes(const double* const a[4], const double* b, int n, double out[4]) {
    Lanes8 q0{}, q1{}, q2{}, q3{}, x, y;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __builtin_memcpy(&y, b + k, sizeof y);
        __builtin_memcpy(&x, a[0] + k, sizeof x);
        q0 += x * y;
        __builtin_memcpy(&x, a[1] + k, sizeof x);
        q1 += x * y;
        __builtin_memcpy(&x, a[2] + k, sizeof x);
        q2 += x * y;
        __builtin_memcpy(&x, a[3] + k, sizeof x);
        q3 += x * y;
    }
    double t0 = q0[0], t1 = q1[0], t2 = q2[0], t3 = q3[0];
    for (; k < n; ++k) {
        t0 += a[0][k] * b[k];
        t1 += a[1][k] * b[k];
        t2 += a[2][k] * b[k];
        t3 += a[3][k] * b[k];
    }
    q0[0] = t0;
    q1[0] = t1;
    q2[0] = t2;
    q3[0] = t3;
    out[0] = laneSum(q0);
    out[1] = laneSum(q1);
    out[2] = laneSum(q2);
    out[3] = laneSum(q3);
}
// dotInLanes, as a call.
double sumOfProducts(const double* a, const double* b, int n);

// The model's sinusoids from slot `first` on, up to kSinusoidRows of them, each alone over the
// record: out[l stride + i] takes slot first + l at sample i. Returns the stride.
constexpr size_t kSinusoidRows = 16;
size_t sinusoidRows(const Model& m, const Data& d, size_t first, std::vector<double>& out);

// The residual of the model over the data, and the power of each slot's samples over the record
// (their mean square over the record).
struct Residual {
    std::vector<double> r;
    double rr = 0.0;
    std::vector<double> power;
};
// out.r may be the data's own samples (d.y == out.r.data()): each is read before it is written.
void residualInto(const Model& m, const Data& d, Residual& out);

// The record's own spectrum, weighted by a Hann window of its own, its mean taken off: its power
// at any frequency (cycles per sample).
class RecordSpectrum {
public:
    RecordSpectrum(const Data& d, double mean);
    double at(double nu) const;

private:
    std::vector<double>& x_;
};

// The normal equations of a sinusoid at x (cycles per sample) whose amplitude moves over the
// record, against r: the columns cos, sin, u cos, u sin, u^2 cos, u^2 sin of 2 pi x (i - c), with
// u = (i - c) / R; G their products (its upper triangle, row-major), b theirs with r.
struct EnvelopeSums {
    std::array<double, 36> G{};
    std::array<double, 6> b{};
};
void envelopeSums(double x, const Data& d, const std::vector<double>& r, EnvelopeSums& out);
// The same for the sinusoids at xs[0 .. count-1] into out[0 .. count-1], kEnvelopes of them at a
// time in one pass over r.
constexpr size_t kEnvelopes = 4;
void envelopeSums(const double* xs, size_t count, const Data& d, const std::vector<double>& r, EnvelopeSums* out);

// Buffers kept between measurements, so that a measurement allocates nothing of the record's
// size (freeing such blocks and taking them again costs more than the fit's arithmetic).
struct Workspace {
    Residual clean;
    std::vector<double> x, model;
    // The residuals of the refits tried after the joint fit (what each leaves, the least of
    // them): a refit kept trades its buffer with the fit's own residual, so none is taken afresh.
    Residual tried, least, spare;
};
Workspace& workspace();

} // namespace tq::fit
