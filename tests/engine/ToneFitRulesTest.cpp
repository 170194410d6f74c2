#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ToneRecords.h"
#include "engine/Measurements.h"

namespace tq::test {
namespace {

using M = Measure;
using W = NotTold;

const std::vector<M> kSix = {M::SNR, M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
const std::vector<M> kFive = {M::THD, M::SINAD, M::SFDR, M::ENOB, M::THDN};
const std::vector<M> kNoiseFour = {M::SNR, M::SINAD, M::ENOB, M::THDN};

// A record and what its readouts must be: the measures `untold` read N/A by the rule `why`, those
// of `others` by `otherWhy` (and THD alone by ThdUnknown when the record holds no harmonic);
// every other one lies within 0.5 dB of its textbook figure (ENOB 0.1 bit).
struct Expected {
    ToneRecipe r;
    std::vector<M> untold = {};
    W why = W::Told;
    bool linear = false; // the linear axis: the peak search starts at bin 0
    std::vector<M> others = {};
    W otherWhy = W::Told;
    int16_t thdDb = 1;
};

class ToneFitRules : public EngineTest {
protected:
    // Every readout of the record f (N n, through window `window`) told, within 0.5 dB of its
    // textbook figure (ENOB 0.1 bit).
    void allTold(const ToneFigures& f, int n, int window) {
        load(1, n, [&](int, int i) { return f.trace[size_t(i)]; }, window, double(n));
        ASSERT_TRUE(compute(0));
        const Readouts o = ReadoutsShown();
        for (M m : kSix) {
            const Readout& x = o[size_t(m)];
            ASSERT_TRUE(x.value.has_value()) << "measure " << int(m) << " reads N/A by rule " << int(x.why);
            EXPECT_NEAR(*x.value, f.values[int(m)], m == M::ENOB ? 0.1 : 0.5) << "measure " << int(m);
        }
    }

    void check(const Expected& e) {
        SCOPED_TRACE(e.r.what + ", phase " + std::to_string(e.r.phase));
        const ToneFigures f = tonesOf(e.r);
        load(1, e.r.n, [&](int, int i) { return f.trace[size_t(i)]; }, e.r.window, double(e.r.n));
        cs().st.THDdB = e.thdDb;
        cs().st.YLinear = e.linear ? kTrue : kFalse;
        ASSERT_TRUE(compute(0));
        const Readouts o = ReadoutsShown();
        for (M m : kSix) {
            const Readout& x = o[size_t(m)];
            W why = std::count(e.untold.begin(), e.untold.end(), m) ? e.why : W::Told;
            if (std::count(e.others.begin(), e.others.end(), m)) why = e.otherWhy;
            if (why == W::Told && m == M::THD && e.r.harmonics.empty()) why = W::ThdUnknown;
            if (why == W::Told && e.thdDb != 1 && (m == M::THD || m == M::THDN)) {
                // In percent the ratio's root, a hundred times: compared in dB.
                ASSERT_TRUE(x.value.has_value()) << "measure " << int(m) << " reads N/A by rule " << int(x.why);
                EXPECT_NEAR(20 * std::log10(*x.value / 100), f.values[int(m)], 0.5) << "measure " << int(m);
                continue;
            }
            if (why != W::Told) {
                EXPECT_EQ(int(x.why), int(why)) << "measure " << int(m) << " reads " << x.value.value_or(0);
                EXPECT_FALSE(x.value.has_value()) << "measure " << int(m);
                continue;
            }
            ASSERT_TRUE(x.value.has_value()) << "measure " << int(m) << " reads N/A by rule " << int(x.why);
            EXPECT_NEAR(*x.value, f.values[int(m)], m == M::ENOB ? 0.1 : 0.5) << "measure " << int(m);
        }
    }
};

// The records of a component beside the fundamental, beside where a harmonic lies (present or
// not, folded or not), at the borders of the rules and at the edges of the band: each readout
// is right, or N/A by the rule that is true of the record.
TEST_F(ToneFitRules, ComponentsBesideTheTones) {
    const int hann = 7, bh = 4, flatTop = 5, bartlett = 1, uniform = 10, blackmanExact = 3;
    std::vector<Expected> table = {
        // A spur at the 2-bin border is told from the fundamental, on either side, with any window.
        {{"a -60 dBc spur exactly 2 bins above f0", hann, 4096, 400.3, 80, {{2, -60}}, {{402.3, -60}}}},
        {{"a -60 dBc spur exactly 2 bins below f0", hann, 4096, 400.3, 80, {{2, -60}}, {{398.3, -60}}}},
        {{"Blackman-Harris, f0 on a bin, a spur 2 bins above", bh, 4096, 400, 80, {{2, -60}}, {{402, -60}}}},
        {{"flat top, N 1024, a -40 dBc spur 2 bins above", flatTop, 1024, 200.5, 70, {{2, -60}}, {{202.5, -40}}}},
        // Spurs a little more than a bin apart are told apart.
        {{"two spurs 1.2 bins apart, N 2048", hann, 2048, 300.3, 80, {{2, -50}}, {{700.2, -60}, {701.4, -62}}}},
        // A spur 1 to 2 bins from where an absent harmonic would lie is a spur.
        {{"a spur 1.2 bins from where h2 would lie", hann, 4096, 300.3, 80, {{3, -60}}, {{601.8, -60}}}},
        {{"a spur 1.5 bins from where h2 would lie", hann, 4096, 300.3, 80, {{3, -60}}, {{602.1, -72}}}},
        {{"a spur 1.98 bins from where h5 would lie", hann, 4096, 300.3, 80, {{3, -60}}, {{1503.48, -72}}}},
        // A spur closer to the fundamental than the fit resolves.
        {{"a -70 dBc spur 0.1 bin from f0", hann, 4096, 400.3, 90, {{2, -60}}, {{400.4, -70}}}, kSix, W::Unresolved},
        {{"a -70 dBc spur 0.3 bin from f0", bh, 4096, 400.3, 90, {{2, -60}}, {{400.6, -70}}}, kSix, W::Unresolved},
        {{"a -70 dBc spur 0.5 bin from f0", hann, 4096, 400.3, 90, {{2, -60}}, {{400.8, -70}}}, kSix, W::Unresolved},
        {{"Bartlett, N 2048, a -69 dBc spur 0.29 bin from f0", bartlett, 2048, 300.3, 80, {}, {{300.59, -69}}}, kSix,
         W::Unresolved},
        // A harmonic folding a twentieth of a bin from the fundamental.
        {{"h6 folds 0.05 bin from f0, N 8192", hann, 8192, (8192 + 0.05) / 7.0, 80, {{6, -50}}}, kSix, W::Unresolved},
        // A spur closer to where a harmonic lies than the fit resolves: that harmonic, or a spur.
        {{"a -50 dBc spur 0.05 bin from where h6 folds, N 2048", hann, 2048, 300.3, 70, {}, {{6 * 300.3 - 2048 + 0.05, -50}}},
         kSix, W::HarmonicOrSpur},
        {{"a -65 dBc spur 0.3 bin from h2", hann, 4096, 300.3, 80, {{2, -60}}, {{600.9, -65}}}, kSix, W::HarmonicOrSpur},
        // Too near where a harmonic lies to leave a peak of its own, but off its place.
        {{"a -56 dBc spur 0.17 bin from where h3 lies, N 2048", 9, 2048, 200.58, 59, {{6, -69}}, {{601.57, -56}}}, kSix,
         W::HarmonicOrSpur},
        {{"a -65 dBc spur 0.04 bin from where h6 folds, N 1024", 2, 1024, 152.65, 70, {{4, -54}}, {{1024 - 6 * 152.65 - 0.04, -65}}},
         kSix, W::HarmonicOrSpur},
        // A noiseless coherent record: what the fit leaves is rounding, and the harmonics of the
        // 8-bit steps fold onto the fundamental and onto one another.
        {{"8-bit steps, no noise, f0 = N/8", uniform, 4096, 512, 0, {}, {}, 0.3, 8}, {M::SNR}, W::NoiseUntold, false, kFive,
         W::HarmonicHidden},
        // FM with sidebands 17.7 bins apart.
        {{"FM, sidebands 17.7 bins apart", hann, 4096, 500.3, 80, {}, {{482.6, -35}, {517.99, -35}, {464.9, -50}, {535.7, -50}}}},
        // FM of index 0.1, sidebands 3 bins out: what the joint fit leaves of the sidebands on the
        // way (spurs fainter than a look finds) is no component beside the fundamental.
        {{"FM, index 0.1, sidebands 3 bins out", blackmanExact, 4096, 2000.7, 90, {},
          {{1997.7, -26}, {2003.7, -26}, {1994.7, -58}, {2006.7, -58}}}},
        // Three -80 dBc spurs 1.3 bins apart, the nearest 3 bins from h2: each a spur of its own.
        {{"three spurs 1.3 bins apart beside h2", bh, 4096, 300.3, 80, {{2, -60}}, {{603.6, -80}, {604.9, -80}, {606.2, -80}}}},
        // The same below h2, which the look shows one peak at a time: fitted apart, and h2's own
        // step is not pulled by what the fit leaves of them.
        {{"three spurs 1.3 bins apart below a -78 dBc h2", bh, 4096, 857.5494, 88.8, {{2, -78.38}},
          {{1712.0988, -80}, {1710.7988, -80}, {1709.4988, -80}}}},
        {{"three spurs 1.3 bins apart below a -79 dBc h2", bh, 4096, 955.0245, 95.44, {{2, -78.56}},
          {{1907.049, -80}, {1905.749, -80}, {1904.449, -80}}}},
        {{"three spurs 1.3 bins apart below a -60 dBc h2", bh, 4096, 903.2961, 101.36, {{2, -59.6}},
          {{1803.5922, -80}, {1802.2922, -80}, {1800.9922, -80}}}},
        // A spur 1 to 2 bins from where an absent h3 folds, 95 bins from the fundamental.
        {{"a spur 1 bin from the absent h3", hann, 1024, 232.25, 80, {{2, -70}}, {{328.25, -50}}}},
        {{"a spur 2 bins from the absent h3", hann, 1024, 232.25, 80, {{2, -70}}, {{329.25, -50}}}},
        // A coherent record of 8-bit steps, no noise: the steps' error lies on the harmonics, and
        // the fit's pull by those it leaves to the noise is no component beside the fundamental.
        {{"8-bit steps, coherent, flat top", flatTop, 2048, 200, 0, {}, {}, 0.3, 8}, {}, W::Told, false, {M::SFDR}, W::SfdrUnknown},
        // The same with a harmonic: the steps' error repeats every 256 samples and lies on lines 8
        // bins apart, some fitted as spurs 60 to 65 dB down; a harmonic lies on such a line and
        // its columns hold the line's error too. At -52 dBc its power is not known against that
        // noise (THD was told 0.55 and 0.8 dB off here); at -40 dBc it is.
        {{"8-bit steps, coherent, flat top, h7 at -52 dBc", flatTop, 2048, 200, 0, {{7, -52.15}}, {}, 0.3, 8}, {M::THD},
         W::ThdUnknown, false, {M::SFDR}, W::SfdrUnknown},
        {{"8-bit steps, coherent, flat top, h3 at -54.6 dBc", flatTop, 2048, 200, 0, {{3, -54.57}}, {}, 2.36, 8}, {M::THD},
         W::ThdUnknown, false, {M::SFDR}, W::SfdrUnknown},
        {{"8-bit steps, coherent, flat top, h7 at -40 dBc", flatTop, 2048, 200, 0, {{7, -40}}, {}, 0.3, 8}},
        // A spur beside where h3 lies, 20 to 30 dB above one bin's noise (87 dB below the
        // fundamental here), a fifth to three tenths of a bin off: the column holds it off its place.
        {{"a spur 20 dB above a bin, 0.3 bin from h3's place", hann, 1024, 100.3, 60, {{2, -50}}, {{301.2, -67}}}, kSix,
         W::HarmonicOrSpur},
        {{"a spur 25 dB above a bin, 0.2 bin from h3's place", hann, 1024, 100.3, 60, {{2, -50}}, {{301.1, -62}}}, kSix,
         W::HarmonicOrSpur},
        {{"a spur 30 dB above a bin, 0.05 bin from h3's place", hann, 1024, 100.3, 60, {{2, -50}}, {{300.95, -57}}}, kSix,
         W::HarmonicOrSpur},
        // A spur a sixth to three tenths of a bin beside a harmonic that is there, 22 to 27 dB above
        // one bin's noise, whose phase at the record's middle stands a quarter turn from the
        // harmonic's: the pair moves the amplitude of the harmonic's columns, not their frequency,
        // and the columns took the spur as harmonic (SNR was told 1 to 2.7 dB high). Whether it is
        // a spur or the harmonic's moves SNR; what the two hold together moves with their phases
        // by up to twice the root of their powers, more than half a dB of every other readout.
        {{"a -70 dBc spur 0.2 bin beside h2 at -60 dBc, Hann", hann, 1024, 100.3, 70, {{2, -60}}, {{200.8, -70}}}, kSix,
         W::HarmonicOrSpur},
        {{"a -75 dBc spur 0.25 bin beside h3 at -70 dBc, Hann", hann, 1024, 100.3, 70, {{3, -70}}, {{301.15, -75}}}, kSix,
         W::HarmonicOrSpur},
        {{"a -70 dBc spur 0.15 bin beside h3 at -60 dBc, Blackman-Harris", bh, 1024, 100.3, 70, {{3, -60}}, {{301.05, -70}}},
         kSix, W::HarmonicOrSpur},
        {{"a -70 dBc spur 0.25 bin beside h2 at -60 dBc, flat top", flatTop, 1024, 100.3, 70, {{2, -60}}, {{200.85, -70}}},
         kSix, W::HarmonicOrSpur},
        // 20 dB under the harmonic and 0.1 bin further out, it moves no readout by half a dB: all told.
        {{"a -80 dBc spur 0.3 bin beside h2 at -60 dBc, Hann", hann, 1024, 100.3, 70, {{2, -60}}, {{200.9, -80}}}},
        // A bin and a fifth beside a harmonic that is there, a spur is one of its own.
        {{"a -70 dBc spur 1.2 bins beside h2 at -60 dBc, Hann", hann, 1024, 100.3, 70, {{2, -60}}, {{201.8, -70}}}},
        // Two spurs 0.1 to 0.3 bin apart, the largest components beside the fundamental: the fit
        // takes them for one, and SFDR, which they move, is not told; nor, where they hold more
        // than a sixteenth of the noise and spurs, the readouts that count those (their beating
        // moves what the record holds of them). h2 lies too near the noise for THD.
        {{"two spurs 0.1 bin apart", hann, 4096, 300.3, 70, {{2, -85}}, {{700.2, -70}, {700.3, -70}}},
         {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}, W::SpursTogether, false, {M::THD}, W::ThdUnknown},
        {{"two spurs 0.3 bin apart", hann, 4096, 300.3, 75, {{2, -85}}, {{700.2, -70}, {700.5, -70}}},
         {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}, W::SpursTogether, false, {M::THD}, W::ThdUnknown},
        // Two spurs 0.2 bin apart, 8.6 dB unlike, whose phases nearly cancel at the record's
        // middle: the fit's one sinusoid holds 2.4 dB less than they do, and its amplitude moves
        // by less than the sure sign of two but more than the noise alone moves it. The noise
        // readouts are not told; SFDR and THD are (a harmonic is larger than the two together).
        {{"two spurs 0.2 bin apart, nearly cancelling, Hann", hann, 1024, 40.3408, 65.9, {{2, -63.03}, {4, -52.41}, {7, -66.68}},
          {{444.5, -67.5}, {150.3, -75}, {300.7, -75}, {444.3, -58.93}}},
         kNoiseFour, W::SpursTogether},
        {{"two spurs 0.2 bin apart, nearly cancelling, Blackman-Harris", bh, 1024, 40.3408, 65.9,
          {{2, -63.03}, {4, -52.41}, {7, -66.68}}, {{444.38, -67.5}, {150.3, -75}, {300.7, -75}, {444.18, -58.93}}},
         kNoiseFour, W::SpursTogether},
        // Two spurs 0.15 to 0.2 bin apart 35 dB above h7, taken for one whose amplitude moves
        // over the record: what the fit leaves of them lies at them, and the harmonics are known
        // against the noise without it (THD told); SFDR and the noise readouts are not.
        {{"two spurs 0.15 bin apart far above h7, Blackman", 1, 1024, 397.3431, 85.26, {{3, -81.34}, {7, -75.64}},
          {{480.48, -50.5}, {480.63, -56}}},
         {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}, W::SpursTogether},
        {{"two spurs 0.2 bin apart far above h7, Hann", hann, 1024, 397.3431, 85.26, {{3, -81.34}, {7, -75.64}},
          {{480.3, -50.5}, {480.5, -56}}},
         {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}, W::SpursTogether},
        // Two spurs 0.2 bin apart, the largest components, whose amplitude moves by less than the
        // sure sign of two but more than the noise alone moves it: what one of them may hold
        // moves SFDR (told 1.2 and 2 dB off before), and the noise readouts.
        {{"two spurs 0.2 bin apart above h2 and h3, Hann", hann, 2048, 302.2384, 68.32, {{2, -63.61}, {3, -63.96}},
          {{174.5, -72}, {174.3, -57.01}}},
         {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}, W::SpursTogether},
        {{"two spurs 0.2 bin apart above h2 and h3, Blackman-Harris", bh, 2048, 302.2384, 68.32, {{2, -63.61}, {3, -63.96}},
          {{174.48, -57.01}, {150.3, -80}, {174.68, -69}}},
         {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}, W::SpursTogether},
        // One 40 dB below the other moves what the larger may hold by less than half a dB: SFDR
        // is told by the larger.
        {{"a -100 dBc spur 0.5 bin beside a -60 dBc one", hann, 4096, 300.3, 110, {}, {{700.2, -60}, {700.7, -100}}}},
        // Far below h2 they move no readout.
        {{"two spurs 0.2 bin apart far below h2", hann, 4096, 300.3, 70, {{2, -60}}, {{700.2, -85}, {700.4, -85}}}},
        // Below h2 by more than they might hold together, they leave SFDR told; what they hold
        // together still moves the noise readouts.
        {{"two spurs 0.5 bin apart 20 dB below h2", hann, 4096, 300.3, 80, {{2, -50}}, {{700.2, -70}, {700.7, -75}}},
         kNoiseFour, W::SpursTogether},
        {{"two spurs 0.3 bin apart 6 dB below h2", bh, 4096, 300.3, 90, {{2, -56}}, {{700.2, -65}, {700.5, -68}}},
         kNoiseFour, W::SpursTogether},
        // Two spurs 0.2 bin apart, 10 bins from where h5 would lie: what the fit leaves of the two
        // it takes for one reaches h5's columns, which leave a peak at its place; no component lies
        // beside h5, and the spurs are not told apart.
        {{"two spurs 0.2 bin apart, 10 bins from h5's place", hann, 16384, 1752.2988, 90, {{6, -51.65}, {7, -63.96}},
          {{7612.5324, -59.43}, {7612.7382, -53.43}}},
         {M::SNR, M::SINAD, M::SFDR, M::ENOB, M::THDN}, W::SpursTogether},
        // Two spurs 0.17 bin apart, 4.2 bins below where an absent h2 lies, taken for one: what
        // the fit leaves of them reaches h2's columns, whose own step follows it; that is the
        // pair's, not a component off h2's place.
        {{"two spurs 0.17 bin apart, 4.2 bins from h2's place", 9, 4096, 300.3, 97, {{4, -41.7}},
          {{596.4, -56.5}, {596.57, -71.3}}},
         kNoiseFour, W::SpursTogether},
        // A ladder of sidebands 8.8 bins apart falling 14 to 22 dB a rung: the look after each
        // round of the search finds the next rung, down to the -59 dBc ones, and h2 is known.
        {{"sidebands 8.8 bins apart down to -81 dBc", hann, 8192, 2473.1975, 72, {{2, -72.5}},
          {{2482.0043, -7.42}, {2464.3907, -7.42}, {2490.8111, -21.34}, {2455.5839, -21.34}, {2499.6179, -38.89},
           {2446.7771, -38.89}, {2508.4247, -59.0}, {2437.9703, -59.0}, {2517.2315, -81.06}, {2429.1635, -81.06}}}},
        // h4 folding 0.08 bin above DC, fitted there beside DC (its power not told): what a
        // constant does not take of it is no component beside it, and SNR is told.
        {{"h4 folds 0.08 bin above DC, N 8192", 5, 8192, 2048.0192, 105, {{2, -63.76}, {4, -80.56}, {6, -81.67}}}, kFive,
         W::HarmonicHidden},
        // h6 folding exactly a bin from the fundamental is told from it.
        {{"h6 folds exactly 1 bin from f0", hann, 4096, (4096 - 1.0) / 7, 80, {{6, -50}}}},
    };
    // A harmonic a fiftieth to a quarter of a bin below Nyquist: fitted where it lies, with both
    // columns, at every phase.
    for (double below : {0.02, 0.1, 0.24})
        for (double phase : {0.0, 1.5, 3.0}) {
            Expected e{{"h6 " + std::to_string(below) + " bin below Nyquist", hann, 1024, (512 - below) / 6, 91, {{6, -54}, {2, -70}}}};
            e.r.phase = phase;
            table.push_back(e);
        }
    // A -40 dBc harmonic with nothing beside it, where the noise takes its own frequency step
    // 3.5 to 3.9 standard deviations of its distance from the place: no component off its place.
    for (auto [h, f0] : std::vector<std::pair<int, double>>{
             {2, 110.2188}, {2, 113.3835}, {2, 156.8947}, {3, 136.5502}, {3, 161.5664}, {3, 191.1036}}) {
        std::string what = "h";
        what += std::to_string(h);
        what += " alone, f0 ";
        what += std::to_string(f0);
        table.push_back({{what, hann, 1024, f0, 50, {{h, -40}}}});
    }
    // A strong spur or sideband a twentieth to three tenths of a bin from where h6 folds, far
    // above the noise: fitted tied to the fundamental, h6's columns would take it whole by moving
    // the fundamental a little (the fit has nothing left off a place to see). It is not told from
    // h6: every readout N/A by that rule.
    const double f0Near = 145.6046, h6Place = 1024 - 6 * f0Near;
    for (int window : {flatTop, hann, bh})
        for (double off : {-0.3, -0.1, 0.05, 0.098, 0.2}) {
            Expected e{{"a -9.4 dBc sideband " + std::to_string(off) + " bin from where h6 folds, window " + std::to_string(window),
                        window, 1024, f0Near, 78, {{5, -85.5}},
                        {{h6Place + off, -9.4}, {2 * f0Near - h6Place - off, -9.4}, {155.34, -24}, {135.87, -24}}},
                       kSix, W::HarmonicOrSpur};
            table.push_back(e);
        }
    // The fundamental exactly half a bin below Nyquist, at every phase.
    for (double phase : {0.0, 1.2, 2.4, 3.6, 4.8}) {
        Expected e{{"f0 0.5 bin below Nyquist", hann, 1024, 511.5, 70, {}, {{200.3, -50}}}};
        e.r.phase = phase;
        table.push_back(e);
    }
    // The edges of the band at every phase: f0 a bin below Nyquist, 1.25 to 1.375 bins above DC.
    for (int window : {hann, bh, flatTop, uniform})
        for (double phase : {0.0, 0.6, 1.2, 1.8, 2.4, 3.0, 3.6, 4.2, 4.8, 5.4}) {
            Expected e{{"f0 a bin below Nyquist, window " + std::to_string(window), window, 2048, 1023.0, 70, {}, {{400.3, -50}}}};
            e.r.phase = phase;
            table.push_back(e);
        }
    for (double f0 : {1.25, 1.3, 1.375})
        for (double phase : {0.0, 1.2, 2.4, 3.6, 4.8}) {
            Expected e{{"f0 " + std::to_string(f0) + " bins above DC", hann, 1024, f0, 70, {}, {{200.3, -50}}}};
            e.r.phase = phase;
            e.linear = true;
            table.push_back(e);
        }
    for (const Expected& e : table) check(e);
}

// Each rule of the fit names itself on a record where it is true, and leaves every readout told
// on one just beyond its border.
TEST_F(ToneFitRules, EachRuleAtItsBorder) {
    const int hann = 7, uniform = 10;
    const Expected table[] = {
        {{"a spur 1.9 bins from f0", hann, 4096, 300.3, 80, {{3, -60}}, {{302.2, -65}}}, kSix, W::Unresolved},
        {{"a spur 2.0 bins from f0", hann, 4096, 300.3, 80, {{3, -60}}, {{302.3, -65}}}},
        {{"a spur 0.9 bin from where h2 would lie", hann, 4096, 300.3, 80, {{3, -60}}, {{601.5, -65}}}, kSix,
         W::HarmonicOrSpur},
        {{"a spur 1.1 bins from where h2 would lie", hann, 4096, 300.3, 80, {{3, -60}}, {{601.7, -65}}}},
        {{"two spurs 0.9 bin apart", hann, 4096, 300.3, 80, {{2, -60}}, {{700.2, -60}, {701.1, -62}}}, {M::SFDR},
         W::SpursTogether},
        {{"two spurs 1.1 bins apart", hann, 4096, 300.3, 80, {{2, -50}}, {{700.2, -60}, {701.3, -62}}}},
        {{"h2 folds 0.9 bin from f0", hann, 4096, (4096 - 0.9) / 3, 70, {{2, -50}}}, kFive, W::HarmonicHidden},
        {{"h2 folds 1.1 bins from f0", hann, 4096, (4096 - 1.1) / 3, 70, {{2, -50}}}},
        {{"f0 0.3 bin below Nyquist", hann, 1024, 511.7, 70, {{2, -50}}}, kSix, W::AtEdge, true},
        {{"f0 0.6 bin below Nyquist", hann, 1024, 511.4, 70, {}, {{200.3, -50}}}, {}, W::Told, true},
        {{"no noise in single-precision samples", uniform, 4096, 512.37, 0, {{2, -60}}}, {M::SNR}, W::NoiseUntold},
        {{"no noise nor harmonics in single-precision samples", uniform, 4096, 512.37, 0}, kNoiseFour, W::NoiseUntold,
         false, {M::SFDR}, W::SfdrUnknown},
        {{"no noise but 16-bit steps", uniform, 4096, 512.37, 0, {{2, -60}}, {}, 0.3, 16}},
        {{"no noise but a -46 dBc spur", uniform, 4096, 512.37, 0, {{2, -60}}, {{20.0, -46}}}},
        // The fundamental stands less than 10 dB above the noise in Hann's main lobe (five bins of
        // N 4096: a record whose SNR is below -16 dB), or more.
        {{"a sine 20 dB below the noise", hann, 4096, 300.3, -20}, kSix, W::NoTone},
        {{"a sine 10 dB below the noise", hann, 4096, 300.3, -10}, {M::SFDR}, W::SfdrUnknown},
        // A sine below the peak search's first bin (bin 3 on the dB axis) larger than the
        // fundamental, or smaller.
        {{"a sine 6 dB larger at bin 1.6", hann, 4096, 300.3, 80, {{2, -60}}, {{1.6, 6}}}, kSix, W::NotLargest},
        {{"a sine 6 dB smaller at bin 1.6", hann, 4096, 300.3, 80, {{2, -60}}, {{1.6, -6}}}},
        // One bin's noise lies 113 dB below the fundamental here: h2 20 dB above it is not known
        // to a quarter of a dB, 40 dB above it is; so with a spur for SFDR.
        {{"h2 20 dB above a bin's noise", hann, 4096, 300.3, 80, {{2, -93}}}, {M::THD}, W::ThdUnknown, false, {M::SFDR},
         W::SfdrUnknown},
        {{"h2 40 dB above a bin's noise", hann, 4096, 300.3, 80, {{2, -73}}}},
        {{"a spur 20 dB above a bin's noise", hann, 4096, 300.3, 80, {{2, -93}}, {{700.2, -93}}}, {M::THD}, W::ThdUnknown,
         false, {M::SFDR}, W::SfdrUnknown},
        {{"a spur 40 dB above a bin's noise", hann, 4096, 300.3, 80, {{2, -73}}, {{700.2, -73}}}},
        // h5 0.02 bin below Nyquist (its sine column too small to tell its power: SINAD, THD+N and
        // ENOB count it), or 0.3 bin below (told).
        {{"h5 0.02 bin below Nyquist", hann, 1024, 511.98 / 5, 50, {{5, -60}}, {{300.3, -45}}},
         {M::SINAD, M::ENOB, M::THDN}, W::NoiseUntold, false, {M::THD}, W::ThdUnknown},
        {{"h5 0.3 bin below Nyquist", hann, 1024, 511.7 / 5, 50, {{5, -60}}, {{300.3, -45}}}, {M::THD}, W::ThdUnknown},
        // "THD as:" in neither dB nor percent, or in percent.
        {{"THD in no unit", hann, 4096, 300.3, 80, {{2, -60}}}, {M::THD, M::THDN}, W::NoUnit, false, {}, W::Told, 2},
        {{"THD in percent", hann, 4096, 300.3, 80, {{2, -60}}}, {}, W::Told, false, {}, W::Told, 0},
    };
    for (const Expected& e : table) check(e);
}

// One sinusoid of a drawn record: at `bin`, of amplitude `amp`, its sine's phase at sample 0.
struct Line {
    double bin, amp, phase;
};

// n samples of the lines and Gaussian noise of power `noise` from `seed`; Pn takes the noise's
// power as the samples hold it (rounded to single precision).
std::vector<float> drawn(int n, const std::vector<Line>& lines, double noise, uint64_t seed, double& Pn) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> gauss(0.0, std::sqrt(noise));
    std::vector<float> trace(static_cast<size_t>(n));
    Pn = 0;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * double(i) / n;
        double x = 0;
        for (const Line& l : lines) x += l.amp * std::sin(l.bin * t + l.phase);
        trace[size_t(i)] = float(x + gauss(gen));
        Pn += (double(trace[size_t(i)]) - x) * (double(trace[size_t(i)]) - x) / n;
    }
    return trace;
}

// A sine frequency-modulated to index `beta` (its sidebands `spacing` bins apart, J_k(beta) A
// each, the modulation's phase `modPhase`), with harmonics and Gaussian noise of `snr` dB below
// A^2/2 from the seed `seed`, and its textbook figures: the carrier J_0(beta) A, each sideband a
// component of its own.
ToneFigures fmOf(int n, double f0, double beta, double spacing, const std::vector<std::pair<int, double>>& harmonics,
                 double snr, uint64_t seed, double modPhase = 1.23) {
    const double A = 0.9, phase = 4.28;
    std::vector<std::pair<double, double>> parts; // bin, amplitude; phases follow from k
    std::vector<double> phases;
    double Ph = 0, Po = 0, largest = 0;
    for (auto [m, dbc] : harmonics) {
        parts.push_back({m * f0, A * std::pow(10.0, dbc / 20)});
        phases.push_back(1.1 * double(m));
        Ph += parts.back().second * parts.back().second / 2;
        largest = std::max(largest, parts.back().second * parts.back().second / 2);
    }
    const double carrier = A * std::cyl_bessel_j(0.0, beta);
    for (int k = -12; k <= 12; ++k) {
        if (k == 0) continue;
        // sin(wc t + phi + beta sin(wm t + psi)) = sum over k of J_k(beta) sin((wc + k wm) t + phi + k psi).
        const double jk = std::cyl_bessel_j(double(std::abs(k)), beta) * (k < 0 && k % 2 ? -1.0 : 1.0);
        parts.push_back({f0 + k * spacing, A * jk});
        phases.push_back(phase + k * modPhase);
        Po += parts.back().second * parts.back().second / 2;
        largest = std::max(largest, parts.back().second * parts.back().second / 2);
    }
    std::vector<Line> lines{{f0, carrier, phase}};
    for (size_t k = 0; k < parts.size(); ++k) lines.push_back({parts[k].first, parts[k].second, phases[k]});
    ToneFigures f;
    double Pn = 0;
    f.trace = drawn(n, lines, A * A / 2 / std::pow(10.0, snr / 10), seed, Pn);
    textbookFigures(carrier * carrier / 2, Ph, Pn, Po, largest, f.values);
    return f;
}

// FM of index 0.96, its sidebands 2.28 bins apart, Blackman, N 16384: the joint fit leaves a
// spur a few thousandths of a bin from the fundamental that explains nothing of the record
// beyond the fundamental's own columns; it is the fundamental's, and all six are told.
TEST_F(ToneFitRules, FmSpurOnTheFundamentalIsItsOwn) {
    for (uint64_t seed : {3, 6, 12}) {
        SCOPED_TRACE("noise seed " + std::to_string(seed));
        const ToneFigures f = fmOf(16384, 6003.2799, 0.9612, 2.275, {{3, -47.85}, {5, -49.4}}, 107.75, seed);
        allTold(f, 16384, 1);
    }
}

// FM of index 0.72, its sidebands 4.87 bins apart, N 1024, SNR 78 dB: the first upper sideband
// (-9.4 dBc) lies 0.1 bin from where h6 folds. Fitted tied to the fundamental, h6's columns took
// it whole by moving the fundamental a sixtieth of a bin (THD read -8.3 dB against -84); it is
// not told from h6, and every readout is N/A by that rule, with any window.
TEST_F(ToneFitRules, FmSidebandBesideAHarmonicsPlace) {
    for (int window : {5, 7, 4})
        for (double modPhase : {0.9192, 1.2, 6.0}) {
            SCOPED_TRACE("window " + std::to_string(window) + ", modulation's phase " + std::to_string(modPhase));
            const ToneFigures f = fmOf(1024, 145.6046, 0.7228, 4.8655, {{5, -85.55}}, 78.34, 4, modPhase);
            load(1, 1024, [&](int, int i) { return f.trace[size_t(i)]; }, window, 1024.0);
            ASSERT_TRUE(compute(0));
            const Readouts o = ReadoutsShown();
            for (M m : kSix) {
                EXPECT_EQ(int(o[size_t(m)].why), int(W::HarmonicOrSpur)) << "measure " << int(m) << " reads "
                                                                           << o[size_t(m)].value.value_or(0);
                EXPECT_FALSE(o[size_t(m)].value.has_value()) << "measure " << int(m);
            }
        }
}

// The same FM with its first upper sideband 1.5 bins from where h6 folds (spacing 6.27 bins): a
// spur of its own, and every readout told but THD (h5 alone, 20 dB over one bin's noise, is not
// known to a quarter of a dB).
TEST_F(ToneFitRules, FmSidebandBeyondAHarmonicsPlace) {
    for (int window : {5, 7, 4})
        for (double modPhase : {0.9192, 1.2, 6.0}) {
            SCOPED_TRACE("window " + std::to_string(window) + ", modulation's phase " + std::to_string(modPhase));
            const double f0 = 145.6046, spacing = 1024 - 6 * f0 + 1.5 - f0;
            const ToneFigures f = fmOf(1024, f0, 0.7228, spacing, {{5, -85.55}}, 78.34, 4, modPhase);
            load(1, 1024, [&](int, int i) { return f.trace[size_t(i)]; }, window, 1024.0);
            ASSERT_TRUE(compute(0));
            const Readouts o = ReadoutsShown();
            for (M m : kSix) {
                const Readout& x = o[size_t(m)];
                if (m == M::THD) {
                    EXPECT_EQ(int(x.why), int(W::ThdUnknown));
                    continue;
                }
                ASSERT_TRUE(x.value.has_value()) << "measure " << int(m) << " reads N/A by rule " << int(x.why);
                EXPECT_NEAR(*x.value, f.values[int(m)], m == M::ENOB ? 0.1 : 0.5) << "measure " << int(m);
            }
        }
}

// A component of a record made with its own phase: at `bin` (a harmonic: its order times f0),
// `dbc` below the fundamental, its sine's phase at sample 0.
struct Part {
    double bin, dbc, phase;
};

// A sine of amplitude 0.9 at f0 (phase `phase`), its harmonics and other components each with its
// own phase, Gaussian noise of `snr` dB below the fundamental's A^2/2 from `seed`, and the
// record's textbook figures (other components are noise to SNR and SINAD).
ToneFigures phasedOf(int n, double f0, double phase, double snr, const std::vector<Part>& harmonics,
                     const std::vector<Part>& others, uint64_t seed) {
    const double A = 0.9, Ps = A * A / 2;
    double Ph = 0, Po = 0, largest = 0;
    std::vector<Line> lines{{f0, A, phase}};
    auto add = [&](double bin, const Part& p, double& sum) {
        lines.push_back({bin, A * std::pow(10.0, p.dbc / 20), p.phase});
        sum += lines.back().amp * lines.back().amp / 2;
        largest = std::max(largest, lines.back().amp * lines.back().amp / 2);
    };
    for (const Part& h : harmonics) add(h.bin * f0, h, Ph);
    for (const Part& o : others) add(o.bin, o, Po);
    ToneFigures f;
    double Pn = 0;
    f.trace = drawn(n, lines, Ps / std::pow(10.0, snr / 10), seed, Pn);
    textbookFigures(Ps, Ph, Pn, Po, largest, f.values);
    return f;
}

// FM of index 0.65, its sidebands 2.46 bins apart down to -115 dBc, Uniform, N 8192, each noise
// of a few: the joint fit's steps that swing two sinusoids of the model about one sideband end
// where they left the least of the record, and what the fit leaves there is no component beside
// the fundamental: all six told.
TEST_F(ToneFitRules, FmLadderOfCloseSidebands) {
    for (uint64_t seed : {1, 3, 5, 7, 8}) {
        SCOPED_TRACE("noise seed " + std::to_string(seed));
        const ToneFigures f = fmOf(8192, 146.9434, 0.6517, 2.458, {{2, -62.26}, {4, -74.01}, {7, -58.78}}, 96.97, seed);
        allTold(f, 8192, 10);
    }
}

// FM of index 0.35, its sidebands 2.34 bins apart down to -117 dBc, a carrier 37.7 bins up, N
// 32768: the sidebands crowd the first look's noise blocks there, whose floor is their leakage;
// a -88 dBc sideband the joint fit holds stands far above the noise as it falls once the larger
// ones are taken off, and stays a spur (taken for faint against the first look's floor, it went,
// and the fit of the fundamental took what it left for a component beside it: all six N/A).
TEST_F(ToneFitRules, FmSidebandsInTheFirstLooksCrowdedBlock) {
    for (uint64_t seed : {1, 2, 5, 6, 7}) {
        SCOPED_TRACE("noise seed " + std::to_string(seed));
        const ToneFigures f = fmOf(32768, 37.6811, 0.3521, 2.3353, {{4, -56.12}, {5, -57.45}, {7, -90.24}}, 97.96, seed);
        allTold(f, 32768, 4);
    }
}

// Two spurs a fraction of a bin apart, each record at several noises. Where their phases nearly
// cancel between them (0.28 bin apart, Uniform, N 1024) they show two peaks about a bin apart,
// and the fit that started a spur from each held them at the edges of their reach, a bin apart
// and 7 dB too small: SNR read up to 8 dB high. Where they add (0.1 bin apart, Blackman-Exact, N
// 16384) the fit takes them for one, whose amplitude moves over the record by a few hundred
// times the noise but by less than a ten-thousandth of its power: SNR read 2.7 dB low and SFDR 4
// dB low. Where the fit took two 0.11 and 0.25 bin apart for one and left what it could not take
// of them to a spur 25 to 50 dB smaller a bin or two off (Blackman, N 16384; Blackman-Harris, N
// 4096), that spur kept the moving amplitude from being looked at: SNR read 2 to 3 dB off. Each
// readout is told within 0.5 dB or is N/A by SpursTogether; THD is told.
TEST_F(ToneFitRules, SpursAFractionOfABinApart) {
    struct Row {
        int n, window;
        double f0, phase, snr;
        std::vector<Part> harmonics, spurs;
        std::vector<uint64_t> seeds;
    };
    const Row table[] = {
        {1024, 10, 363.1394, 2.4584, 79.4, {{5, -59.73, 5.4089}}, {{293.4807, -64.51, 5.1563}, {293.7628, -65.3, 1.0623}},
         {7, 10, 13, 18}},
        {16384, 6, 716.8515, 6.0485, 78.27, {{2, -50.42, 1.6713}, {3, -61.94, 0.5395}, {4, -76.44, 5.8122}, {7, -83.17, 5.6715}},
         {{2317.3418, -55.84, 4.1327}, {2317.4485, -55.21, 3.6332}}, {1, 2, 3}},
        {2048, 4, 552.0302, 3.6922, 87.13, {{3, -47.87, 4.7465}, {4, -68.63, 0.7721}, {5, -62.28, 1.9489}},
         {{873.7053, -53.87, 1.1335}, {873.8323, -56.71, 0.7471}}, {1, 2}},
        {16384, 1, 3838.8529, 2.0171, 109.09, {{3, -61.88, 0.1019}, {4, -67.16, 1.562}, {7, -40.27, 0.7026}},
         {{2053.7211, -51, 2.5791}, {2053.8335, -53.56, 3.0101}}, {1, 2, 13, 14}},
        {4096, 4, 966.8634, 5.0156, 102.31, {{2, -89.53, 2.7759}, {6, -84.92, 5.4645}},
         {{1003.7291, -83.11, 2.156}, {1003.984, -84.7, 3.5351}}, {6, 14, 18}},
    };
    for (const Row& row : table)
        for (uint64_t seed : row.seeds) {
            SCOPED_TRACE("N " + std::to_string(row.n) + ", noise seed " + std::to_string(seed));
            const ToneFigures f = phasedOf(row.n, row.f0, row.phase, row.snr, row.harmonics, row.spurs, seed);
            load(1, row.n, [&](int, int i) { return f.trace[size_t(i)]; }, row.window, double(row.n));
            ASSERT_TRUE(compute(0));
            const Readouts o = ReadoutsShown();
            for (M m : kSix) {
                const Readout& x = o[size_t(m)];
                if (!x.value.has_value() && m != M::THD) EXPECT_EQ(int(x.why), int(W::SpursTogether)) << "measure " << int(m);
                else {
                    ASSERT_TRUE(x.value.has_value()) << "measure " << int(m) << " reads N/A by rule " << int(x.why);
                    EXPECT_NEAR(*x.value, f.values[int(m)], m == M::ENOB ? 0.1 : 0.5) << "measure " << int(m);
                }
            }
        }
}

// Three -80 dBc spurs 1.3 bins apart beside h2, Blackman-Harris, N 4096. Where the joint fit's
// last round took two sinusoids for one and merged them, and its look found a peak it did not
// fit, the search held fewer spurs than the fit; the fit moved on from the edges of its reach
// then wrote its spurs back by their places in the fit, past the end of the search's and onto
// the wrong ones. The spur that had found its place was lost, what it left beside h2 (-65 dBc,
// the nearest spur 3 bins from it) moved h2's columns, and all six read N/A by HarmonicOrSpur.
// Where the spurs left stood where the record holds them, moving them on from there (after
// others went) took two of them half a bin apart, leaving more of the record than they stood
// (h2 at -78.6 dBc, the nearest spur 3 bins from it: SNR, SINAD, SFDR, ENOB and THD+N read N/A
// by SpursTogether). All six are told.
TEST_F(ToneFitRules, SpursBesideAHarmonicMovedOnAfterAMerge) {
    struct Row {
        double f0, phase, snr;
        Part h2;
        std::vector<Part> spurs;
        std::vector<uint64_t> seeds;
    };
    const Row table[] = {
        {871.5398, 1.0518, 108.1, {2, -65, 3.8644}, {{1740.0796, -80, 4.0439}, {1738.7796, -80, 0.3397}, {1737.4796, -80, 4.3908}},
         {1, 2, 38, 46}},
        {655.0523, 3.8256, 85.58, {2, -78.57, 5.2704}, {{1307.1046, -80, 3.2023}, {1305.8046, -80, 3.1624}, {1304.5046, -80, 4.5535}},
         {198210698900187, 1, 2}},
    };
    for (const Row& row : table)
        for (uint64_t seed : row.seeds) {
            SCOPED_TRACE("f0 " + std::to_string(row.f0) + ", noise seed " + std::to_string(seed));
            const ToneFigures f = phasedOf(4096, row.f0, row.phase, row.snr, {row.h2}, row.spurs, seed);
            allTold(f, 4096, 4);
        }
}

// Three -80 dBc spurs 1.3 bins apart, 3 to 5.6 bins above h2, Blackman-Harris, N 4096: the joint
// fit, which met them one peak at a time, took the middle one for two sinusoids 0.8 bin apart,
// each holding part of it and beating with the other, the outer two pulled off their places (a
// local least of the residual, nothing left beside them for a look to find): SNR read 1.15 dB
// high. All six are told.
TEST_F(ToneFitRules, ThreeCloseSpursNotSplitIntoAPair) {
    struct Row {
        double f0, phase, snr;
        std::vector<Part> harmonics, spurs;
        std::vector<uint64_t> seeds;
    };
    const Row table[] = {
        {155.0175, 3.077, 85.72, {{2, -57.42, 1.7401}, {3, -89.14, 4.6154}},
         {{313.035, -80, 5.5447}, {314.335, -80, 0.9064}, {315.635, -80, 3.0195}}, {248403444482573, 1, 2}},
    };
    for (const Row& row : table)
        for (uint64_t seed : row.seeds) {
            SCOPED_TRACE("f0 " + std::to_string(row.f0) + ", noise seed " + std::to_string(seed));
            const ToneFigures f = phasedOf(4096, row.f0, row.phase, row.snr, row.harmonics, row.spurs, seed);
            allTold(f, 4096, 4);
        }
}

// A -52 dBc spur 6.1 bins from DC and a -50 dBc one 1.6 bins from h3, Uniform, N 1024: the joint
// fit's first round had the nearer spur alone, whose frequency the other (not yet fitted) pulled a
// two-hundredth of a bin off, and the later rounds kept that frequency (it lies far from every
// change). What that leaves along the frequency's column was taken for a moving amplitude, two
// components in one: SNR, SINAD, THD+N and ENOB read N/A by SpursTogether. All six are told.
TEST_F(ToneFitRules, ASpurHeldWhereAnEarlierFitPlacedIt) {
    const std::vector<Part> harmonics = {{3, -66.82, 2.8202}, {4, -44.46, 0.4282}, {5, -82.91, 0.8751}, {6, -69.18, 4.7302}};
    const std::vector<Part> spurs = {{22.1976, -50.35, 0.6018}, {6.124, -51.98, 5.6028}};
    for (uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE("noise seed " + std::to_string(seed));
        const ToneFigures f = phasedOf(1024, 348.2114, 3.2782, 90.92, harmonics, spurs, seed);
        allTold(f, 1024, 10);
    }
}

} // namespace
} // namespace tq::test
