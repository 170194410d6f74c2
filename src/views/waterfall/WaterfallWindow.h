#pragma once
// What both waterfall windows share: the plot of rows (one row per scroll position, newest at
// the top while stepping forwards), the colour-scale bar beside it, the two trace labels with
// their ticks, the vertical caption "Trace ", the screen-text labels, the row counters and the
// row colours of the palette in use. A waterfall kind supplies its rows, its stretch of a row
// to the plot's width and what it keeps across a resize.
#include <QImage>
#include <QPointF>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/common/ViewWindow.h"
#include "views/common/AxisMaths.h"
#include "views/waterfall/RowCounters.h"
#include "views/waterfall/RowStretch.h"
#include "views/waterfall/WaterfallGeometry.h"

class QLabel;

namespace tq::views {
class InvertLines;
class LabelDragger;
}

namespace tq::waterfall {

// The colour-scale bar: the legend bitmap stretched to the bar's size inside a thin border.
class LegendBar : public QWidget {
    Q_OBJECT
public:
    explicit LegendBar(QWidget* parent);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
};

class WaterfallWindow : public views::ViewWindow, public views::ScreenTextView {
    Q_OBJECT
public:
    ~WaterfallWindow() override;

    // Public operations of both kinds.
    // The row colours (and the frequency waterfall's row width) from the palette PalPath.
    virtual void DrawBMP();
    // The legend bitmap written whole in the palette PalChosen (which becomes PalPath) and
    // shown in the bar.
    void DrawBMP_pal();
    // The bar shows the legend bitmap as it now stands (after its colours were rewritten).
    void ReloadLegend();
    // The palette PalPath: the row colours from then on (DrawBMP), the legend bitmap's colours
    // and the legend shown.
    void TakePalette();
    // The rows start again at the current position: the plot cleared.
    void BackFram();
    // The row of the step just computed: at the top going forwards, at the bottom going
    // backwards (ScrollBack).
    void ScrallBScan();
    // The player: First empties the plot at position 0; End empties it to fill from the bottom;
    // before a forward play the rows start again when the plot is not in step (after First or
    // End).
    void PlayerFirst();
    void PlayerEnd();
    void PlayerForward();
    // Resets the waterfall after a change of settings, data set or span (each kind its own).
    virtual void ReDrawBscan() = 0;
    QImage PrintNu();   // the window as a picture (views::PrintNu)
    // How many rows the steps have added, and player starts emptied the plot, since the window
    // opened; for tests.
    int drawCount() const { return drawCount_; }
    // How many times the window has taken a palette since it opened; for tests.
    int paletteCount() const { return paletteCount_; }

    // Controls and values that commands and tests read.
    views::PlotCanvas* picOriginal() const { return picOriginal_; }
    views::PlotCanvas* plot() const override { return picOriginal_; }
    LegendBar* imgPal() const { return imgPal_; }
    QLabel* lblTopScan() const { return lblTopScan_; }
    QLabel* lblBottenScan() const { return lblBottenScan_; }
    // The screen-text lines lie on the plot.
    QLabel* lblSText(int i) const override { return lblSText_[static_cast<size_t>(i)]; }
    QWidget* textPlot() const override { return picOriginal_; }
    views::PlotCanvas* picText() const { return picText_; }
    const RowCounters& counters() const { return rows_; }
    const ColourTable& rowColours() const { return colours_; }
    const Layout& layout() const { return layout_; }
    const std::vector<views::Tick>& ticks() const { return ticks_; }
    // The axis under the plot: its numbers, ticks and caption.
    QLabel* lblX(int i) const { return lblX_[static_cast<size_t>(i)]; }
    int lblXCount() const { return static_cast<int>(lblX_.size()); }
    const std::vector<views::Tick>& axisTicks() const { return axisTicks_; }
    QLabel* lblSX() const { return lblSX_; }
    // Readouts above the plot while the left button is held on it: the trace ("Trace :57")
    // first, then the kind's (right to left).
    QLabel* readout(int i) const { return readouts_[static_cast<size_t>(i)]; }
    views::InvertLines* crosshair() const { return crosshair_; }
    // The plot's mouse handlers (x, y in plot pixels).
    void plotMouseDown(Qt::MouseButtons buttons, QPointF pos);
    void plotMouseMove(Qt::MouseButtons buttons, QPointF pos);
    void plotMouseUp();

protected:
    // `axisLabels` numbers under the plot, `readouts` readouts of the kind beside the trace's.
    WaterfallWindow(View kind, const QString& caption, int axisLabels, int readouts);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload() override;

    // The index row of the current position (the step just computed).
    virtual std::vector<uint8_t> currentRow() = 0;
    // The index row of the position that enters at the bottom; false when none can be made.
    virtual bool enteringRow(int32_t position, std::vector<uint8_t>& row) = 0;
    // How many indices of a row the plot shows, and how they are stretched to its width.
    virtual int32_t rowWidth() const = 0;
    virtual Stretch stretch() const = 0;
    // The kind's own part of the layout (legend labels, axes), after the shared part.
    virtual void layoutKind() = 0;
    // The rows shown before the resize, back on the resized plot; `before` is the plot's
    // picture as it was, `counters` the counters before the resize.
    virtual void keepRows(const QImage& before, const RowCounters& counters) = 0;
    // After every change of the counters: what the engine must know for the next step back.
    virtual void tellEngine() = 0;
    // The kind's readouts for the row of `position` at column x (right to left after the
    // trace readout).
    virtual std::vector<std::string> readoutTexts(int32_t position, float x) = 0;
    // The axis numbers and ticks along the plot as laid out now.
    void showAxis(const std::vector<views::AxisLabel>& labels, const std::vector<views::Tick>& ticks,
                  const std::string& caption);
    // The kind's opening steps (after the shared ones) and closing steps.
    // Every step, before its row: the window follows traces of a new length or rate.
    virtual void followTraces() {}
    // Settings applied in the Options that the window starts again for (the step's restart).
    virtual void startAgain() = 0;
    virtual void loadKind() {}
    virtual void unloadKind() {}

    // Draws one index row of n indices, stretched, into plot row y (0 at the top).
    void drawRow(QImage& img, int32_t y, const uint8_t* row, size_t n);
    void fillWhite(QImage& img);
    void showCounters();
    void placeLabel(QLabel* l, const std::string& text, double left, double top, double width);

    views::PlotCanvas* picOriginal_ = nullptr;
    views::PlotCanvas* picText_ = nullptr;
    LegendBar* imgPal_ = nullptr;
    QLabel* lblTopScan_ = nullptr;
    QLabel* lblBottenScan_ = nullptr;
    QLabel* lblSX_ = nullptr;
    std::vector<QLabel*> lblX_;
    std::vector<views::Tick> axisTicks_;
    std::vector<QLabel*> readouts_;
    views::InvertLines* crosshair_ = nullptr;
    float CursorX_ = 0;
    std::array<QLabel*, 4> lblSText_{};
    std::vector<views::Tick> ticks_;   // the kind's ticks and the two trace ticks
    Layout layout_;
    RowCounters rows_;
    ColourTable colours_{};
    bool loaded_ = false;

    void paintEvent(QPaintEvent*) override;
    bool plotMouseEvent(const PlotMouse& m) override;
    // The trace keys of the trace bars step the trace here too (the window has no bar).
    void keyPressEvent(QKeyEvent* e) override;

private:
    void plotMouse(Qt::MouseButtons buttons, QPointF pos, bool move);
    void showReadouts(int32_t position);
    void applyStep(const RowStep& s, const std::vector<uint8_t>& row);
    Flag& openFlag() const;
    // The window is open and of the kind BscanShow names: the waterfall the steps drive.
    bool shownKind() const;
    std::unique_ptr<RowStretcher> stretcher_;   // the last one made, kept while it fits
    Answer stepped_, playerActs_;
    int drawCount_ = 0;
    int paletteCount_ = 0;
};

// The design size of both waterfall windows (12300 x 9390 twips), in pixels.
constexpr int kDesignWidth = 820;
constexpr int kDesignHeight = 626;

} // namespace tq::waterfall
