#pragma once
// The rules that leave readouts of a fitted record untold, each by its name, and every border
// they judge by. The passes of the fit read these borders where they gather what a rule judges
// (a peak left beside a tone, a spur given to a harmonic's column, a column off its place); only
// the rules here leave a readout untold.
#include <cstdint>
#include <vector>

namespace tq {
struct ToneRecord;
struct ReadoutPowers;
} // namespace tq

namespace tq::fit {

struct RecordFit;
struct Slot;

// Distances are in bins of the record (its sample rate over the samples read).

// AtEdge: the fundamental is measured only this many bins or more from DC and from Nyquist
// (judged to kBorderSlack, as every distance the fit tells): nearer DC its harmonics take its
// place, and nearer either edge a tone and its mirror add and peak at the edge, so the record
// cannot tell the one from the other. The fit's start and its steps keep the fundamental within
// kEdgeReach of them, a little beyond the border, so that one at the border is fitted where it is.
constexpr double kDcEdge = 1.0;
constexpr double kNyquistEdge = 0.5;
// Unresolved: a component the fit takes less than this from the fundamental is not told from it.
constexpr double kFromFundamental = 2.0;
// Unresolved: a spur the settled fit takes to less than kFromFundamental from the fundamental is a
// component apart from it only where what it explains beyond the fundamental's columns and
// frequency stands this many times above the noise per sample (a chance of about 1e-7 for noise
// alone, as kTwoInOne): less, and it is the fundamental's own (no harmonic's place lying beside
// the fundamental).
constexpr double kApartFromFundamental = 36.0;
// HarmonicOrSpur: a component the fit takes less than this from where a harmonic lies (present
// or not) is not told from that harmonic: its column takes it alone. Nor is one that moves the
// amplitude of a harmonic's columns over the record by the sure sign of two (kTwoInOne, as a
// spur's), where a spur of its own beside the harmonic explains as much and settles less than
// this from its place: the readouts it may move by kPairShare are not told.
constexpr double kFromHarmonic = 1.0;
// A peak of what the fit leaves less than this from a harmonic's place (both its columns fitted)
// is what that harmonic's columns took of a component elsewhere, not a component beside it: one
// at the place is the columns', and what they leave of one off it peaks about a bin either side.
constexpr double kAtPlace = 0.05;
// A peak of what the fit leaves this near a tone lies beside it: where no fit takes it apart,
// the tone's rule names it (Unresolved beside the fundamental, HarmonicOrSpur beside a harmonic).
constexpr double kBesideTone = 2.0;
// HarmonicHidden: a harmonic less than this from DC or from the fundamental is fitted beside it
// (out of the noise), but its power is not told from the other's.
constexpr double kHarmonicApart = 1.0;
// SpursTogether: two spurs less than this apart are not told apart. Nor are two the fit took for
// one: where the spur's amplitude moves over the record (what the columns of a moving amplitude
// explain of the residual beside the spur's own stands kTwoInOne times above the noise per
// sample, a chance of about 1e-7 for noise alone) by more than kTwoInOneShare of the spur's own
// power: a drift of its amplitude by a percent over the record moves it by less than a third of
// that (1e-4 / 12), and two components a tenth of a bin apart whose phases add move it by a
// few times that.
constexpr double kSpursApart = 1.0;
constexpr double kTwoInOne = 36.0;
constexpr double kTwoInOneShare = 3e-5;
// A spur fitted D bins off where the record holds it leaves about (pi D)^2 / 3 of its power: the
// most the fit leaves of a spur it holds is taken as this share of it (one fitted 0.14 bin off,
// further than the fit places a spur standing clear of the noise). What moves a spur's amplitude
// by less than this of the spurs beside it may be what the fit left of those; and a spur beside
// one of this share of its power or more moves with what the fit leaves of that one.
constexpr double kLeftBeside = 1.0 / 16.0;
// What two spurs not told apart hold together moves with their phases: where it may move by more
// than kPairShare of the noise and spurs (half a dB), the readouts that count them (SNR, SINAD,
// THD+N and ENOB) are not told either.
constexpr double kPairShare = 0.12;
// Two components a fifth of a bin apart and a few dB unlike, whose phases cancel at the record's
// middle, leave a spur whose amplitude moves by less than kTwoInOne times the noise per sample
// explains, while what the fit's one sinusoid counts of them lies 2 to 3 dB below what they hold.
// For the noise readouts a spur is taken to hold two where what the columns of a moving amplitude
// explain beside it stands kPairHint times above the noise per sample: four columns of noise
// alone (a chi-square of four degrees) go that far about 3 times in 10,000 looks.
constexpr double kPairHint = 21.0;
// A component's distance from a tone, as fitted, is judged to this much: the fit may miss a small
// spur's frequency by a few thousandths of a bin, so one at a border is not taken as inside it.
constexpr double kBorderSlack = 0.01;
constexpr double kEdgeReach = 2.0 * kBorderSlack;
// HarmonicOrSpur, a column off its place: a harmonic stands clearly out of the noise where A^2 R
// is this many times the noise per sample (its frequency is then told to a few hundredths of a
// bin), and a frequency lies significantly off a place this many standard deviations away (the
// standard deviation of its distance from the place: its own frequency's, sqrt(6 var / (pi^2 A^2
// R)) bins, and the place's, h times the fundamental's; noise alone goes that far about once in
// 150,000 looks).
constexpr double kStandsOut = 100.0;
constexpr double kSignificant = 4.5;
// A peak of the residual's spectrum this many times (14 dB) above the noise there is a spur. One
// below that is hidden by the noise: SfdrUnknown where the largest spur the processing on show
// might leave hidden could be larger than every component known.
constexpr double kSpurFactor = 25.0;
// A peak this far below the fundamental (120 dB, a power ratio) is the rounding of the record's
// single-precision samples, not a component: it is neither a spur nor beside a tone.
constexpr double kRounding = 1e-14;
// NoiseUntold: the noise is told when at least this many samples are left beyond the columns
// fitted, and a noise less than kRoundingNoise of the fundamental's power (140 dB down) is the
// rounding of the record's single-precision samples or of the fit's arithmetic, not a noise the
// record tells.
constexpr double kLeastNoiseSamples = 16.0;
constexpr double kRoundingNoise = 1e-14;
// NoiseUntold with processing on show: the noise the fit's columns took is added back to the
// processed noise as its mean; where its standard deviation is more than this share of what a
// noise readout divides by, two of them may move that readout by half a dB (a narrow pass band
// that holds DC, the fundamental and harmonics: their columns take much of its noise).
constexpr double kTakenShare = 0.06;
// NoiseUntold for SINAD, THD+N and ENOB: where the standard deviation of the powers of the
// harmonics whose columns the record does not tell apart (a coefficient's variance kShared times
// a clear sinusoid's or more: one beside Nyquist whose sine column is small, two folding a few
// hundredths of a bin apart) is more than kHarmonicsShare of the harmonics and the noise, two of
// them may move those readouts by half a dB.
constexpr double kShared = 4.0;
constexpr double kHarmonicsShare = 0.06;
// A record whose fundamental makes a whole number of cycles in P samples (to kSignificant standard
// deviations of its frequency), P at most a kLeastRepeats-th of the record, and whose residual
// repeats every P samples (what it changes by from one period to the next holds less than
// kRepeating of its power) holds its noise on lines at the multiples of 1/P: the rounding of a
// coherent record to steps. A harmonic lies on such a line, and its columns hold the line's
// noise; the spurs found less than kOnLine from a line are lines of that noise, and the
// harmonics' powers are known against the noise with them.
constexpr double kLeastRepeats = 8.0;
constexpr double kRepeating = 0.25;
constexpr double kOnLine = 0.05;

// HarmonicHidden's border: a harmonic folding to x is less than kHarmonicApart from DC or from
// the fundamental at x1 (cycles per sample, a record of R samples).
bool harmonicHidden(double x, double x1, int32_t R);

// A sinusoid's columns the record does not tell apart (the border of kShared): a coefficient's
// variance kShared times a clear sinusoid's (2 / R) or more.
bool columnsShared(const Slot& s, int32_t R);

// What the rules weigh besides the fit: each spur's frequency in bins of the transform, the
// background's power in a tone's two columns, and the samples left beyond the columns fitted.
struct Weighed {
    std::vector<double> spurBins;
    double nb = 0.0;
    double dof = 0.0;
    // With processing on show: the standard deviation of the noise the fit's columns took, as
    // the processing keeps it (added back to the processed noise as its mean), power per sample.
    double takenSigma = 0.0;
    // The variance of the told harmonics' powers whose columns the record does not tell apart
    // (columnsShared).
    double sharedVariance = 0.0;
};

// The rules of the fit, in the order they are told: the noise told; the fundamental in the band,
// the largest tone of the peak search, standing out of the noise, told from what lies beside it;
// its harmonics told from DC, from it and from the spurs; the spurs told apart.
void reasonsOf(const RecordFit& f, const ToneRecord& rec, int32_t R, const Weighed& w, ReadoutPowers& out);

} // namespace tq::fit
