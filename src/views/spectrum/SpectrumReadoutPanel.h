#pragma once
// The Spectrum window's measurement readouts: the captions the engine writes for the
// measurements that are on, laid out in one row at the top of the window. While a measurement
// is on they follow every spectrum computed.
#include <array>

#include "core/Notices.h"

class QLabel;

namespace tq::spectrum {

class frmFFT_A;

class SpectrumReadoutPanel {
public:
    // The readouts are hidden children of the window; they answer every spectrum computed.
    explicit SpectrumReadoutPanel(frmFFT_A& w);

    // The captions of the readouts whose measurement is on, computed for the last spectrum.
    void NewValue();
    // The readouts of the measurements that are on shown in one row at the top of the window,
    // the others hidden.
    void UpdateAn();
    // Readout i: 0 SNR, 1 THD, 2 SINAD, 3 SFDR, 4 ENOB, 5 THD+N (6 is not used).
    QLabel* An(int i) const { return An_[static_cast<size_t>(i)]; }

private:
    frmFFT_A& w_;
    std::array<QLabel*, 7> An_{};
    Answer spectrumComputed_;
    Answer optionsApplied_;
};

} // namespace tq::spectrum
