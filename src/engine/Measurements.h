#pragma once
// The six measurements of the current spectrum (SNR, THD, SINAD, SFDR, ENOB, THD+N) and the
// texts of their readouts. Everything here reads the spectrum the engine left (SpMag, PeakBin,
// HoldBins) and changes nothing of it.
//
// A measurement that cannot be computed for the spectrum at hand (no noise bins, no harmonic
// inside the spectrum, a fundamental of amplitude 0, no spur, a spur search that would reach
// below bin 0) has no value, and its readout says "N/A".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/CommonSettings.h"

namespace tq {

// The measurements in the order of their readout labels An(0) .. An(5).
enum class Measure { SNR = 0, THD = 1, SINAD = 2, SFDR = 3, ENOB = 4, THDN = 5 };
constexpr int kMeasureCount = 6;

// A value per measurement, indexed by Measure; empty where it cannot be computed.
using MeasureValues = std::array<std::optional<double>, kMeasureCount>;

// Half-width e of the fundamental's window: 10 bins, 20 above 8 data bits, 16 for a
// waveform sheet whatever its bits.
int32_t FundamentalHalfWidth(int16_t dataBits, bool isSht);

// The bin sets and powers of one spectrum.
struct AnalysisSets {
    double A1 = 0.0;                  // amplitude of the fundamental
    std::vector<int32_t> noise;       // noise bins, in the order they are taken
    std::vector<int32_t> harmonics;   // harmonic bins; where windows overlap a bin stands twice
    double Pn = 0.0, Ph = 0.0;        // noise and harmonic power (sums of squared magnitudes)
    std::optional<float> spurLevel;   // magnitude of the most prominent spur
};

// The fundamental is the window peakBin +- e: A1 is the root of the sum of its squared
// magnitudes, or the peak's magnitude when the window does not lie within bins 1 .. holdBins.
// Harmonic m (2 .. 7, while m*peakBin + e + 1 < holdBins) is the window m*peakBin +- (e+1),
// bins from 2 up. Noise: bins 2 .. peakBin-e-1, then the bins between consecutive multiples of
// peakBin up to the sixth (while (h+1)*peakBin + e + 1 < holdBins), leaving out the
// fundamental's and every harmonic's window. The spur is the bin from holdBins down to
// 2*peakBin that stands highest above the mean of its 2e+1 neighbours (their sum over 2e).
// mag holds the magnitudes of bins 0 .. holdBins-1 (a longer array is read no further); a bin
// beyond reads 0.
AnalysisSets CalcAnSets(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin, int32_t e);

// The measurements from the sets. thdDb 1 gives THD and THD+N in dB, 0 in percent (any other
// code: no value).
std::optional<double> CalcSNR(double A1, double Pn);
std::optional<double> CalcTHD(double A1, double Ph, bool anyHarmonic, int16_t thdDb);
std::optional<double> CalcTHDN(double A1, double Pn, double Ph, bool anyBin, int16_t thdDb);
std::optional<double> CalcSINAD(double A1, double Pn, double Ph);
// Peak magnitude over the spur level, in dB.
std::optional<double> CalcSFDR(float peakMag, std::optional<float> spurLevel);
std::optional<double> CalcENOB(std::optional<double> sinad);

// All six for a magnitude spectrum.
MeasureValues CalcAn(const std::vector<float>& mag, int32_t holdBins, int32_t peakBin, int32_t e, int16_t thdDb);
// All six for the spectrum of the last computed trace (SpMag, PeakBin, HoldBins, DataBits,
// IsSht and THDdB of cs()).
MeasureValues CalcAn();

// The caption of a readout: its prefix, the value rounded to two decimals and written in its
// shortest form (SFDR with its sign turned), and its unit: "SNR: 57.3dB  ", "THD: 0.1%  ",
// "SFDR: -65dB  ", "ENOB: 8Bits  "; "SNR: N/A  " without a value.
std::string MeasureCaption(Measure m, std::optional<double> value, int16_t thdDb);

// Computes the measurements of the last computed trace and returns the caption of each
// readout whose measurement is on; the others are empty (their labels keep what they show).
std::array<std::optional<std::string>, kMeasureCount> NewValue();

// The on-flag of a measurement (SnrOn, ThdOn, SinadOn, SfdrOn, EnobOn, ThdNOn).
Flag& MeasureFlag(Measure m);
// Switches one measurement; AnActive stays true while any of them is on.
void SetMeasureOn(Measure m, bool on);
// Every measurement off, AnActive false.
void MeasuresOff();

} // namespace tq
