/*
 * Draws the level line as an overlay shape and places its value and unit labels beside the plot.
 * The constructor adds the line and creates both labels once. VisaDb reads the settings and layout
 * afresh on each call, so the line follows a resize or a scale change only when VisaDb runs again.
 * HideLevel only hides the three items, keeping them for the next VisaDb.
 */
#include "views/spectrum/SpectrumLevelLine.h"

#include <QLabel>

#include "core/CommonSettings.h"
#include "views/common/OverlayShapes.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {
int whole(double v) { return static_cast<int>(PixelOf(v)); }
constexpr QRgb kLevelColor = 0xFF0000;   // red
} // namespace

SpectrumLevelLine::SpectrumLevelLine(frmFFT_A& w, views::OverlayShapes* overlay) : w_(w), overlay_(overlay) {
    lnTest_ = overlay_->addLine(kLevelColor, true);
    lbldbS_ = views::NewViewLabel(&w);
    lblDb_s_ = views::NewViewLabel(&w);
    lblDb_s_->setText(QStringLiteral("dB"));
    lblDb_s_->adjustSize();
}

void SpectrumLevelLine::VisaDb() {
    const auto& c = cs();
    const Layout& layout = w_.layout();
    // LevelY_ keeps the unrounded row, while the line and the labels are placed at its rounded
    // value.
    LevelY_ = LevelRow(c.ws.LevelDb, c.st.ShowdBFS == kTrue, c.st.Offset_Log, c.st.PlotRange, layout.PlotHeight);
    const int y = whole(LevelY_);
    overlay_->setLine(lnTest_, QLine(0, y, layout.PlotWidth, y));
    overlay_->setShapeVisible(lnTest_, true);
    // PlaceLevelLabels decides from the label sizes and the window width whether the unit label
    // fits under the value.
    const LevelLabels l = PlaceLevelLabels(c.ws.LevelDb, LevelY_, layout.picLeft, layout.picTop, layout.picWidth,
                                           w_.labelHeight(), w_.outerSize().width(), w_.labelWidth());
    lbldbS_->setText(QString::fromStdString(l.text));
    lbldbS_->adjustSize();
    lbldbS_->move(whole(l.left), whole(l.top));
    lbldbS_->show();
    // The unit under the value only while the value alone fits.
    if (l.unitBelow) lblDb_s_->move(whole(l.unitLeft), whole(l.unitTop));
    lblDb_s_->setVisible(l.unitBelow);
}

void SpectrumLevelLine::HideLevel() {
    overlay_->setShapeVisible(lnTest_, false);
    lbldbS_->hide();
    lblDb_s_->hide();
}

} // namespace tq::spectrum
