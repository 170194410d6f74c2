#pragma once
// The time waterfall: one row of palette colours per scroll position, made from the time
// samples of the position as the O-scope shows them (window, band filter or whitening, gain)
// and the O-scope's flip, every sample a pixel of the row, the row averaged down to the plot's
// width. A resize makes the rows shown again from the work file at the new size. There is at
// most one; it lives in the main window's MDI area and opens while BscanShow is 1.
#include "views/waterfall/WaterfallWindow.h"

namespace tq::waterfall {

class frmBscan_Time : public WaterfallWindow {
    Q_OBJECT
public:
    frmBscan_Time();
    ~frmBscan_Time() override;

    // Public operations.
    // Nothing: after a change of settings the rows, labels and legend stay.
    void ReDrawBscan() {}
    // The rows shown, made again from the work file for the plot as it is now. False when the
    // work file cannot be read (the plot then keeps what it showed).
    bool ResizeRows();

protected:
    std::vector<uint8_t> currentRow() override;
    bool enteringRow(int32_t position, std::vector<uint8_t>& row) override;
    int32_t rowWidth() const override;
    Stretch stretch() const override { return Stretch::Halftone; }
    void layoutKind() override {}
    void keepRows(const QImage& before, const RowCounters& counters) override;
    void tellEngine() override;
    void loadKind() override;
    void unloadKind() override;
};

// The window while it is open, else null.
frmBscan_Time* timeWaterfall();
// Opens the window, or brings it to the front.
void ShowBscanTime();

} // namespace tq::waterfall
