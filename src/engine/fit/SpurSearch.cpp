// The search for spurs in what the fitted tones leave.
#include "engine/fit/SpurSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/fit/FitRules.h"
#include "engine/fit/FitSolver.h"
#include "platform/EoFFT.h"
#include "platform/WidePass.h"

namespace tq::fit {

namespace {

// Distances in bins of the record (its sample rate over the samples read):
constexpr double kSameSpur = 1.0; // a peak this close to a spur found before is that spur
constexpr int kMostSpurs = 16;
// A spur fitted this many times (8 dB) or less above the noise of the first look, as its peak
// would read, is no component: a look finds none below kSpurFactor, so it was what a fit of the
// tones left on the way (a real one fits well above this).
constexpr double kKept = kSpurFactor / 4.0;
constexpr int kRounds = 3;
// Gauss-Newton steps of the spurs between two looks: one, which solves the new spurs'
// coefficients at the frequencies of their peaks and moves the older ones; the fit of the tones
// and the spurs together takes every frequency from there.
constexpr int kSearchSteps = 1;
// The residual's spectrum: its window's main lobe (bins) and furthest sidelobes (a power ratio).
constexpr int32_t kResidualLobe = 4;
constexpr double kSidelobes = 1e-8;
// What a spur's frequency step may leave unfitted, re the amplitude of a sinusoid whose peak
// stands at the noise floor: what is left then stands well below the floor (no peak of its own)
// and adds to the noise a fraction of a bin's share.
constexpr double kHidden = 0.5;
// How far the fit may take a spur of a group beside which a peak was left (bins).
constexpr double kGroupReach = 1.0;

// The median (the upper one of an even count) of v[0 .. n), which it reorders.
double medianOf(double* v, size_t n) {
    if (n == 0) return 0.0;
    std::nth_element(v, v + n / 2, v + n);
    return v[n / 2];
}

// Batcher's odd-even merge sort of 32 values: compare-exchanges in an order that does not depend
// on the values, so that the medians of several blocks are taken side by side in vector lanes (a
// selection's branches go either way at random and cost more than the comparisons).
constexpr size_t kBlock = 32;
struct SortingNetwork {
    std::array<std::pair<uint8_t, uint8_t>, 191> pairs{};
    size_t count = 0;
};
constexpr SortingNetwork sortingNetwork() {
    SortingNetwork net;
    constexpr int n = int(kBlock);
    for (int p = 1; p < n; p <<= 1)
        for (int k = p; k >= 1; k >>= 1)
            for (int j = k % p; j + k < n; j += 2 * k)
                for (int i = 0; i < std::min(k, n - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        net.pairs[net.count++] = {uint8_t(i + j), uint8_t(i + j + k)};
    return net;
}
constexpr SortingNetwork kNetwork = sortingNetwork();
static_assert(kNetwork.count == kNetwork.pairs.size());

// The medians of kLanes blocks of kBlock values from p, one after the other, into out: the same
// values as medianOf's.
constexpr size_t kLanes = 4;
__attribute__((always_inline)) inline void mediansOf(const double* p, double* out) {
    double v[kBlock][kLanes];
    for (size_t l = 0; l < kLanes; ++l)
        for (size_t i = 0; i < kBlock; ++i) v[i][l] = p[l * kBlock + i];
    for (const auto& [a, b] : kNetwork.pairs) {
        double x[kLanes], y[kLanes];
        std::copy(v[a], v[a] + kLanes, x);
        std::copy(v[b], v[b] + kLanes, y);
        for (size_t l = 0; l < kLanes; ++l) v[a][l] = std::min(x[l], y[l]);
        for (size_t l = 0; l < kLanes; ++l) v[b][l] = std::max(x[l], y[l]);
    }
    for (size_t l = 0; l < kLanes; ++l) out[l] = v[kBlock / 2][l];
}

// The medians of the first `whole` blocks of kBlock values from p, kLanes blocks at a time, into
// med (built for the wide registers: the lanes' comparisons are one operation each).
TQ_WIDE_PASS void blockMedians(const double* p, size_t whole, double* med) {
    for (size_t b = 0; b < whole; b += kLanes) mediansOf(p + b * kBlock, med + b);
}

// The noise per bin of a spectrum at every bin: medians over blocks of 32 bins, each bin taking
// the median of its block's and its two neighbours' (a noise power's median is ln 2 of its mean).
std::vector<double> noiseFloor(const std::vector<double>& p) {
    const size_t n = p.size();
    std::vector<double> out(n, 0.0);
    if (n < 2) return out;
    const size_t blocks = std::max<size_t>(1, (n - 1) / kBlock);
    std::vector<double> med(blocks);
    // Whole blocks four at a time; the last takes what is left over (fewer than two blocks' bins).
    size_t b = blocks > kLanes ? (blocks - 1) / kLanes * kLanes : 0;
    blockMedians(p.data() + 1, b, med.data());
    std::array<double, 2 * kBlock> block;
    for (; b < blocks; ++b) {
        const size_t lo = 1 + b * kBlock, hi = b + 1 == blocks ? n : std::min(n, lo + kBlock);
        std::copy(p.begin() + std::ptrdiff_t(lo), p.begin() + std::ptrdiff_t(hi), block.begin());
        med[b] = medianOf(block.data(), hi - lo);
    }
    std::vector<double> level(blocks);
    for (size_t i = 0; i < blocks; ++i) {
        std::array<double, 3> around{med[i]};
        size_t count = 1;
        if (i > 0) around[count++] = med[i - 1];
        if (i + 1 < blocks) around[count++] = med[i + 1];
        level[i] = medianOf(around.data(), count) / std::log(2.0);
    }
    for (size_t k = 0; k < n; ++k) out[k] = level[std::min(blocks - 1, k == 0 ? 0 : (k - 1) / kBlock)];
    return out;
}

// A peak of a residual's spectrum: its frequency (cycles per sample) between bins, from the
// logarithms of its three bins, and its power there.
struct Peak {
    double x = 0.0, p = 0.0;
};

// The peaks of a spectrum p (bins of a transform of L samples) standing kSpurFactor times above
// the noise there, largest first. A peak within the main lobe of a larger one, or below its
// furthest sidelobes, is that one's leakage and is left for a later look.
std::vector<Peak> peaksOf(const std::vector<double>& p, const std::vector<double>& floor, int32_t L) {
    // Bins 1 .. the last (Nyquist, whose neighbour above mirrors the one below).
    const int32_t last = int32_t(p.size()) - 1;
    auto P = [&](int32_t k) { return p[size_t(k > last ? 2 * last - k : k)]; };
    std::vector<int32_t> at;
    for (int32_t k = 1; k <= last && last >= 2; ++k)
        if (P(k) > kSpurFactor * floor[size_t(k)] && P(k) >= P(k - 1) && P(k) >= P(k + 1)) at.push_back(k);
    std::sort(at.begin(), at.end(), [&](int32_t a, int32_t b) { return p[size_t(a)] > p[size_t(b)]; });
    // The bins within the main lobe of a peak kept; the largest peak's furthest sidelobes lie
    // above every other's.
    std::vector<char> inLobe(p.size(), 0);
    std::vector<Peak> peaks;
    for (int32_t k : at) {
        if (inLobe[size_t(k)] || p[size_t(k)] < kSidelobes * p[size_t(at.front())]) continue;
        for (int32_t j = std::max(k - kResidualLobe, 1); j <= std::min(k + kResidualLobe, last); ++j) inLobe[size_t(j)] = 1;
        const double l0 = std::log(std::max(P(k - 1), 1e-300)), l1 = std::log(P(k)), l2 = std::log(std::max(P(k + 1), 1e-300));
        const double den = l0 - 2.0 * l1 + l2;
        const double delta = den < 0.0 ? std::clamp(0.5 * (l0 - l2) / den, -0.5, 0.5) : 0.0;
        peaks.push_back({std::min((double(k) + delta) / double(L), 0.5), P(k)});
    }
    return peaks;
}

// Sorts a peak: within kSameSpur of a spur found before (after a fit of the tones and the spurs
// together, within kBesideTone: what that fit leaves of two components it took for one stands
// about a bin and a half from it), or beside a tone of the model (less than kBesideTone from it),
// it is not told from that one at first sight (what it is beside is returned); otherwise it is a
// spur of its own (Beside::Nothing).
Beside sortPeak(const Peak& pk, const Model& tones, const SpurSearch& out, int32_t R, bool joint) {
    for (const Slot& s : out.spurs.slots)
        if (std::abs(pk.x - s.x) * R < (joint ? kBesideTone : kSameSpur)) return Beside::Spur;
    for (const Slot& t : tones.slots)
        if (t.m > 0 && std::abs(pk.x - t.x) * R < kBesideTone) return t.m == 1 ? Beside::Fundamental : Beside::Harmonic;
    return Beside::Nothing;
}

// A peak less than kAtPlace from the place of a harmonic fitted with both columns.
bool atPlace(const Peak& pk, const Model& tones, int32_t R) {
    for (const Slot& t : tones.slots)
        if (t.m > 1 && t.kept >= 2 && std::abs(pk.x - t.x) * R < kAtPlace) return true;
    return false;
}

// A peak left beside a spur: the spurs of its group (each less than kBesideTone from the peak or
// from another of the group) are where the fit took them, not where their peaks were found, and
// each may move on from there. Where the fit took fewer sinusoids than the group holds, each of
// them lies between components, more than kDrift from where its peak stood, however far from the
// peak left.
size_t unsettle(Model& spurs, double x, int32_t R) {
    std::vector<double> reached{x};
    std::vector<char> in(spurs.slots.size(), 0);
    for (size_t r = 0; r < reached.size(); ++r)
        for (size_t k = 0; k < spurs.slots.size(); ++k)
            if (!in[k] && std::abs(reached[r] - spurs.slots[k].x) * R < kBesideTone) {
                in[k] = 1;
                spurs.slots[k].found = spurs.slots[k].x;
                spurs.slots[k].reach = std::max(spurs.slots[k].reach, kGroupReach);
                reached.push_back(spurs.slots[k].x);
            }
    return reached.size() - 1;
}

// What a peak left beside spurs and the largest of them may hold together, power per sample: the
// square of the sum of their amplitudes (a sinusoid of power P reads P/2 times the gain at its
// peak).
double mostBeside(const Peak& pk, const Model& spurs, double gain, int32_t R) {
    double near = 0.0;
    for (const Slot& s : spurs.slots)
        if (std::abs(pk.x - s.x) * R < kBesideTone) near = std::max(near, s.size() / 2.0);
    const double left = gain > 0.0 ? 2.0 * pk.p / gain : 0.0;
    return std::pow(std::sqrt(near) + std::sqrt(left), 2.0);
}

// Gauss-Newton steps on the frequencies of the free sinusoids of m together, then their
// amplitudes solved at the frequencies reached: enough to take the spurs off before the next look
// (the fit of the tones and the spurs together refines them). A step leaves the coefficients of
// its solve with the frequency columns, which do not take the spurs off: the next look would see
// them as large as before or larger, and the noise floor there would never fall to show the
// smaller spurs beside them.
// Where no spur has amplitudes yet (the first look's), a step has no frequencies' columns: it
// solves the amplitudes alone, and where it leaves every sinusoid as it was, that solve is the
// one at the frequencies reached.
void fitTogether(Model& m, const Data& d) {
    const bool amplitudesAlone = m.own().empty();
    const std::vector<Sinusoid> before = amplitudesAlone ? sinusoidsOf(m, d) : std::vector<Sinusoid>{};
    double nu = 0.25, largest = 1.0;
    bool stepped = true;
    for (int it = 0; it < kSearchSteps && largest * d.R >= kFound; ++it)
        if (!gaussNewtonStep(m, d, 0.5 / d.R, nu, largest)) {
            stepped = false;
            break;
        }
    if (amplitudesAlone && stepped && sinusoidsOf(m, d) == before) return;
    fitStep(m, d, false);
}

} // namespace

ResidualSpectrum::ResidualSpectrum(int32_t L) : L_(L) {
    handle_ = platform::EoFFTInit(L, platform::kFFTForward);
    w_.resize(size_t(L));
    const double d = std::max(1.0, double(L - 1));
    for (int32_t i = 0; i < L; ++i) {
        const double a = kTwoPi * double(i) / d;
        w_[size_t(i)] = float(0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a));
    }
    double sum = 0.0, squares = 0.0;
    for (float v : w_) {
        sum += v;
        squares += double(v) * v;
    }
    gain_ = (sum / L) * (sum / L);
    spread_ = squares / (double(L) * L);
    x_.resize(size_t(L));
    re_.resize(size_t(L));
    im_.resize(size_t(L));
}

ResidualSpectrum::~ResidualSpectrum() {
    if (handle_) platform::EoFFTClose(handle_);
}

const std::vector<double>& ResidualSpectrum::of(const std::vector<double>& r) {
    for (int32_t i = 0; i < L_; ++i) x_[size_t(i)] = float(r[size_t(i)]) * w_[size_t(i)];
    platform::EoFFTReal(handle_, x_.data(), re_.data(), im_.data());
    p_.resize(size_t(L_ / 2 + 1));
    for (int32_t k = 0; k <= L_ / 2; ++k)
        p_[size_t(k)] = double(re_[size_t(k)]) * re_[size_t(k)] + double(im_[size_t(k)]) * im_[size_t(k)];
    return p_;
}

ResidualSpectrum& residualSpectrum(int32_t L) {
    static thread_local std::unique_ptr<ResidualSpectrum> kept;
    if (!kept || kept->length() != L) kept = std::make_unique<ResidualSpectrum>(L);
    return *kept;
}

// What the residual r holds per bin on average, read with no window: the window hides what it
// holds near the record's ends (a transient at the start, a click), which pulls the fit of the
// fundamental all the same and leaves a peak beside it.
double whole(const std::vector<double>& r, int32_t R, const ResidualSpectrum& spectrum) {
    double squares = 0.0;
    for (int32_t i = 0; i < R; ++i) squares += r[size_t(i)] * r[size_t(i)];
    return squares / double(std::max(R, 1)) * spectrum.spread();
}

// Whether the fundamental's mirror about DC or Nyquist lies beside it: what its fit leaves there
// is the pair's, not a transient's pull.
bool mirrorBeside(const Model& tones, int32_t R) {
    if (tones.slots.empty()) return false;
    const double x = tones.slots[0].x * R;
    return x < kDcEdge + kBesideTone || 0.5 * R - x < kNyquistEdge + kBesideTone;
}

int lookAt(const std::vector<double>& r, const Data& d, const Model& tones, ResidualSpectrum& spectrum,
           std::vector<double>& floor, SpurSearch& out, bool joint, std::vector<Beside>* beside) {
    const std::vector<double>& p = spectrum.of(r);
    // The floor is the noise's where the spurs found so far are taken off: where they crowd a
    // block of the first look (sidebands a few main lobes apart), its median is their leakage.
    // Looks after a fit of the tones and the spurs together keep it; there a peak on its own or
    // beside a harmonic is looked for over the floor as it now falls (sidebands the search took
    // off leave the noise between them), one beside the fundamental or a spur over the floor kept
    // (what a fit of those leaves on the way lies there).
    std::vector<double> fallen = noiseFloor(p);
    if (floor.empty()) floor = fallen;
    else {
        for (size_t k = 0; k < fallen.size() && k < floor.size(); ++k) fallen[k] = std::min(fallen[k], floor[k]);
        if (!joint) floor = fallen;
    }
    if (out.fallen.size() != fallen.size()) out.fallen = fallen;
    else
        for (size_t k = 0; k < fallen.size(); ++k) out.fallen[k] = std::min(out.fallen[k], fallen[k]);
    out.besideFundamental = out.besideHarmonic = out.together = out.atEdge = false;
    out.togetherMost = 0.0;
    const double rounding = tones.slots.empty() ? 0.0 : kRounding * spectrum.gain() * tones.slots[0].size() / 4.0;
    // A peak beside a tone or a spur stands out of the residual as a whole, or it is what the fit
    // of that one leaves where the rest of the residual (components beyond the spurs' count, the
    // steps of a coherent record's rounding) pulls it, and no component: what the residual holds
    // on average per bin is its noise there.
    double mean = 0.0;
    for (size_t k = 1; k < p.size(); ++k) mean += p[k];
    mean /= double(std::max<size_t>(p.size() - 1, 1));
    double plain = -1.0; // whole(r), once a peak beside the fundamental asks for it
    int added = 0;
    for (const Peak& pk : peaksOf(p, fallen, d.R)) {
        if (pk.p < rounding) continue; // the rounding of the samples, no component
        const Beside at = sortPeak(pk, tones, out, d.R, joint);
        const size_t bin = std::min(floor.size() - 1, size_t(std::lround(pk.x * double(spectrum.length()))));
        const bool kept = at == Beside::Fundamental || at == Beside::Spur;
        if (at != Beside::Nothing && (pk.p < kSpurFactor * mean || (kept && pk.p <= kSpurFactor * floor[bin]))) continue;
        // What is left beside the fundamental at DC or at Nyquist is its mirror.
        const bool edge = at == Beside::Fundamental && (pk.x * d.R < kDcEdge || (0.5 - pk.x) * d.R < kNyquistEdge);
        if (at == Beside::Fundamental && !edge && !mirrorBeside(tones, d.R)) {
            if (plain < 0.0) plain = whole(r, d.R, spectrum);
            if (pk.p < kSpurFactor * plain) continue;
        }
        if (at == Beside::Harmonic && atPlace(pk, tones, d.R)) continue;
        if (at == Beside::Spur && joint) out.togetherMost = std::max(out.togetherMost, mostBeside(pk, out.spurs, spectrum.gain(), d.R));
        out.atEdge = out.atEdge || edge;
        // Before the joint fit, a peak within kSameSpur of a spur is what one step left of it (the
        // next step refines that spur), and one beside a tone may be what the tones left of a
        // component their fit did not hold yet (the joint fit takes it off, or leaves it).
        const bool join = int(out.spurs.slots.size()) < kMostSpurs && !edge && (at == Beside::Nothing || joint);
        if (join) {
            Slot s;
            s.x = s.found = pk.x;
            s.free = true;
            // One beside a harmonic may lie anywhere up to that harmonic's place: the fit may
            // take it there (and the rules then name it).
            if (at == Beside::Harmonic)
                for (const Slot& t : tones.slots)
                    if (t.m > 1 && std::abs(pk.x - t.x) * d.R < kBesideTone) s.reach = kDrift + std::abs(pk.x - t.x) * d.R;
            // One beside a spur, after a fit of them all together, is what that fit left of
            // components it took for fewer: the spurs may move on from where the fit took them
            // (its peak, found between them, may lie more than kDrift from each).
            if (at == Beside::Spur && joint) {
                if (unsettle(out.spurs, pk.x, d.R) >= 2) s.reach = kGroupReach;
            }
            out.spurs.slots.push_back(s);
            if (beside) beside->push_back(at);
            ++added;
        } else if (at == Beside::Fundamental) out.besideFundamental = true;
        else if (at == Beside::Harmonic) out.besideHarmonic = true;
        else if (at == Beside::Spur && joint) out.together = true;
    }
    return added;
}

void spursOf(const Residual& tonesLeft, const Data& d, const Model& tones, ResidualSpectrum& spectrum,
             std::vector<double>& floor, SpurSearch& out) {
    out.spurs.dc = true;
    Residual& clean = workspace().clean;
    clean.r.assign(tonesLeft.r.begin(), tonesLeft.r.end());
    Data dr = d;
    dr.y = tonesLeft.r.data();
    for (int round = 0; round < kRounds; ++round) {
        if (lookAt(clean.r, d, tones, spectrum, floor, out) == 0 && round > 0) return;
        // No look follows the last round, nor one that could add no spur: the fit of the tones
        // and the spurs together takes the spurs from here.
        if (round + 1 == kRounds || out.spurs.slots.size() >= size_t(kMostSpurs)) return;
        fitTogether(out.spurs, dr);
        residualInto(out.spurs, dr, clean);
    }
}

bool dropFaint(Model& spurs, const std::vector<double>& floor, double gain, int32_t R) {
    if (floor.size() < 2 || !(gain > 0.0)) return false;
    const size_t before = spurs.slots.size();
    std::erase_if(spurs.slots, [&](const Slot& s) {
        const size_t k = std::min(floor.size() - 1, size_t(std::lround(s.x * R)));
        return s.size() / 4.0 * gain < kKept * floor[k];
    });
    return spurs.slots.size() < before;
}

bool mergeSpurs(Model& spurs, int32_t R) {
    for (size_t i = 0; i < spurs.slots.size(); ++i)
        for (size_t j = i + 1; j < spurs.slots.size(); ++j)
            if (std::abs(spurs.slots[i].x - spurs.slots[j].x) * R < kSpursOne) {
                spurs.slots.erase(spurs.slots.begin() + std::ptrdiff_t(spurs.slots[i].size() < spurs.slots[j].size() ? i : j));
                return true;
            }
    return false;
}

// kHidden of the amplitude of a sinusoid whose peak stands at the lowest noise floor of the
// residual's spectrum (one of amplitude A reads A^2/4 times the gain there).
double quietOf(const std::vector<double>& floor, double gain) {
    if (floor.size() < 2 || !(gain > 0.0)) return 0.0;
    const double lowest = *std::min_element(floor.begin() + 1, floor.end());
    return kHidden * std::sqrt(4.0 * std::max(lowest, 0.0) / gain);
}

Model withSpurs(const Model& tones, const Model& spurs) {
    Model all = tones;
    for (Slot s : spurs.slots) {
        s.free = true;
        all.slots.push_back(s);
    }
    return all;
}

} // namespace tq::fit
