#pragma once
// The gain dialog "Gain": the gain of the time samples in dB. Apply multiplies the trace the
// O-scope shows (and the time waterfall's rows) by 10^(dB/20) for every trace computed from
// then on; Cancel switches the gain off and sets it back to 0 dB. The spectrum is not changed.
// Enter is OK, Esc is Cancel.
#include "views/common/ToolDialog.h"

class QLineEdit;

namespace tq::oscope {

// The messages for a gain that is no number, and for one beyond the limits (kGainMinDb to
// kGainMaxDb): both say what is allowed.
extern const char* const kGainMissing;
extern const char* const kGainRefused;

class dlgDoGain : public views::ToolDialog {
    Q_OBJECT
public:
    explicit dlgDoGain(QWidget* owner);

    QLineEdit* txtdb = nullptr;

protected:
    bool apply() override;
    void cancel() override;
};

// Tools > Gain: the dialog, modal, over the plot of the window in front (the O-scope whose plot
// `oscopePlot` is, or the time waterfall whose plot `timeWaterfallPlot` is).
void ShowGain(QWidget* owner, QWidget* oscopePlot, QWidget* timeWaterfallPlot = nullptr);

} // namespace tq::oscope
