#pragma once
// The Spectrum window: the spectrum of the current trace in one plot with its amplitude
// labels on the left, the trace scroll bar under it and the frequency labels under the bar.
// The geometry comes from SpectrumGeometry; this class places the labels, draws on the plot
// canvas and wires the events. There is at most one Spectrum window; it lives in the main
// window's MDI area.
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "core/Notices.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/spectrum/SpectrumCursor.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumRefCurves.h"
#include "views/spectrum/SpectrumMarkers.h"

class QLabel;
class QMdiSubWindow;
class QScrollBar;

namespace tq::views {
class InvertLines;
class LabelDragger;
class OverlayShapes;
} // namespace tq::views

namespace tq::spectrum {

class frmFFT_A : public QWidget, public views::ScreenTextView {
    Q_OBJECT
public:
    frmFFT_A();
    ~frmFFT_A() override;

    // Public operations.
    void Resized();
    void DrawGrid();
    void Draw_s();
    void ShowMax();
    void HSMaxCh();
    void UpdateFFT_A();
    void FromSettings();
    // One player frame: the bar put on CurTrace (clamped into its range, which lowers CurTrace
    // above it), the peak readout and the curve of the trace computed. No step of its own.
    void DrawTimer();
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color);
    void Invert();
    void InvertText();
    // Reference curves (SpectrumRefDraw.cpp): a full redraw after the reference draw lists
    // changed, and the point lists of the shown slots rebuilt for the whole axis or the span.
    void Draw_ref();
    void Draw_ref_nu();
    void Draw_refspan_nu();
    const std::vector<views::IPoint>& RefPts(int slot) const { return slot == 2 ? RefPts2_ : RefPts1_; }
    // The amplitude-axis caption for the grid drawn last.
    void ShowCaption();

    // ---- Level line (SpectrumCursorDraw.cpp) ------------------------------------------------
    // Places the level line at LevelDb for the present scale, with its value label right of
    // the plot. Called while LevelOn.
    void VisaDb();
    // Hides the line and its labels (the level switched off).
    void HideLevel();

    // ---- Markers (SpectrumMarkerDraw.cpp) -------------------------------------------------
    // Every marker moves onto the curve just drawn and the list follows (nothing moves while
    // MarkersFixed). Draw_s calls it while MarkersOn.
    void NyttPosY();
    // The plot popup's "Marker Mode" and "Exit Marker Mode", the list popup's "Delete Marker".
    void MarkerModeOn();
    void ExitMarkerMode();
    void DeleteMarker();
    // Placing mode ends; the markers placed stay.
    void LeavePlacing();
    // Every cross, number and selection circle hidden (the markers removed).
    void ClearMarkers();
    // Only the selection circle of the marker SelMarker is shown.
    void ShowSelMarker();

    // What the tools show, for the commands and the tests.
    views::OverlayShapes* overlay() const { return overlay_; }
    views::InvertLines* crosshair() const { return crosshair_; }   // 0 lnVert, 1 lnPec_G
    int lnTest() const { return lnTest_; }
    int lnCL(int i) const { return lnCL_[static_cast<size_t>(i)]; }
    int lnCR(int i) const { return lnCR_[static_cast<size_t>(i)]; }
    int SelM(int i) const { return SelM_[static_cast<size_t>(i)]; }
    QLabel* lblMC(int i) const { return lblMC_[static_cast<size_t>(i)]; }
    QLabel* lbldbS() const { return lbldbS_; }
    QLabel* lblDb_s() const { return lblDb_s_; }
    QLabel* lblMyFr() const { return lblMyFr_; }
    QLabel* lbldB() const { return lbldB_; }
    float LevelY() const { return LevelY_; }

    // ---- Measurement readouts (SpectrumReadouts.cpp) ----------------------------------------
    // The captions of the readouts whose measurement is on, computed for the last spectrum.
    void NewValue();
    // The readouts of the measurements that are on shown in one row at the top of the window,
    // the others hidden.
    void UpdateAn();
    // Readout i: 0 SNR, 1 THD, 2 SINAD, 3 SFDR, 4 ENOB, 5 THD+N (6 is not used).
    QLabel* An(int i) const { return An_[static_cast<size_t>(i)]; }

    // Controls and values that other windows, commands and tests read.
    views::PlotCanvas* picFFT() const { return picFFT_; }
    QScrollBar* HS() const { return HS_; }
    QLabel* lblX(int i) const { return lblX_[i]; }
    QLabel* lblY(int i) const { return lblY_[i]; }
    QLabel* lblSX() const { return lblSX_; }
    QLabel* lblAbout() const { return lblAbout_; }
    QLabel* lblSText(int i) const override { return lblSText_[i]; }
    QWidget* textPlot() const override;
    views::PlotCanvas* picText() const { return picText_; }
    const std::string& txtText() const { return txtText_; }
    const Layout& layout() const { return layout_; }
    const Scales& scales() const { return scales_; }
    const std::vector<int32_t>& XGrid() const { return XGrid_; }
    const std::vector<int32_t>& YGrid() const { return YGrid_; }
    float DivValue() const { return DivValue_; }
    const std::vector<views::IPoint>& CurvePoints() const { return curve_; }
    const std::vector<Tick>& xTicks() const { return xTicks_; }
    const std::vector<Tick>& yTicks() const { return yTicks_; }
    int16_t LabelIndex() const { return labelIndex_; }
    views::LabelDragger* dragger() const { return dragger_; }

    // The window's outer size in pixels (its MDI frame when it has one).
    QSize outerSize() const;
    // How often the curve has been drawn (Draw_s) since the window opened; for tests.
    int drawCount() const { return drawCount_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend frmFFT_A* LoadSpectrum();
    void Form_Load();
    // Shows the window's MDI child maximised, laid out and drawn once at the size it ends up
    // with (not first at the restored size it passes on the way).
    void ShowMaximizedIn(QMdiSubWindow* sub);
    void Form_Activate();
    void Form_Resize();
    void Form_Unload();
    void HS_Change(int value);
    void ScrollNu(int p);
    void showPosition(bool playerFrame);
    // How this window follows a computed step and what the player does.
    void FollowStep(const StepReport& s);
    void FollowPlayer(tq::PlayerAct a);
    void DrawLin(bool logAxis);
    void DrawSpan();
    void DrawStacked(bool logAxis, bool span);
    void drawGridLines(bool logAxis, bool onlyShown);
    float setTopdB();
    void eraseCurve();
    void drawPolylineCurve(const std::vector<Pt>& pts);
    void drawSegments(const std::vector<Seg>& segs);
    SpanInput spanInput() const;
    void scaleValues();
    void verticalCaption(const std::string& text);
    void placeLabel(QLabel* l, const AxisLabel& a);
    CurveInput curveInput(bool logAxis) const;
    double labelHeight() const;
    TextWidth labelWidth() const;
    RefPlot refPlot(double top) const;
    void drawRefCurves();

    // Crosshair, readouts and marker placing on the plot (SpectrumCursorDraw.cpp,
    // SpectrumMarkerDraw.cpp).
    void makeTools();
    void plotMouseDown(Qt::MouseButton button, QPointF pos);
    void plotMouseMove(Qt::MouseButtons buttons, QPointF pos);
    void plotMouseUp();
    CursorAxis cursorAxis() const;
    LevelAxis levelAxis() const;
    bool CursorFreq();
    void ShowCursorReadout();
    void hideCrosshair();
    // Where a marker at column x (frequency hz on the linear axis) stands on the curve shown,
    // and the level it reads there; nothing when the curve has no point for it.
    struct MarkerSpot {
        int32_t y = 0;
        int64_t level = 0;   // whole percent, dBFS or dBc
    };
    std::optional<MarkerSpot> markerSpot(int32_t x, double hz) const;
    bool SnapMarker();
    bool placeMarker();
    void drawCross(int i, int32_t x, int32_t y);
    void hideCross(int i);
    void redrawMarkersFromList();
    void enableScroll();

    void makeReadouts();
    std::array<QLabel*, 7> An_{};
    Answer spectrumComputed_;   // the readouts follow every spectrum computed
    Answer stepped_;            // the bar and the curve follow every step
    Answer playerActs_;
    int drawCount_ = 0;

    views::PlotCanvas* picFFT_ = nullptr;
    views::PlotCanvas* picText_ = nullptr;
    QScrollBar* HS_ = nullptr;
    QLabel* lblSX_ = nullptr;
    QLabel* lblAbout_ = nullptr;
    QLabel* lblM_ = nullptr;
    QLabel* lblMyFr_ = nullptr;
    std::array<QLabel*, kXLabels> lblX_{};
    std::array<QLabel*, kYLabels> lblY_{};
    std::array<QLabel*, 5> lblSText_{};
    std::vector<Tick> xTicks_, yTicks_;
    views::LabelDragger* dragger_ = nullptr;

    Layout layout_;
    Scales scales_;
    std::vector<int32_t> XGrid_, YGrid_;
    float DivValue_ = 0;
    std::string txtText_;
    std::vector<views::IPoint> curve_;  // CurvePoints; empty means nothing to erase
    int16_t labelIndex_ = 0;
    bool loaded_ = false;
    bool unloading_ = false;
    bool holdLayout_ = false;   // being shown: the layout waits until it is shown
    Answer refLists_;

    // Reference curves: the dB top they are drawn against in dBc (one for both slots), the
    // slots' new-top flags and their point lists.
    double RefTopdB_ = 0;
    bool Ref1NewTop_ = false, Ref2NewTop_ = false;
    std::vector<views::IPoint> RefPts1_, RefPts2_;
    // Tools over the plot: the level line, the crosshair, the marker crosses (two lines each),
    // their numbers and selection circles, and the readouts above the plot.
    views::OverlayShapes* overlay_ = nullptr;
    views::InvertLines* crosshair_ = nullptr;
    int lnTest_ = 0;
    std::array<int, kMaxMarkers + 1> lnCL_{}, lnCR_{}, SelM_{};
    std::array<QLabel*, kMaxMarkers + 2> lblMC_{};
    QLabel* lbldbS_ = nullptr;
    QLabel* lblDb_s_ = nullptr;
    QLabel* lbldB_ = nullptr;
    float LevelY_ = 0;
    float MouseX_ = 0, MouseY_ = 0;   // last mouse position on the plot
    CursorFreqValue cursor_;          // CursorUnit and CursorHz
    float ReadoutHz_ = 0;
    std::string lblTime_;             // the readout's frequency number as shown
    bool snapped_ = false;            // a snap found the curve (never cleared)
    float SnapY_ = 0;
    int32_t SnapYInt_ = 0;
    int64_t SnapLevel_ = 0;           // the level the pending marker reads
};

// The window while it is open, else null.
frmFFT_A* spectrumWindow();
// Loads the window when it is closed (shown maximised in the MDI area) and returns it.
frmFFT_A* LoadSpectrum();
// View > Spectrum: the open window comes to the front, a closed one is loaded.
void ShowSpectrum();
// The layout after a new draw list; opens the window when it is closed.
void Resized();
// The spectrum of the current trace as every command and window asks for it: FyllSpData, then,
// while the Spectrum window has not finished a layout since its last resize, its layout
// (Resized). That is so at the first spectrum of a run, which therefore opens the window
// whatever the start-up settings say. False, with no layout, when FyllSpData fails.
bool ComputeSpectrum();

} // namespace tq::spectrum
