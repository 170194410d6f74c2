#pragma once
// The Phase window: the phase spectrum of the current trace, +180 degrees at the top of the
// plot and -180 at the bottom, over a linear frequency axis from 0 to MaxFreq, with the
// degree labels on the left, the frequency labels under the plot, a crosshair readout while
// the left button is held on the plot, and the two phase reference curves. The geometry
// comes from PhaseGeometry; this class places the labels, draws on the plot canvas and wires
// the events. There is at most one Phase window; it lives in the main window's MDI area.
#include <array>
#include <vector>

#include "core/Notices.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/common/ViewWindow.h"
#include "views/phase/PhaseGeometry.h"

class QLabel;
class QScrollBar;

namespace tq::views {
class InvertLines;
class LabelDragger;
} // namespace tq::views

namespace tq::phase {

class frmFasa : public views::ViewWindow, public views::ScreenTextView {
    Q_OBJECT
public:
    frmFasa();
    ~frmFasa() override;

    // Public operations.
    void DrawGrid();
    void Draw_s();
    void UpdateFasa();
    void CreateRef();
    void InvertText();
    QImage PrintNu();   // the window as a picture (views::PrintNu)

    // Controls and values that commands and tests read.
    views::PlotCanvas* picF() const { return picF_; }
    views::PlotCanvas* plot() const override { return picF_; }
    views::PlotCanvas* picText() const { return picText_; }
    QScrollBar* HS() const { return HS_; }
    // How often the phase curve has been drawn (Draw_s) since the window opened; for tests.
    int drawCount() const { return drawCount_; }
    QLabel* lblX(int i) const { return lblX_[static_cast<size_t>(i)]; }
    QLabel* lblY(int i) const { return lblY_[static_cast<size_t>(i)]; }
    QLabel* lblSX() const { return lblSX_; }
    QLabel* lblHz() const { return lblHz_; }
    QLabel* lblDeg() const { return lblDeg_; }
    QLabel* lblSText(int i) const override { return lblSText_[static_cast<size_t>(i)]; }
    QWidget* textPlot() const override;
    views::InvertLines* crosshair() const { return crosshair_; }   // 0 lnPec_V, 1 lnPec_G
    const std::string& txtText() const { return txtText_; }
    const Layout& layout() const { return layout_; }
    const PointDecimation& decimation() const { return dec_; }
    const Axis& axis() const { return axis_; }
    const std::vector<views::IPoint>& PhasePts() const { return phasePts_; }
    const std::vector<views::IPoint>& RefPts(int slot) const { return slot == 1 ? refPts1_ : refPts2_; }


protected:
    void paintEvent(QPaintEvent*) override;
    bool plotMouseEvent(const PlotMouse& m) override;

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload() override;
    void DrawFasa();
    void refPoints();   // the reference curves of the slots shown, built from their data
    void plotMouse(Qt::MouseButtons buttons, QPointF pos);
    void plotMouseUp();
    void placeLabel(QLabel* l, const AxisLabel& a);

    views::PlotCanvas* picF_ = nullptr;
    views::PlotCanvas* picText_ = nullptr;
    QScrollBar* HS_ = nullptr;
    QLabel* lblSX_ = nullptr;
    QLabel* lblHz_ = nullptr;
    QLabel* lblDeg_ = nullptr;
    std::array<QLabel*, kXLabels> lblX_{};
    std::array<QLabel*, 9> lblY_{};
    std::array<QLabel*, 5> lblSText_{};
    views::InvertLines* crosshair_ = nullptr;

    Layout layout_;
    PointDecimation dec_;
    Axis axis_;
    std::string txtText_;
    std::vector<views::IPoint> phasePts_;   // the curve on the plot; empty: nothing to erase
    std::vector<views::IPoint> refPts1_, refPts2_;
    float MouseX_ = 0, MouseY_ = 0;
    bool loaded_ = false;
    Answer stepped_;
    int drawCount_ = 0;
};

// The window while it is open, else null.
frmFasa* phaseWindow();
// Loads the window when it is closed and returns it.
frmFasa* LoadPhase();
// View > Phase: the open window comes to the front, a closed one is loaded.
void ShowPhase();

} // namespace tq::phase
