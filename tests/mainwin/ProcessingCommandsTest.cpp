// The processing tools and measurements from the main window: the measurement readouts of the
// Spectrum window on known signals, kept for every trace computed and reset when the window
// closes; the tool dialogs run from their menu entries and buttons, and the check marks and
// pressed buttons that follow them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/MainWindowSession.h"
#include "support/SineWorkFile.h"
#include "views/oscope/GainDialog.h"
#include "views/oscope/OscopeWindow.h"
#include "views/spectrum/AutotuneDialog.h"
#include "views/spectrum/BandFilterDialog.h"
#include "views/spectrum/FilterSelectDialog.h"
#include "views/spectrum/WhiteningDialog.h"
#include "views/spectrum/SpectrumLevelLine.h"
#include "views/spectrum/SpectrumReadoutPanel.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/Waterfalls.h"
#include "mainwin/ProcessingCommands.h"
#include "engine/TraceStep.h"

namespace tq {
namespace {

// Acts on the modal dialog of type D that the next command shows, once it is up. A dialog
// the action leaves open is closed by its close box afterwards.
template <class D>
void onModal(std::function<void(D&)> act) {
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
        if (d->isVisible()) d->close();
    });
}

class ProcessingCommandsTest : public ::testing::Test {
protected:
    test::MainWindowSession session;
    std::unique_ptr<MainWindow>& w = session.w;

    // Two traces of 1024 samples at 1024 Hz (bin width 1 Hz), no window: a sine of amplitude
    // 0.5 at bin 100, its second harmonic 40 dB (trace 0) or 20 dB (trace 1) below it and a
    // tone at bin 5 that stands for the noise, 46.02 dB below the fundamental.
    void load() {
        workFile().close();
        auto sample = [](int t, int i) {
            const double x = 2 * M_PI * i / 1024.0;
            return float(0.5 * std::sin(100 * x) + (t == 0 ? 0.005 : 0.05) * std::sin(200 * x) +
                         0.0025 * std::sin(5 * x));
        };
        ASSERT_TRUE(test::loadWorkFile(session.folder.file("temp.sp"), 2, 1024, 1024, sample));
        ASSERT_TRUE(spectrum::ComputeSpectrum());
        ASSERT_NE(spectrum::spectrumWindow(), nullptr);
    }
    static QLabel* An(int i) { return spectrum::spectrumWindow()->readoutPanel().An(i); }
    static std::string text(int i) { return An(i)->text().toStdString(); }
    void closeSpectrum() {
        spectrum::spectrumWindow()->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ProcessingCommandsTest, MeasurementReadoutsFollowEveryTrace) {
    load();
    auto& sp = cs().sp;
    struct Toggle {
        Menu menu;
        Button button;
        int label;
    };
    const Toggle toggles[] = {{Menu::mnuThd, Button::THD, 1},     {Menu::mnuThdN, Button::THD_N, 5},
                              {Menu::mnuSdr, Button::SFDR, 3},    {Menu::mnuSnd, Button::SINAD, 2},
                              {Menu::mnuSnr, Button::SNR, 0},     {Menu::mnuEnob, Button::ENOB, 4}};
    for (const Toggle& t : toggles) {
        w->runCommand(t.menu);
        EXPECT_TRUE(w->menuChecked(t.menu));
        EXPECT_TRUE(w->tbPressed(t.button));
        EXPECT_TRUE(An(t.label)->isVisible());
    }
    EXPECT_EQ(sp.AnActive, -1);
    const std::vector<std::string> trace0 = {"SNR: 46.02dB  ", "THD: -40dB  ",    "SINAD: 39.03dB  ",
                                             "SFDR: -40dB  ",  "ENOB: 6.19Bits  ", "THD+N: -39.03dB  "};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(text(i), trace0[size_t(i)]);
    // One row at the top of the window from the plot's left edge, in label order.
    const int picLeft = int(std::lround(spectrum::spectrumWindow()->layout().picLeft));
    EXPECT_EQ(An(0)->x(), picLeft);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(An(i)->y(), 0);
        if (i > 0) { EXPECT_EQ(An(i)->x(), An(i - 1)->x() + An(i - 1)->width() + 3); }
    }
    EXPECT_FALSE(An(6)->isVisible());

    // The next trace, from the scroll bar, and back again from anywhere a spectrum is computed.
    spectrum::spectrumWindow()->HS()->setValue(1);
    EXPECT_EQ(text(1), "THD: -20dB  ");
    EXPECT_EQ(text(2), "SINAD: 19.99dB  ");
    cs().ct.TracePos = cs().ct.TraceBase;
    ASSERT_TRUE(Recompute(StepKind::None));
    EXPECT_EQ(text(1), "THD: -40dB  ");
    // THD in percent.
    cs().st.THDdB = 0;
    ASSERT_TRUE(Recompute(StepKind::None));
    EXPECT_EQ(text(1), "THD: 1%  ");

    // The button switches its measurement off; the row closes up.
    w->clickTb(Button::SNR);
    EXPECT_FALSE(w->menuChecked(Menu::mnuSnr));
    EXPECT_FALSE(w->tbPressed(Button::SNR));
    EXPECT_FALSE(An(0)->isVisible());
    EXPECT_EQ(An(1)->x(), picLeft);
    EXPECT_EQ(sp.AnActive, -1);

    // Closing the window switches every measurement off.
    closeSpectrum();
    EXPECT_EQ(sp.AnActive, 0);
    for (const Toggle& t : toggles) {
        EXPECT_FALSE(w->menuChecked(t.menu));
        EXPECT_FALSE(w->menuEnabled(t.menu));
        EXPECT_FALSE(w->tbPressed(t.button));
    }
    EXPECT_EQ(sp.ThdOn, 0);
    w->runCommand(Menu::mnuFFT);
    ASSERT_NE(spectrum::spectrumWindow(), nullptr);
    for (int i = 0; i <= 6; ++i) EXPECT_FALSE(An(i)->isVisible());
}

TEST_F(ProcessingCommandsTest, FilterAndWhiteningMarksFollowTheirDialogs) {
    load();
    auto& sp = cs().sp;
    // The level line is on: the filter's new amplitude range moves it to its level there.
    spectrum::frmFFT_A* s = spectrum::spectrumWindow();
    cs().ws.LevelOn = kTrue;
    cs().ws.LevelDb = -30.0f;
    s->levelLine().VisaDb();
    const int32_t rangeBefore = cs().st.PlotRange;
    onModal<spectrum::dlgBoxFilter>([](spectrum::dlgBoxFilter& d) {
        d.txtHP->setText("50");
        d.txtLP->setText("200");
        d.Apply();
        d.OK();
    });
    w->clickTb(Button::FFTFilter);
    EXPECT_EQ(sp.BoxFilterOn, -1);
    ASSERT_NE(cs().st.PlotRange, rangeBefore);
    const QPoint levelAt = s->levelLine().lbldbS()->pos();
    s->levelLine().VisaDb();
    EXPECT_EQ(s->levelLine().lbldbS()->pos(), levelAt);
    EXPECT_TRUE(w->menuChecked(Menu::mnuBCF));
    EXPECT_TRUE(w->tbPressed(Button::FFTFilter));

    onModal<spectrum::dlgWhite>([](spectrum::dlgWhite& d) {
        d.txtHP->setText("90");
        d.txtLp->setText("110");
        d.OK();
    });
    w->runCommand(Menu::mnuWhite);
    EXPECT_EQ(sp.WhiteOn, -1);
    EXPECT_TRUE(w->menuChecked(Menu::mnuWhite));
    EXPECT_TRUE(w->tbPressed(Button::Whitening));

    // The close box leaves the filter on; Cancel switches it off.
    onModal<spectrum::dlgBoxFilter>([](spectrum::dlgBoxFilter&) {});
    w->runCommand(Menu::mnuBCF);
    EXPECT_TRUE(w->menuChecked(Menu::mnuBCF));
    onModal<spectrum::dlgBoxFilter>([](spectrum::dlgBoxFilter& d) { d.Cancel(); });
    w->runCommand(Menu::mnuBCF);
    EXPECT_EQ(sp.BoxFilterOn, 0);
    EXPECT_FALSE(w->menuChecked(Menu::mnuBCF));
    EXPECT_FALSE(w->tbPressed(Button::FFTFilter));

    // Closing the Spectrum window leaves the whitening on, and its marks with it; a new
    // Spectrum window starts without it.
    closeSpectrum();
    EXPECT_EQ(sp.WhiteOn, -1);
    EXPECT_TRUE(w->menuChecked(Menu::mnuWhite));
    EXPECT_TRUE(w->tbPressed(Button::Whitening));
    w->runCommand(Menu::mnuFFT);
    EXPECT_EQ(sp.WhiteOn, 0);
    EXPECT_FALSE(w->menuChecked(Menu::mnuWhite));
    EXPECT_FALSE(w->tbPressed(Button::Whitening));
}

TEST_F(ProcessingCommandsTest, AutotuneFromMenuAndButton) {
    load();
    auto& sp = cs().sp;
    onModal<spectrum::dlgAutotune>([](spectrum::dlgAutotune& d) {
        d.cmbL->setCurrentIndex(2);
        d.Apply();
        d.OK();
    });
    w->runCommand(Menu::mnuAutotune);
    EXPECT_EQ(sp.AutotuneOn, -1);
    EXPECT_EQ(sp.SpanMode, -1);
    EXPECT_EQ(cs().st.AutotuneLevel, 20.0f);
    EXPECT_TRUE(w->menuChecked(Menu::mnuAutotune));
    EXPECT_TRUE(w->tbPressed(Button::Autotune));
    // The checked entry switches it off at once.
    w->runCommand(Menu::mnuAutotune);
    EXPECT_EQ(sp.AutotuneOn, 0);
    EXPECT_EQ(sp.SpanMode, 0);
    EXPECT_FALSE(w->menuChecked(Menu::mnuAutotune));
    EXPECT_FALSE(w->tbPressed(Button::Autotune));
    // The button pressed shows the dialog; closed without an Apply, everything stays off.
    onModal<spectrum::dlgAutotune>([](spectrum::dlgAutotune&) {});
    w->clickTb(Button::Autotune);
    EXPECT_EQ(sp.AutotuneOn, 0);
    EXPECT_FALSE(w->tbPressed(Button::Autotune));
    EXPECT_FALSE(w->tbPressed(Button::Span));
    EXPECT_FALSE(w->menuChecked(Menu::mnuAutotune));
}

TEST_F(ProcessingCommandsTest, GprFilterAndGainDialogs) {
    load();
    std::string hp;
    onModal<spectrum::dlgFilterSel>([&hp](spectrum::dlgFilterSel& d) {
        hp = d.lblHP->text().toStdString();
        d.OKButton->click();
    });
    w->clickTb(Button::GPRFilter);
    // The -10 dB band of the sine at 100 Hz ends at the next bins: 99 + 2 Hz less 10 %.
    EXPECT_EQ(hp, "HP =   90.9 Hz");

    // With the O-scope's cursors on, the gain's Apply reads them again on the amplified trace.
    w->runCommand(Menu::mnuTime);
    oscope::frmTime* t = oscope::oscopeWindow();
    ASSERT_NE(t, nullptr);
    w->runCommand(Menu::mnuCur);
    ASSERT_EQ(cs().ws.CursorOn, kTrue);
    const int column = t->cursors().picK(0)->x();
    t->cursors().picK(0)->move(column + 7, t->cursors().picK(0)->y());
    onModal<oscope::dlgDoGain>([](oscope::dlgDoGain& d) {
        d.txtdb->setText("-20");
        d.OK();
    });
    w->runCommand(Menu::mnuGain);
    EXPECT_EQ(cs().sp.GainOn, -1);
    EXPECT_FLOAT_EQ(cs().sp.GainFactor, 0.1f);
    EXPECT_EQ(t->cursors().picK(0)->x(), column);   // the cursors placed again on the new trace
    const QString after = t->cursors().lblMarker1(0)->text();
    t->cursors().Kursor();
    EXPECT_EQ(t->cursors().lblMarker1(0)->text(), after);
}

// The band filter zeroes the bins outside its band: the range it leaves fits the levels of the
// pass band (a zeroed bin at -1000 dB never sets it), and the caption names the division of
// the grid drawn, after the filter is switched off too.
TEST_F(ProcessingCommandsTest, TheFilterLeavesARangeThatFitsItsPassBand) {
    workFile().close();
    // A 1 kHz tone over a faint deterministic noise, 1024 samples at 8192 Hz: bins of 8 Hz.
    auto sample = [](int, int i) {
        const double noise = 1e-3 * std::sin(i * i * 0.7 + 0.3);
        return float(0.5 * std::sin(2 * M_PI * 1000.0 * i / 8192.0) + noise);
    };
    ASSERT_TRUE(test::loadWorkFile(session.folder.file("temp.sp"), 2, 1024, 8192, sample));
    ASSERT_TRUE(spectrum::ComputeSpectrum());
    spectrum::frmFFT_A* s = spectrum::spectrumWindow();
    ASSERT_NE(s, nullptr);
    auto& c = cs();
    onModal<spectrum::dlgBoxFilter>([](spectrum::dlgBoxFilter& d) {
        d.Combo1->setCurrentIndex(0);   // Hz
        d.Combo2->setCurrentIndex(0);
        d.txtHP->setText("500");
        d.txtLP->setText("1500");
        d.OK();
    });
    w->runCommand(Menu::mnuBCF);
    ASSERT_EQ(c.sp.BoxFilterOn, kTrue);
    // The lowest level from HP to LP, in dB below the top of the plot.
    float lowest = c.ds.FullScale;
    for (int b = int(std::ceil(500 / 8.0)); b <= 1500 / 8; ++b) lowest = std::min(lowest, c.sp.SpMag[size_t(b)]);
    const double floorDb = 20 * std::log10(double(lowest) / c.ds.FullScale) - c.sp.TopdB;
    ASSERT_GT(floorDb, -200);
    EXPECT_EQ(c.st.PlotRange, int32_t(1 - std::trunc(floorDb)));
    EXPECT_LT(c.st.PlotRange, int32_t(1 - std::trunc(c.sp.FloordB)));   // not the stop band's level
    const auto captionNamesTheGrid = [&] {
        const double div = Val(s->lblY(0)->text().toStdString()) - Val(s->lblY(1)->text().toStdString());
        EXPECT_FLOAT_EQ(float(div), s->DivValue());
        EXPECT_EQ(s->txtText(), NumText(s->DivValue()) + " dBFS/Div");
        EXPECT_LE(s->DivValue(), 50.0f);
    };
    captionNamesTheGrid();
    // Off again: the range stays, and the caption still names the grid.
    const int32_t range = c.st.PlotRange;
    onModal<spectrum::dlgBoxFilter>([](spectrum::dlgBoxFilter& d) { d.Cancel(); });
    w->runCommand(Menu::mnuBCF);
    EXPECT_EQ(c.sp.BoxFilterOn, kFalse);
    EXPECT_EQ(c.st.PlotRange, range);
    captionNamesTheGrid();
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// The six measurement entries while a waterfall is in front: each is offered, and like the
// markers' Ctrl+M it brings the Spectrum window forward and switches its measurement there; with
// the Spectrum window closed it says that it needs it.
TEST(MeasurementEntries, WithAWaterfallInFrontBringTheSpectrumForwardAndRun) {
    for (WaterfallKind kind : {WaterfallKind::Frequency, WaterfallKind::Time}) {
        SCOPED_TRACE(kind == WaterfallKind::Time ? "time waterfall" : "frequency waterfall");
        test::MainWindowSession s;
        auto& st = cs().st;
        st.StSp = st.StOs = st.StPh = st.StWat = 1;
        st.BscanShow = kind;
        s.importDzt({});
        s.ui.ui->messages.clear();   // the waterfall's word on its missing palette
        QApplication::setActiveWindow(s.w.get());
        waterfall::WaterfallWindow* wf = waterfall::openWaterfall();
        ASSERT_NE(wf, nullptr);
        for (const MeasureCommand& m : kMeasureCommands) {
            SCOPED_TRACE(s.w->menuAction(m.menu)->text().toStdString());
            wf->bringToFront();
            ASSERT_EQ(cs().ws.ActiveView, kind == WaterfallKind::Time ? View::TimeWaterfall : View::FreqWaterfall);
            ASSERT_TRUE(s.w->menuEnabled(m.menu));
            s.w->menuAction(m.menu)->trigger();
            EXPECT_EQ(cs().ws.ActiveView, View::Spectrum);
            EXPECT_EQ(MeasureFlag(m.measure), kTrue);
            EXPECT_TRUE(s.w->menuChecked(m.menu));
            EXPECT_TRUE(s.w->tbPressed(m.button));
        }
        EXPECT_TRUE(s.messages().empty());

        spectrum::spectrumWindow()->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wf->bringToFront();
        ASSERT_TRUE(s.w->menuEnabled(Menu::mnuThd));
        s.w->menuAction(Menu::mnuThd)->trigger();
        EXPECT_EQ(s.messages(), std::vector<std::string>{"THD: this needs the Spectrum window.\n"
                                                         "View > Spectrum (F5) opens it."});
        EXPECT_EQ(MeasureFlag(Measure::THD), kFalse);
    }
}

} // namespace
} // namespace tq
