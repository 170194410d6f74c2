#pragma once
// The six measurements of the trace on show (SNR, THD, SINAD, SFDR, ENOB, THD+N): what the
// engine left for the last computed trace (SpMag, PeakBin, HoldBins, the window it was weighted
// with, the record) read from the shared state, the analysis that fills the readout layer
// (engine/Readouts.h) chosen by the display mode, and the measurements' on-flags. Nothing here
// changes what it reads.
#include <array>
#include <optional>
#include <string>

#include "core/CommonSettings.h"
#include "engine/Readouts.h"
#include "engine/SpanAnalysis.h"
#include "engine/ToneFit.h"

namespace tq {

// The shape of the window a spectrum of the data set is weighted with: FFT_Window over the
// samples read of a trace of FFTSize, padded with zeros to FFTSize (ShapeOfPaddedWindow).
WindowShape ShapeOfSpectrumWindow();

// The six readouts of the last computed trace, each with its value or the rule that leaves it
// untold: from a fit of the tones of the record shown (engine/ToneFit.h), the current trace or
// Average's mean trace of the group; in Peak-hold, whose held maxima are no record, from the
// spans of the spectrum (SpMag, PeakBin, HoldBins, FFTSize, FFT_Window and THDdB of cs()).
Readouts ReadoutsShown();
// Their values.
MeasureValues CalcAn();

// The record of the last computed spectrum: the samples read from the work file of the current
// trace, or in Average the group's mean trace (averaged sample by sample, as its spectrum is),
// with what the band filter or the whitening on show does to its windowed transform; none in
// Peak-hold, while a reader is at work, or when the work file cannot be read (false then).
bool RecordShown(ToneRecord& record);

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
