// The Phase window on a generated data set: opening with its degree and frequency axes and
// the phase curve on the canvas, a new data set without a ghost of the old curve, the
// crosshair readouts, the reference slots and windows too small to lay out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "support/ViewCanvas.h"
#include "views/common/InvertLines.h"
#include "views/common/Raster.h"
#include "views/phase/PhaseWindow.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::phase;

namespace {

constexpr QRgb kLine = 0x00FF00;   // 65280

class PhaseWindowTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    int toolbarCalls = 0;   // the times the window told the main window it is in front
    Answer activated;

    void SetUp() override {
        workFile().close();
        activated = notices().ViewActivated.answer([this](View v) { toolbarCalls += v == View::Phase; });
    }
    void TearDown() override {
        if (frmFasa* w = phaseWindow()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // Trace t: two cosines whose phases move with t, so every trace has its own curve.
    void load(int traces, int n, double rate) {
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), traces, n, rate, [=](int t, int i) {
            const double x = 2 * M_PI * i / double(n);
            return static_cast<float>(0.4 * std::cos(5 * x + 0.7 * t) + 0.3 * std::sin(17 * x - 0.3 * t) +
                                      0.01 * ((i * 7919) % 13));
        }));
        ASSERT_TRUE(Recompute(StepKind::None));
    }

    static std::vector<views::IPoint> expectedCurve(frmFasa* w) {
        const auto& c = cs();
        return PhasePoints(c.sp.SpPhase, c.sp.PhaseCount, w->decimation(), w->layout().HalfH);
    }

    // The plot's pixels of colour `color` are exactly those of the polyline.
    static int expectOnly(frmFasa* w, const std::vector<views::IPoint>& pts, QRgb color) {
        return test::expectOnlyPixelsOf(w->picF()->image(), color,
                                        [&](QImage& e) { views::rasterPolyline(e, pts, color); });
    }

    static void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
        QMouseEvent e(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }
};

} // namespace

TEST_F(PhaseWindowTest, OpensWithAxesAndTheCurve) {
    load(3, 1024, 1000);
    auto& c = cs();
    c.ws.PhRefOn = -1;
    frmFasa* w = LoadPhase();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(c.ws.PhOpen, -1);
    EXPECT_EQ(c.ws.ActiveView, View::Phase);
    EXPECT_EQ(c.ws.PhRefOn, 0);   // opening switches the references off
    EXPECT_EQ(toolbarCalls, 1);
    EXPECT_EQ(w->layout().PlotW, 692);
    EXPECT_EQ(w->layout().HalfH, 258);
    EXPECT_EQ(w->decimation().PointStep, 1);
    EXPECT_EQ(w->lblY(0)->text(), "180");
    EXPECT_EQ(w->lblY(8)->text(), "-180");
    EXPECT_EQ(w->lblX(1)->text(), "50.0");
    EXPECT_EQ(w->lblSX()->text(), "50Hz/div");
    EXPECT_FALSE(w->lblX(0)->isVisible());
    EXPECT_EQ(w->txtText(), "Phase (degrees)");
    const auto curve = expectedCurve(w);
    EXPECT_EQ(w->PhasePts(), curve);
    ASSERT_EQ(curve.size(), 512u);
    EXPECT_GT(expectOnly(w, curve, kLine), 1000);

    // The next trace replaces the curve: the old one is drawn over in the back colour.
    c.ct.TracePos = 1 + 1024 * 4;
    ASSERT_TRUE(Recompute(StepKind::None));
    w->Draw_s();
    ASSERT_NE(w->PhasePts(), curve);
    expectOnly(w, expectedCurve(w), kLine);
}

TEST_F(PhaseWindowTest, ANewDataSetRedrawsGridAndLabelsWithoutAGhost) {
    load(3, 1024, 1000);
    frmFasa* w = LoadPhase();
    ASSERT_NE(w, nullptr);
    const auto old = w->PhasePts();
    // A new data set: four times the rate, a quarter of the samples.
    load(2, 256, 4000);
    w->UpdateFasa();
    EXPECT_EQ(w->lblX(1)->text().toStdString(), "0.2");
    EXPECT_EQ(w->lblSX()->text().toStdString(), "0.2 kHz/div");
    EXPECT_EQ(w->decimation().PointStep, 1);
    const auto curve = expectedCurve(w);
    ASSERT_EQ(curve.size(), 128u);
    ASSERT_NE(curve, old);
    expectOnly(w, curve, kLine);
}

TEST_F(PhaseWindowTest, CrosshairFollowsTheLeftButton) {
    load(2, 1024, 1000);
    frmFasa* w = LoadPhase();
    ASSERT_NE(w, nullptr);
    QWidget* plot = w->picF();
    const QImage before = w->picF()->image();
    // The plot's border is 2 pixels: plot point (346, 129) is widget point (348, 131).
    mouse(plot, QEvent::MouseButtonPress, QPointF(348, 131), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(w->lblHz()->isVisibleTo(w));
    EXPECT_EQ(w->lblHz()->text(), "250 Hz");
    EXPECT_EQ(w->lblDeg()->text().toStdString(), MouseDeg(516, 129));
    EXPECT_EQ(w->lblHz()->x() + w->lblHz()->width(), 56 + 692);
    EXPECT_EQ(w->lblDeg()->x() + w->lblDeg()->width(), w->lblHz()->x() - 5);
    EXPECT_EQ(w->lblHz()->y() + w->lblHz()->height(), 40);
    EXPECT_TRUE(w->crosshair()->lineVisible(0));
    EXPECT_EQ(w->crosshair()->line(0), QLine(346, 0, 346, 516));
    EXPECT_EQ(w->crosshair()->line(1), QLine(0, 129, 692, 129));
    // Dragging on: the readouts follow; with another button held as well they stay.
    mouse(plot, QEvent::MouseMove, QPointF(2 + 692, 2), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w->lblHz()->text(), "500 Hz");
    EXPECT_EQ(w->lblDeg()->text(), "180  degrees");
    mouse(plot, QEvent::MouseMove, QPointF(100, 100), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(w->lblHz()->text(), "500 Hz");
    mouse(plot, QEvent::MouseButtonRelease, QPointF(100, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w->lblHz()->isVisibleTo(w));
    EXPECT_FALSE(w->lblDeg()->isVisibleTo(w));
    EXPECT_FALSE(w->crosshair()->lineVisible(0));
    EXPECT_FALSE(w->crosshair()->lineVisible(1));
    // A right-button press shows nothing; the plot's image never changed.
    mouse(plot, QEvent::MouseButtonPress, QPointF(50, 50), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(w->lblHz()->isVisibleTo(w));
    EXPECT_EQ(w->picF()->image(), before);
}

TEST_F(PhaseWindowTest, ReferenceSlotsDrawInTheirColoursAndEmptySlotsAreSkipped) {
    load(2, 1024, 1000);
    frmFasa* w = LoadPhase();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    // Slot 1 on without values; slot 2 holds the current curve taken at half the range.
    c.ws.PhRefOn = c.ws.Ph1On = c.ws.Ph2On = -1;
    c.ws.Ph1Count = 0;
    c.ws.Ph2Count = c.sp.PhaseCount;
    c.ws.Ph2MaxFreq = c.sp.MaxFreq / 2;
    c.ws.Ph2Data = c.sp.SpPhase;
    c.st.Ph2Color = "16711935";   // magenta
    w->DrawGrid();
    w->Draw_s();
    EXPECT_TRUE(w->RefPts(1).empty());
    ASSERT_EQ(w->RefPts(2).size(), size_t(c.sp.PhaseCount));
    EXPECT_EQ(w->RefPts(2).back().x, 345);   // nearest(510 * 346 / 512)
    EXPECT_GT(expectOnly(w, w->RefPts(2), 0xFF00FF), 500);
    // Switched off and the grid redrawn: the reference is gone.
    c.ws.PhRefOn = 0;
    w->DrawGrid();
    w->Draw_s();
    EXPECT_EQ(expectOnly(w, {}, 0xFF00FF), 0);
}

TEST_F(PhaseWindowTest, TooSmallWindowDrawsNothingAndRecovers) {
    load(2, 1024, 1000);
    frmFasa* w = LoadPhase();
    ASSERT_NE(w, nullptr);
    for (QSize s : {QSize(112, 600), QSize(600, 131), QSize(20, 20)}) {
        w->resize(s);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->layout().PlotW, 692) << s.width() << "x" << s.height();
    }
    w->resize(113, 132);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->layout().PlotW, 1);
    EXPECT_EQ(w->layout().HalfH, 1);
    EXPECT_EQ(w->PhasePts().size(), 1u);   // 512 bins on one column: one point
    w->resize(804, 646);
    QCoreApplication::processEvents();
    expectOnly(w, expectedCurve(w), kLine);
}
