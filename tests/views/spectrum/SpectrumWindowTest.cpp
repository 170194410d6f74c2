// The Spectrum window on a generated data set: opening with the first spectrum, grid and
// curve on the canvas, erase-by-redraw when the trace changes, bars, the logarithmic and the
// percent axes, the peak readout, and windows too small to lay out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/Notices.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "support/ViewCanvas.h"
#include "views/common/LabelDrag.h"
#include "views/common/Raster.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumWindow.h"

using namespace tq;
using namespace tq::spectrum;

namespace {

constexpr QRgb kLine = 0x00FF00;   // 65280
constexpr QRgb kGrid = 0x808080;   // 8421504
constexpr QRgb kBack = 0x000000;

class SpectrumWindowTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::optional<std::string> peak;   // the last peak readout reported
    Answer peakFound;

    void SetUp() override {
        workFile().close();
        peakFound = notices().PeakFound.answer([this](const std::string& readout) { peak = readout; });
    }
    void TearDown() override {
        if (frmFFT_A* w = spectrumWindow()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // Trace t holds a sine of amplitude 0.5 at bin 20 + 10·t.
    void load(int traces, int n, double rate = 1000.0) {
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), traces, n, rate, test::sineAtBins(n)));
    }

    // The first spectrum after start-up opens and lays out the window.
    frmFFT_A* open() {
        EXPECT_TRUE(ComputeSpectrum());
        frmFFT_A* w = spectrumWindow();
        EXPECT_NE(w, nullptr);
        return w;
    }

    static QRgb at(frmFFT_A* w, int x, int y) { return w->picFFT()->pixel(x, y); }

    // The plot's pixels of the curve colour are exactly those of the polyline (or bars) just
    // drawn: the previous curve is gone and nothing else has that colour.
    static void expectOnlyCurrentCurve(frmFFT_A* w, const std::vector<views::IPoint>& curve,
                                       const std::vector<Seg>& bars = {}) {
        EXPECT_GT(test::expectOnlyPixelsOf(w->picFFT()->image(), kLine,
                                           [&](QImage& e) {
                                               views::rasterPolyline(e, curve, kLine);
                                               for (const Seg& s : bars)
                                                   views::rasterLine(e, s.x1, s.y1, s.x2, s.y2, kLine);
                                           }),
                  100);
    }

    // Grid lines in the grid colour wherever the curve does not cross them.
    static void expectGrid(frmFFT_A* w, bool logAxis) {
        const auto& xg = w->XGrid();
        size_t nx = logAxis ? xg.size() : xg.size() - 1;
        int seen = 0;
        for (size_t i = 0; i < nx; ++i) {
            if (xg[i] >= w->picFFT()->innerWidth()) continue;
            for (int y = 0; y < w->picFFT()->innerHeight(); ++y) {
                QRgb p = at(w, xg[i], y);
                ASSERT_TRUE(p == kGrid || p == kLine) << "column " << xg[i] << " row " << y;
                seen += p == kGrid;
            }
        }
        for (size_t i = 1; i < w->YGrid().size(); ++i)
            if (w->YGrid()[i] < w->picFFT()->innerHeight())
                for (int x = 0; x < w->picFFT()->innerWidth(); ++x) {
                    QRgb p = at(w, x, w->YGrid()[i]);
                    ASSERT_TRUE(p == kGrid || p == kLine) << "row " << w->YGrid()[i];
                }
        EXPECT_GT(seen, 0);
    }

    static std::vector<views::IPoint> expectedLine(frmFFT_A* w, bool logAxis) {
        auto& c = cs();
        CurveInput in;
        in.amp = &c.sp.DrawAmp;
        in.logx = &c.sp.DrawLogX;
        in.DrawCount = c.sp.DrawCount;
        in.logAxis = logAxis;
        in.yLinear = c.st.YLinear == -1;
        in.XStepLin = w->scales().XStepLin;
        in.XPerDecade = w->scales().XPerDecade;
        in.YPerUnitPct = w->scales().YPerUnitPct;
        in.TopdB = c.sp.TopdB;
        in.PlotHeight = w->layout().PlotHeight;
        in.PlotRange = c.st.PlotRange;
        std::vector<views::IPoint> r;
        for (Pt p : LinePoints(in)) r.push_back({p.x, p.y});
        return r;
    }
};

} // namespace

TEST_F(SpectrumWindowTest, FirstSpectrumOpensTheWindowWithGridCurveAndReadout) {
    load(8, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    EXPECT_EQ(c.ws.SpOpen, -1);
    EXPECT_EQ(c.ws.ActiveView, View::Spectrum);
    EXPECT_EQ(c.ws.ResizeDone, -1);
    EXPECT_EQ(w->layout().PlotWidth, 716);
    EXPECT_EQ(c.sp.DrawPoints, 358);
    EXPECT_EQ(w->CurvePoints().size(), size_t(c.sp.DrawCount));
    EXPECT_EQ(w->CurvePoints(), expectedLine(w, false));
    expectOnlyCurrentCurve(w, w->CurvePoints());
    expectGrid(w, false);
    // Peak of trace 0: bin 20 of 1024 at 1000 Hz, amplitude 0.5 (-6 dB).
    EXPECT_EQ(peak, "Peak: -6.0 dBFS 19.53Hz");
    EXPECT_EQ(w->lblAbout()->text().toStdString(), "Peak: 19.53Hz");
    EXPECT_EQ(w->txtText(), "20 dBFS/Div");
    EXPECT_EQ(w->lblSX()->text().toStdString(), "50Hz/div");
    EXPECT_EQ(w->lblY(0)->text().toStdString(), "0");
    EXPECT_EQ(w->HS()->maximum(), 7);
    // The caption box shows the rotated caption (dark blue on white).
    bool ink = false;
    const QImage& cap = w->picText()->image();
    for (int y = 0; y < cap.height() && !ink; ++y)
        for (int x = 0; x < cap.width(); ++x) ink |= cap.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
}

TEST_F(SpectrumWindowTest, ScrollBarStepsTracesAndErasesTheOldCurve) {
    load(8, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto old = w->CurvePoints();
    w->HS()->setValue(3);
    auto& c = cs();
    EXPECT_EQ(c.ct.CurTrace, 3);
    EXPECT_EQ(c.ct.TracePos, 1 + 3 * 1024 * 4);
    EXPECT_NEAR(c.sp.PeakFreq, 50 * 1000.0 / 1024, 1e-3);
    EXPECT_EQ(peak, "Peak: -6.0 dBFS 48.83Hz");
    ASSERT_NE(w->CurvePoints(), old);
    EXPECT_EQ(w->CurvePoints(), expectedLine(w, false));
    expectOnlyCurrentCurve(w, w->CurvePoints());
    expectGrid(w, false);

    // A player frame: the bar follows without a step of its own.
    c.ct.CurTrace = 99;   // above the bar's maximum: DrawTimer lowers it
    w->DrawTimer();
    EXPECT_EQ(c.ct.CurTrace, 7);
    EXPECT_EQ(w->HS()->value(), 7);
    EXPECT_EQ(c.ct.TracePos, 1 + 3 * 1024 * 4);
}

TEST_F(SpectrumWindowTest, PeakHoldPausesOnBackwardMoveAndResumesForward) {
    load(8, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    w->HS()->setValue(4);
    c.st.ModeFFT = FftMode::PeakHold;
    w->HS()->setValue(2);
    EXPECT_EQ(c.st.ModeFFT, FftMode::SingleTrace);
    EXPECT_EQ(c.ws.PeakHoldPaused, -1);
    for (float v : c.sp.PeakHold) ASSERT_EQ(v, 0.0f);
    w->HS()->setValue(3);
    EXPECT_EQ(c.st.ModeFFT, FftMode::PeakHold);
}

TEST_F(SpectrumWindowTest, AxesAndCurveStyleSwitchRedrawCorrectly) {
    load(4, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();

    c.st.AS_Bar = CurveStyle::Bar;
    w->FromSettings();
    EXPECT_TRUE(w->CurvePoints().empty());
    {
        CurveInput in;
        in.amp = &c.sp.DrawAmp;
        in.DrawCount = c.sp.DrawCount;
        in.XStepLin = w->scales().XStepLin;
        in.TopdB = c.sp.TopdB;
        in.PlotHeight = w->layout().PlotHeight;
        in.PlotRange = c.st.PlotRange;
        expectOnlyCurrentCurve(w, {}, BarSegments(in));
    }
    expectGrid(w, false);

    c.st.AS_Bar = CurveStyle::Line;
    c.st.DrSet = FreqAxis::Log;
    w->FromSettings();
    EXPECT_EQ(w->lblSX()->text().toStdString(), "Frequency Hz");
    EXPECT_EQ(w->CurvePoints(), expectedLine(w, true));
    expectOnlyCurrentCurve(w, w->CurvePoints());
    expectGrid(w, true);

    c.st.DrSet = FreqAxis::Linear;
    c.st.YLinear = -1;
    w->FromSettings();
    EXPECT_EQ(w->txtText(), "Percent Full Scale (%)");
    EXPECT_EQ(w->lblY(0)->text().toStdString(), "100");
    EXPECT_EQ(w->CurvePoints(), expectedLine(w, false));
    expectOnlyCurrentCurve(w, w->CurvePoints());

    c.st.YLinear = 0;
    c.st.ShowdBFS = 0;
    w->FromSettings();
    EXPECT_FLOAT_EQ(c.sp.TopdB, float(c.sp.PeakdB));
    EXPECT_EQ(w->txtText(), "20 dBc/Div");
    EXPECT_EQ(peak, "Peak: 0 dBc 19.53Hz");

    // Grid off: the lines are painted in the back colour.
    c.st.FFT_ShowGrid = 0;
    w->Draw_s();
    for (int y = 0; y < w->picFFT()->innerHeight(); ++y)
        ASSERT_NE(at(w, w->XGrid()[0], y), kGrid);
}

TEST_F(SpectrumWindowTest, EveryTransformLengthAndDegenerateScales) {
    for (int n : {2, 4, 510, 1024, 65536}) {
        SCOPED_TRACE(n);
        load(2, n);
        cs().ws.ResizeDone = 0;
        frmFFT_A* w = open();
        ASSERT_NE(w, nullptr);
        for (int drSet : {1, 2}) {
            cs().st.DrSet = static_cast<FreqAxis>(drSet);
            cs().st.PlotRange = 0;
            cs().st.Offset_Lin = 0;
            for (int yl : {0, -1}) {
                cs().st.YLinear = int16_t(yl);
                for (int bar : {0, 1}) {
                    cs().st.AS_Bar = static_cast<CurveStyle>(bar);
                    w->FromSettings();
                }
            }
        }
        cs().st.PlotRange = 150;
        cs().st.Offset_Lin = 100;
        cs().st.DrSet = FreqAxis::Linear;
        cs().st.YLinear = 0;
        cs().st.AS_Bar = CurveStyle::Line;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(spectrumWindow(), nullptr);
        workFile().close();
    }
}

// The window makes an axis label when it first shows it or is asked for it. Whenever it is
// made, a label reads the same: its text, place and whether it shows, through layouts, axis
// changes and resizes, labels hidden before they were ever made included. The same steps run
// twice: reading every label at every step, and reading them only at the end.
TEST_F(SpectrumWindowTest, AxisLabelsReadTheSameWhenMadeLate) {
    load(4, 1024);
    struct Label {
        std::string text;
        QRect place;
        bool shown;
        bool operator==(const Label&) const = default;
    };
    const auto labels = [](frmFFT_A* w) {
        std::vector<Label> all;
        for (int i = 0; i < kXLabels + kYLabels; ++i) {
            QLabel* l = i < kXLabels ? w->lblX(i) : w->lblY(i - kXLabels);
            all.push_back({l->text().toStdString(), l->geometry(), l->isVisibleTo(w)});
        }
        return all;
    };
    const std::function<void(frmFFT_A*)> steps[] = {
        [](frmFFT_A*) {},
        [](frmFFT_A* w) { cs().st.YLinear = -1; w->FromSettings(); },
        [](frmFFT_A* w) { cs().st.DrSet = FreqAxis::Log; w->FromSettings(); },
        [](frmFFT_A* w) { w->resize(500, 300); },
        [](frmFFT_A* w) { cs().st.YLinear = 0; cs().st.DrSet = FreqAxis::Linear; w->FromSettings(); },
        [](frmFFT_A* w) { w->resize(828, 616); },
        [](frmFFT_A* w) { cs().st.DrSet = FreqAxis::Log; w->FromSettings(); },
    };
    std::vector<std::vector<Label>> early;
    for (bool readEveryStep : {true, false}) {
        SCOPED_TRACE(readEveryStep ? "every label read at every step" : "read at the end");
        cs().st.YLinear = 0;
        cs().st.DrSet = FreqAxis::Linear;
        cs().ws.ResizeDone = kFalse;
        frmFFT_A* w = open();
        ASSERT_NE(w, nullptr);
        for (size_t k = 0; k < std::size(steps); ++k) {
            steps[k](w);
            if (readEveryStep) {
                early.push_back(labels(w));
                continue;
            }
            // The second pass reads one label in seven at each step, the rest only at the end.
            if (k + 1 < std::size(steps)) {
                for (int i = static_cast<int>(k); i < kXLabels; i += 7) (void)w->lblX(i);
                continue;
            }
            EXPECT_EQ(labels(w), early.back());
        }
        if (readEveryStep) {
            EXPECT_NE(early.front(), early.back()) << "the steps change the axes";
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(SpectrumWindowTest, TooSmallWindowDrawsNothingAndRecoversWhenEnlarged) {
    load(2, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    // A minimised window keeps its size, which leaves no room for a plot.
    w->setWindowState(Qt::WindowMinimized);
    w->resize(60, 60);
    EXPECT_EQ(cs().ws.ResizeDone, 0);
    EXPECT_FALSE(w->layout().usable());
    w->Draw_s();  // nothing to draw on: no crash
    w->setWindowState(Qt::WindowNoState);
    w->resize(828, 616);
    EXPECT_EQ(cs().ws.ResizeDone, -1);
    EXPECT_EQ(w->layout().PlotWidth, 716);
    expectOnlyCurrentCurve(w, w->CurvePoints());
}

TEST_F(SpectrumWindowTest, LoadingBringsTheTraceIntoTheBarsRange) {
    struct Case { int traces; int32_t cur, want; bool enabled; };
    for (Case k : {Case{8, 20, 7, true}, Case{8, 3, 3, true}, Case{1, 0, 0, false}}) {
        load(k.traces, 1024);
        cs().ct.CurTrace = k.cur;
        frmFFT_A* w = LoadSpectrum();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(cs().ct.CurTrace, k.want) << k.traces << " " << k.cur;
        EXPECT_EQ(w->HS()->value(), k.want);
        EXPECT_EQ(w->HS()->isEnabled(), k.enabled) << k.traces;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }
}

TEST_F(SpectrumWindowTest, WithDownSamplingALayoutLeavesThePeakReadoutToTheNextTrace) {
    load(4, 1024);
    cs().st.DrSet = FreqAxis::Log;  // the logarithmic renderer writes no readout of its own
    cs().st.DSOn = 1;
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    peak.reset();
    w->lblAbout()->clear();
    w->resize(900, 650);
    EXPECT_EQ(cs().ws.ResizeDone, -1);
    EXPECT_FALSE(peak.has_value());
    EXPECT_TRUE(w->lblAbout()->text().isEmpty());
    w->HS()->setValue(1);  // trace 1 peaks at bin 30: 29.297 Hz
    EXPECT_EQ(peak, "Peak: -6.0 dBFS 29.3Hz");
    EXPECT_EQ(w->lblAbout()->text().toStdString(), "Peak: 29.3Hz");
}

TEST_F(SpectrumWindowTest, BytePositionsBeyondTwoGigabytes) {
    load(2, 65536);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    c.ct.ScrollMax = 9000;
    w->HS()->setMaximum(9000);
    w->HS()->setValue(9000);
    EXPECT_EQ(c.ct.TracePos, int64_t(9000) * 65536 * 4 + 1);
    EXPECT_GT(c.ct.TracePos, int64_t(INT32_MAX));
}

TEST_F(SpectrumWindowTest, ClosingKeepsTheLayoutFlagSoLaterSpectraDoNotReopen) {
    load(4, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    cs().sp.SpanMode = -1;
    cs().sp.RefOn = -1;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(spectrumWindow(), nullptr);
    EXPECT_EQ(cs().ws.SpOpen, 0);
    EXPECT_EQ(cs().sp.SpanMode, 0);
    EXPECT_EQ(cs().sp.RefOn, 0);
    cs().ct.TracePos = 1 + 4096;
    EXPECT_TRUE(ComputeSpectrum());
    EXPECT_EQ(spectrumWindow(), nullptr);
}

// The layout raises the top of the dB scale over the peak once after a load: whether it
// raises it shows whether a layout ran.
TEST_F(SpectrumWindowTest, LaterSpectraLayTheWindowOutOnlyWhenALayoutIsDue) {
    load(4, 1024);
    ASSERT_NE(open(), nullptr);
    auto& c = cs();
    c.st.Offset_Log = -100;
    c.ws.FirstResize = -1;
    EXPECT_TRUE(ComputeSpectrum());
    EXPECT_EQ(c.st.Offset_Log, -100);
    c.ws.ResizeDone = 0;
    EXPECT_TRUE(ComputeSpectrum());
    EXPECT_EQ(c.st.Offset_Log, -4); // CLng(-6.02 + 2)
    EXPECT_EQ(c.ws.ResizeDone, -1);
}

TEST_F(SpectrumWindowTest, StackedModeKeepsEveryCurveUntilTheNextClear) {
    load(4, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    c.st.ModeFFT = FftMode::Stacked;
    // Peaks at bins 20, 30, 40: each curve's peak column keeps curve pixels near the top.
    auto peakColumnInk = [&](int bin) {
        int x = int(std::lround(w->scales().XStepLin * (bin / c.sp.DrawStep)));
        int n = 0;
        for (int y = 0; y < 80; ++y) n += at(w, x, y) == kLine;
        return n;
    };
    w->HS()->setValue(1);
    w->HS()->setValue(2);
    EXPECT_GT(peakColumnInk(20), 0);
    EXPECT_GT(peakColumnInk(30), 0);
    EXPECT_GT(peakColumnInk(40), 0);
    w->FromSettings();  // a settings refresh clears the stack
    EXPECT_EQ(peakColumnInk(20), 0);
    EXPECT_GT(peakColumnInk(40), 0);
}

TEST_F(SpectrumWindowTest, SpanViewSpreadsTheSpanListOverThePlot) {
    load(2, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    c.sp.SpanMode = -1;
    c.sp.SpanStart = 10;
    c.sp.SpanEnd = 30;
    c.sp.SpanWidth = 20;
    c.sp.SpanBinStart = 10;
    c.sp.SpanBinEnd = 31;
    SamToWidth();
    w->DrawGrid();
    w->Draw_s();
    EXPECT_EQ(w->lblX(1)->text().toStdString(), "12.00");
    EXPECT_EQ(w->lblSX()->text().toStdString(), "2.00Hz/Div");
    ASSERT_EQ(w->CurvePoints().size(), size_t(c.sp.SpanDrawCount));
    EXPECT_EQ(w->CurvePoints().front().x, 0);
    EXPECT_EQ(w->CurvePoints().back().x, w->layout().PlotWidth);
    expectOnlyCurrentCurve(w, w->CurvePoints());
}

TEST_F(SpectrumWindowTest, ScreenTextLabelsDragWithinThePlot) {
    load(2, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    QLabel* l = w->lblSText(2);
    l->setText("note");
    l->adjustSize();
    l->move(100, 100);
    l->show();
    auto* d = w->dragger();
    const QPoint grab = l->mapToGlobal(QPoint(3, 3));
    // A drop without any movement puts the label back where it was.
    d->begin(l, grab);
    EXPECT_TRUE(d->dragging());
    d->drop();
    EXPECT_EQ(l->pos(), QPoint(100, 100));
    // Far right and far down: the label stops inside the plot and keeps its size.
    const QSize size = l->size();
    d->begin(l, grab);
    d->move(grab + QPoint(5000, 5000), Qt::LeftButton);
    d->drop();
    EXPECT_EQ(l->size(), size);
    EXPECT_EQ(l->x() + l->width(), w->picFFT()->innerWidth());
    EXPECT_NEAR(l->y() + l->height(), w->picFFT()->height() - l->height() / 2.0 - 2, 1.0);
    // Another button held as well moves nothing.
    const QPoint before = l->pos();
    d->begin(l, l->mapToGlobal(QPoint(3, 3)));
    d->move(grab - QPoint(5000, 5000), Qt::LeftButton | Qt::RightButton);
    d->drop();
    EXPECT_EQ(l->pos(), before);
}

TEST_F(SpectrumWindowTest, RefreshAfterNewDataAndSnapshot) {
    load(6, 1024);
    frmFFT_A* w = open();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    w->HS()->setValue(4);
    c.st.PlotRange = 50;
    w->UpdateFFT_A();
    EXPECT_EQ(w->HS()->value(), 0);
    EXPECT_EQ(c.ct.CurTrace, 0);
    EXPECT_EQ(w->lblY(1)->text().toStdString(), "-10");
    EXPECT_EQ(w->txtText(), "10 dBFS/Div");
    EXPECT_DOUBLE_EQ(c.ws.GPREdgeOffset, 1000.0 / 512);
    // Average mode: the range follows the groups and the bar goes back to 0.
    w->HS()->setValue(3);
    c.st.ModeFFT = FftMode::Average;
    c.st.AverVal = 2;
    w->HSMaxCh();
    EXPECT_EQ(w->HS()->maximum(), c.ct.ScrollMax);
    EXPECT_EQ(w->HS()->value(), 0);
    c.st.ModeFFT = FftMode::SingleTrace;

    c.st.FFT_BackColor = "255";
    w->Invert();
    EXPECT_EQ(c.ws.InvColor, "16776960");
    c.st.FFT_BackColor = "red";
    w->Invert();
    EXPECT_EQ(c.ws.InvColor, "16776960");

    EXPECT_EQ(tq::views::PrintNu(w).size(), w->size());
}
