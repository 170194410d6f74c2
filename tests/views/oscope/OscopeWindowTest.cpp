// The O-scope window on a generated data set: opening with its axes, grid and trace on the
// canvas, erase-by-redraw when the trace changes, the amplitude readouts, degenerate plots,
// rates and ranges, closing, and dragging a cursor line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>
#include <map>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "support/ViewCanvas.h"
#include "views/common/LabelDrag.h"
#include "views/common/Raster.h"
#include "views/oscope/OscopeWindow.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::oscope;

namespace {

constexpr QRgb kLine = 0x00FF00;   // 65280
constexpr QRgb kGrid = 0x808080;   // 8421504

class OscopeWindowTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::vector<std::string> calls;   // what the window told the main window
    Answer activated, closed;

    void SetUp() override {
        workFile().close();
        activated = notices().ViewActivated.answer([this](View v) {
            calls.push_back("ViewActivated " + std::to_string(code(v)) + " " + std::to_string(code(cs().ws.ActiveView)));
        });
        closed = notices().ViewClosed.answer([this](View v) { calls.push_back("ViewClosed " + std::to_string(code(v))); });
        cs().ds.ShowVertical = VerticalUnit::Volt;
        cs().ds.Reference = 8;
        // The Spectrum window has had its first layout and was closed: computing a trace does
        // not open it again.
        cs().ws.ResizeDone = -1;
    }
    void TearDown() override {
        if (frmTime* w = oscopeWindow()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // Trace t: a sine of amplitude 0.5 with 4 + t cycles; `negative` makes trace 1 lie
    // wholly below zero (-0.2 .. -0.5).
    void load(int traces, int n, double rate = 1000.0, bool negative = false) {
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), traces, n, rate, [=](int t, int i) {
            if (negative && t == 1) return -0.2f - 0.075f * static_cast<float>(i % 5);
            return static_cast<float>(0.5 * std::sin(2 * M_PI * (4 + t) * i / double(n)));
        }));
        ASSERT_TRUE(Recompute(StepKind::None));
    }

    static std::vector<views::IPoint> expectedTrace(frmTime* w) {
        const auto& c = cs();
        TraceInput in{&c.sp.TimeData, c.ds.Sp_Samples, w->layout().MidY,
                      YPixOf(w->layout().GraphH, c.ds.VertRange), c.ws.Flipped != 0};
        return TracePoints(in, w->decimation().DecStep, w->decimation().XStep);
    }

    // The plot's pixels of the trace colour are exactly those of the trace just drawn.
    static void expectOnlyTrace(frmTime* w, const std::vector<views::IPoint>& trace) {
        EXPECT_GT(test::expectOnlyPixelsOf(w->picGraph()->image(), kLine,
                                           [&](QImage& e) { views::rasterPolyline(e, trace, kLine); }),
                  300);
    }
};

} // namespace

TEST_F(OscopeWindowTest, OpensWithAxesGridAndTheTrace) {
    load(4, 1024);
    frmTime* w = LoadOscope();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    EXPECT_EQ(c.ws.OsOpen, -1);
    EXPECT_EQ(c.ws.ActiveView, View::Oscope);
    EXPECT_EQ(calls.front(), "ViewActivated 1 1");
    EXPECT_EQ(w->layout().GraphW, 692);
    EXPECT_EQ(w->layout().GraphH, 516);
    EXPECT_EQ(w->decimation().DecStep, 1);
    // Volts: 8 V over 8 divisions.
    EXPECT_EQ(w->txtText(), "1 Volt /Div");
    EXPECT_EQ(w->lblText(), "Volt");
    EXPECT_EQ(w->lblY(0)->text(), "4.00");
    EXPECT_EQ(w->lblY(8)->text(), "-4.00");
    EXPECT_EQ(c.st.RefDel, 1);
    EXPECT_FLOAT_EQ(w->VoltFactor(), 4);
    // 1024 samples at 1 kHz: 102.4 ms per division.
    EXPECT_EQ(w->Label1()->text(), "102.4ms/div");
    EXPECT_EQ(w->lblX(3)->text(), "307.2");
    EXPECT_TRUE(w->lblX(5)->isVisible());
    EXPECT_FALSE(w->lblX(0)->isVisible());
    EXPECT_EQ(c.ws.TimeRange, "1024 ms");
    EXPECT_DOUBLE_EQ(c.ws.TimeSpan, double(0.1024f) * 10);   // ten divisions of a single-precision one
    EXPECT_EQ(w->HS()->maximum(), 3);

    // The trace: samples 0 .. 1022; the polyline leaves out its last pixel.
    const auto trace = expectedTrace(w);
    EXPECT_EQ(w->TracePts(), trace);
    ASSERT_EQ(trace.size(), 1023u);
    expectOnlyTrace(w, trace);
    const views::IPoint last = trace.back(), before = trace[trace.size() - 2];
    ASSERT_NE(last.y, before.y);
    EXPECT_NE(w->picGraph()->pixel(last.x, last.y), kLine);
    EXPECT_EQ(w->picGraph()->pixel(before.x, before.y), kLine);
    // A sample of +0.5 lies a quarter of the plot above the middle.
    EXPECT_EQ(w->picGraph()->pixel(64 * 692 / 1024, 258 - 129), kLine);
    // Grid lines wherever the trace does not cross them; the top edge too.
    for (int32_t x : w->grid().GridX)
        for (int y = 0; x < 692 && y < 516; ++y) {
            const QRgb p = w->picGraph()->pixel(x, y);
            ASSERT_TRUE(p == kGrid || p == kLine) << x << "," << y;
        }
    EXPECT_EQ(w->picGraph()->pixel(300, 0), kGrid);

    // Once laid out, the bar steps: the trace it reaches is computed and drawn.
    w->HS()->setValue(1);
    EXPECT_EQ(c.ct.CurTrace, 1);
    EXPECT_EQ(w->TracePts(), expectedTrace(w));
}

TEST_F(OscopeWindowTest, ScrollingErasesTheOldTraceAndThePlayerFrameClampsTheBar) {
    load(4, 1024);
    frmTime* w = LoadOscope();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    const auto first = w->TracePts();
    w->HS()->setValue(2);
    EXPECT_EQ(c.ct.CurTrace, 2);
    EXPECT_EQ(c.ct.TracePos, 1 + 2 * 1024 * 4);
    ASSERT_NE(w->TracePts(), first);
    EXPECT_EQ(w->TracePts(), expectedTrace(w));
    expectOnlyTrace(w, w->TracePts());

    // Forward moves resume a paused Peak-hold; backward ones leave it paused.
    c.ws.PeakHoldPaused = -1;
    w->HS()->setValue(1);
    EXPECT_EQ(c.st.ModeFFT, FftMode::SingleTrace);
    w->HS()->setValue(3);
    EXPECT_EQ(c.st.ModeFFT, FftMode::PeakHold);
    // A move back in Peak-hold suspends it, as a move back of any bar does.
    w->HS()->setValue(2);
    EXPECT_EQ(c.st.ModeFFT, FftMode::SingleTrace);
    EXPECT_EQ(c.ws.PeakHoldPaused, -1);
    c.st.ModeFFT = FftMode::SingleTrace;
    c.ws.PeakHoldPaused = 0;

    // A player frame: the bar follows without a step of its own, the trace computed by the
    // player shows.
    c.ct.CurTrace = 99;
    c.ct.TracePos = 1;
    ASSERT_TRUE(Recompute(StepKind::None));
    w->TimerDraw();
    EXPECT_EQ(w->HS()->value(), 3);
    EXPECT_EQ(c.ct.CurTrace, 99);
    EXPECT_EQ(w->TracePts(), expectedTrace(w));
    expectOnlyTrace(w, w->TracePts());
}

// A screen reader names every axis label by its axis and its text, also after the scale changed.
TEST_F(OscopeWindowTest, AxisLabelsAreNamedByTheirAxis) {
    load(2, 1024, 1000.0, true);
    frmTime* w = LoadOscope();
    ASSERT_NE(w, nullptr);
    const auto check = [w] {
        int named = 0;
        for (int i = 0; i <= 8; ++i) {
            const QLabel* l = w->lblY(i);
            EXPECT_EQ(l->accessibleName(), "Amplitude axis: " + l->text()) << i;
            named += l->isVisibleTo(w) && !l->text().isEmpty();
        }
        for (int i = 0; i <= 10; ++i) {
            const QLabel* l = w->lblX(i);
            EXPECT_EQ(l->accessibleName(), "Time axis: " + l->text()) << i;
            named += l->isVisibleTo(w) && !l->text().isEmpty();
        }
        EXPECT_GE(named, 12);
    };
    check();
    cs().st.RefDel = 0.25f;
    w->CountNewAmp();
    check();
}

TEST_F(OscopeWindowTest, AmplitudeReadoutsFollowTheTraceAndGoWithTheWindow) {
    load(2, 1024, 1000.0, true);
    frmTime* w = LoadOscope();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    c.ws.MaxAOn = c.ws.MinAOn = c.ws.PtPOn = c.ws.AnalysOn = -1;
    w->ProzessingAmp();
    EXPECT_EQ(w->An(0)->text(), "Max.Amp: 2 Volt");
    EXPECT_EQ(w->An(1)->text(), "Min.Amp: -2 Volt");
    EXPECT_EQ(w->An(2)->text(), "Peak_Peak: 4 Volt");
    EXPECT_EQ(w->An(0)->x(), 56);
    EXPECT_NEAR(w->An(0)->y() + w->An(0)->height(), 40 - kHandleSize - 1, 1);   // above the cursor handles
    EXPECT_EQ(w->An(1)->x(), w->An(0)->x() + w->An(0)->width() + 10);
    // Trace 1 lies wholly below zero: its maximum is its own, not 0.
    w->HS()->setValue(1);
    EXPECT_EQ(w->An(0)->text(), "Max.Amp: -0.8 Volt");
    EXPECT_EQ(w->An(1)->text(), "Min.Amp: -2 Volt");
    EXPECT_EQ(w->An(2)->text(), "Peak_Peak: 1.2 Volt");
    // Switching the maximum off moves the minimum to the plot's left edge.
    c.ws.MaxAOn = 0;
    w->ProzessingAmp();
    w->UpdateAnalys();
    EXPECT_FALSE(w->An(0)->isVisibleTo(w));
    EXPECT_EQ(w->An(1)->x(), 56);
    c.ws.MinAOn = c.ws.PtPOn = 0;
    w->UpdateAnalys();
    EXPECT_EQ(c.ws.AnalysOn, 0);

    // Closing clears the readout and cursor flags with the window's own state.
    c.ws.MaxAOn = c.ws.AnalysOn = c.ws.CursorOn = c.ws.Flipped = -1;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(oscopeWindow(), nullptr);
    for (Flag f : {c.ws.OsOpen, c.ws.MaxAOn, c.ws.MinAOn, c.ws.PtPOn, c.ws.AnalysOn, c.ws.CursorOn, c.ws.Flipped})
        EXPECT_EQ(f, 0);
    EXPECT_EQ(calls.back(), "ViewClosed 1");
}

TEST_F(OscopeWindowTest, DegenerateWindowsRatesAndRangesDrawWithoutFault) {
    load(2, 1024);
    frmTime* w = LoadOscope();
    ASSERT_NE(w, nullptr);
    auto& c = cs();
    auto tracePixels = [&] {
        int n = 0;
        const QImage& img = w->picGraph()->image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == kLine;
        return n;
    };
    // A window too small for a plot keeps what it had and draws nothing new.
    for (QSize s : {QSize(100, 100), QSize(112, 131), QSize(113, 132)}) {
        w->resize(s);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w->layout().GraphW, 1);
    EXPECT_EQ(w->layout().GraphH, 2);
    w->resize(804, 646);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->TracePts(), expectedTrace(w));

    // No rate: an axis of zeros.
    for (double rate : {0.0, -5.0}) {
        c.ds.SampleRate = rate;
        w->UpdateTime();
        EXPECT_EQ(w->Label1()->text(), "0s/div");
        EXPECT_EQ(w->lblX(9)->text(), "0.0");
        EXPECT_GT(tracePixels(), 300);
    }
    // No vertical range: the grid without a trace.
    c.ds.VertRange = 0;
    w->UpdateTime();
    EXPECT_EQ(tracePixels(), 0);
    EXPECT_TRUE(w->TracePts().empty());
    EXPECT_EQ(w->picGraph()->pixel(300, 0), kGrid);
    // Flipped: a positive sample below the middle.
    c.ds.VertRange = 1;
    c.ws.Flipped = -1;
    w->Draw();
    EXPECT_EQ(w->picGraph()->pixel(64 * 692 / 1024, 258 + 129), kLine);
    expectOnlyTrace(w, expectedTrace(w));
}

TEST_F(OscopeWindowTest, CursorLineDragsSidewaysAndReadsWhereItCrossesTheTrace) {
    load(2, 1024);
    frmTime* w = LoadOscope();
    ASSERT_NE(w, nullptr);
    QWidget* line = w->cursors().picK(0);
    QWidget* handle = w->cursors().lblK(0);
    line->move(100, 0);
    line->show();
    handle->show();
    EXPECT_EQ(line->height(), 516);

    auto press = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &e);
    };
    auto release = [&] {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    const QPoint grab = handle->mapToGlobal(QPoint(3, 3));
    press(grab);
    ASSERT_TRUE(w->dragger()->dragging());
    EXPECT_EQ(cs().ws.TextIndex, 0);
    w->dragger()->move(grab + QPoint(150, 77), Qt::LeftButton);
    release();
    EXPECT_FALSE(w->dragger()->dragging());
    EXPECT_EQ(line->pos(), QPoint(250, 0));   // sideways only
    // The trace's value at the cursor's time t (ms, one sample a ms), on the line between the
    // two samples around it: the readout in volts and the row of the crossing tick.
    auto sample = [](int i) { return 0.5 * std::sin(2 * M_PI * 4 * i / 1024.0); };
    auto valueAt = [&](double t) {
        const int i = static_cast<int>(t);
        return sample(i) + (sample(i + 1) - sample(i)) * (t - i);
    };
    auto rowAt = [&](double t) { return static_cast<int>(std::lround(w->layout().MidY - valueAt(t) * w->YPix())); };
    const double t1 = 250 * 1024.0 / 692;   // 250 of 692 columns of 1024 ms
    EXPECT_EQ(w->cursors().KursorX(), 250);
    EXPECT_EQ(w->cursors().KursorY(), rowAt(t1));
    EXPECT_EQ(w->cursors().lnKG(0)->pos(), QPoint(242, rowAt(t1)));
    EXPECT_TRUE(w->cursors().lnKG(0)->isVisibleTo(w));
    EXPECT_EQ(handle->pos(), QPoint(250 + 56 - 6, 40 - 16));
    EXPECT_FLOAT_EQ(w->cursors().storedTime(0), static_cast<float>(t1));
    EXPECT_EQ(w->cursors().lblMarker1(0)->text().toStdString(),
              "V1 = " + FormatNum(valueAt(t1) * w->VoltFactor(), "0.00") + " Volt ; t1 = 369.94 ms");
    EXPECT_TRUE(w->cursors().lblMarker1(2)->text().startsWith("dV =  "));

    // Far right: the line stops on the plot's last column, and reads the samples there whatever
    // the plot shows.
    press(handle->mapToGlobal(QPoint(3, 3)));
    w->dragger()->move(handle->mapToGlobal(QPoint(3, 3)) + QPoint(5000, 0), Qt::LeftButton);
    w->picGraph()->setBackColor(0);
    release();
    EXPECT_EQ(line->x(), 691);
    EXPECT_EQ(w->cursors().KursorY(), rowAt(691 * 1024.0 / 692));

    // Far left: the line stops on the plot's first column.
    press(handle->mapToGlobal(QPoint(3, 3)));
    w->dragger()->move(handle->mapToGlobal(QPoint(3, 3)) - QPoint(5000, 0), Qt::LeftButton);
    release();
    EXPECT_EQ(line->x(), 0);
    EXPECT_TRUE(w->cursors().lblMarker1(0)->text().endsWith(" ; t1 = 0.00 ms"));
    EXPECT_EQ(handle->pos(), QPoint(56 - 6, 40 - 16));
}
