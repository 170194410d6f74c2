#pragma once
// The frequency waterfall: one row of palette colours per scroll position, made from the
// spectrum draw list of the position (the span list while the Spectrum window shows a span on
// a linear axis), with the colour scale in dB or percent beside the plot. There is at most one;
// it lives in the main window's MDI area and opens while BscanShow is 0.
#include <array>

#include "views/waterfall/ColourIndex.h"
#include "views/waterfall/WaterfallWindow.h"

class QLabel;

namespace tq::waterfall {

class frmBscan : public WaterfallWindow {
    Q_OBJECT
public:
    frmBscan();
    ~frmBscan() override;

    // Public operations.
    void DrawBMP() override;
    // Resets the waterfall after a change of settings, data set or span: the legend anew, the
    // plot cleared, the rows starting again at the top.
    void ReDrawBscan() override;
    // The frequency axis under the plot for the settings in force: linear, span or logarithmic.
    void DrawGrid();

    QLabel* lbldB(int i) const { return lbldB_[static_cast<size_t>(i)]; }
    QLabel* lbldBB() const { return lbldBB_; }
    int32_t RowWidth() const { return RowWidth_; }
    const FreqScale& scale() const { return scale_; }

protected:
    std::vector<uint8_t> currentRow() override;
    bool enteringRow(int32_t position, std::vector<uint8_t>& row) override;
    int32_t rowWidth() const override { return RowWidth_; }
    Stretch stretch() const override { return Stretch::Repeat; }
    void layoutKind() override;
    // The rows and legend anew (ReDrawBscan).
    void startAgain() override { ReDrawBscan(); }
    void keepRows(const QImage& before, const RowCounters& counters) override;
    void tellEngine() override;
    std::vector<std::string> readoutTexts(int32_t position, float x) override;
    void loadKind() override;
    void unloadKind() override;

private:
    // The rows come from the span list: a span on a linear frequency axis.
    bool spanRows() const;
    // The colour scale with its top at the level the Spectrum plot's top stands for.
    FreqScale scaleNow() const;
    void legend(bool placeAll);

    std::array<QLabel*, 5> lbldB_{};
    QLabel* lbldBB_ = nullptr;
    FreqScale scale_;
    int32_t RowWidth_ = 0;
};

// The window while it is open, else null.
frmBscan* freqWaterfall();
// Opens the window, or brings it to the front.
void ShowBscan();

} // namespace tq::waterfall
