// The borders and parameters the span analysis of a spectrum judges by: how far a span reaches,
// which bins tell the noise, when a tone is placed, told apart or taken as a spur, and the
// owners of the bins (engine-internal).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq::span_passes {

// A span widens by a bin whose power stands this many times above the floor. The fundamental's
// also widens while the mean of the next kLookAhead bins stands kSkirtFactor times above it:
// its skirt fades slowly when it lies between bins (what is left of it beyond the span is
// taken off the noise, from the window's transform).
constexpr double kBinFactor = 8.0;
constexpr double kSkirtFactor = 3.0;
constexpr int32_t kLookAhead = 4;
// The noise is taken from the bins where the known tones' leakage is at most kCleanLeak of the
// floor; held maxima lift a bin by up to kHeldLift times the leakage in it (where the noise beats
// with it), which is taken off. It is not told when fewer than kFewestNoiseBins such bins, or
// fewer than a kNoiseShare part of the band's, are left to it.
constexpr double kCleanLeak = 0.3;
constexpr double kHeldLift = 3.0;
// The traces a held spectrum is taken to hold at most, and how the lift fades as the leakage
// grows beside one trace's noise: (h - 1) x / (1 + kLiftFade x / noise).
constexpr int kMostHeld = 64;
constexpr double kLiftFade = 0.5;
constexpr int32_t kFewestNoiseBins = 16;
constexpr int32_t kNoiseShare = 8;
// Where no bin is that clear, the level the tones stand on is taken from the tenth of the free
// bins with the least of it.
constexpr size_t kQuietest = 10;
// A bin standing this many times above what the known tones leave there and the noise belongs
// to another tone.
constexpr double kForeign = 4.0;
// What is not known of a tone's leakage besides the beating of its two halves: this part of it.
constexpr double kModelError = 0.02;
// What the table of the window's transform and the magnitudes' single precision leave unknown of
// a tone's power in a bin: this part of it.
constexpr double kShapeError = 4e-7;
// A bin's power lies within kDeviations standard deviations of its noise of what is expected
// there, or something else stands in it. What a harmonic's lobe leaves beyond its shape counts
// in what is not known of its power beyond kShapeDeviations of them.
constexpr double kDeviations = 4.0;
constexpr double kShapeDeviations = 2.0;
// A peak of the noise bins this many times (6 dB) above the floor is a spur with a span of its own.
constexpr double kSpanSpur = 4.0;
// At most this many spurs are fitted with their leakage; further ones count as their spans show
// them, up to kMostSpurs in all.
constexpr size_t kMostFitted = 32;
constexpr size_t kMostSpurs = 256;
// The spur search goes on above a floor taken anew from the noise bins its spurs leave, where
// that comes down by more than kFloorDrop times and stays clear of the rounding; at most
// kSpurRounds searches in all.
constexpr double kFloorDrop = 2.0;
constexpr int kSpurRounds = 4;
// A tone in a harmonic's main lobe more than kOffPlace bins from the harmonic's position is a spur
// beside the harmonic; nearer, but more than kSamePlace bins and kSure standard deviations of
// its frequency from there, it cannot be told from the harmonic; nearer still it is the harmonic.
// So with DC; and a tone nearer than kOffPlace to where the search placed a spur is that spur.
constexpr double kSamePlace = 0.05;
constexpr double kSure = 6.0;
constexpr double kOffPlace = 0.5;
// The step (bins) in which one lobe is tried within kOffPlace of where the search placed a spur.
constexpr double kPlaceStep = 1.0 / 32;
// A harmonic's main lobe at its position leaves its bins no further from explained than this
// many times their count (the sum of the squares of what each holds beyond what the other tones
// may leave there, over its noise's spread); further, more than the harmonic stands in them.
constexpr double kPlaceMisfit = 16.0;
// A harmonic's position is known no better than this (bins): the fundamental's frequency from its
// two largest bins is not, where the other tones' leakage and its own other half stand in them.
constexpr double kPlaceKnown = 1e-3;
// The harmonics counted: orders 2 .. kLastHarmonic.
constexpr int kLastHarmonic = 7;
// A harmonic that folds onto the main lobe of the fundamental or of DC is fitted beside it when
// the bins left to it hold this part of its main lobe's leakage.
constexpr double kOwnShare = 0.25;
// At most this many tones are placed beside the fundamental, and beside DC, within kBesideReach
// main lobes of it (and the widest lobe's reach beyond); further out a tone has bins of its own.
constexpr int kMostBeside = 4;
constexpr int32_t kBesideReach = 4;
// The pair beside DC has seven unknowns: it is fitted over at least twice as many bins (fewer
// leave a tone inside DC's main lobe all but free, and keep one beyond it out of the bins).
constexpr int32_t kDcPairBins = 14;
// The finest step in which a tone beside DC is placed (a bin's).
constexpr double kFinestPlaceStep = 1.0 / 2048;
// A tone placed beside another explains what the other alone leaves by this much (the sum of
// the squares of what each leaves over its noise).
constexpr double kPlaced = 25.0;
// The tone's own unknowns beside DC are two fewer than the pair's free products: where a tone
// explains the bins, fitting in them leaves the sum of squares, each over its deviation, larger
// by no more than its two lost unknowns take of the noise, whose sum exceeds this as rarely as a
// bin's noise exceeds kDeviations standard deviations (2 ln(1 / 6.3e-5)).
constexpr double kTwoUnknownsLeft = 19.3;
// A pair that leaves its bins further from explained than this many times their count, each over
// its deviation, does not tell the tone placed beside the host.
constexpr double kPlacedMisfit = 16.0;
// A pair placed beside a tone that leaves its bins further from explained than this many times
// their count (each over its deviation; a tone placed well leaves about one a bin) is placed
// again in finer steps, down to kFinestPlaceStep.
constexpr double kPlacedWell = 1.0;
// A tone placed beyond the host's main lobe whose top stands kBesideSure standard deviations
// above 0 is a tone beside it (inside, kDeviations).
constexpr double kBesideSure = 2.0;
// A pair's fits take the host's two halves beating together as columns of their own where what
// the host's top and lift leave of it, over the bins' deviations, sums to more than this (a
// standard deviation of one bin).
constexpr double kImageSeen = 1.0;
// The step (bins) by which the host's frequency is moved to see how its leakage moves.
constexpr double kSlopeStep = 1.0 / 64;
// Single precision's rounding. What the transform's rounding leaves in a bin is about
// kRoundingBin times the mean power of the bins per halving of the transform's length: the
// floor is never taken below that. A floor within kRoundingMargin of the rounding is not a noise
// the spectrum tells. A peak kRoundingPeak (120 dB) or more below the fundamental's top is
// rounding, not a component.
constexpr double kRoundingBin = 0x1p-48;
constexpr double kRoundingMargin = 10.0;
constexpr double kRoundingPeak = 1e-12;
// A tone's leakage is followed out to where it stays below this part of the floor; the spurs'
// together over at most kSpurReach times the band.
constexpr double kNegligible = 1e-3;
constexpr int64_t kSpurReach = 4;
// A spur's beating with the tones' leakage is looked for where it might move the spur and the
// noise together by more than this part.
constexpr double kQuietBeat = 1e-3;
// Half a dB, as a part of a power.
constexpr double kHalfDb = 0.122;
// The step (bins) over which the slope of the window's ratio of two bins is taken.
constexpr double kRatioStep = 1e-3;
// The offsets at which a tone inside the fundamental's main lobe is tried, in bins.
constexpr double kLobeBeatStep = 1.0 / 16.0;
// The tops such a tone is tried at: from this part of the fundamental's up, each this many times
// the last (a quarter of a decade).
constexpr double kLobeBeatLeast = 1e-16;
constexpr double kLobeBeatGrid = 1.7782794100389228;
// Bins of one and the same magnitude, at least this many in a row, are a band the whitening set.
constexpr int32_t kFlatRun = 3;

// Owners of the bins: DC, the fundamental, harmonic m (m), spur i (kSpur + i).
constexpr int kDC = 0;
constexpr int kFundamental = 1;
constexpr int kSpur = 100;
// The order of a spur (0 is DC's, 1 the fundamental's, 2 .. 7 the harmonics').
constexpr int kSpurOrder = -1;

} // namespace tq::span_passes
