#pragma once
// The search for spurs: peaks of the spectrum of what the fitted tones leave (through a 4-term
// Blackman-Harris window, sidelobes 92 dB down) standing well above the noise there, looked for
// in rounds; the spurs found are fitted together and taken off before the next look.
#include <cstdint>
#include <vector>

#include "engine/fit/FitPasses.h"

namespace tq::fit {

// The spectrum of the residual, powers of bins 0 .. L/2 of a transform of L samples.
class ResidualSpectrum {
public:
    explicit ResidualSpectrum(int32_t L);
    ~ResidualSpectrum();
    ResidualSpectrum(const ResidualSpectrum&) = delete;
    ResidualSpectrum& operator=(const ResidualSpectrum&) = delete;
    bool ok() const { return handle_ != 0; }
    // A sinusoid of amplitude A reads A^2/4 times this at its peak (the forward transform
    // divides by L and halves a sinusoid into its two sides).
    double gain() const { return gain_; }
    // What noise of unit variance per sample reads per bin on average.
    double spread() const { return spread_; }
    int32_t length() const { return L_; }
    const std::vector<double>& of(const std::vector<double>& r);

private:
    int32_t L_;
    int32_t handle_ = 0;
    double gain_ = 0.0, spread_ = 0.0;
    std::vector<float> w_, x_, re_, im_;
    std::vector<double> p_;
};
// The residual spectrum of length L, made once per length.
ResidualSpectrum& residualSpectrum(int32_t L);

// What a look at a residual finds: the spurs found so far (fitted together, with DC, on the
// residual of the tones), and whether a peak was left that the fit could not tell from a fitted
// tone or from a spur.
struct SpurSearch {
    Model spurs;
    bool besideFundamental = false, besideHarmonic = false, together = false;
    // Of spurs not told apart (`together`), the most that one of them may hold, power per sample:
    // the square of the sum of their amplitudes.
    double togetherMost = 0.0;
    bool atEdge = false; // what is left beside the fundamental lies at DC or at Nyquist: its mirror
    // The noise per bin as it has fallen over every look, the spurs found taken off (where
    // sidebands crowd a block of the first look, that look's floor is their leakage).
    std::vector<double> fallen;
};

// Where a peak of a residual was found.
enum class Beside : char { Nothing = 0, Fundamental, Harmonic, Spur };

// Looks at the spectrum of a residual r: the peaks standing out of the noise floor (taken at
// the first look) are sorted against the fitted tones and the spurs found; new spurs join
// out.spurs. After a fit of the tones and the spurs together (`joint`), a peak left beside a
// tone or a spur is a component of its own too, and joins them, its place kept in `beside` (one
// per spur added): the next fit tells it apart or the rules name it. Returns how many joined.
int lookAt(const std::vector<double>& r, const Data& d, const Model& tones, ResidualSpectrum& spectrum,
           std::vector<double>& floor, SpurSearch& out, bool joint = false, std::vector<Beside>* beside = nullptr);

// The spurs of the residual of the tones: in rounds, the residual's spectrum gives the peaks
// standing out of the noise, each new one joins the spurs, and all of them are fitted together
// and taken off before the next look. A peak found within a bin of a spur refines that one.
void spursOf(const Residual& tonesLeft, const Data& d, const Model& tones, ResidualSpectrum& spectrum,
             std::vector<double>& floor, SpurSearch& out);

// The spurs a fit left fainter than a look finds any (their peaks would stand kKept times the
// noise floor or less, as it has fallen over the looks) go. True when one went.
bool dropFaint(Model& spurs, const std::vector<double>& floor, double gain, int32_t R);

// Two spurs the fit takes this close to each other (bins) are one.
constexpr double kSpursOne = 0.5;

// Two spurs that the fit took to less than kSpursOne bins from each other are one: the smaller
// goes, and the next fit refines the other. True when one went.
bool mergeSpurs(Model& spurs, int32_t R);

// What the noise hides of a spur's frequency step (Model::quiet), from the residual's floor.
double quietOf(const std::vector<double>& floor, double gain);

// The tones and the spurs, to be fitted together, every frequency free.
Model withSpurs(const Model& tones, const Model& spurs);

} // namespace tq::fit
