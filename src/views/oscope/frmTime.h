#pragma once
// The O-scope window: the current trace as amplitude over time in a plot of 8 by 10
// divisions, with the amplitude labels (volts or bits) on the left, the trace scroll bar,
// ticks, time labels and the time-unit caption below, the amplitude readouts above, and the
// two measurement cursor lines that the user drags by their handles. The left button shows a
// crosshair with the time and amplitude under the pointer; in zoom mode the right button drags
// a band that zooms to its time range, each zoom kept in a history to step back through. The
// two reference traces are drawn over the trace. The geometry comes from OscopeGeometry and
// OscopeTools; this class places the labels, draws on the plot canvas and wires the events.
// There is at most one O-scope window; it lives in the main window's MDI area.
#include <QImage>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/Notices.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/common/ViewWindow.h"
#include "views/oscope/OscopeGeometry.h"
#include "views/oscope/OscopeTools.h"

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
    // Zoom: Zoom In puts the window into zoom mode (the history seeded with the window on
    // show, the crosshair following the pointer) and shows the zoom icon; ZoomBack steps back
    // one zoom; NoZoom shows the whole trace again and empties the history.
    void ZoomIn();
    void ShowZoomIcon(const QImage& icon);
    void ZoomBack();
    void NoZoom();
    // Reference curves of the shown slots over the whole window, and cut to the zoom window.
    void CreateRef();
    void Ref_Zoom_Flip();
    // The reference curves rebuilt for a new vertical scale, over the window on show; nothing
    // is drawn.
    void RefitRefs();
    // Measurement cursors: shown at a quarter and half of the plot (or hidden, as CursorOn
    // says), put back at their stored times, or read again where their lines stand.
    void Kursor();
    void ReloadKursor();
    void KursorUpdate();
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
    QLabel* lblMarker1(int i) const { return lblMarker1_[static_cast<size_t>(i)]; }
    float storedTime(int i) const { return storedTime_[static_cast<size_t>(i)]; }
    views::LabelDragger* dragger() const { return dragger_; }
    // The reference polylines that Draw draws over the trace while their slots are shown.
    std::vector<views::IPoint>& RefPts(int slot) { return slot == 1 ? ref1Pts_ : ref2Pts_; }
    // Zoom and crosshair.
    const std::vector<ZoomEntry>& zoomHistory() const { return zoomHistory_; }
    int32_t ZoomFirst() const { return ZoomFirst_; }
    int32_t ZoomEnd() const { return ZoomEnd_; }
    int32_t ZoomSamples() const { return ZoomSamples_; }
    QLabel* lblMyTm() const { return lblMyTm_; }
    QLabel* lbldB() const { return lbldB_; }
    QLabel* imgZoom() const { return imgZoom_; }
    views::InvertLines* crosshair() const { return crosshair_; }   // 0 lnPec_V, 1 lnPec_G
    views::InvertLines* zoomBand() const { return band_; }         // shZoom's four edges
    // How often the trace has been drawn (Draw) since the window opened; for tests.
    int drawCount() const { return drawCount_; }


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
    void lineDropped();
    // Zoom and crosshair.
    void plotMouseDown(Qt::MouseButton button, QPointF pos);
    void plotMouseMove(Qt::MouseButtons buttons, QPointF pos);
    void plotMouseUp(Qt::MouseButton button);
    float shownEnd() const;
    void showCrossReadouts(float t, float y, bool blank);
    void setBand(float right);
    void showZoomAxis(float startTime, float endTime);
    void restoreZoom(const ZoomEntry& e);
    void cutRefsToZoom(float startTime, float endTime);
    void buildRefs();
    // Cursors.
    float ampPerPix() const;
    std::optional<CursorReading> readAt(float t) const;
    void placeCursor(int i, int32_t column, int32_t row);
    void KursorValue();
    void showCursorReadouts(CursorPass pass, bool placementB);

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
    std::array<QLabel*, 3> lblMarker1_{};
    QLabel* imgZoom_ = nullptr;
    views::InvertLines* crosshair_ = nullptr;
    views::InvertLines* band_ = nullptr;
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
    std::array<float, 2> refScale_{};       // Ref1Scale, Ref2Scale
    double ZoomT1_ = 0, ZoomT2_ = 0;        // the zoom window in seconds, for the references
    // Zoom history (lstZoomStart, lstZoomEnd, lstX_start, lstX_end) and the band.
    std::vector<ZoomEntry> zoomHistory_;
    int32_t BandStart_ = 0, BandEnd_ = 0;
    float BandStartTime_ = 0, BandEndTime_ = 0;
    float bandLeft_ = 0;
    // Cursors: the stored time (lblYk), the time and amplitude texts shown (KurTime, lblKAmp).
    int16_t KursorIndex_ = 0;
    int32_t KursorX_ = 0, KursorY_ = 0;
    std::array<float, 2> storedTime_{};
    std::array<std::string, 2> KurTime_{"0", "0"}, lblKAmp_{"0", "0"};
    bool LineDrag_ = false, TextDrag_ = false;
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
