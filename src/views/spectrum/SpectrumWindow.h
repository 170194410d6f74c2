#pragma once
// The Spectrum window: the spectrum of the current trace in one plot with its amplitude
// labels on the left, the trace scroll bar under it and the frequency labels under the bar.
// The geometry comes from SpectrumGeometry; this class places the labels, draws on the plot
// canvas and wires the events; the tools over the plot, the measurement readouts and the
// reference curves are parts of their own. There is at most one Spectrum window; it lives in
// the main window's MDI area.
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/Notices.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/common/ViewWindow.h"
#include "views/spectrum/SpectrumCursor.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumMarkers.h"
#include "views/spectrum/SpectrumRefCurves.h"

class QLabel;
class QMdiSubWindow;
class QScrollBar;

namespace tq::views {
class InvertLines;
class OverlayShapes;
} // namespace tq::views

namespace tq::spectrum {

class SpectrumCrosshair;
class SpectrumCurve;
class SpectrumLevelLine;
class SpectrumMarkerSet;
class SpectrumReadoutPanel;
class SpectrumRefPlot;

class frmFFT_A : public views::ViewWindow, public views::ScreenTextView {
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
    // The window started again on the trace computed; `references`: the reference curves
    // follow the new scales as well.
    void UpdateFFT_A(bool references = false);
    // The spectrum computed anew for new display settings (a Settings step), which the window
    // takes as it answers it: scales, grid, caption, level line, reference curves, curve.
    void FromSettings();
    // A span set or ended (a Span step), which the window answers with its axis and curve; a
    // trace that cannot be read leaves the spectrum on show, fitted to the band and drawn.
    void FromSpan();
    // One player frame: the bar put on CurTrace (clamped into its range, which lowers CurTrace
    // above it), the peak readout and the curve of the trace computed. No step of its own.
    void DrawTimer();
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color);
    void Invert();
    void InvertText();
    // The top of the dB scale the curve is drawn against: Offset_Log in dBFS, else the peak.
    float setTopdB();

    // The tools over the plot, each with its own state.
    SpectrumMarkerSet& markerSet() const { return *markers_; }
    SpectrumCrosshair& cursorTool() const { return *cursor_; }
    SpectrumLevelLine& levelLine() const { return *level_; }
    SpectrumReadoutPanel& readoutPanel() const { return *readouts_; }
    SpectrumRefPlot& refCurves() const { return *refs_; }

    // What the tools show, for the commands and the tests.
    views::OverlayShapes* overlay() const { return overlay_; }
    QLabel* lblMyFr() const { return lblMyFr_; }

    // Controls and values that other windows, commands and tests read.
    views::PlotCanvas* picFFT() const { return picFFT_; }
    views::PlotCanvas* plot() const override { return picFFT_; }
    QScrollBar* HS() const { return HS_; }
    QLabel* lblX(int i) const { return axisLabel(lblX_[i]); }
    QLabel* lblY(int i) const { return axisLabel(lblY_[i]); }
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
    const std::vector<views::IPoint>& CurvePoints() const;

    // How often the curve has been drawn (Draw_s) since the window opened; for tests.
    int drawCount() const { return drawCount_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool plotMouseEvent(const PlotMouse& m) override;
    void screenTextPressed(int i, Qt::MouseButton button) override;

private:
    friend frmFFT_A* LoadSpectrum();
    void Form_Load() override;
    // Shows the window's MDI child maximised, laid out and drawn once at the size it ends up
    // with (not first at the restored size it passes on the way).
    void ShowMaximizedIn(QMdiSubWindow* sub);
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload() override;
    void HS_Change(int value);
    void ScrollNu(int p);
    void showPosition(bool playerFrame);
    void setBar(int32_t position);
    // How this window follows a computed step and what the player does.
    void FollowStep(const StepReport& s);
    void takeSettings();
    void referencesOnScales();   // the reference curves on the scales in force, when shown
    void followReferences(const StepReport& s);
    void FollowPlayer(tq::PlayerAct a);
    void scaleValues();
    void verticalCaption(const std::string& text);
    void placeLabel(QLabel* l, const AxisLabel& a) const;
    // An axis label is made when it is first shown or asked for (a window shows a dozen of its
    // 152); a placement given before then waits in its slot.
    struct AxisSlot {
        QLabel* label = nullptr;
        AxisLabel placed;
        bool hasPlacement = false;
    };
    QLabel* axisLabel(AxisSlot& s) const;
    void placeAxisLabel(AxisSlot& s, const AxisLabel& a);
    void hideAxisLabel(AxisSlot& s);

    Answer stepped_;            // the bar and the curve follow every step
    Answer playerActs_;
    Answer refLists_;
    int drawCount_ = 0;

    views::PlotCanvas* picFFT_ = nullptr;
    views::PlotCanvas* picText_ = nullptr;
    QScrollBar* HS_ = nullptr;
    QLabel* lblSX_ = nullptr;
    QLabel* lblAbout_ = nullptr;
    QLabel* lblM_ = nullptr;
    QLabel* lblMyFr_ = nullptr;
    mutable std::array<AxisSlot, kXLabels> lblX_{};
    mutable std::array<AxisSlot, kYLabels> lblY_{};
    std::array<QLabel*, 5> lblSText_{};
    std::vector<Tick> xTicks_, yTicks_;

    Layout layout_;
    Scales scales_;
    std::vector<int32_t> XGrid_, YGrid_;
    float DivValue_ = 0;
    std::string txtText_;
    int16_t labelIndex_ = 0;
    bool loaded_ = false;
    bool unloading_ = false;
    bool holdLayout_ = false;   // being shown: the layout waits until it is shown

    // The curve on the plot, the tools over it (the level line, the crosshair and the markers
    // share the shapes drawn over it), the readouts above it and the reference curves on it.
    std::unique_ptr<SpectrumCurve> curve_;
    views::OverlayShapes* overlay_ = nullptr;
    std::unique_ptr<SpectrumLevelLine> level_;
    std::unique_ptr<SpectrumCrosshair> cursor_;
    std::unique_ptr<SpectrumMarkerSet> markers_;
    std::unique_ptr<SpectrumReadoutPanel> readouts_;
    std::unique_ptr<SpectrumRefPlot> refs_;
};

// The window while it is open, else null.
frmFFT_A* spectrumWindow();
// Loads the window when it is closed (shown maximised in the MDI area) and returns it.
frmFFT_A* LoadSpectrum();
// The layout after a new draw list; opens the window when it is closed.
void Resized();
// The spectrum of the current trace as every command and window asks for it: a step of no kind
// (StepKind::None), then,
// while the Spectrum window has not finished a layout since its last resize, its layout
// (Resized). That is so at the first spectrum of a run, which therefore opens the window
// whatever the start-up settings say. False, with no layout, when the trace cannot be read.
bool ComputeSpectrum();

} // namespace tq::spectrum
