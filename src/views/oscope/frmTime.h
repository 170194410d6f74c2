#pragma once
// The O-scope window: the current trace as amplitude over time in a plot of 8 by 10
// divisions, with the amplitude labels (volts or bits) on the left, the trace scroll bar,
// ticks, time labels and the time-unit caption below, the amplitude readouts above, and the
// two measurement cursor lines that the user drags by their handles. The geometry comes from
// OscopeGeometry; this class places the labels, draws on the plot canvas and wires the
// events. There is at most one O-scope window; it lives in the main window's MDI area.
#include <array>
#include <vector>

#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/common/ViewWindow.h"
#include "views/oscope/OscopeGeometry.h"

class QLabel;
class QScrollBar;

namespace tq::views {
class LabelDragger;
}

namespace tq::oscope {

class frmTime : public views::ViewWindow, public views::ScreenTextView {
    Q_OBJECT
public:
    frmTime();
    ~frmTime() override;

    // Public operations.
    void CountAmpl();
    void CountNewAmp();
    void GridLines();
    void UpdateTime();
    void Draw();
    void TimerDraw();
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color);
    void MaxMin();
    void ProzessingAmp();
    void UpdateAnalys();
    void NoZoom();
    void Invert();
    void InvertText();
    void PrintNu();

    // Controls and values that commands and tests read.
    views::PlotCanvas* picGraph() const { return picGraph_; }
    views::PlotCanvas* picText() const { return picText_; }
    QScrollBar* HS() const { return HS_; }
    QLabel* lblX(int i) const { return lblX_[static_cast<size_t>(i)]; }
    QLabel* lblY(int i) const { return lblY_[static_cast<size_t>(i)]; }
    QLabel* Label1() const { return Label1_; }
    QLabel* An(int i) const { return An_[static_cast<size_t>(i)]; }
    QLabel* lblSText(int i) const override { return lblSText_[static_cast<size_t>(i)]; }
    QWidget* textPlot() const override;
    QWidget* picK(int i) const { return picK_[static_cast<size_t>(i)]; }
    QWidget* lblK(int i) const { return lblK_[static_cast<size_t>(i)]; }
    QWidget* lnKG(int i) const { return lnKG_[static_cast<size_t>(i)]; }
    const std::string& txtText() const { return txtText_; }
    const std::string& lblText() const { return units_.unitText; }
    const Layout& layout() const { return layout_; }
    const Grid& grid() const { return grid_; }
    const Decimation& decimation() const { return dec_; }
    const TimeAxis& timeAxis() const { return time_; }
    float AmpDiv() const { return amp_.AmpDiv; }
    float VoltFactor() const { return units_.VoltFactor; }
    float YPix() const { return YPix_; }
    const Extremes& extremes() const { return extremes_; }
    const std::vector<views::IPoint>& TracePts() const { return tracePts_; }
    int32_t KursorX() const { return KursorX_; }
    int32_t KursorY() const { return KursorY_; }
    views::LabelDragger* dragger() const { return dragger_; }
    // The reference polylines that Draw draws over the trace while their slots are shown.
    std::vector<views::IPoint>& RefPts(int slot) { return slot == 1 ? ref1Pts_ : ref2Pts_; }
    // Rebuilds the polylines of the shown reference slots for the unzoomed window, then
    // redraws while references are shown (OscopeRefDraw.cpp).
    void CreateRef();


protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload() override;
    void HS_Change(int value);
    void ScrollNu(int p);
    void CountTime();
    void setUnits();
    void decimate(int32_t samples);
    void verticalCaption();
    void thinLabels();
    void placeLabel(QLabel* l, const AxisLabel& a);
    void lineDropped();
    // CreateRef without the redraw; false when it stopped early.
    bool buildRefs();

    views::PlotCanvas* picGraph_ = nullptr;
    views::PlotCanvas* picText_ = nullptr;
    QScrollBar* HS_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* lblMyTm_ = nullptr;
    QLabel* lbldB_ = nullptr;
    std::array<QLabel*, 9> lblY_{};
    std::array<QLabel*, 11> lblX_{};
    std::array<QLabel*, 5> lblSText_{};
    std::array<QLabel*, 10> An_{};
    std::array<QWidget*, 2> picK_{};
    std::array<QWidget*, 2> lblK_{};
    std::array<QWidget*, 2> lnKG_{};
    views::LabelDragger* dragger_ = nullptr;

    Layout layout_;
    Grid grid_;
    Decimation dec_;
    TimeAxis time_;
    AmpAxis amp_;
    Units units_;
    Extremes extremes_;
    std::string txtText_;
    float YPix_ = 0;
    int32_t ZoomFirst_ = 0, ZoomEnd_ = 0, ZoomSamples_ = 0;
    std::vector<views::IPoint> tracePts_;   // the trace on the plot; empty: nothing to erase
    std::vector<views::IPoint> ref1Pts_, ref2Pts_;
    int16_t KursorIndex_ = 0;
    int32_t KursorX_ = 0, KursorY_ = 0;
    bool LineDrag_ = false, TextDrag_ = false;
    bool loaded_ = false;
};

// The window while it is open, else null.
frmTime* oscopeWindow();
// Loads the window when it is closed and returns it.
frmTime* LoadOscope();
// View > O-scope: the open window comes to the front, a closed one is loaded.
void ShowOscope();
// Fills the hooks that the O-scope window answers (the main window calls it at start-up).
void installOscopeHooks();

} // namespace tq::oscope
