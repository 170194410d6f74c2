// Peak-hold on stacks drawn the way a test engineer's signals look: a tone anywhere in the band
// with every window and length, harmonics 2 to 7, up to three spurs (beside a harmonic's
// position, the fundamental or DC, or anywhere), AM and FM sidebands, an offset, the band filter
// and the whitening. Whatever is told is the signal's own figure (the noise as the mean of its
// held peaks); what is not carries the name of a rule that is true of the stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <complex>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "EngineFixture.h"
#include "core/WindowFunctions.h"
#include "engine/Measurements.h"
#include "engine/SpectrumTools.h"
#include "platform/EoFFT.h"

namespace tq::test {
namespace {

using M = Measure;
using W = NotTold;

constexpr int kTraces = 8;
constexpr double kA = 0.9;
// A spur nearer than this (bins) to where a harmonic folds is that harmonic.
constexpr double kSamePlace = 0.05;

// A sinusoid of the stack: its bin (1 Hz a bin), amplitude and phase; order 1 for the
// fundamental, 2 .. 7 for a harmonic, 0 for a spur or a sideband.
struct Part {
    double bin, amplitude, phase;
    int order;
};

enum class Tool { None, Filter, Whitening };

struct Drawn {
    int window = 7, n = 1024;
    double f0 = 100.3, sigma = 0.0, dc = 0.0;
    std::vector<Part> parts; // the fundamental first
    Tool tool = Tool::None;
    double lo = 0.0, hi = 0.0; // the filter's pass band or the whitened band, Hz
    std::string what;
};

double folded(double f, int n) {
    double x = std::fmod(f, double(n));
    if (x < 0) x += n;
    return x > n / 2.0 ? n - x : x;
}

// One stack of the stream `gen` draws, of at most `longest` samples.
Drawn draw(std::mt19937_64& gen, int longest) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto pick = [&](double a, double b) { return a + (b - a) * u(gen); };
    Drawn d;
    const int lengths[] = {1024, 1024, 2048, 4096, 4096, 8192, 16384, 65536};
    d.n = std::min(lengths[size_t(u(gen) * 8)], longest);
    d.window = 1 + int(u(gen) * 10);
    const int L = windowOrUniform(WindowFunction(d.window)).lobe;
    const double half = d.n / 2.0;
    d.f0 = pick(3.0 * L, 0.45 * d.n);
    d.parts.push_back({d.f0, kA, pick(0, 2 * M_PI), 1});
    const double snr = pick(40, 110);
    d.sigma = u(gen) < 0.03 ? 0.0 : std::sqrt(kA * kA / 2 / std::pow(10.0, snr / 10));
    if (u(gen) < 0.3) d.dc = pick(0, 0.05);
    auto amp = [&](double dbc) { return kA * std::pow(10.0, dbc / 20); };
    for (int m = 2; m <= 7; ++m)
        if (u(gen) < 0.6) d.parts.push_back({m * d.f0, amp(pick(-110, -40)), pick(0, 2 * M_PI), m});
    const int spurs = int(u(gen) * 4);
    for (int s = 0; s < spurs; ++s) {
        const double where = u(gen), sign = u(gen) < 0.5 ? -1 : 1;
        double bin;
        if (where < 0.35) bin = pick(1, half - 1);
        else if (where < 0.6) bin = folded(int(2 + u(gen) * 6) * d.f0, d.n) + sign * pick(0, 6);
        else if (where < 0.8) bin = d.f0 + sign * pick(0.5, 3 * L + 3);
        else bin = pick(0.5, 3 * L + 3);
        if (bin > 0.5 && bin < half - 0.5) d.parts.push_back({bin, amp(pick(-110, -40)), pick(0, 2 * M_PI), 0});
    }
    if (u(gen) < 0.15) {
        const double fm = pick(0.8, 40);
        if (u(gen) < 0.5) {
            const double a = amp(pick(-60, -10));
            for (double s : {-1.0, 1.0}) d.parts.push_back({d.f0 + s * fm, a, pick(0, 2 * M_PI), 0});
        } else {
            const double beta = pick(0.02, 1.0), j0 = std::cyl_bessel_j(0.0, beta);
            const double phase = pick(0, 2 * M_PI);
            for (int k = 1; k < 12 && std::cyl_bessel_j(double(k), beta) / j0 > 1e-6; ++k)
                for (double s : {-1.0, 1.0})
                    d.parts.push_back({d.f0 + s * k * fm, kA * std::cyl_bessel_j(double(k), beta) / j0 * (s < 0 && k % 2 ? -1 : 1),
                                       phase + s * k * 0.7, 0});
        }
    }
    std::erase_if(d.parts, [&](const Part& p) { return p.order == 0 && (p.bin <= 0.5 || p.bin >= half - 0.5); });
    const double tool = u(gen);
    if (tool < 0.2) {
        d.tool = Tool::Filter;
        d.lo = std::max(1.0, d.f0 * pick(0.1, 0.8));
        d.hi = std::min(half, d.f0 * pick(1.2, 8.0));
    } else if (tool < 0.35) {
        d.tool = Tool::Whitening;
        const double width = pick(1, d.n / 16.0), room = 4.0 * L + 2;
        if (u(gen) < 0.5 && d.f0 + room + width < half) d.lo = pick(d.f0 + room, half - width);
        else if (d.f0 - room - width > 1) d.lo = pick(1, d.f0 - room - width);
        else d.lo = pick(d.f0 + room, half - width);
        d.hi = d.lo + width;
        if (d.lo >= half - 1 || d.hi > half) d.tool = Tool::None;
    }
    return d;
}

// The traces of a stack (the same sinusoids at the same phases, the noise new in each) and the
// noise each holds (the trace less its sinusoids and offset: single precision's rounding too).
struct Made {
    std::vector<std::vector<float>> traces;
    std::vector<std::vector<double>> noise;
};

// `turn`: a phase added to the part's own.
std::vector<double> partSamples(const Part& p, int n, double turn = 0.0) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = p.amplitude * std::sin(2 * M_PI * p.bin * i / n + p.phase + turn);
    return v;
}

Made make(const Drawn& d, uint64_t seed) {
    Made m;
    std::vector<double> clean(static_cast<size_t>(d.n), d.dc);
    for (const Part& p : d.parts) {
        const std::vector<double> v = partSamples(p, d.n);
        for (size_t i = 0; i < clean.size(); ++i) clean[i] += v[i];
    }
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (int t = 0; t < kTraces; ++t) {
        std::vector<float> trace(static_cast<size_t>(d.n));
        std::vector<double> noise(static_cast<size_t>(d.n));
        for (size_t i = 0; i < trace.size(); ++i) {
            trace[i] = float(clean[i] + d.sigma * gauss(gen));
            noise[i] = double(trace[i]) - clean[i];
        }
        m.traces.push_back(std::move(trace));
        m.noise.push_back(std::move(noise));
    }
    return m;
}

// The held maximum of k independent noise powers of one mean is this many times that mean.
double heldPeaks(int k) {
    double h = 0;
    for (int i = 1; i <= k; ++i) h += 1.0 / i;
    return h;
}

// Power per sample of `x` as the processing on show leaves it: weighed by the window, each bin
// processed as the spectrum's are (the whitened band taken out).
double processedPower(const std::vector<double>& x) {
    const int32_t N = cs().ds.FFTSize;
    const float* w = engine_detail::windowWeights(N);
    const size_t n = static_cast<size_t>(N);
    std::vector<float> v(n), re(n), im(n), re0(n, 0.0f), im0(n, 0.0f);
    double w2 = 0;
    for (int32_t i = 0; i < N; ++i) {
        const double wi = w ? double(w[i]) : 1.0;
        v[size_t(i)] = float(wi * x[size_t(i)]);
        w2 += wi * wi;
    }
    if (!cs().sp.WhiteOn && !cs().sp.BoxFilterOn) {
        double e = 0;
        for (float s : v) e += double(s) * s;
        return e / w2;
    }
    const int32_t h = platform::EoFFTInit(N, platform::kFFTForward);
    platform::EoFFTReal(h, v.data(), re.data(), im.data());
    platform::EoFFTClose(h);
    auto process = [&](float* r, float* i) {
        if (cs().sp.WhiteOn) WhitenBand(r, i, N);
        else engine_detail::bandFilterBins(r, i, N, false);
    };
    process(re.data(), im.data());
    process(re0.data(), im0.data());
    double e = 0;
    for (int32_t b = 0; b < N; ++b) {
        const double dr = double(re[size_t(b)]) - re0[size_t(b)], di = double(im[size_t(b)]) - im0[size_t(b)];
        e += dr * dr + di * di;
    }
    return e * N / w2;
}

// What a stack is: the powers of its parts as processed, the six figures, and the grounds of
// the rules that may leave a readout untold.
struct Truth {
    std::array<double, kMeasureCount> want{};
    std::map<W, bool> ground;
};

class HeldStacksTest : public EngineTest {
protected:
    struct Count {
        int stacks = 0, told = 0, off = 0, needless = 0;
        std::map<W, int> untold;
        std::vector<double> cost; // each stack's readouts over a clean tone's, where timed
        std::map<int, std::pair<int, int>> costByN; // of the stacks timed at each N: how many, how many over 2.5
        double seconds = 0.0, cleanSeconds = 0.0; // the stacks' readouts and their clean tones', in all
    };

    // The processor time of this thread's readouts of the spectrum on show: the least of `reps`
    // (TQ_HELD_REPS of them where given, for a steadier figure on a loaded machine).
    static double readoutSeconds(int reps = 0) {
        auto now = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
        };
        if (reps <= 0) {
            const char* given = std::getenv("TQ_HELD_REPS");
            reps = given ? std::max(std::atoi(given), 1) : 3;
        }
        double least = 1e300;
        for (int i = 0; i < reps; ++i) {
            const double t0 = now();
            (void)ReadoutsShown();
            least = std::min(least, now() - t0);
        }
        return least;
    }

    // Holds a clean tone of N and window (a tenth of the way up the band, 60 dB above the
    // noise, neither filtered nor whitened), as the stacks are held: the reference their cost
    // is stated against.
    void holdClean(int n, int window) {
        cs().sp.BoxFilterOn = cs().sp.WhiteOn = kFalse;
        Drawn d;
        d.window = window;
        d.n = n;
        d.f0 = n / 10.0 + 0.37;
        d.sigma = std::sqrt(kA * kA / 2 / 1e6);
        d.parts.push_back({d.f0, kA, 0.3, 1});
        hold(d, make(d, 5));
    }

    // The readouts' time of the stack `m` and of a clean tone of its N and window, timed one
    // beside the other so that both see the same load; near the line, both again with more
    // rounds, each keeping its least.
    std::pair<double, double> timedBeside(const Drawn& d, const Made& m) {
        double seconds = 1e300, clean = 1e300;
        for (int reps : {0, 8}) {
            if (reps == 8 && (seconds / clean < 2.0 || seconds / clean > 3.2)) break;
            holdClean(d.n, d.window);
            clean = std::min(clean, readoutSeconds(reps));
            hold(d, m);
            seconds = std::min(seconds, readoutSeconds(reps));
        }
        return {seconds, clean};
    }

    // Loads the stack, switches its tool on and holds the peaks of its traces. `later`: a trace
    // of the data set after the stack's, which the whitening sees but nothing holds.
    void hold(const Drawn& d, const Made& m, const std::vector<float>* later = nullptr) {
        load(kTraces + (later ? 1 : 0), d.n,
             [&](int t, int i) { return t < kTraces ? m.traces[size_t(t)][size_t(i)] : (*later)[size_t(i)]; }, d.window, double(d.n));
        cs().st.THDdB = 1;
        cs().st.ModeFFT = FftMode::PeakHold;
        cs().st.AverVal = 1;
        if (d.tool == Tool::Filter) {
            ASSERT_EQ(ApplyBandFilter(float(d.lo), 1, float(d.hi), 1), ToolSetup::Ok);
        }
        if (d.tool == Tool::Whitening) {
            ASSERT_EQ(ApplyWhitening(float(d.lo), 1, float(d.hi), 1), ToolSetup::Ok);
        }
        ClearPeakHold(size_t(std::max(cs().sp.HoldBins, 0)) + 1);
        for (int t = 0; t < kTraces; ++t) ASSERT_TRUE(compute(t));
    }

    // The order a part counts as: a spur nearer than kSamePlace bins to where a harmonic folds is
    // that harmonic (no spectrum tells the two apart).
    static int countsAs(const Part& p, const Drawn& d) {
        if (p.order != 0) return p.order;
        for (int m = 2; m <= 7; ++m)
            if (std::abs(folded(p.bin, d.n) - folded(m * d.f0, d.n)) < kSamePlace) return m;
        return 0;
    }

    // The processed power of the sum of `parts`, as a textbook takes it: each sinusoid's own
    // (half its squared amplitude, as the processing passes it) and the beating of those that
    // stand together, without what a sinusoid near DC or Nyquist shares with its own mirror
    // through the window (which moves with its phase): the mean over a quarter turn of every
    // phase, where that part cancels.
    static double textbookPower(const std::vector<const Part*>& parts, int n) {
        double sum = 0.0;
        for (double turn : {0.0, M_PI / 2}) {
            std::vector<double> x(static_cast<size_t>(n), 0.0);
            for (const Part* p : parts) {
                const std::vector<double> v = partSamples(*p, n, turn);
                for (size_t j = 0; j < x.size(); ++j) x[j] += v[j];
            }
            sum += processedPower(x);
        }
        return sum / 2;
    }

    Truth truthOf(const Drawn& d, const Made& m) {
        Truth t;
        const int L = windowOrUniform(WindowFunction(d.window)).lobe;
        const double half = d.n / 2.0;
        double F = 0, harmonics = 0, spurs = 0, largest = 0;
        std::vector<const Part*> hs, ss;
        std::map<int, std::vector<const Part*>> byOrder;
        std::vector<double> power(d.parts.size());
        for (size_t i = 0; i < d.parts.size(); ++i) {
            const Part& p = d.parts[i];
            power[i] = textbookPower({&p}, d.n);
            if (p.order == 1) {
                F = power[i];
                continue;
            }
            const int order = countsAs(p, d);
            if (order == 0) largest = std::max(largest, power[i]);
            else byOrder[order].push_back(&p);
            (order > 1 ? hs : ss).push_back(&p);
        }
        for (const auto& [order, parts] : byOrder) largest = std::max(largest, textbookPower(parts, d.n));
        harmonics = textbookPower(hs, d.n);
        spurs = textbookPower(ss, d.n);
        double noise = 0;
        for (const auto& e : m.noise) noise += processedPower(e) / kTraces;
        noise *= heldPeaks(kTraces);
        // The record's own noise, in every bin but the whitened band's, which holds the level the
        // whitening sets instead.
        const double own = noise;
        const WindowShape shape = ShapeOfSpectrumWindow();
        if (d.tool == Tool::Whitening) {
            const Spectrum& sp = cs().sp;
            for (int32_t k = std::max(sp.WhiteLowBin, 0); k <= std::min(sp.WhiteHighBin, sp.HoldBins - 1); ++k)
                noise += double(sp.SpMag[size_t(k)]) * sp.SpMag[size_t(k)] / 2 / shape.enbw;
        }
        auto dB = [](double r) { return 10 * std::log10(r); };
        const double rest = harmonics + spurs + noise;
        t.want[size_t(M::SNR)] = dB(F / (spurs + noise));
        t.want[size_t(M::THD)] = dB(harmonics / F);
        t.want[size_t(M::SINAD)] = dB(F / rest);
        t.want[size_t(M::SFDR)] = dB(F / largest);
        t.want[size_t(M::ENOB)] = (t.want[size_t(M::SINAD)] - 1.76) / 6.02;
        t.want[size_t(M::THDN)] = dB(rest / F);

        // The grounds of the rules, drawn wide: a rule that fires where none of them holds is
        // needless.
        auto& g = t.ground;
        g[W::AtEdge] = d.f0 < 2 * L + 2 || d.f0 > half - L - 2;
        g[W::NoTone] = F < 100 * noise / half;
        std::vector<double> positions;
        for (int m = 2; m <= 7; ++m) positions.push_back(folded(m * d.f0, d.n));
        for (double h : positions)
            if (std::abs(h - d.f0) < 2 * L + 1 || h < 2 * L + 1) g[W::HarmonicHidden] = true;
        for (size_t i = 0; i < d.parts.size(); ++i) {
            const Part& p = d.parts[i];
            if (p.order != 0) continue;
            if (std::abs(p.bin - d.f0) < L + 1) g[W::Unresolved] = true;
            for (double h : positions)
                if (std::abs(p.bin - h) < L + 1.5) g[W::HarmonicOrSpur] = true;
            for (size_t j = 0; j < i; ++j)
                if (d.parts[j].order == 0 && std::abs(p.bin - d.parts[j].bin) < 2 * L + 1) g[W::SpursTogether] = true;
        }
        // A power is known to 5 % where the held noise in its main lobe, and the fundamental's
        // leakage beating with it there, leave it that well.
        const double bg = noise * shape.enbw / half;
        auto lobe = [&](double off) {
            std::complex<double> sum = 0.0;
            double top = 0.0;
            for (size_t i = 0; i < shape.weights->size(); ++i) {
                sum += (*shape.weights)[i] * std::polar(1.0, -2 * M_PI * off * double(i) / d.n);
                top += (*shape.weights)[i];
            }
            return std::norm(sum / top);
        };
        auto leak = [&](double bin) { return 2 * F * (lobe(bin - d.f0) + lobe(bin + d.f0)); };
        std::vector<double> sigma(d.parts.size());
        for (size_t i = 0; i < d.parts.size(); ++i) {
            const double P = power[i], at = folded(d.parts[i].bin, d.n);
            sigma[i] = std::sqrt((2 * L + 1) * bg * bg + 2 * P * bg * shape.enbw) / shape.enbw +
                       2 * std::sqrt(P * leak(at)) * (2 * L + 1) / shape.enbw;
        }
        auto sigmaOf = [&](size_t i) { return sigma[i]; };
        double hvar = 0;
        for (size_t i = 0; i < d.parts.size(); ++i)
            if (d.parts[i].order > 1) hvar += std::pow(sigmaOf(i), 2);
        g[W::ThdUnknown] = !(harmonics > 0) || std::sqrt(hvar) > kClear / 4 * harmonics || g[W::HarmonicOrSpur] ||
                           g[W::HarmonicHidden];
        bool sfdr = !(largest > 0) || g[W::HarmonicOrSpur] || g[W::HarmonicHidden] || g[W::SpursTogether];
        for (size_t i = 1; i < d.parts.size(); ++i)
            if (power[i] + 3 * sigmaOf(i) > largest && sigmaOf(i) > kClear / 4 * power[i]) sfdr = true;
        g[W::SfdrUnknown] = sfdr;
        // What the noise readouts divide by is not known to half a dB where the spurs' beating
        // with the fundamental's leakage in their bins may move it by more than that.
        double beating = 0;
        for (size_t i = 0; i < d.parts.size(); ++i)
            if (d.parts[i].order == 0)
                beating += 2 * std::sqrt(power[i] * leak(folded(d.parts[i].bin, d.n))) * (2 * L + 1) / shape.enbw;
        // Whether the tones' leakage hides the noise is judged against the record's own noise: the
        // bins `leaky` counts lie beside the whitened band, and its level is in none of them.
        g[W::NoiseUntold] = own < 1e-13 * F || leaky(d, own * shape.enbw / half) || g[W::Unresolved] ||
                            g[W::HarmonicOrSpur] || beating > 0.122 * (spurs + noise);
        return t;
    }

    // The sinusoids' leakage through the window (the noiseless spectrum shown) stands above a
    // twentieth of the held noise in more than half of the bins clear of their main lobes.
    bool leaky(const Drawn& d, double bg) {
        const Spectrum& sp = cs().sp;
        const int L = windowOrUniform(WindowFunction(d.window)).lobe;
        const int32_t N = d.n;
        const float* w = engine_detail::windowWeights(N);
        std::vector<double> clean(static_cast<size_t>(N), d.dc);
        for (const Part& p : d.parts) {
            const std::vector<double> v = partSamples(p, N);
            for (int i = 0; i < N; ++i) clean[size_t(i)] += v[size_t(i)];
        }
        std::vector<float> x(static_cast<size_t>(N)), re(static_cast<size_t>(N)), im(static_cast<size_t>(N));
        double sw = 0;
        for (int i = 0; i < N; ++i) {
            x[size_t(i)] = float((w ? w[i] : 1.0f) * clean[size_t(i)]);
            sw += w ? w[i] : 1.0;
        }
        const int32_t h = platform::EoFFTInit(N, platform::kFFTForward);
        platform::EoFFTReal(h, x.data(), re.data(), im.data());
        platform::EoFFTClose(h);
        int clear = 0, leaking = 0;
        for (int32_t k = 2 * L + 1; k < N / 2; ++k) {
            bool near = false;
            for (const Part& p : d.parts) near = near || std::abs(folded(p.bin, N) - k) <= L + 1;
            if (near || (d.tool == Tool::Filter && (k < d.lo || k > d.hi))) continue;
            if (d.tool == Tool::Whitening && k >= sp.WhiteLowBin - L && k <= sp.WhiteHighBin + L) continue;
            // Magnitudes as the spectrum's: a sine of amplitude 1 on a bin reads 1.
            const double mag2 = (double(re[size_t(k)]) * re[size_t(k)] + double(im[size_t(k)]) * im[size_t(k)]) * 4.0 * N * N / (sw * sw);
            ++clear;
            if (mag2 / 2 > bg / 20) ++leaking;
        }
        return clear < 64 || leaking * 2 > clear;
    }

    static std::string describe(int s, const Drawn& d) {
        std::string what = "stack " + std::to_string(s) + ": window " + std::to_string(d.window) + ", N " + std::to_string(d.n) +
                           ", f0 " + std::to_string(d.f0) + ", sigma " + std::to_string(d.sigma) +
                           (d.tool == Tool::Filter ? ", filter " : d.tool == Tool::Whitening ? ", whitening " : "") +
                           (d.tool != Tool::None ? std::to_string(d.lo) + " to " + std::to_string(d.hi) : "");
        for (const Part& p : d.parts)
            if (p.order != 1)
                what += (p.order ? ", h" + std::to_string(p.order) : std::string(", spur ") + std::to_string(p.bin)) + " " +
                        std::to_string(int(std::lround(20 * std::log10(std::abs(p.amplitude) / kA))));
        return what;
    }

    // For a stack looked at alone: each readout beside the signal's figure, and what the spans
    // found.
    static void showAnalysis(const Truth& t, const Readouts& r) {
        const Spectrum& sp = cs().sp;
        const WindowShape shape = ShapeOfSpectrumWindow();
        const Span white = sp.WhiteOn ? Span{std::max(sp.WhiteLowBin, 0), std::min(sp.WhiteHighBin, cs().ds.FFTSize / 2)} : Span{};
        // The part of each bin's power the band filter passes, as the readouts take it.
        std::vector<double> passed;
        if (sp.BoxFilterOn && !sp.WhiteOn) {
            Processing p;
            engine_detail::processingShown(p, cs().ds.FFTSize, false);
            for (double g : p.gain) passed.push_back(g * g);
        }
        const SpectrumAnalysis a = AnalyseSpectrum(sp.SpMag, sp.HoldBins, sp.PeakBin, shape, passed, white);
        for (int i = 0; i < kMeasureCount; ++i)
            std::printf("  measure %d: %s %.3f, the signal's %.3f\n", i, r[size_t(i)].value ? "reads" : "N/A, rule",
                        r[size_t(i)].value ? *r[size_t(i)].value : double(int(r[size_t(i)].why)), t.want[size_t(i)]);
        for (const auto& [why, yes] : t.ground)
            if (yes) std::printf("  ground of rule %d\n", int(why));
        std::printf("  f0 %.4f, F %.4g, floor %.4g, background %.4g, most %.4g, noise bins %d of %d, unresolved %.4g, "
                    "near DC %.4g, off harmonic %.4g, hidden %d, beside harmonic %d, whitened %.4g in %d bins\n",
                    a.f0, a.fundamentalPower, a.floor, a.background, a.most, a.noiseBins, a.bandBins, a.unresolved, a.nearDC,
                    a.offHarmonic, int(a.hidden), int(a.besideHarmonic), a.whitened, a.whitenedBins);
        std::printf("  fundamental %d..%d, DC %d..%d\n", a.fundamental.lo, a.fundamental.hi, a.dc.lo, a.dc.hi);
        for (const Tone& h : a.harmonics)
            std::printf("  harmonic %d..%d: %.4g +- %.3g (model %.3g, beating %.3g)\n", h.span.lo, h.span.hi, h.power, h.sigma, h.model, h.beating);
        for (const Tone& h : a.spurs)
            std::printf("  spur %d..%d: %.4g +- %.3g (model %.3g, beating %.3g)\n", h.span.lo, h.span.hi, h.power, h.sigma, h.model,
                        h.beating);
    }

    // The rules whose grounds hold, one bit for each (bit r for rule r), for the dump.
    static unsigned groundsOf(const Truth& t) {
        unsigned bits = 0;
        for (const auto& [why, yes] : t.ground)
            if (yes) bits |= 1u << unsigned(why);
        return bits;
    }

    // Holds the stack and counts its readouts: told within the tolerance or off, N/A by a rule
    // true of the stack or needlessly.
    void judge(int s, const Drawn& d, uint64_t noiseSeed, Count& c, bool print, std::ofstream* dump, bool timed = false) {
        const Made m = make(d, noiseSeed);
        hold(d, m);
        if (HasFatalFailure()) return;
        if (timed) {
            const auto [seconds, clean] = timedBeside(d, m);
            c.cost.push_back(seconds / clean);
            auto& [timedAtN, overAtN] = c.costByN[d.n];
            ++timedAtN;
            overAtN += seconds / clean > 2.5 ? 1 : 0;
            c.seconds += seconds;
            c.cleanSeconds += clean;
        }
        const Readouts r = ReadoutsShown();
        if (timed && print && c.cost.back() > 2.5) std::printf("[ cost ] %s: %.2f times a clean tone's\n", describe(s, d).c_str(), c.cost.back());
        const Truth t = truthOf(d, m);
        const bool alone = std::getenv("TQ_HELD_ONLY") != nullptr;
        if (alone) showAnalysis(t, r);
        cs().sp.BoxFilterOn = cs().sp.WhiteOn = kFalse;
        ++c.stacks;
        const std::string what = describe(s, d);
        if (alone) std::printf("%s\n", what.c_str());
        for (int i = 0; i < kMeasureCount; ++i) {
            const Readout& o = r[size_t(i)];
            EXPECT_EQ(o.value.has_value(), o.why == W::Told) << what << ": measure " << i;
            if (dump) *dump << s << ' ' << i << ' ' << (o.value ? 1 : 0) << ' ' << o.value.value_or(0) << ' ' << t.want[size_t(i)] << ' '
                            << int(o.why) << ' ' << groundsOf(t) << '\n';
            if (!o.value) {
                ++c.untold[o.why];
                const auto it = t.ground.find(o.why);
                if (it == t.ground.end() || !it->second) {
                    ++c.needless;
                    if (print) std::printf("[ needless ] %s: measure %d N/A by rule %d\n", what.c_str(), i, int(o.why));
                }
                continue;
            }
            ++c.told;
            const bool noise = std::find(kNoise.begin(), kNoise.end(), M(i)) != kNoise.end();
            const double error = std::abs(*o.value - t.want[size_t(i)]) * (M(i) == M::ENOB ? 5 : 1);
            if (error > (noise ? 1.0 : 0.5)) {
                ++c.off;
                if (print)
                    std::printf("[ off ] %s: measure %d reads %.2f, the signal's figure %.2f\n", what.c_str(), i, *o.value,
                                t.want[size_t(i)]);
            }
        }
    }

    // The stacks' readout time over a clean tone's: median, 90th percentile, most, and how many
    // cost more than 2.5 times it.
    static void printCost(std::vector<double> cost) {
        std::sort(cost.begin(), cost.end());
        const auto over = std::count_if(cost.begin(), cost.end(), [](double r) { return r > 2.5; });
        std::printf("[ held stacks ] cost over a clean tone's: median %.2f, p90 %.2f, most %.2f, over 2.5: %d of %zu\n",
                    cost[cost.size() / 2], cost[cost.size() * 9 / 10], cost.back(), int(over), cost.size());
    }

    // Stack `index` of the stream of `seed` (of at most 65536 samples), looked at alone.
    // One stack of a drawn stream, and how many of its readouts it tells at least.
    struct Stack {
        uint64_t seed;
        int index, told = 0;
    };
    // Each stack looked at alone and its count checked by `check`, the stack named in a failure.
    template <class Check>
    void eachAlone(std::span<const Stack> stacks, Check&& check) {
        for (const Stack& d : stacks) {
            SCOPED_TRACE("seed " + std::to_string(d.seed) + ", stack " + std::to_string(d.index));
            check(d, alone(d.seed, d.index));
        }
    }

    Count alone(uint64_t seed, int index) {
        std::mt19937_64 gen(seed);
        Count c;
        for (int s = 0; s <= index; ++s) {
            const Drawn d = draw(gen, 65536);
            const uint64_t noiseSeed = gen();
            if (s == index) judge(s, d, noiseSeed, c, true, nullptr);
        }
        return c;
    }

    // `stacks` stacks of at most `longest` samples from the stream of `seed`; TQ_HELD_ONLY names
    // one to look at alone, TQ_HELD_DUMP a file for every readout.
    Count run(int stacks, uint64_t seed, int longest, bool print, bool timed = false) {
        std::mt19937_64 gen(seed);
        Count c;
        const char* only = std::getenv("TQ_HELD_ONLY");
        std::unique_ptr<std::ofstream> dump;
        if (const char* path = std::getenv("TQ_HELD_DUMP")) dump = std::make_unique<std::ofstream>(path);
        for (int s = 0; s < stacks && !HasFatalFailure(); ++s) {
            const Drawn d = draw(gen, longest);
            const uint64_t noiseSeed = gen();
            if (!only || std::atoi(only) == s) judge(s, d, noiseSeed, c, print, dump.get(), timed);
        }
        if (!c.cost.empty()) {
            printCost(c.cost);
            std::printf("[ held stacks ] over 2.5 by N:");
            for (const auto& [n, counts] : c.costByN) std::printf(" %d: %d of %d;", n, counts.second, counts.first);
            std::printf("\n");
            std::printf("[ held stacks ] readouts in all %.6f s, a clean tone's of the same N and window for each %.6f s\n", c.seconds,
                        c.cleanSeconds);
        }
        std::printf("[ held stacks ] %d stacks: %d readouts told, %d off (%.1f in 1000), %d needless N/A (%.1f in 1000)\n",
                    c.stacks, c.told, c.off, 1000.0 * c.off / std::max(c.told, 1), c.needless,
                    1000.0 * c.needless / (6.0 * std::max(c.stacks, 1)));
        for (auto [why, n] : c.untold) std::printf("[ held stacks ]   N/A by rule %d: %d\n", int(why), n);
        return c;
    }
};

// Forty stacks up to N 8192: every readout told is the signal's own figure but a few (the
// variance of the held noise, and what the spans cannot tell apart yet), and no N/A is needless
// but a few.
TEST_F(HeldStacksTest, DrawnStacks) {
    const Count c = run(40, 7, 8192, true);
    EXPECT_LE(c.off, 3);
    EXPECT_LE(c.needless, 10);
}

// Stacks of the drawn streams that the spans told wrongly, each looked at alone: a spur 3.3 bins
// below f0 with Blackman (SNR 14.7 dB high), a spur 3.4 bins above f0 with Triangular (20 dB),
// a spur 2.6 bins from h3 inside its main lobe (17 dB), a -46 dBc spur 1.9 bins from DC with
// Bartlett (7 dB), a spur 8 bins from f0 under Triangular's skirt (16 dB), h2 beside a spur 26
// bins from f0 with Gaussian (SFDR 11 dB low), and FM sidebands 2.2 to 3.8 bins from f0, in or at
// the edge of its main lobe, with Hann, Triangular, Blackman and Gaussian (SNR 4 to 9 dB high);
// spurs 4.5 bins from DC placed by the pair beside DC at a whole-bin offset, where the window's
// transform outside the main lobe is the table's rounding, with Blackman-Exact (SNR 1.1 dB high)
// and flat top (SNR 2.4 dB low); and with flat top a spur 9.9 bins from DC whose main lobe
// reaches beyond the bins the pair beside DC is fitted over, which would fit half of it freely;
// with Triangular, a -40 dBc spur 7.1 bins from DC (SINAD 5.7 dB high); a -69 dBc spur 1.04 bins
// from DC with Triangular, placed by the pair beside DC over eight bins for its seven unknowns
// (SNR 1.3 dB low), and a -50 dBc spur 7.8 bins from DC with Bartlett, beyond those bins and
// found by the spur search, which its beating with DC's leakage moved (SNR and SFDR 1.05 dB
// high); AM and FM sidebands whose beating with the fundamental's leakage may move them by more
// than half a dB, which left SNR untold but SINAD, THD+N and ENOB told (FM ladders with Uniform,
// sidebands 1.6 bins apart: SINAD 4.2 dB high, with Triangular too; a -50 dBc spur 8.75 bins from
// the fundamental under Triangular's skirt: SINAD 4.5 dB high), and SFDR told from such a spur
// (5.2 dB low there; sidebands 5.6 bins out at -29 dBc with Bartlett: 1.8 dB low); h2, h3 and
// h7 folding within a bin of one another with Hann, one tone with no model of its leakage, whose
// skirt the noise took (SNR 10.7 dB low); and, with Triangular, a tone placed 7.7 bins from the
// fundamental at -57 dBc where a pair with no tone explained the bins better (a -86 dBc spur
// stands there: SNR 13 dB low once the floor was taken without the merged harmonics' skirt);
// whitened bands that were taken to tell the noise while no bin outside them told it and the
// rest of the band might hold far more (flat top, Gaussian, Hamming and Uniform: SNR 1 to 15 dB
// high); and harmonics whose beating with the fundamental's leakage (Uniform, Triangular,
// Bartlett) may move them by more than a tenth, told THD and SFDR 0.5 to 2 dB off; and tones
// inside the fundamental's main lobe whose bins, one by one, hold more than the least tone the
// lobe's bins together were taken to leave: sidebands 1.9 bins out at -38 dBc with
// Blackman-Harris (SNR 21 dB high), 2.6 bins out at -21 dBc with flat top (6.7 dB), a -81 dBc
// spur 2.6 bins out with Blackman (2.3 dB) and a -67 dBc spur 3 bins out with Triangular
// (4.5 dB); a -21 dBc sideband 0.15 bin from h3's place with Uniform, on a bin, whose
// frequency the curvature of the lobe's misfit left unknown while its neighbours placed it
// surely off h3's place (THD 40 dB high); a -43 dBc spur between h3 and h6 folding 0.78 bin
// apart with Hann, which their merged span counted as theirs (THD 27 dB high); and an absent h4
// between the sidebands of a noiseless FM ladder with Blackman-Exact, whose span widened over
// the sidebands' skirts (THD 20 dB high); and AM sidebands 7.4 bins from the fundamental at -24
// dBc with Uniform, one of which the pair beside the fundamental placed 0.38 bin off with a top
// a hundred times what its own bins hold (SFDR 20 dB low); and a -55 dBc spur 3.78 bins below
// the fundamental with Bartlett (all but noiseless), which the pair beside it placed a
// hundred-and-sixtieth of a bin off, where its top, told from its beating with the fundamental,
// moves fast with its place: 17 % low with a spread of 1.7 % (SFDR 1.07 dB high); and spurs
// 3.4 and 5.9 bins from the fundamental with Bartlett (-80 dBc at N 65536, -67 dBc at N 8192
// through the band filter), under what is not known of its skirt, which the pair beside it
// placed plainly but with a top it did not tell, and which no search then found (SNR 4.4 dB
// high; SINAD 14.4 dB high); and two spurs 1.4 and 1.8 bins apart a few lobes above DC
// (Blackman-Harris, -42 and -52 dBc; Triangular, -40 and -48 dBc), which the search took for one
// spur holding both (SFDR 1.7 and 0.75 dB low); and harmonics folding 3.8 and 4.1 bins apart
// with Blackman-Harris and Blackman-Exact (h6 and h3 at -42 and -51 dBc, -60 and -58 dBc),
// counted as one tone whose power SFDR took for the largest harmonic's (0.73 and 2.4 dB low);
// and spurs beside a harmonic no larger than them, fitted as any
// spur but whose beating with the other tones' leakage in their bins was counted nowhere: h7 at
// -41 dBc with Uniform taken for a spur 0.7 bin beside its place (SFDR 1.4 dB low), and a -44 dBc
// spur 3.5 bins from h2 and 9 from the fundamental with Bartlett, all but noiseless, which read
// SNR 2.5 dB low once its bins, left as the fundamental's skirt beating with it leaves them,
// were no longer taken for what no one tells from h2; and a -50 dBc spur 2.12 bins from DC with
// Gaussian (whitened band, N 4096), whose pair beside DC, its products fitted as free unknowns,
// gave DC a top below 0 and the tone a top it did not tell, so that it was counted nowhere (SNR
// 5.1 dB high);
// and FM sidebands beside the fundamental
// whose main lobe the bins of the pair beside it cut: 5.45 bins out at -22 dBc with Triangular,
// placed 0.17 bin off with a top 12 % high and a spread of 1 % once the other sideband was
// placed well (SFDR 0.6 dB low), and 7.07 bins out at -9 dBc with Uniform through the band
// filter, 0.07 bin off and 12 % high (SFDR 1.3 dB low);
// and spurs 2.1 and 2.4 bins from DC with Hamming (-41 dBc at N 4096, -80 dBc at N 1024) whose
// pair beside DC, its six products fitted as free unknowns, gave DC a top below 0, and whose fit
// in the tone's own unknowns, started only from the tone's parts as its products with DC tell
// them (far off where those are no tone's), settled far from the tone (SNR 1.5 dB high and low):
// started too from the parts its own squares tell, it places the tone, and its spread leaves
// the noise readouts untold where they might move.
// And noise readouts where the noise bins' slope against the leakage stood beyond the most held
// maxima lift it by and its own spread did not tell it from the lift they give (the leakage a
// tenth of the floor among them): taken as that most, the held noise read 22 to 46 % low, SNR 1.1
// to 2.5 dB high (Uniform through the band filter, flat top, Hamming; and with flat top h4 0.26
// bin below Nyquist, whose bins had gone to a spur that left SNR `HarmonicOrSpur`).
// And a -98 dBc spur 0.7 bin from the fundamental in an all but noiseless stack (N 4096), whose
// beating the fundamental's top and frequency took up but for a shape they cannot take, far
// beyond the noise's spread over the lobe's bins, yet each bin within its own allowance (SNR
// 7.9 dB high): the least tone inside the lobe that leaves that shape is a fair part of the noise.
// Each readout is the signal's own figure or N/A (by a rule true of the stack or not: the rows
// count only what is told).
TEST_F(HeldStacksTest, DrawnStacksToldWrongly) {
    const Stack stacks[] = {{61, 299}, {62, 163}, {61, 507}, {61, 27},  {62, 351},
                                               {61, 162}, {61, 986}, {62, 84},  {62, 903}, {62, 262},
                                               {61, 595}, {61, 171}, {61, 157}, {62, 280}, {61, 975},
                                               {61, 801}, {61, 446}, {61, 802}, {62, 446}, {61, 5},
                                               {62, 52},  {62, 883}, {62, 833}, {62, 866}, {62, 524},
                                               {62, 89},  {62, 273}, {62, 566}, {62, 424}, {62, 852},
                                               {61, 538}, {61, 924}, {61, 177}, {64, 73},  {63, 82},
                                               {61, 160}, {64, 954}, {61, 955}, {63, 652}, {63, 795},
                                               {63, 353}, {64, 804}, {62, 335}, {63, 335}, {61, 33},
                                               {61, 83},  {63, 108}, {64, 965}, {63, 319}, {64, 280},
                                               {64, 80},  {63, 578}, {63, 29},  {63, 420}, {64, 755},
                                               {61, 114}, {61, 476}, {62, 839}, {63, 704},
                                               {62, 47}};
    eachAlone(stacks, [](const Stack&, const Count& c) {
        EXPECT_EQ(c.off, 0);
    });
}

// Stacks of the drawn streams whose readouts were N/A by HarmonicOrSpur with no spur beside any
// harmonic: leaky windows (Gaussian, Hamming, Uniform) whose leakage left a small spur
// beside a harmonic no larger than it that the spur's own bins did not tell; and spurs 1.4 to
// 2 bins from DC with Hann, Bartlett and Triangular that the pair beside DC, fitted over too few
// bins for its unknowns, did not tell (SNR NoiseUntold, all four noise readouts too); and spurs
// 4 to 7.4 bins from a harmonic's place (Hann, Bartlett, Triangular), beyond
// its main lobe but inside the span the harmonic's skirt widened to, whose lobe the bins about
// the span's edge placed at the edge of the search (a whole bin from the peak, not the spur's
// frequency): fitted there, the spur left its own bins unexplained and was taken for one no
// one tells from the harmonic; and harmonics with no spur near them (Triangular, Hamming) whose
// lobe the fit placed 0.1 bin from their place, nine times the spread the noise alone gives,
// where what is not known of the fundamental's leakage in their bins moved it; and SFDR left
// untold as Unresolved by what the fundamental's lobe holds beyond it (the rounding, the
// two-bin frequency of flat top a few thousandths of a bin off at 80 dB) where no harmonic or
// spur was known well enough for SFDR anyway: the band filter took them all (Bartlett,
// Hamming), or none was known that well (flat top, Hamming); and all six Unresolved where a
// noise far below the fundamental (noiseless, or 90 to 110 dB down) let the pair beside the
// fundamental see its two halves (at f0 and -f0) beating together: a lift of a few parts in a
// hundred thousand on end over its skirt, which a tone 0.1 to 0.35 bin from f0 at -21 to -57
// dBc explained (Hamming and Bartlett at N 65536, Hamming through the band filter at N 4096);
// and SNR, THD and SFDR `HarmonicOrSpur` where h2 beating with the fundamental's far leakage
// (Bartlett, noiseless) left a lobe-shaped lift that was placed as a spur beside it; and all six
// `Unresolved` beside a noiseless FM ladder with Uniform (sidebands 31 bins apart at -5 dBc),
// where the pair beside the fundamental placed a tone its own bins could not hold (THD, which
// then counted a sideband's leakage that no model followed as an absent h4, is `ThdUnknown`);
// and all six `Unresolved` where a -51 dBc spur 4.01 bins from f0 beyond Blackman-Exact's main
// lobe (noiseless), which the pair beside the fundamental placed but could not tell as a spur
// beside it (its misfit judged against the rounding), was taken whole for what the fundamental's
// lobe holds beyond it, though the spur search then found it and the lobe held nothing beyond;
// and the noise readouts `NoiseUntold` (SFDR `SfdrUnknown`) where a -50 dBc spur 1.45 bins from
// DC (Hann, N 8192, all but noiseless), placed by the pair beside DC a hundredth of a bin off,
// left its bins far from explained and was taken whole for what DC's lobe holds beyond it;
// and all six `Unresolved` beside an FM ladder through the band filter (N 16384, sidebands 29
// bins out at -22 dBc), where the pair beside the fundamental placed a tone a quarter of a bin
// from it before the spur search had found the sidebands, whose leakage and its beating with the
// fundamental explain the lobe once they are modelled; and THD `ThdUnknown` beside FM ladders
// (Blackman-Harris and Blackman, N 1024 to 4096, sidebands at -7 to -23 dBc, through the band
// filter or not), where the sidebands the search had not found yet stood in the noise bins and
// lifted the floor it searched above: the outer sidebands (-36 to -63 dBc) stood under that
// floor, were counted as noise up to 10,000 times the held noise, and that noise's beating with
// the harmonics left their power unknown; and all six `Unresolved` with Triangular at N 65536
// (noiseless or 80 dB down), where spurs 4.3 to 8.2 bins from f0, beyond its main lobe and placed
// beside it, beat with its leakage in the lobe's last bins by more than the lobe's sum was
// allowed to lie from its shape; and all six `Unresolved` with Bartlett through the band filter
// (N 4096), where a -53 dBc spur 6.3 bins from f0, which the pair beside it placed a thirty-second
// of a bin off its place, left its bins beyond what a tone placed well leaves and was taken whole
// for what the fundamental's lobe holds beyond it; and SNR `HarmonicOrSpur` with Triangular
// through the band filter (N 1024), where h3 at -46 dBc, hiding 0.84 bin from f0, was the tone
// found beside the place where an absent h7 hides 1.7 bins from f0, and taken for a spur there;
// and SNR, or THD and SFDR, `HarmonicOrSpur` where a spur placed beside a larger harmonic (what
// the leakage of h6 at -44 to -92 dBc leaves 1.4 to 4.3 bins from it with Triangular) left its
// bins beyond their noise and the model's slack, its own beating with the harmonic's leakage
// not counted in that slack; and SNR, THD and SFDR `HarmonicOrSpur` where the pair placed a tone
// inside a harmonic's main lobe with a top its own bins could not hold (1.5 bins from h5 at -60
// dBc with Hamming, its host's top below 0; 0.53 bin from h2 with Uniform beside an FM ladder);
// and SNR, THD and SFDR `HarmonicOrSpur` where what a harmonic's lobe holds beyond it would have
// left THD and SFDR untold anyway, the harmonics together and the largest not known well enough
// (Blackman-Exact through the band filter, N 16384, all but noiseless, h6 at -97 dBc in the pass
// band with a lift beside it; Uniform beside a whitened band, N 4096, h2 and h4 at -69 and -58
// dBc): THD is `ThdUnknown`, SFDR `SfdrUnknown` and SNR, whose noise is not known, `NoiseUntold`;
// and all six `Unresolved` beside FM ladders through the band filter (Hamming, N 16384, sidebands
// 23.7 bins out at -21 dBc, all but noiseless; Uniform, N 4096, 17.7 bins out at -8 dBc), where
// the lobe judged again once the search had found the sidebands failed in one bin of its edge:
// one sideband's leakage, followed short of the lobe once the spurs' had taken their bins, beat
// there with the fundamental's by a tenth of it, and the tone the first look had placed in the
// lobe (-15 and -5 dBc) was taken whole for what it holds beyond the fundamental; and THD and
// SFDR (with them SNR, whose noise no bin tells) `HarmonicOrSpur` where a spur placed beside a
// harmonic no larger than it left its bins beyond their noise and the model's slack by its own
// beating with the others' leakage there, which the held magnitudes do not tell: a -57 dBc spur
// 3.6 bins from where an absent h2 folds with Hamming, 160 bins from the fundamental, and what
// the skirts of FM sidebands at -14 dBc (Triangular, N 2048) and -73 dBc (Uniform, N 16384) and
// the leakage beside a whitened band (Gaussian) leave beside small or absent harmonics; and
// SFDR `HarmonicOrSpur` where the leakage at an absent h2 in a noiseless spectrum with Bartlett,
// no more than what is not known of it, was placed off h2's place.
// And the noise readouts `NoiseUntold` beside a whitened band where the tones' leakage stands
// above the record's own noise in most of the bins beside it (Blackman-Exact, noiseless, N 65536;
// Bartlett, N 1024, SINAD 2 dB high told), which the test had judged against a noise holding the
// band's level spread over the whole band.
// And the noise readouts `NoiseUntold` (SFDR `SfdrUnknown`) beside spurs 1.0 and 3.0 bins from DC
// (Blackman-Harris, -44 dBc, N 1024; Blackman-Exact, -80 dBc beside a whitened band, N 16384), which
// the pair beside DC, its six products fitted as free unknowns, told with a spread far beyond
// what the bins allow (or not at all): fitted in the tone's own unknowns, its top is known; so
// beside a -46 dBc spur 1.93 bins from DC with Bartlett (N 1024), whose free products told a top
// surely enough for a tone placed alone but with a spread that might move SNR's noise by half a
// dB: the tone's own unknowns, fitting its bins as well, tell it five times as surely.
// And spurs beside the fundamental far above the noise that the pair beside it placed with the
// right top where its grid of a thirty-second of a bin stopped, leaving their bins more than 16
// times their count from explained (-64 dBc 5.05 bins out with Blackman, -44 dBc 5.14 bins out
// with Blackman-Harris at N 2048): given back, the spur search read them with the fundamental's model
// error as their spread, SFDR `SfdrUnknown` and the noise readouts `NoiseUntold`.
// And SNR, THD and SFDR `HarmonicOrSpur` with flat top at N 65536 (all but noiseless), where a
// -49 dBc spur 1.75 bins from f0, inside its main lobe, pulled the fundamental's frequency 0.021
// bin and h3 and h7 with it, by three and seven times that: their lobes stood surely off the
// positions the fundamental put them at, though no tone stands beside them; what the lobe holds
// beyond the fundamental moves it that far, and they read `Unresolved`.
// And SNR, THD and SFDR `HarmonicOrSpur` where h5 folds 1.05 bins below Nyquist with flat top
// through the band filter and nothing else stands there: one lobe placed the largest tone in its span, and the harmonic's
// own bins, its two halves beating, went to a spur beside it.
// Every readout is the signal's own figure or N/A by a rule true of the stack.
TEST_F(HeldStacksTest, DrawnStacksDeniedNeedlessly) {
    const Stack stacks[] = {{61, 409}, {61, 900}, {62, 130}, {62, 68},  {61, 18},
                                               {61, 510}, {62, 66},  {62, 141}, {62, 346}, {61, 102},
                                               {61, 338}, {61, 523}, {61, 536}, {61, 650}, {61, 652},
                                               {61, 751}, {62, 742}, {62, 819}, {61, 740}, {61, 868},
                                               {61, 994}, {61, 515}, {62, 137}, {61, 100}, {61, 443},
                                               {62, 43},  {61, 755}, {62, 764}, {62, 2},   {61, 323},
                                               {61, 861}, {61, 777}, {62, 458}, {62, 922}, {63, 381},
                                               {62, 972}, {62, 156}, {61, 249}, {61, 526}, {61, 556},
                                               {62, 302}, {62, 323}, {62, 333}, {61, 768}, {63, 375},
                                               {62, 966}, {61, 32},  {61, 653}, {62, 948}, {63, 259}, {63, 719},
                                               {62, 293}, {63, 137}, {62, 967}, {64, 952}, {62, 799}, {62, 575},
                                               {61, 149}, {63, 676}, {64, 214}, {64, 715}, {63, 721}, {63, 324},
                                               {61, 229}, {62, 378}, {64, 800}, {61, 27}, {64, 70}, {64, 819}};
    eachAlone(stacks, [](const Stack&, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.needless, 0);
    });
}

// Stacks of the drawn streams where what a harmonic's lobe holds beyond it (what the leakage of
// the fundamental and of harmonics at -40 to -48 dBc leaves there with Triangular, noiseless or
// not, and with Hann) might move SNR's noise by half a dB but is a few thousandths of the
// harmonics and far below the largest: whether it counts as the harmonic or as a spur moves SNR
// alone, and THD and SFDR were left untold with it (and the other way round where it might move
// THD but not SNR: FM ladders at -24 dBc with Triangular and at -7 dBc with Uniform at N 65536).
// Each readout is told where its own share lets it, the signal's own figure.
TEST_F(HeldStacksTest, DrawnStacksWithLeakageBesideAHarmonic) {
    const Stack stacks[] = {{61, 591, 5}, {61, 653, 5}, {63, 886, 5}, {61, 507, 5}, {63, 298, 5}, {62, 948, 4}, {63, 719, 4}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams at N 65536 with FM sidebands 12 to 20 bins apart at -6 to -12 dBc
// (Bartlett, flat top): the peaks of the skirts of the sidebands' leakage, which no model held
// yet, stood out of the noise below them and filled the spur search's list before it reached the
// sidebands, which then stood in no spur and no noise bin (SNR 35 to 50 dB high). Where more
// peaks stand out than the list holds, the largest are taken first, and their leakage explains
// their skirts: each readout is the signal's own figure (with Bartlett beside h6 the sidebands'
// far leakage still stands as a spur beside it, and SNR, THD and SFDR read HarmonicOrSpur).
TEST_F(HeldStacksTest, DrawnStacksWithMoreSpursThanTheSearchHolds) {
    const Stack stacks[] = {{63, 719, 3}, {64, 977, 6}, {64, 230, 6}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams with a spur 0.1 to 0.2 bin from a harmonic's place, moving where
// the two together peak by 0.003 to 0.03 bin (Hann beside h5 and h7, Gaussian beside h3), far
// above the noise: no search placed it apart from the harmonic, whose power took it (SNR 16 dB
// high, SFDR 0.7 dB low, THD 2.3 dB low). The harmonic's lobe at its place leaves its bins far
// from explained where the one lobe that explains them peaks beyond what the fundamental's
// frequency and the other tones' leakage may move it: SNR, THD and SFDR read HarmonicOrSpur, and
// the other readouts are the signal's own figures.
TEST_F(HeldStacksTest, DrawnStacksWithASpurAtAHarmonicsPlace) {
    const Stack stacks[] = {{63, 894, 3}, {62, 620, 3}, {64, 185, 3}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.needless, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams with a tone too near a harmonic's place to be told from it (Hann,
// Gaussian, Blackman, Blackman-Exact, Blackman-Harris; N 1024 to 16384), where what that
// harmonic's lobe holds, the two together, is too little to move SNR by half a dB or THD by a
// quarter whichever it is: SNR and THD were N/A by HarmonicOrSpur with SFDR; each is told, the
// signal's own figure, and SFDR alone reads HarmonicOrSpur. And a -62 dBc spur 1.67 bins from h4
// at -64 dBc with Hann beside an FM ladder, which no check placed apart from h4 (its lobe at the
// place leaves its bins 33 deviations from explained, a lobe between the two 11): the lobe's
// shape beyond h4's leaves THD unknown (`ThdUnknown`) where the ladder's outer sidebands no longer
// lift the noise that hid it (THD read 0.52 dB high).
TEST_F(HeldStacksTest, DrawnStacksWithATinyToneBesideAHarmonic) {
    const Stack stacks[] = {{61, 205, 5}, {61, 255, 5}, {61, 351, 5}, {62, 110, 5}, {62, 131, 5}, {63, 412, 5}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.needless, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams whose noise readouts were N/A by Unresolved though what the
// fundamental's lobe holds beyond it could not move them by half a dB: with flat top, FM
// sidebands 1.83 bins from f0 at -51 dBc, 13 dB under the noise, where the noise moved the
// frequency the two largest bins give 0.026 bin and the fundamental's leakage there left its
// lobe's bins beyond what they were taken to hold. A move of the frequency by four of its standard
// deviations (from the two bins' noise) is no tone in the lobe: SNR, SINAD, ENOB and THD+N are
// told, each the signal's own figure.
TEST_F(HeldStacksTest, DrawnStacksToldThroughTheNoise) {
    const Stack stacks[] = {{62, 986}};
    eachAlone(stacks, [](const Stack&, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.told, 4);
    });
}

// A stack made by hand: a tone at f0 (0.9 of full scale) and sinusoids of order (2 .. 7 for a
// harmonic at its multiple of f0, 0 for a spur at `bin`) and level in dBc, Gaussian noise at
// `snr` dB below the tone in each trace.
struct Row {
    const char* what;
    int window, n;
    double f0, snr;
    std::vector<std::tuple<int, double, double>> parts; // order, bin, dBc
    Tool tool = Tool::None;
    double lo = 0, hi = 0;
    std::vector<std::pair<std::vector<M>, W>> untold = {}; // readouts that may read N/A, and by what rule
};

Drawn drawnOf(const Row& r) {
    Drawn d;
    d.window = r.window;
    d.n = r.n;
    d.f0 = r.f0;
    d.sigma = std::sqrt(kA * kA / 2 / std::pow(10.0, r.snr / 10));
    d.parts.push_back({r.f0, kA, 0.3, 1});
    for (size_t i = 0; i < r.parts.size(); ++i) {
        const auto [order, bin, dbc] = r.parts[i];
        d.parts.push_back({order ? order * r.f0 : bin, kA * std::pow(10.0, dbc / 20), 1.1 * double(i + 1), order});
    }
    d.tool = r.tool;
    d.lo = r.lo;
    d.hi = r.hi;
    return d;
}

// Stacks of the drawn streams whose noise no bin told well enough for SNR (the noise bins too
// few for the band: flat top beside a whitened band, Bartlett and Gaussian through the band
// filter, Triangular, with harmonics 40 to 55 dB down and a noise far below them) while the
// harmonics stand in what SINAD, THD+N and ENOB divide by, beside which the most the background
// may add is less than half a dB: those three are told, each the signal's own figure; SNR stays
// NoiseUntold (flat top's SNR would read 1.2 dB off). (Noiseless stacks, whose floor is the
// rounding, are not among them: the rounding is no noise of the record.)
TEST_F(HeldStacksTest, DrawnStacksToldThroughTheHarmonics) {
    const Stack stacks[] = {{61, 118}, {61, 298}, {61, 341}, {61, 901}};
    eachAlone(stacks, [](const Stack&, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.told, 5);
    });
}

// Stacks of the drawn streams with a harmonic standing beside the skirt of a larger tone
// (Bartlett, Blackman-Exact, Hamming: h6 at -65 dBc folded beside f0's skirt, h4 and h5 beside
// spurs at -58 to -87 dBc) whose lobe fit placed it 0.5 to 0.8 bin from its position, its
// placing known only to 0.16 to 0.5 bin: taken for a spur beside the harmonic, its bins stood
// unexplained and SNR, THD and SFDR read HarmonicOrSpur with no spur there. The harmonic's lobe
// at its own position explains those bins within what the skirt beating with it may leave; each
// readout is the signal's own figure or N/A by a rule true of the stack, and the readouts the
// stack holds told (a spur 0.7 bin from an absent h2, which the lobe at h2's position does not
// explain, stays a spur).
TEST_F(HeldStacksTest, DrawnStacksWithAHarmonicPlacedOffByASkirt) {
    const Stack stacks[] = {{61, 221, 1}, {61, 692, 0}, {61, 894, 0}, {62, 600, 4},
                            {61, 41, 2},  {61, 412, 5}, {62, 88, 2},  {62, 875, 6}, {62, 892, 3}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.needless, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams with a strong spur (-45 to -66 dBc, Blackman-Exact) 2.5 to 4.3
// bins from a harmonic's position, beyond the main lobe that the search past the harmonic's span
// climbs: the search stopped on the spur's rising skirt, and a lobe fitted there placed a tone
// 0.5 to 1.7 bins from the spur, beside the harmonic, whose bins then stood unexplained and
// denied SNR, THD and SFDR by HarmonicOrSpur. Bins still rising past that reach belong to a tone
// farther out; each readout is the signal's own figure or N/A by a rule true of the stack.
// Likewise a lobe fit that walks from a weak harmonic's peak towards such a spur and still falls
// that way at its walk's last step (flat top, h7 at -84 dBc folded 5.6 bins from a -41 dBc spur)
// places no tone: it had been left on the whole bin where the walk stopped (so too a -106 dBc
// h2 at N 65536 whose walk ended that way: all six read N/A).
TEST_F(HeldStacksTest, DrawnStacksWithASpurBeyondAHarmonicsReach) {
    const Stack stacks[] = {{61, 620, 2}, {62, 713, 2}, {62, 190, 0}, {61, 576, 2}, {63, 463, 6}, {63, 429, 5}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.needless, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// What the testers found the spans to tell wrongly: a harmonic hidden in the fundamental's or
// DC's lobe, sidebands inside the fundamental's lobe, a spur beside a harmonic that is there, a
// spur in DC's lobe, a spur on the band filter's taper, and the whitening's band. Each readout is
// the signal's own figure, or N/A by the rule the row names for it.
TEST_F(HeldStacksTest, WhatStandsBesideTheTones) {
    const std::vector<M> all = {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const std::vector<M> distortion = {M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
    const int bh = 4, hann = 7;
    const Row rows[] = {
        // h6 folds to 406, 3 bins below f0, and h5 to 3, beside DC: what counts the harmonics is
        // not told, SNR is.
        {"h6 3 bins below f0, h5 beside DC", bh, 1024, 409, 70, {{5, 0, -50}, {6, 0, -50}}, Tool::None, 0, 0,
         {{distortion, W::HarmonicHidden}}},
        // h2, h4, h5 and h7 fold into the fundamental's lobe (h7 5.7 bins below f0), none of them
        // there, and a spur stands a bin from h7's place: it may be h7 or a spur, and SNR hangs
        // on which.
        {"a spur a bin from h7's place 5.7 bins below f0", 3, 1024, 340.3876, 90, {{0, 335.83, -52}}, Tool::None, 0, 0,
         {{{M::SNR}, W::HarmonicOrSpur}, {distortion, W::HarmonicHidden}}},
        // With Triangular, what is not known of the leakage around the harmonics stands out as a
        // small spur beside a harmonic larger than it; what the lobe holds beyond the two is too
        // little to move THD or SFDR.
        {"small spurs the leakage leaves beside the harmonics", 9, 1024, 453.3, 91.5, {{3, 0, -77}, {4, 0, -90}, {5, 0, -41}, {7, 0, -86}},
         Tool::None, 0, 0, {{{M::SNR}, W::NoiseUntold}}},
        // FM sidebands inside the fundamental's main lobe: no readout is told.
        {"sidebands 2.06 bins from f0 at -9 dBc", bh, 16384, 1000.3, 80, {{0, 998.24, -9}, {0, 1002.36, -9}}, Tool::None, 0, 0,
         {{all, W::Unresolved}}},
        // A spur beyond the fundamental's main lobe, beating with it, is a spur.
        {"a -60 dBc spur 6 bins below f0", bh, 4096, 400.3, 80, {{2, 0, -60}, {0, 394.3, -60}}},
        // Under Hann's skirt its beating leaves its power known to a tenth: what hangs on it to
        // less is not told.
        {"a -65 dBc spur 4 bins below f0 under Hann's skirt", hann, 2048, 719.06, 90, {{3, 0, -60}, {0, 715.09, -65}}, Tool::None, 0,
         0, {{{M::SFDR}, W::SfdrUnknown}, {{M::SINAD, M::ENOB, M::THDN}, W::NoiseUntold}}},
        // A spur just beyond the fundamental's main lobe pulls the frequency its bins give: the
        // pair is placed with the fundamental's frequency free to move, and the spur is a spur
        // (SNR read 14 dB high, the spur lost in the fundamental). Its power is known to about a
        // third, which SNR, with the spur far above the noise, hangs on.
        {"a -74 dBc spur 3.3 bins below f0 with Blackman", 1, 1024, 218.637, 92.5, {{2, 0, -61}, {4, 0, -54}, {0, 215.311, -74}},
         Tool::None, 0, 0, {{{M::SNR}, W::NoiseUntold}}},
        // A spur a bin from h2 that is there: SNR, THD and SFDR hang on which is which.
        {"a -70 dBc spur 1 bin from h2 at -60 dBc", hann, 1024, 100.3, 90, {{2, 0, -60}, {0, 201.6, -70}}, Tool::None, 0, 0,
         {{{M::SNR, M::THD, M::SFDR}, W::HarmonicOrSpur}, {{M::SINAD, M::ENOB, M::THDN}, W::NoiseUntold}}},
        // Flat top's leakage stands above the noise in every free bin; the noise the band may
        // hold is small beside the two spurs, and the noise readouts are told (h4 is lost in
        // the leakage).
        {"spurs far above a noise no bin tells, with flat top", 5, 8192, 933.22, 70,
         {{4, 0, -87}, {0, 11.82, -47}, {0, 3359.46, -49}}, Tool::None, 0, 0, {{{M::THD}, W::ThdUnknown}}},
        // A spur inside DC's main lobe, away from DC, is a spur of the noise.
        {"a -28 dBc spur 3.7 bins from DC", bh, 1024, 200.3, 70, {{2, 0, -50}, {0, 3.7, -28}}},
        // Far above the noise, a spur 4.5 bins from DC with Blackman-Exact: at whole-bin offsets
        // outside the main lobe the window's transform is all but 0, and the pair beside DC,
        // placed at 5.0, fitted the lobe with what the table's rounding leaves (SNR 1 dB high).
        {"a -77 dBc spur 4.5 bins from DC far above the noise", 3, 65536, 27650.26, 110, {{4, 0, -61}, {0, 4.515, -77}}},
        // The band filter passes 300 to 800 Hz; its lower taper starts at 285.7.
        {"a -60 dBc spur on the band filter's taper", hann, 4096, 400.3, 80, {{2, 0, -55}, {0, 292.4, -60}}, Tool::Filter, 300, 800},
        // Harmonics on the filter's lower taper (h4 folds to 139.1, h2 to 529.5), whose rise
        // across a main lobe moves the peak the bins show: each is the harmonic, at its place.
        {"h4 on the band filter's lower taper", 1, 1024, 290.77, 76, {{4, 0, -65}, {5, 0, -59}}, Tool::Filter, 143.3, 512},
        {"h2 on the band filter's lower taper", bh, 4096, 1783.24, 77, {{2, 0, -43}, {3, 0, -58}}, Tool::Filter, 541.8, 2048},
        // The whitened band holds h2: the band is noise, SFDR is the fundamental over the spur,
        // and no harmonic is left for THD.
        {"the whitening of a band holding h2", hann, 4096, 400.3, 80, {{2, 0, -50}, {0, 1500.3, -70}}, Tool::Whitening, 760, 840,
         {{{M::THD}, W::ThdUnknown}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Drawn d = drawnOf(row);
        const Made m = make(d, 17);
        hold(d, m);
        const Readouts r = ReadoutsShown();
        const Truth t = truthOf(d, m);
        cs().sp.BoxFilterOn = cs().sp.WhiteOn = kFalse;
        for (int i = 0; i < kMeasureCount; ++i) {
            W rule = W::Told;
            for (const auto& [measures, why] : row.untold)
                if (std::find(measures.begin(), measures.end(), M(i)) != measures.end()) rule = why;
            const Readout& o = r[size_t(i)];
            if (!o.value) {
                EXPECT_EQ(int(o.why), int(rule)) << "measure " << i;
                continue;
            }
            const bool noise = std::find(kNoise.begin(), kNoise.end(), M(i)) != kNoise.end();
            EXPECT_NEAR(*o.value, t.want[size_t(i)], (noise ? 1.0 : 0.5) / (M(i) == M::ENOB ? 5 : 1)) << "measure " << i;
        }
    }
}

// The whitening sets its band to the strongest that stands there anywhere in the data set: a
// burst in a later trace lifts a band of two bins far above the noise in every held trace. The
// band is the whitening's, however narrow: noise, and no spur that SFDR reads.
TEST_F(HeldStacksTest, ANarrowWhitenedBandIsNoSpur) {
    const Row row{"a burst in a band of two bins", 7, 4096, 400.3, 80, {{2, 0, -50}}, Tool::Whitening, 1500, 1501};
    const Drawn d = drawnOf(row);
    const Made m = make(d, 17);
    std::vector<float> burst = m.traces[0];
    const double a = kA * std::pow(10.0, -30.0 / 20);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] += float(a * std::sin(2 * M_PI * 1500.5 * double(i) / d.n));
    hold(d, m, &burst);
    const Readouts r = ReadoutsShown();
    const Truth t = truthOf(d, m);
    cs().sp.BoxFilterOn = cs().sp.WhiteOn = kFalse;
    for (int i = 0; i < kMeasureCount; ++i) {
        SCOPED_TRACE("measure " + std::to_string(i));
        const Readout& o = r[size_t(i)];
        ASSERT_TRUE(o.value.has_value()) << "N/A by rule " << int(o.why);
        const bool noise = std::find(kNoise.begin(), kNoise.end(), M(i)) != kNoise.end();
        EXPECT_NEAR(*o.value, t.want[size_t(i)], (noise ? 1.0 : 0.5) / (M(i) == M::ENOB ? 5 : 1));
    }
}

// A noiseless computed tone, with every window: the floor the spans take is never 0 and no bin
// of single precision's rounding becomes a spur; the noise readouts say the noise is not told.
TEST_F(HeldStacksTest, ANoiselessToneTurnsNoBinIntoASpur) {
    for (int window = 1; window <= 10; ++window) {
        SCOPED_TRACE("window " + std::to_string(window));
        Drawn d;
        d.window = window;
        d.n = 16384;
        d.f0 = 1500.37;
        d.parts.push_back({d.f0, kA, 0.3, 1});
        hold(d, make(d, 3));
        const Spectrum& sp = cs().sp;
        const WindowShape shape = ShapeOfSpectrumWindow();
        const SpectrumAnalysis a = AnalyseSpectrum(sp.SpMag, sp.HoldBins, sp.PeakBin, shape);
        EXPECT_GT(a.floor, 0.0);
        EXPECT_LE(a.spurs.size(), 2u);
        const Readouts r = ReadoutsShown();
        for (M m : kNoise) EXPECT_EQ(int(r[size_t(m)].why), int(W::NoiseUntold)) << "measure " << int(m);
    }
}

// A measurement of many stacks, run by hand: TQ_HELD_STACKS="count seed" (1000 61 unless given).
TEST_F(HeldStacksTest, DISABLED_Many) {
    int count = 1000;
    unsigned long long seed = 61;
    if (const char* e = std::getenv("TQ_HELD_STACKS")) std::sscanf(e, "%d %llu", &count, &seed);
    run(count, seed, 65536, true, true);
}

// Stacks of the drawn streams with a harmonic on the band filter's lower taper (h4 at -65 and
// -69 dBc with Blackman, h2 at -43 dBc with Blackman-Harris, h2 at -41 dBc with Hamming at the
// taper's foot), whose lobe, placed by the window's shape alone, peaked where the taper's rise
// moved it: 0.07 to 0.4 bin from the harmonic's place and surely off it, or a bin beside it as a
// spur: SNR, THD and SFDR, or SFDR alone, read `HarmonicOrSpur` with no spur near. Placed by the
// lobe times what the filter passes of each bin, each is told, the signal's own figure.
TEST_F(HeldStacksTest, DrawnStacksWithAHarmonicOnTheFiltersTaper) {
    const Stack stacks[] = {{64, 439, 6}, {63, 698, 6}, {61, 914, 6}, {61, 314, 5}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_EQ(c.needless, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams whose noise readouts the spans leave `NoiseUntold` although the
// test finds no ground of it in the stack: what is not known of the tones' leakage, or of a spur
// the pair beside DC places, may move what they divide by more than the held spectrum lets
// anyone tell, and told they read off. Harmonics in the fundamental's leakage, known to 2 % of
// it: Blackman through the band filter (SINAD 1.1 dB low), Bartlett with h4 18 bins from f0
// (1.8 dB low), Triangular with f0 12.4 bins up (3.9 dB low), Bartlett beside a whitened band
// (2 dB high); spurs 1 to 1.9 bins from DC: -46 dBc with Blackman (SNR 3 dB high), Bartlett
// (1.8 dB low), Blackman-Harris (8.6 and 15.8 dB high); and flat top beside a whitened band
// with too few noise bins (SNR 1.2 dB high). Half a dB in place of 5 % for what is not known of
// the leakage tells the first, the second and the fifth off. Each keeps the readouts it tells,
// none of them off. (The test finds its ground in Bartlett beside a whitened band: the window's
// leakage stands above the record's own noise in most bins beside the band.)
TEST_F(HeldStacksTest, DrawnStacksWhoseNoiseTheLeakageHides) {
    const Stack stacks[] = {{61, 598, 1}, {62, 181, 1}, {63, 663, 1}, {62, 575, 1}, {62, 610, 1},
                            {63, 218, 1}, {63, 324, 2}, {63, 787, 2}, {61, 118, 5}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams whose harmonics and spurs all lie far from the fundamental
// (Bartlett through the band filter, N 1024): the lobe's sum against its shape left what a move
// of the fundamental's frequency within what their leakage in its two largest bins allows would
// leave, and read all six `Unresolved`, though no tone stands near the fundamental but a -74 dBc
// spur 1.8 bins out, which moves none of them by a quarter of a dB, and each is the signal's own
// figure. Judged with that move allowed, as the lobe judged again is, they are told, none off.
TEST_F(HeldStacksTest, DrawnStacksWhoseFundamentalFarTonesMoved) {
    const Stack stacks[] = {{61, 936, 6}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams whose noise bins, under the leakage of flat top, Hamming, Gaussian
// and Blackman-Exact, hold less beyond it the more of it there is (a slope below 0, which the
// lift of held maxima never gives): the noise was taken with no lift and read 1.1 to 1.3 dB
// high (SNR low; with flat top, SINAD and THD+N too). The lift lies between none and what the
// traces held give; with half of that each readout is the signal's own figure.
TEST_F(HeldStacksTest, DrawnStacksWhoseNoiseBinsTellNoLift) {
    const Stack stacks[] = {{62, 49, 4}, {62, 342, 6}, {63, 236, 6}, {63, 824, 4}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_GE(c.told, d.told);
    });
}

// Stacks of the drawn streams whose background, the held lift taken off, came out at the
// rounding in the pass that tells the floor while their noise bins stood above it (N 1024 to
// 4096, four of them with the band filter, two all but noiseless): the next pass started from the
// rounding and left SNR, SINAD, ENOB and THD+N NoiseUntold (one THD ThdUnknown), though each is
// the signal's own figure. From the noise bins' own level they are told, none off.
TEST_F(HeldStacksTest, DrawnStacksWhoseHeldLiftOvertakesTheirNoise) {
    const Stack stacks[] = {{61, 636, 6}, {62, 587, 6}, {63, 99, 6}, {63, 708, 5}, {61, 921, 6}};
    eachAlone(stacks, [](const Stack& d, const Count& c) {
        EXPECT_EQ(c.off, 0);
        EXPECT_GE(c.told, d.told);
    });
}

} // namespace
} // namespace tq::test
