#pragma once
// The model of a record's tones: DC and sinusoids, each a pair of columns (a cosine and a sine)
// at its folded frequency, and for a Gauss-Newton step a column for each frequency fitted. The
// columns are described once, as sums of sinusoid terms: the closed-form normal equations and
// the right-hand side read them from there.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/SinusoidGram.h"

namespace tq::fit {

constexpr double kTwoPi = 2.0 * M_PI;
// A sinusoid of a frequency of its own less than this many bins of the record from Nyquist is a
// cosine there; a harmonic, whose place is known, only less than kHarmonicAtNyquist from it (to
// a hundredth of a bin, as the fit tells its places): beyond, it is fitted where it lies, with
// both columns.
constexpr double kAtNyquist = 0.25;
constexpr double kHarmonicAtNyquist = 0.01;
// A harmonic less than this many bins from DC is held by DC's own column (to a hundredth of a
// bin, as at Nyquist): beyond, it is fitted where it lies, with both columns, so that what a
// constant does not take of it (a slow swing over the record) stays out of the residual.
constexpr double kAtDc = kHarmonicAtNyquist;

// One sinusoid of the model at the folded frequency x (cycles per sample, 0 .. 1/2). Above a
// quarter its columns are written (-1)^i cos and sin of 2 pi (x - 1/2) t, the same pair of
// columns turned by a constant phase, which stays well scaled at Nyquist: there the sine
// column is 0 and drops out, and the tone is a cosine.
struct Slot {
    int m = 0;           // harmonic number of a tone tied to the fundamental; 0: a frequency of its own
    double x = 0.0;
    double dx = 0.0;     // dx / d(fundamental frequency)
    bool alt = false;
    bool free = false;   // a frequency of its own, fitted
    double found = 0.0;  // where a frequency of its own was found: the fit keeps it near there
    double reach = 0.0;  // how far from there (bins) the fit may take it; 0: the fit's own rule
    double a = 0.0, b = 0.0;
    int kept = 2;        // columns that were not dropped
    bool even = true;    // its two columns are of like size (not near DC or Nyquist)
    double vc = 0.0, vs = 0.0; // the variance of a and of b, over the noise per sample
    double size() const { return a * a + b * b; }
    // The frequency its rotor turns by (a slot above a quarter turns by a further half cycle a
    // sample, its (-1)^i).
    double rotorFrequency() const { return x - (alt ? 0.5 : 0.0); }
};

struct Fold {
    double x, sign;
};
// A frequency (cycles per sample) folded into the band 0 .. 1/2, and the sign its derivative takes.
Fold fold(double v);

struct Model {
    bool dc = true;
    double dcValue = 0.0;
    std::vector<Slot> slots;
    // What the noise hides: a spur's frequency step that leaves less than this amplitude of its
    // sinusoid (a step of d bins leaves about 2 d of the amplitude) counts as less than a found
    // frequency's step. 0: none.
    double quiet = 0.0;
    int columns() const { return (dc ? 1 : 0) + 2 * int(slots.size()); }
    // The frequencies of the tied tones for the fundamental at nu; a sinusoid of its own less than
    // kAtNyquist (of a record of R samples) from Nyquist is taken at Nyquist, where it is a cosine.
    void tune(double nu, int32_t R);
    // The slots with a frequency of their own, fitted: those with coefficients (the frequency's
    // column of a sinusoid that has none yet is 0).
    std::vector<int> own() const;
};

// The samples to fit: y[0 .. R-1], the record as read, centred at c.
struct Data {
    const double* y = nullptr;
    int32_t R = 0;
    double c = 0.0;
};

// The model's sinusoids: DC (sinusoid 0), then each slot's (one above a quarter turned by pi c).
std::vector<Sinusoid> sinusoidsOf(const Model& m, const Data& d);
// The model's columns as sums of its sinusoids' terms (time t = i - c): DC, the cosine and sine
// of each slot, and with `deriv` the frequencies' columns at the present coefficients: the
// fundamental's (which its harmonics follow) and one for each slot of `own`.
// `cols` keeps its columns' buffers from one call to the next.
void columnsOf(const Model& m, bool deriv, const std::vector<int>& own, std::vector<SinusoidColumn>& cols);

} // namespace tq::fit
