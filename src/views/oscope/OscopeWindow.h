#pragma once
// The O-scope window: the current trace as amplitude over time in a plot of 8 by 10
// divisions, with the amplitude labels (volts or bits) on the left, the trace scroll bar,
// ticks, time labels and the time-unit caption below, and the amplitude readouts above. The
// two measurement cursors (OscopeCursors) and the zoom with its crosshair (OscopeZoom) are
// parts of their own over the window's plot and axes. The two reference traces are drawn over
// the trace. The geometry comes from OscopeGeometry and OscopeTools; this class places the
// labels, draws on the plot canvas and wires the events.
// There is at most one O-scope window; it lives in the main window's MDI area.
#include <QImage>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Notices.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/common/ViewWindow.h"
#include "views/oscope/OscopeCursors.h"
#include "views/oscope/OscopeGeometry.h"
#include "views/oscope/OscopeTools.h"
#include "views/oscope/OscopeZoom.h"

class QLabel;
class QScrollBar;

namespace tq::views {
class InvertLines;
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
    // One player frame: the bar put on CurTrace (at most its maximum) and the trace computed
    // drawn. No step of its own.
    void TimerDraw();
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color);
    void MaxMin();
    void ProzessingAmp();
    void UpdateAnalys();
    // Zoom (OscopeZoom; its icon, history, window on show, crosshair and band are the part's):
    // Zoom In puts the window into zoom mode;
    // ZoomBack steps back one zoom; NoZoom shows the whole trace again.
    void ZoomIn();
    void ZoomBack();
    void NoZoom();
    // Reference curves of the shown slots over the whole window, and cut to the zoom window.
    void CreateRef();
    void Ref_Zoom_Flip();
    // The reference curves rebuilt for a new vertical scale, over the window on show; nothing
    // is drawn.
    void RefitRefs();
    void Invert();
    void InvertText();
    QImage PrintNu();   // the window as a picture (views::PrintNu)

    // Controls and values that commands and tests read.
    views::PlotCanvas* picGraph() const { return picGraph_; }
    views::PlotCanvas* plot() const override { return picGraph_; }
    views::PlotCanvas* picText() const { return picText_; }
    QScrollBar* HS() const { return HS_; }
    QLabel* lblX(int i) const { return lblX_[static_cast<size_t>(i)]; }
    QLabel* lblY(int i) const { return lblY_[static_cast<size_t>(i)]; }
    QLabel* Label1() const { return Label1_; }
    QLabel* An(int i) const { return An_[static_cast<size_t>(i)]; }
    QLabel* lblSText(int i) const override { return lblSText_[static_cast<size_t>(i)]; }
    QWidget* textPlot() const override;
    const std::string& txtText() const { return txtText_; }
    const std::string& lblText() const { return units_.unitText; }
    const Layout& layout() const { return layout_; }
    const Grid& grid() const { return grid_; }
    const Decimation& decimation() const { return dec_; }
    const TimeAxis& timeAxis() const { return time_; }
    float AmpDiv() const { return amp_.AmpDiv; }
    float VoltFactor() const { return units_.VoltFactor; }
    float YPix() const { return YPix_; }
    // The amplitude of one pixel row, from the grid's rows and the amplitude per division.
    float ampPerPix() const;
    const Extremes& extremes() const { return extremes_; }
    const std::vector<views::IPoint>& TracePts() const { return tracePts_; }
    // The reference polylines that Draw draws over the trace while their slots are shown.
    std::vector<views::IPoint>& RefPts(int slot) { return slot == 1 ? ref1Pts_ : ref2Pts_; }
    // The measurement cursors, and the zoom with its crosshair.
    OscopeCursors& cursors() const { return *cursors_; }
    OscopeZoom& zoom() const { return *zoom_; }
    // How often the trace has been drawn (Draw) since the window opened; for tests.
    int drawCount() const { return drawCount_; }


protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool plotMouseEvent(const PlotMouse& m) override;
    void screenTextPressed(int i, Qt::MouseButton button) override;

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload() override;
    void HS_Change(int value);
    void ScrollNu(int p);
    void setBar(int32_t position);
    // How this window follows a computed step.
    void FollowStep(const StepReport& s);
    void CountTime();
    void showTimeLabels();
    void setUnits();
    void decimate(int32_t samples);
    void verticalCaption();
    void thinLabels();
    void placeLabels();
    void placeLabel(QLabel* l, const AxisLabel& a);
    // What the zoom reads of this window.
    ZoomView zoomView() const;
    // The time axis of a zoom window, and the references cut to it.
    void showZoomAxis(float startTime, float endTime);
    void cutRefsToZoom(float startTime, float endTime);
    void buildRefs();

    views::PlotCanvas* picGraph_ = nullptr;
    views::PlotCanvas* picText_ = nullptr;
    QScrollBar* HS_ = nullptr;
    QLabel* Label1_ = nullptr;
    // The axis labels' names to a screen reader begin with their axis.
    static constexpr const char* kAmplitudeAxis = "Amplitude axis: ";
    static constexpr const char* kTimeAxis = "Time axis: ";
    static void setAxisText(QLabel* l, const char* axis, const std::string& text);
    std::array<QLabel*, 9> lblY_{};
    std::array<QLabel*, 11> lblX_{};
    std::array<QLabel*, 5> lblSText_{};
    std::array<QLabel*, 10> An_{};
    std::unique_ptr<OscopeZoom> zoom_;
    OscopeCursors* cursors_ = nullptr;   // a child of the window

    Layout layout_;
    Grid grid_;
    Decimation dec_;
    TimeAxis time_;
    AmpAxis amp_;
    Units units_;
    Extremes extremes_;
    std::string txtText_;
    float YPix_ = 0;
    std::vector<views::IPoint> tracePts_;   // the trace on the plot; empty: nothing to erase
    std::vector<views::IPoint> ref1Pts_, ref2Pts_;
    std::array<float, 2> refScale_{};       // Ref1Scale, Ref2Scale
    double ZoomT1_ = 0, ZoomT2_ = 0;        // the zoom window in seconds, for the references
    bool loaded_ = false;
    Answer spectrumComputed_;   // every new trace, whoever moved to it: cursors, bar, trace
    int drawCount_ = 0;
};

// The window while it is open, else null.
frmTime* oscopeWindow();
// Loads the window when it is closed and returns it.
frmTime* LoadOscope();
// View > O-scope: the open window comes to the front, a closed one is loaded.
void ShowOscope();

} // namespace tq::oscope
