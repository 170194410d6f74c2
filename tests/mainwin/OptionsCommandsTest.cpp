// Tools > Options and the Options button: the dialog over the loaded data set, a new FFT
// length and window function that the Spectrum window shows, the curve check marks and the
// status bar that follow an Apply, and a new waterfall kind that replaces the open waterfall.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "core/Settings.h"
#include "platform/ProgramFolder.h"
#include "support/MainWindowSession.h"
#include "support/OptionsDialogScript.h"
#include "views/oscope/OscopeWindow.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/Waterfalls.h"
#include "views/waterfall/FrequencyWaterfallWindow.h"
#include "views/waterfall/TimeWaterfallWindow.h"

using namespace tq;
using namespace tq::test;

TEST(OptionsCommand, MenuAndButtonShowTheDialog) {
    MainWindowSession s(false);
    // Before any data set: the Options button is one of the three shown.
    EXPECT_TRUE(s.w->tbVisible(Button::Options));
    bool applyEnabled = true;
    EXPECT_TRUE(runOptions(*s.w, [&](options::dlgSettings& d) { applyEnabled = d.Command2->isEnabled(); }));
    EXPECT_FALSE(applyEnabled);
    EXPECT_TRUE(runOptions(*s.w, [](options::dlgSettings& d) { d.Cancel(); }, Button::Options));
    // The close box wrote nothing; OK writes SP.ini.
    EXPECT_FALSE(std::filesystem::exists(platform::inProgramFolder("SP.ini")));
    EXPECT_TRUE(runOptions(*s.w, [](options::dlgSettings& d) { d.OK(); }));
    EXPECT_TRUE(std::filesystem::exists(platform::inProgramFolder("SP.ini")));
}

TEST(OptionsCommand, NewLengthAndWindowReachTheSpectrum) {
    MainWindowSession s(false);
    DztSpec spec;
    spec.samples = 512;
    spec.scans = 8;
    s.importDzt(spec);
    auto& c = cs();
    ASSERT_EQ(c.ws.SpOpen, kTrue);
    ASSERT_EQ(c.ds.Sp_Samples, 512);
    ASSERT_EQ(c.ds.NoTraces, 8);
    const WindowFunction before = c.st.FFT_Window;

    EXPECT_TRUE(runOptions(*s.w, [&](options::dlgSettings& d) {
        EXPECT_EQ(d.cmbShow->currentText(), "Spectrum");
        pickItem(d.fmGen->cmbFFT, "1024");
        pickItem(d.fmFFT->cmbWindow, before == WindowFunction::Blackman ? "Hamming" : "Blackman");
        d.fmFFT->Option2->setChecked(true);
        d.OK();
    }));
    EXPECT_EQ(c.ds.Sp_Samples, 1024);
    EXPECT_EQ(c.ds.FFTSize, 1024);
    EXPECT_EQ(c.ds.NoTraces, 4);
    EXPECT_EQ(c.ct.ScrollMax, 3);
    EXPECT_EQ(c.sp.NoBins, 512);
    EXPECT_NE(c.st.FFT_Window, before);
    EXPECT_TRUE(MainWindowSession::spectrumOfTraceZero());
    EXPECT_EQ(spectrum::spectrumWindow()->HS()->maximum(), 3);
    EXPECT_EQ(s.panel(StatusPanel::FftBins), "FFT Bins: 512");
    EXPECT_TRUE(s.w->menuChecked(Menu::mnuCurvBar));
    EXPECT_FALSE(s.w->menuChecked(Menu::mnuCurvLine));
    EXPECT_EQ(ReadIniKey("Gen", "Sp_Samples", platform::inProgramFolder("SP.ini")), "1024");
    EXPECT_TRUE(s.messages().empty());
}

TEST(OptionsCommand, ColourCommandsPickWithTheColourPicker) {
    MainWindowSession s(false);
    DztSpec spec;
    spec.scans = 4;
    s.importDzt(spec);
    ASSERT_EQ(cs().ws.ActiveView, View::Spectrum);
    s.ui.ui->pickColor("255");
    s.w->runCommand(Menu::mnuLC);
    EXPECT_EQ(cs().st.FFT_LineColor, "255");
    ASSERT_EQ(s.ui.ui->colorRequests.size(), 1u);
    EXPECT_EQ(s.ui.ui->colorRequests[0].title, "Line Color");
    EXPECT_EQ(s.ui.ui->colorRequests[0].swatches.size(), 7u);
    // Over the Spectrum window's plot.
    EXPECT_TRUE(s.ui.ui->colorRequests[0].placed);
}

namespace {

// A GSSI line of `scans` scans of 512 samples; scan s is a sine of 10 + s cycles.
DztSpec movingTone(int scans) {
    DztSpec spec;
    spec.samples = 512;
    spec.scans = scans;
    spec.sample = [](int scan, int i) {
        return static_cast<uint16_t>(32768 + 12000 * std::sin(2 * M_PI * (10 + scan) * i / 512.0));
    };
    return spec;
}

// A GSSI line of 40 scans in the Spectrum window, and the waterfall of `kind` opened beside it
// by View > Waterfall.
waterfall::WaterfallWindow* importWithWaterfall(MainWindowSession& s, WaterfallKind kind) {
    s.importDzt(movingTone(40));
    cs().st.BscanShow = kind;
    s.w->runCommand(Menu::mnuBscan);
    QCoreApplication::processEvents();
    return waterfall::openWaterfall();
}

// The Spectrum window's scroll bar steps forward to position p.
void stepTo(int p) {
    spectrum::frmFFT_A* sp = spectrum::spectrumWindow();
    for (int i = sp->HS()->value() + 1; i <= p; ++i) sp->HS()->setValue(i);
}

} // namespace

// The time waterfall's time axis is always that of the rows it shows: a length applied and then
// cancelled gives the rows the length of the opening back, and the axis follows at once.
TEST(OptionsCommand, TheTimeAxisFollowsALengthAppliedAndCancelled) {
    MainWindowSession s;
    waterfall::WaterfallWindow* w = importWithWaterfall(s, WaterfallKind::Time);
    ASSERT_NE(w, nullptr);
    stepTo(3);
    const auto axis = [w] {
        std::string t = w->lblSX()->text().toStdString();
        for (int i = 0; i < w->lblXCount(); ++i)
            if (w->lblX(i)->isVisibleTo(w)) t.append("|").append(w->lblX(i)->text().toStdString());
        return t;
    };
    const std::string opened = axis();
    std::string applied;
    EXPECT_TRUE(runOptions(*s.w, [&](options::dlgSettings& d) {
        pickItem(d.fmGen->cmbFFT, "128");
        d.Command2->click();
        applied = axis();
        d.Command1->click();
    }));
    EXPECT_EQ(cs().ds.Sp_Samples, 512);
    EXPECT_NE(applied, opened);
    EXPECT_EQ(axis(), opened);
}


TEST(OptionsCommand, NewWaterfallKindTakesTheOpenWaterfallsPlace) {
    // Frequency to time from a window placed by hand, time to frequency from a maximised one.
    for (const WaterfallKind from : {WaterfallKind::Frequency, WaterfallKind::Time}) {
        const bool toTime = from == WaterfallKind::Frequency;
        SCOPED_TRACE(toTime ? "frequency to time" : "time to frequency");
        MainWindowSession s;
        waterfall::WaterfallWindow* old = importWithWaterfall(s, from);
        ASSERT_NE(old, nullptr);
        old->setPlacement({QRect(40, 30, 520, 380), !toTime});
        QCoreApplication::processEvents();
        const views::ViewWindow::Placement place = old->placement();
        ASSERT_EQ(place.maximized, !toTime);

        auto& c = cs();
        EXPECT_TRUE(runOptions(*s.w, [&](options::dlgSettings& d) {
            (toTime ? d.fmTime->optTime : d.fmTime->optSpectr)->click();
            d.Command2->click();
            // The new window is in front, with the waterfall's toolbar and status texts.
            EXPECT_EQ(c.ws.ActiveView, toTime ? View::TimeWaterfall : View::FreqWaterfall);
            EXPECT_EQ(s.panel(StatusPanel::ViewName), "Waterfall view");
            EXPECT_TRUE(s.w->menuChecked(Menu::mnuBscan));
            EXPECT_TRUE(s.w->tbVisible(Button::Palette));
            d.Command3->click();   // OK keeps it (Cancel would put the kind of the opening back)
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        // The old kind closed, the new one open at its place and size; OK keeps the kind applied.
        EXPECT_EQ(c.st.BscanShow, toTime ? WaterfallKind::Time : WaterfallKind::Frequency);
        EXPECT_EQ(c.ws.BscanOpen, toTime ? kFalse : kTrue);
        EXPECT_EQ(c.ws.BscanTimeOpen, toTime ? kTrue : kFalse);
        waterfall::WaterfallWindow* now = waterfall::openWaterfall();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(toTime ? static_cast<waterfall::WaterfallWindow*>(waterfall::timeWaterfall())
                         : waterfall::freqWaterfall(),
                  now);
        EXPECT_EQ(toTime ? static_cast<waterfall::WaterfallWindow*>(waterfall::freqWaterfall())
                         : waterfall::timeWaterfall(),
                  nullptr);
        EXPECT_EQ(now->placement().maximized, place.maximized);
        EXPECT_EQ(now->placement().rect, place.rect);

        // It follows the traces: each step adds its row at the top.
        stepTo(3);
        EXPECT_EQ(now->counters().TopScan, 3);
        EXPECT_EQ(now->counters().ScanRows, 3);
        EXPECT_NE(now->picOriginal()->image().pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu);
    }
}

// Cancel after an Apply of the other kind puts a waterfall of the opening's kind back in the
// place and size the first one had, and it follows the traces from the first position.
TEST(OptionsCommand, CancelAfterANewKindPutsTheOpeningsKindBackInItsPlace) {
    MainWindowSession s;
    waterfall::WaterfallWindow* old = importWithWaterfall(s, WaterfallKind::Frequency);
    ASSERT_NE(old, nullptr);
    old->setPlacement({QRect(40, 30, 520, 380), false});
    QCoreApplication::processEvents();
    const views::ViewWindow::Placement place = old->placement();
    stepTo(2);

    auto& c = cs();
    EXPECT_TRUE(runOptions(*s.w, [&](options::dlgSettings& d) {
        d.fmTime->optTime->click();
        d.Command2->click();
        EXPECT_EQ(c.ws.BscanTimeOpen, kTrue);
        EXPECT_EQ(c.ws.BscanOpen, kFalse);
        d.Command1->click();
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    EXPECT_EQ(c.st.BscanShow, WaterfallKind::Frequency);
    EXPECT_EQ(c.ws.BscanOpen, kTrue);
    EXPECT_EQ(c.ws.BscanTimeOpen, kFalse);
    EXPECT_EQ(waterfall::timeWaterfall(), nullptr);
    waterfall::WaterfallWindow* now = waterfall::openWaterfall();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, waterfall::freqWaterfall());
    EXPECT_EQ(now->placement().rect, place.rect);
    EXPECT_FALSE(now->placement().maximized);
    // The kind's reload took the views to the first position; the rows start there.
    EXPECT_EQ(c.ct.CurTrace, 0);
    stepTo(3);
    EXPECT_EQ(now->counters().TopScan, 3);
    EXPECT_EQ(now->counters().ScanRows, 3);
}

TEST(OptionsCommand, KindPickedWithoutApply) {
    MainWindowSession s;
    waterfall::WaterfallWindow* w = importWithWaterfall(s, WaterfallKind::Frequency);
    ASSERT_NE(w, nullptr);
    auto& c = cs();

    // Cancelled while the frequency waterfall is open: that kind stays, and the waterfall goes
    // on following the traces.
    EXPECT_TRUE(runOptions(*s.w, [](options::dlgSettings& d) {
        d.fmTime->optTime->click();
        d.Command1->click();
    }));
    EXPECT_EQ(c.st.BscanShow, WaterfallKind::Frequency);
    ASSERT_EQ(waterfall::openWaterfall(), w);
    stepTo(2);
    EXPECT_EQ(w->counters().TopScan, 2);

    // With no waterfall open an Apply opens none; the kind taken is the one that opens next.
    w->closeWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(c.ws.BscanOpen, kFalse);
    EXPECT_TRUE(runOptions(*s.w, [](options::dlgSettings& d) {
        d.fmTime->optTime->click();
        d.Command2->click();
        d.Command3->click();
    }));
    EXPECT_EQ(c.st.BscanShow, WaterfallKind::Time);
    EXPECT_EQ(c.ws.BscanOpen, kFalse);
    EXPECT_EQ(c.ws.BscanTimeOpen, kFalse);
    s.w->runCommand(Menu::mnuBscan);
    EXPECT_NE(waterfall::timeWaterfall(), nullptr);
    EXPECT_EQ(waterfall::freqWaterfall(), nullptr);
}

// A new length applied with the Spectrum window closed reloads the views at the first position
// in one step, which the O-scope follows. The Spectrum window stays closed, unless it closed
// before its layout was done: then the reload opens it and lays it out.
TEST(OptionsCommand, AReloadWithTheSpectrumWindowClosed) {
    for (const bool laidOut : {true, false}) {
        SCOPED_TRACE(laidOut ? "closed laid out" : "closed before its layout was done");
        MainWindowSession s;
        auto& c = cs();
        c.st.StSp = c.st.StOs = 1;
        s.importDzt(movingTone(8));
        ASSERT_NE(spectrum::spectrumWindow(), nullptr);
        spectrum::spectrumWindow()->closeWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(c.ws.SpOpen, kFalse);
        if (!laidOut) c.ws.ResizeDone = kFalse;
        oscope::frmTime* os = oscope::oscopeWindow();
        ASSERT_NE(os, nullptr);
        for (int p = 1; p <= 3; ++p) os->HS()->setValue(p);
        ASSERT_EQ(c.ct.CurTrace, 3);

        std::vector<StepReport> steps;
        Answer counting = notices().SpectrumComputed.answer([&](const StepReport& r) { steps.push_back(r); });
        EXPECT_TRUE(runOptions(*s.w, [&](options::dlgSettings& d) {
            pickItem(d.fmGen->cmbFFT, "256");
            d.Command2->click();
            EXPECT_EQ(c.ds.Sp_Samples, 256);
            EXPECT_EQ(c.ct.ScrollMax, 15);
            ASSERT_FALSE(steps.empty());
            EXPECT_EQ(steps[0].kind, StepKind::Reload);
            EXPECT_EQ(std::ranges::count(steps, StepKind::Reload, &StepReport::kind), 1);
            EXPECT_EQ(c.ct.CurTrace, 0);
            // Trace 0 of the new length: the first 256 samples of scan 0, five cycles.
            EXPECT_EQ(c.ct.TracePos, 1);
            EXPECT_EQ(c.sp.PeakBin, 5);
            EXPECT_EQ(os->HS()->maximum(), 15);
            EXPECT_EQ(os->HS()->value(), 0);
            EXPECT_EQ(c.ws.SpOpen, laidOut ? kFalse : kTrue);
            EXPECT_EQ(spectrum::spectrumWindow() != nullptr, !laidOut);
            if (!laidOut) {
                EXPECT_EQ(c.ws.ResizeDone, kTrue);
                EXPECT_EQ(spectrum::spectrumWindow()->HS()->maximum(), 15);
                EXPECT_EQ(spectrum::spectrumWindow()->HS()->value(), 0);
            }
            d.Command3->click();
        }));
        EXPECT_TRUE(s.messages().empty());
    }
}
