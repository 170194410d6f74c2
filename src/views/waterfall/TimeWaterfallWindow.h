#pragma once
// The time waterfall: one row of palette colours per scroll position, made from the time
// samples of the position as the O-scope shows them (window, band filter or whitening, gain)
// and the O-scope's flip, every sample a pixel of the row, the row averaged down to the plot's
// width. A resize makes the rows shown again from the work file at the new size. There is at
// most one; it lives in the main window's MDI area and opens while BscanShow is 1.
#include <array>

#include "views/common/TraceAxes.h"
#include "views/waterfall/WaterfallWindow.h"

namespace tq::waterfall {

class frmBscan_Time : public WaterfallWindow {
    Q_OBJECT
public:
    frmBscan_Time();
    ~frmBscan_Time() override;

    // Public operations.
    // Nothing: after a change of settings the rows, labels and legend stay.
    void ReDrawBscan() override {}
    // The rows shown, made again from the work file for the plot as it is now. False when the
    // work file cannot be read (the plot then keeps what it showed).
    bool ResizeRows();
    // The samples per trace have changed: legend, time axis and rows for the new length (the
    // rows made again from the work file when the plot holds any).
    void UpdateSamp();

    QLabel* lbly(int i) const { return lbly_[static_cast<size_t>(i)]; }
    QLabel* lblSc() const { return lblSc_; }

protected:
    std::vector<uint8_t> currentRow() override;
    bool enteringRow(int32_t position, std::vector<uint8_t>& row) override;
    int32_t rowWidth() const override;
    Stretch stretch() const override { return Stretch::Halftone; }
    void layoutKind() override;
    void keepRows(const QImage& before, const RowCounters& counters) override;
    void tellEngine() override;
    std::vector<std::string> readoutTexts(int32_t position, float x) override;
    void followTraces() override;
    // Legend, time axis and rows for the trace length (UpdateSamp).
    void startAgain() override { UpdateSamp(); }
    void loadKind() override;
    void unloadKind() override;

private:
    // The colour-scale labels beside the bar (RefDel in volts).
    void UppdateTime_w();
    // The time axis under the plot (TimeSpan, TimeRange).
    void DrawTimeX();
    // The stored sample of the row's trace under column x, as the readout shows it.
    std::string ampAt(int32_t position, float x);

    std::array<QLabel*, 9> lbly_{};
    QLabel* lblSc_ = nullptr;
    views::TimeUnitChoice unit_;
    // The length and rate of the traces the time axis was drawn for.
    int32_t axisSamples_ = -1;
    double axisRate_ = -1;
};

// The window while it is open, else null.
frmBscan_Time* timeWaterfall();
// Opens the window, or brings it to the front.
void ShowBscanTime();

} // namespace tq::waterfall
