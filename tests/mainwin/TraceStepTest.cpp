// One trace step, whichever control asks for it: a scroll bar, its keys or a player button leaves
// every open view (Spectrum, O-scope, Phase and the waterfall) on the trace just computed, each
// drawn once for each trace it shows. A tool dialog's recompute draws each view that shows what
// it changed once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "engine/SpectrumTools.h"
#include "engine/TraceStep.h"
#include "mainwin/ViewCommands.h"
#include "options/OptionsDialog.h"
#include "options/SpectrumPage.h"
#include "options/TimePage.h"
#include "references/RefDialogs.h"
#include "mainwin/DataSetCommands.h"
#include "support/MainWindowSession.h"
#include "views/oscope/OscopeGeometry.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseGeometry.h"
#include "views/oscope/GainDialog.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/AutotuneDialog.h"
#include "views/spectrum/SpanDialog.h"
#include "views/spectrum/BandFilterDialog.h"
#include "views/spectrum/WhiteningDialog.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/PaletteFixtures.h"
#include "views/waterfall/PalettePage.h"
#include "views/waterfall/WaterfallWindow.h"
#include "views/waterfall/Waterfalls.h"

using namespace tq;

namespace {

constexpr int kTraces = 8;   // positions 0 .. 7

// The drawings of each view so far.
struct Draws {
    int spectrum = 0, oscope = 0, phase = 0, waterfall = 0;
    bool operator==(const Draws&) const = default;
    Draws operator-(const Draws& o) const {
        return {spectrum - o.spectrum, oscope - o.oscope, phase - o.phase, waterfall - o.waterfall};
    }
};

Draws drawsNow() {
    return {spectrum::spectrumWindow()->drawCount(), oscope::oscopeWindow()->drawCount(),
            phase::phaseWindow()->drawCount(), waterfall::openWaterfall()->drawCount()};
}

std::ostream& operator<<(std::ostream& o, const Draws& d) {
    return o << "{" << d.spectrum << ", " << d.oscope << ", " << d.phase << ", " << d.waterfall << "}";
}

void pressKey(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Scan s is a sine of 10 + s cycles: the peak bin names the trace computed.
void importWithEveryView(test::MainWindowSession& s, WaterfallKind kind) {
    auto& st = cs().st;
    st.StSp = st.StOs = st.StPh = st.StWat = 1;
    st.BscanShow = kind;
    test::DztSpec spec;
    spec.scans = kTraces;
    spec.sample = [](int scan, int i) {
        return static_cast<uint16_t>(32768 + 12000 * std::sin(2 * M_PI * (10 + scan) * i / 512.0));
    };
    s.import(s.dzt("line.dzt", spec));
}

// A span a quarter of the frequency range wide, centred a quarter up, applied in the span dialog.
void applyQuarterSpan(spectrum::ZenterFr* d) {
    d->Combo1->setCurrentText("Hz");
    d->Combo2->setCurrentText("Hz");
    const double quarter = cs().sp.MaxFreq / 4.0;
    d->txtCenter->setText(QString::number(quarter, 'f', 0));
    d->txtSp->setText(QString::number(quarter, 'f', 0));
    d->Apply();
}

} // namespace

TEST(TraceStep, EveryControlLeavesEveryViewOnTheTraceComputedDrawnOnce) {
    struct Case {
        std::string control;
        int32_t from, to;
        std::function<void(test::MainWindowSession&)> act;
        Draws draws;                 // drawn for the control
        std::string topLabel;        // the waterfall's top trace label afterwards
    };
    const auto spBar = [] { return spectrum::spectrumWindow()->HS(); };
    const auto osBar = [] { return oscope::oscopeWindow()->HS(); };
    std::vector<Case> cases = {
        {"Spectrum bar", 2, 5, [&](auto&) { spBar()->setValue(5); }, {1, 1, 1, 1}, "5"},
        {"O-scope bar", 5, 4, [&](auto&) { osBar()->setValue(4); }, {1, 1, 1, 1}, "4"},
        {"First", 4, 0, [](auto& s) { s.w->clickTb(Button::First); }, {1, 1, 1, 1}, "0"},
        {"End", 2, 7, [](auto& s) { s.w->clickTb(Button::End); }, {1, 1, 1, 1}, "N/A"},
        {"Fwd", 6, 7, [](auto& s) { s.w->clickTb(Button::Fwd); }, {1, 1, 1, 1}, "7"},
        // Rew shows the trace on show again before it steps back: two traces, one row.
        {"Rew", 1, 0, [](auto& s) { s.w->clickTb(Button::Rew); }, {2, 2, 2, 1}, "0"},
        // Pause shows the Spectrum's trace again and moves nothing.
        {"Pause", 3, 3, [](auto& s) { s.w->clickTb(Button::Pause); }, {1, 0, 0, 0}, "3"},
    };
    // Each key on either trace bar goes its own way (8 positions, a page is more than all of
    // them), and every view follows the bar that took it. A move back adds one row at the
    // waterfall's bottom, however far it goes: the top label counts one down.
    struct KeyStep {
        const char* name;
        int key;
        int32_t from, to;
        const char* topLabel;
    };
    const KeyStep keys[] = {
        {"Right", Qt::Key_Right, 3, 4, "4"},        {"Down", Qt::Key_Down, 3, 4, "4"},
        {"Left", Qt::Key_Left, 3, 2, "2"},          {"Up", Qt::Key_Up, 3, 2, "2"},
        {"Page Down", Qt::Key_PageDown, 3, 7, "7"}, {"Page Up", Qt::Key_PageUp, 3, 0, "2"},
        {"Home", Qt::Key_Home, 3, 0, "2"},          {"End", Qt::Key_End, 4, 7, "7"},
    };
    const std::pair<const char*, std::function<QScrollBar*()>> bars[] = {{"Spectrum", spBar}, {"O-scope", osBar}};
    for (const auto& bar : bars)
        for (const KeyStep& k : keys) {
            const std::function<QScrollBar*()> of = bar.second;
            const int key = k.key;
            cases.push_back({std::string(bar.first) + " bar's key " + k.name, k.from, k.to,
                             [of, key](auto&) { pressKey(of(), key); }, {1, 1, 1, 1}, k.topLabel});
        }
    for (WaterfallKind kind : {WaterfallKind::Frequency, WaterfallKind::Time}) {
        test::MainWindowSession s;
        importWithEveryView(s, kind);
        ASSERT_TRUE(spectrum::spectrumWindow() && oscope::oscopeWindow() && phase::phaseWindow() &&
                    waterfall::openWaterfall());
        for (const Case& k : cases) {
            SCOPED_TRACE(k.control + (kind == WaterfallKind::Time ? ", time waterfall" : ""));
            // The waterfall starts empty at 0 and has a row for every position up to `from`.
            s.w->clickTb(Button::First);
            for (int32_t p = 1; p <= k.from; ++p) spBar()->setValue(p);
            ASSERT_EQ(cs().ct.CurTrace, k.from);
            const Draws before = drawsNow();
            k.act(s);
            EXPECT_EQ(drawsNow() - before, k.draws);

            const auto& c = cs();
            const int32_t t = k.to;
            EXPECT_EQ(c.ct.CurTrace, t);
            EXPECT_EQ(c.ct.TracePos, 1 + int64_t(t) * 512 * 4);
            EXPECT_EQ(c.sp.PeakBin, 10 + t);
            auto* sp = spectrum::spectrumWindow();
            auto* os = oscope::oscopeWindow();
            auto* ph = phase::phaseWindow();
            EXPECT_EQ(sp->HS()->value(), t);
            EXPECT_EQ(os->HS()->value(), t);
            EXPECT_EQ(ph->HS()->value(), t);
            EXPECT_EQ(sp->lblAbout()->text().toStdString(),
                      spectrum::PeakReadout(c.sp.PeakFreq, c.sp.PeakdB, c.st.ShowdBFS == kTrue).label);
            oscope::TraceInput in{&c.sp.TimeData, c.ds.Sp_Samples, os->layout().MidY, os->YPix(), false};
            EXPECT_EQ(os->TracePts(), oscope::TracePoints(in, os->decimation().DecStep, os->decimation().XStep));
            EXPECT_EQ(ph->PhasePts(), phase::PhasePoints(c.sp.SpPhase, c.sp.PhaseCount, ph->decimation(),
                                                         ph->layout().HalfH));
            EXPECT_EQ(waterfall::openWaterfall()->lblTopScan()->text().toStdString(), k.topLabel);
        }
    }
}

// While a reader or writer is at work, yielding to the message loop, no trace is computed: a
// trace bar set then (by a screen reader, which no input hold stops) goes back to the trace on
// show, a tool's recompute and a reload are refused, and no view draws. Once the reader is done,
// the bars step again.
TEST(TraceStep, NoTraceIsComputedWhileAReaderIsAtWork) {
    test::MainWindowSession s;
    importWithEveryView(s, WaterfallKind::Frequency);
    QScrollBar* bars[] = {spectrum::spectrumWindow()->HS(), oscope::oscopeWindow()->HS()};
    bars[0]->setValue(3);
    ASSERT_EQ(cs().ct.CurTrace, 3);
    const Draws before = drawsNow();
    const int64_t pos = cs().ct.TracePos;
    cs().ws.ReaderBusy = kTrue;
    for (QScrollBar* bar : bars) {
        bar->setValue(5);
        EXPECT_EQ(bar->value(), 3);
    }
    EXPECT_FALSE(StepTo(6, StepKind::Play));
    EXPECT_FALSE(Recompute(StepKind::Filter));
    EXPECT_FALSE(Reload(6));
    EXPECT_EQ(cs().ct.CurTrace, 3);
    EXPECT_EQ(cs().ct.TracePos, pos);
    EXPECT_EQ(cs().sp.PeakBin, 13);
    EXPECT_EQ(drawsNow() - before, Draws{});
    cs().ws.ReaderBusy = kFalse;
    bars[1]->setValue(5);
    EXPECT_EQ(cs().ct.CurTrace, 5);
    EXPECT_EQ(cs().sp.PeakBin, 15);
    EXPECT_EQ(bars[0]->value(), 5);
}

TEST(TraceStep, AToolsRecomputeDrawsEachViewThatShowsItOnce) {
    test::MainWindowSession s;
    importWithEveryView(s, WaterfallKind::Frequency);
    auto& sp = cs().sp;
    struct Case {
        const char* tool;
        std::function<void()> act;
        Draws draws;
    };
    const auto band = [](auto& d, QLineEdit* high) {
        d.Combo1->setCurrentIndex(0);   // Hz
        d.Combo2->setCurrentIndex(0);
        d.txtHP->setText("100");
        high->setText("500");
        d.Apply();
    };
    const Case cases[] = {
        // Applied, the band filter hides the spectrum reference curves; the spectrum is still
        // drawn once, on its new range.
        {"band filter applied", [&] {
             sp.RefOn = kTrue;
             const int32_t rangeBefore = cs().st.PlotRange;
             spectrum::dlgBoxFilter d(nullptr, spectrum::spectrumWindow());
             band(d, d.txtLP);
             EXPECT_EQ(sp.RefOn, kFalse);
             // The range fits the pass band; one that holds only zeros leaves it as it was.
             const std::optional<double> floorDb = ProcessedFloordB();
             EXPECT_EQ(cs().st.PlotRange, floorDb ? AutoscaleRange(*floorDb) : rangeBefore);
         }, {1, 1, 0, 0}},
        {"band filter off", [] { spectrum::dlgBoxFilter(nullptr, spectrum::spectrumWindow()).Cancel(); }, {1, 1, 0, 0}},
        {"whitening applied", [&] {
             spectrum::dlgWhite d(nullptr, spectrum::spectrumWindow());
             band(d, d.txtLp);
         }, {1, 1, 0, 0}},
        {"whitening off", [] { spectrum::dlgWhite(nullptr, spectrum::spectrumWindow()).Cancel(); }, {1, 1, 0, 0}},
        {"gain applied", [] {
             oscope::dlgDoGain d(nullptr);
             d.txtdb->setText("6");
             d.Apply();
         }, {0, 1, 0, 0}},
        {"gain off", [] { oscope::dlgDoGain(nullptr).Cancel(); }, {0, 1, 0, 0}},
        {"autotune applied", [] { spectrum::dlgAutotune(nullptr, spectrum::spectrumWindow()).Apply(); }, {1, 0, 0, 0}},
        {"autotune off", [] { spectrum::dlgAutotune(nullptr, spectrum::spectrumWindow()).Cancel(); }, {1, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tool);
        const Draws before = drawsNow();
        k.act();
        EXPECT_EQ(drawsNow() - before, k.draws);
    }
}

// A click puts the keyboard on either trace bar, so its keys can step the traces.
TEST(TraceStep, EitherTraceBarTakesTheFocusOnAClick) {
    test::MainWindowSession s;
    importWithEveryView(s, WaterfallKind::Frequency);
    QApplication::setActiveWindow(s.w.get());
    const std::pair<const char*, QScrollBar*> bars[] = {{"Spectrum", spectrum::spectrumWindow()->HS()},
                                                        {"O-scope", oscope::oscopeWindow()->HS()}};
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.first);
        QScrollBar* hs = bar.second;
        // The view comes to the front first, as a click on it brings it there.
        auto* frame = qobject_cast<QMdiSubWindow*>(hs->parentWidget()->parentWidget());
        ASSERT_NE(frame, nullptr);
        frame->mdiArea()->setActiveSubWindow(frame);
        const QPoint mid(hs->width() / 2, hs->height() / 2);
        QMouseEvent down(QEvent::MouseButtonPress, mid, hs->mapToGlobal(mid), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(hs, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, mid, hs->mapToGlobal(mid), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(hs, &up);
        EXPECT_TRUE(hs->hasFocus());
    }
}

// With a waterfall in front, which has no trace bar, the keyboard has it, and the trace keys
// step the trace as on a bar: every view follows, each drawn once. Ctrl+M, whose entry belongs
// to the Spectrum window, brings that window forward and switches the markers on; with the
// Spectrum window closed it says that it needs it.
TEST(TraceStep, AWaterfallInFrontTakesTheTraceKeys) {
    for (WaterfallKind kind : {WaterfallKind::Frequency, WaterfallKind::Time}) {
        SCOPED_TRACE(kind == WaterfallKind::Time ? "time waterfall" : "frequency waterfall");
        test::MainWindowSession s;
        importWithEveryView(s, kind);
        QApplication::setActiveWindow(s.w.get());
        waterfall::WaterfallWindow* wf = waterfall::openWaterfall();
        ASSERT_NE(wf, nullptr);
        wf->bringToFront();
        ASSERT_EQ(cs().ws.ActiveView, kind == WaterfallKind::Time ? View::TimeWaterfall : View::FreqWaterfall);
        QWidget* keyboard = QApplication::focusWidget();
        ASSERT_TRUE(keyboard == wf || wf->isAncestorOf(keyboard));
        struct Key {
            const char* name;
            int key;
            int32_t to;
        };
        const Key keys[] = {{"Right", Qt::Key_Right, 1}, {"Down", Qt::Key_Down, 2},   {"Page Down", Qt::Key_PageDown, 7},
                            {"Left", Qt::Key_Left, 6},   {"Up", Qt::Key_Up, 5},       {"Page Up", Qt::Key_PageUp, 0},
                            {"End", Qt::Key_End, 7},     {"Home", Qt::Key_Home, 0}};
        for (const Key& k : keys) {
            SCOPED_TRACE(k.name);
            const Draws before = drawsNow();
            pressKey(keyboard, k.key);
            EXPECT_EQ(cs().ct.CurTrace, k.to);
            EXPECT_EQ(cs().sp.PeakBin, 10 + k.to);
            EXPECT_EQ(drawsNow() - before, (Draws{1, 1, 1, 1}));
            EXPECT_EQ(spectrum::spectrumWindow()->HS()->value(), k.to);
            EXPECT_EQ(oscope::oscopeWindow()->HS()->value(), k.to);
        }
        // A key at the end of the traces steps nothing and draws nothing.
        const Draws before = drawsNow();
        pressKey(keyboard, Qt::Key_Left);
        EXPECT_EQ(cs().ct.CurTrace, 0);
        EXPECT_EQ(drawsNow() - before, Draws{});

        // Ctrl+M: its entry is off while the waterfall is in front, and its stand-in on.
        s.ui.ui->messages.clear();
        QAction* markers = s.w->menuAction(Menu::mnuMarkers);
        auto* standIn = s.w->findChild<QAction*>("mnuMarkersView");
        ASSERT_NE(standIn, nullptr);
        EXPECT_EQ(standIn->shortcut(), markers->shortcut());
        EXPECT_FALSE(markers->isEnabled());
        EXPECT_TRUE(standIn->isEnabled());
        standIn->trigger();
        EXPECT_EQ(cs().ws.ActiveView, View::Spectrum);
        EXPECT_EQ(cs().ws.MarkersOn, kTrue);
        EXPECT_TRUE(markers->isEnabled());
        EXPECT_FALSE(standIn->isEnabled());
        EXPECT_TRUE(s.messages().empty());
        spectrum::spectrumWindow()->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wf->bringToFront();
        standIn->trigger();
        EXPECT_EQ(s.messages(), std::vector<std::string>{"Markers: this needs the Spectrum window.\n"
                                                         "View > Spectrum (F5) opens it."});
    }
}

// Whatever else changes what the views show goes the same road, as a step of its own kind: the
// spectrum is computed once, and each open view that shows the change draws once. An Options
// Apply sets up the open O-scope and Phase windows again whatever page it applies, and draws the
// spectrum's settings in the view in front.
TEST(TraceStep, EveryOtherChangeIsOneStepThatEachViewFollowsOnce) {
    test::MainWindowSession s;
    importWithEveryView(s, WaterfallKind::Frequency);
    int computed = 0;
    Answer counting = notices().SpectrumComputed.answer([&](const StepReport&) { ++computed; });
    // Options Apply with the page of `front` in front and one box of it switched.
    // With `newWindow`, another window function too, which asks for a reload: the reload is
    // the Apply's one step, and the views of the page take their settings in it.
    const auto apply = [&s](View front, QCheckBox* (*box)(options::dlgSettings&), bool newWindow = false) {
        cs().ws.ActiveView = front;
        options::dlgSettings d(s.w.get());
        box(d)->toggle();
        if (newWindow) {
            QComboBox* w = d.fmFFT->cmbWindow;   // the next window, picked as a user picks it
            const int next = (w->currentIndex() + 1) % w->count();
            w->setCurrentIndex(next);
            emit w->activated(next);
        }
        d.Apply();
    };
    struct Case {
        const char* change;
        std::function<void()> act;
        Draws draws;
    };
    const Case cases[] = {
        // From position 3 back to the first.
        {"reload", [&] { ReloadForms(); }, {1, 1, 1, 1}},
        {"Options Apply, Spectrum page",
         [&] { apply(View::Spectrum, [](options::dlgSettings& d) { return d.fmFFT->CH; }); }, {1, 1, 1, 0}},
        {"Options Apply, O-scope page",
         [&] { apply(View::Oscope, [](options::dlgSettings& d) { return d.fmTime->CH_t; }); }, {0, 1, 1, 0}},
        {"Options Apply, Phase page",
         [&] { apply(View::Phase, [](options::dlgSettings& d) { return d.fmTime->chFasa; }); }, {0, 1, 1, 0}},
        {"Options Apply with a reload, Spectrum page",
         [&] { apply(View::Spectrum, [](options::dlgSettings& d) { return d.fmFFT->CH; }, true); }, {1, 1, 1, 0}},
        {"Options Apply with a reload, O-scope page",
         [&] { apply(View::Oscope, [](options::dlgSettings& d) { return d.fmTime->CH_t; }, true); }, {1, 1, 1, 0}},
        {"band filter off from the reference dialog", [] {
             cs().sp.BoxFilterOn = kTrue;
             refs::BandFilterOffSteps();
             EXPECT_EQ(cs().sp.BoxFilterOn, kFalse);
         }, {1, 1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        s.w->clickTb(Button::First);
        for (int32_t p = 1; p <= 3; ++p) spectrum::spectrumWindow()->HS()->setValue(p);
        const Draws before = drawsNow();
        computed = 0;
        k.act();
        EXPECT_EQ(computed, 1);
        EXPECT_EQ(drawsNow() - before, k.draws);
    }
}

// The commands that change an axis, a colour or a grid go the same road, each as one step of
// its kind: the spectrum is computed once, and each view that shows the change draws once.
// Nobody draws a view by hand after a step.
TEST(TraceStep, EveryAxisColourAndGridCommandIsOneStepThatEachViewFollowsOnce) {
    test::MainWindowSession s;
    importWithEveryView(s, WaterfallKind::Frequency);
    const std::vector<std::string> opening = s.messages();   // the waterfall's palette, if any
    MainWindow& w = *s.w;
    setColorPicker([](const std::string&) { return std::string("255"); });
    int computed = 0;
    std::vector<StepKind> kinds;
    Answer counting = notices().SpectrumComputed.answer([&](const StepReport& r) {
        ++computed;
        kinds.push_back(r.kind);
    });
    // A span from the span command, a quarter of the frequency range wide, applied in its dialog.
    const auto spanOn = [&w] {
        w.raiseTb(Button::Span);
        w.clickTb(Button::Span);
        spectrum::ZenterFr* d = spectrum::spanDialog();
        ASSERT_NE(d, nullptr);
        applyQuarterSpan(d);
        ASSERT_EQ(cs().sp.SpanMode, kTrue);
    };
    const auto autotuneOn = [&w] {
        ApplyAutotune(10);
        w.setMenuChecked(Menu::mnuAutotune, true);
        w.pressTb(Button::Autotune);
    };
    struct Case {
        std::string command;
        View front;                   // the window in front
        std::function<void()> prep;   // the state the command meets (its drawings not counted)
        CommandId command_id;
        StepKind kind;
        Draws draws;
    };
    std::vector<Case> cases = {
        {"Autoscale", View::Spectrum, {}, Menu::mnuAutoscale, StepKind::Settings, {1, 0, 0, 0}},
        {"Autoscale button", View::Spectrum, {}, Button::Autoscale, StepKind::Settings, {1, 0, 0, 0}},
        // A grid switch reads the state its click left: off from the grid shown, then on again.
        {"Spectrum Show Grid off", View::Spectrum, {}, Button::FFT_ShowGrid, StepKind::Display, {1, 0, 0, 0}},
        {"Spectrum Show Grid on", View::Spectrum, {}, Button::FFT_ShowGrid, StepKind::Display, {1, 0, 0, 0}},
        {"O-scope Show grid off", View::Oscope, {}, Button::SG_O, StepKind::Display, {0, 1, 0, 0}},
        {"O-scope Show grid on", View::Oscope, {}, Button::SG_O, StepKind::Display, {0, 1, 0, 0}},
        {"Phase Show Grid off", View::Phase, {}, Button::SG_P, StepKind::Display, {0, 0, 1, 0}},
        {"Phase Show Grid on", View::Phase, {}, Button::SG_P, StepKind::Display, {0, 0, 1, 0}},
        // With the waterfall open, a span ended starts every window again in the reload.
        {"Span off from the menu", View::Spectrum, spanOn, Menu::mnuSpan, StepKind::Reload, {1, 1, 1, 1}},
        {"Span off by its button", View::Spectrum, spanOn, Button::Span, StepKind::Reload, {1, 1, 1, 1}},
        {"Span button ending autotune", View::Spectrum, autotuneOn, Button::Span, StepKind::Settings,
         {1, 0, 0, 0}},
        {"Autotune off from the menu", View::Spectrum, autotuneOn, Menu::mnuAutotune, StepKind::Settings,
         {1, 0, 0, 0}},
        // The span ends and autotune is off in the one step.
        {"Autotune button off ending a span", View::Spectrum, [&] {
             spanOn();
             w.pressTb(Button::Autotune);
         }, Button::Autotune, StepKind::Settings, {1, 0, 0, 0}},
        // Flip turns the O-scope's trace over, and the button turns it back.
        {"Flip from the menu", View::Oscope, {}, Menu::mnuFlip, StepKind::Display, {0, 1, 0, 0}},
        {"Flip button", View::Oscope, {}, Button::Flip, StepKind::Display, {0, 1, 0, 0}},
    };
    // Each colour of the View menu goes to the window in front, each colour button to its own.
    const std::pair<Menu, const char*> entries[] = {
        {Menu::mnuLC, "Line Color"}, {Menu::mnuBC, "Background Color"}, {Menu::mnuGC, "Grid Color"}};
    const std::pair<View, const char*> views[] = {
        {View::Spectrum, "Spectrum"}, {View::Oscope, "O-scope"}, {View::Phase, "Phase"}};
    const auto drawnBy = [](View v) {
        return v == View::Spectrum ? Draws{1, 0, 0, 0} : v == View::Oscope ? Draws{0, 1, 0, 0} : Draws{0, 0, 1, 0};
    };
    for (const auto& [view, name] : views)
        for (const auto& [entry, caption] : entries)
            cases.push_back({std::string(caption) + " with the " + name + " in front", view, {}, entry,
                             StepKind::Display, drawnBy(view)});
    const std::tuple<Button, View, const char*> buttons[] = {
        {Button::FFT_LineColor, View::Spectrum, "FFT_LineColor"}, {Button::FFT_BackColor, View::Spectrum, "FFT_BackColor"},
        {Button::FFT_GridColor, View::Spectrum, "FFT_GridColor"}, {Button::LC_O, View::Oscope, "LC_O"},
        {Button::BC_O, View::Oscope, "BC_O"},                     {Button::GC_O, View::Oscope, "GC_O"},
        {Button::LC_P, View::Phase, "LC_P"},                      {Button::BC_P, View::Phase, "BC_P"},
        {Button::GC_P, View::Phase, "GC_P"}};
    for (const auto& [button, view, name] : buttons)
        cases.push_back({std::string(name) + " with the waterfall in front", View::FreqWaterfall, {}, button,
                         StepKind::Display, drawnBy(view)});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        w.clickTb(Button::First);
        for (int32_t p = 1; p <= 3; ++p) spectrum::spectrumWindow()->HS()->setValue(p);
        cs().ws.ActiveView = k.front;
        w.TBButtons_View();
        if (k.prep) k.prep();
        const Draws before = drawsNow();
        computed = 0;
        kinds.clear();
        // A button is clicked, so that a check button's new state reaches its command.
        if (k.command_id.kind() == CommandId::Kind::Button) w.clickTb(static_cast<Button>(k.command_id.value()));
        else EXPECT_TRUE(w.runCommand(k.command_id));
        EXPECT_EQ(computed, 1);
        EXPECT_EQ(kinds, std::vector<StepKind>{k.kind});
        EXPECT_EQ(drawsNow() - before, k.draws);
        spectrum::CloseSpanDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(cs().sp.SpanMode, kFalse);
    EXPECT_EQ(cs().sp.AutotuneOn, kFalse);
    EXPECT_EQ(s.messages(), opening);   // no command said anything
    setColorPicker(nullptr);
}

// The span dialog's Apply and its Cancel are each one span step, which the Spectrum window draws
// once and the other views leave alone; its close box after an Apply keeps the band, and takes
// no step.
TEST(TraceStep, TheSpanDialogSetsAndEndsTheSpanInOneStepEach) {
    test::MainWindowSession s;
    importWithEveryView(s, WaterfallKind::Frequency);
    MainWindow& w = *s.w;
    std::vector<StepKind> kinds;
    Answer counting = notices().SpectrumComputed.answer([&](const StepReport& r) { kinds.push_back(r.kind); });
    const auto open = [&w] {
        cs().ws.ActiveView = View::Spectrum;
        w.TBButtons_View();
        w.raiseTb(Button::Span);
        w.clickTb(Button::Span);
        spectrum::ZenterFr* d = spectrum::spanDialog();
        EXPECT_NE(d, nullptr);
        return d;
    };
    const auto apply = applyQuarterSpan;
    const auto none = [](spectrum::ZenterFr*) {};
    struct Case {
        const char* what;
        std::function<void(spectrum::ZenterFr*)> prep, act;   // the drawings of prep not counted
        int16_t spanAfter;
        bool step;
    } cases[] = {
        {"Apply", none, apply, kTrue, true},
        {"Cancel after an Apply", apply, [](spectrum::ZenterFr* d) { d->Cancel(); }, kFalse, true},
        {"close box after an Apply", apply, [](spectrum::ZenterFr* d) { d->close(); }, kTrue, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        spectrum::ZenterFr* d = open();
        ASSERT_NE(d, nullptr);
        k.prep(d);
        const Draws before = drawsNow();
        kinds.clear();
        k.act(d);
        EXPECT_EQ(kinds, k.step ? std::vector<StepKind>{StepKind::Span} : std::vector<StepKind>{});
        EXPECT_EQ(drawsNow() - before, (Draws{k.step ? 1 : 0, 0, 0, 0}));
        EXPECT_EQ(cs().sp.SpanMode, k.spanAfter);
        spectrum::CloseSpanDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next case opens the dialog on no span.
        if (cs().sp.SpanMode == kTrue) w.runCommand(Menu::mnuSpan);
        ASSERT_EQ(cs().sp.SpanMode, kFalse);
    }
}

// The open waterfall takes what an Options Apply gives it in that Apply's one step: the palette
// of the slot in use or of the slot chosen in the collection, once, whatever page is in front,
// and no row of its own.
TEST(TraceStep, AnOptionsApplyGivesTheOpenWaterfallItsPaletteInItsOneStep) {
    for (WaterfallKind kind : {WaterfallKind::Frequency, WaterfallKind::Time}) {
        SCOPED_TRACE(kind == WaterfallKind::Time ? "time waterfall" : "frequency waterfall");
        test::MainWindowSession s;
        test::WritePaletteSlots(s.folder.path());
        cs().st.PalAd = "p6.pal";
        cs().st.IndP = 5;
        importWithEveryView(s, kind);
        waterfall::WaterfallWindow* w = waterfall::openWaterfall();
        ASSERT_NE(w, nullptr);
        const View front = kind == WaterfallKind::Time ? View::TimeWaterfall : View::FreqWaterfall;
        int computed = 0;
        Answer counting = notices().SpectrumComputed.answer([&](const StepReport&) { ++computed; });
        struct Case {
            const char* apply;
            View front;
            std::function<void(options::dlgSettings&)> change;
            int slot;   // the palette the waterfall shows afterwards
            Draws draws;
        };
        const Case cases[] = {
            {"Spectrum page", View::Spectrum, [](options::dlgSettings& d) { d.fmFFT->CH->toggle(); }, 6, {1, 1, 1, 0}},
            {"Waterfall page", front, [](options::dlgSettings&) {}, 6, {0, 1, 1, 0}},
            {"a palette chosen", front, [](options::dlgSettings& d) { d.palettePage()->imgPal_Click(2); }, 3,
             {0, 1, 1, 0}},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.apply);
            // The palette chooser gave the waterfall another palette meanwhile.
            cs().ws.PalPath = s.folder.file("pal/p8.pal");
            w->TakePalette();
            cs().ws.ActiveView = k.front;
            options::dlgSettings d(s.w.get());
            k.change(d);
            const Draws before = drawsNow();
            const int palettes = w->paletteCount();
            computed = 0;
            d.Apply();
            EXPECT_EQ(computed, 1);
            EXPECT_EQ(drawsNow() - before, k.draws);
            EXPECT_EQ(w->paletteCount() - palettes, 1);
            const import::PalColours slot = test::SlotPalette(k.slot);
            EXPECT_EQ(cs().ws.PalPath, s.folder.file("pal/p" + std::to_string(k.slot) + ".pal"));
            EXPECT_EQ(w->rowColours()[40] & 0xFFFFFF, qRgb(slot[40].r, slot[40].g, slot[40].b) & 0xFFFFFF);
            EXPECT_EQ(w->imgPal()->picture().pixel(0, 255 - 40) & 0xFFFFFF,
                      qRgb(slot[40].r, slot[40].g, slot[40].b) & 0xFFFFFF);
        }
        EXPECT_TRUE(s.messages().empty());
    }
}

// A reference slot set or cleared in its dialog is one step of kind References: the spectrum is
// computed once, and the view whose references changed draws once; the others draw nothing.
TEST(TraceStep, AReferenceSetOrClearedIsOneStepThatItsViewDrawsOnce) {
    test::MainWindowSession s;
    importWithEveryView(s, WaterfallKind::Frequency);
    std::filesystem::create_directories(
        std::filesystem::path(refs::WorkingFile(refs::RefKind::Spectrum, 1)).parent_path());
    int computed = 0;
    std::vector<StepReport> reports;
    Answer counting = notices().SpectrumComputed.answer([&](const StepReport& r) {
        ++computed;
        reports.push_back(r);
    });
    struct Case {
        const char* change;
        std::function<void()> act;
        View view;
        Draws draws;
    };
    const Case cases[] = {
        {"spectrum reference set", [&] { refs::ShowRefSpectrum(s.w.get())->cmdSet->click(); }, View::Spectrum,
         {1, 0, 0, 0}},
        {"spectrum reference cleared", [&] { refs::ShowRefSpectrum(s.w.get())->cmdDelete->click(); },
         View::Spectrum, {1, 0, 0, 0}},
        {"O-scope reference set", [&] { refs::ShowRefOscope(s.w.get())->cmdSet->click(); }, View::Oscope,
         {0, 1, 0, 0}},
        {"O-scope reference cleared", [&] { refs::ShowRefOscope(s.w.get())->cmdDelete->click(); }, View::Oscope,
         {0, 1, 0, 0}},
        {"phase reference set", [&] { refs::ShowRefPhase(s.w.get())->cmdSet->click(); }, View::Phase,
         {0, 0, 1, 0}},
        {"phase reference cleared", [&] { refs::ShowRefPhase(s.w.get())->cmdDelete->click(); }, View::Phase,
         {0, 0, 1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        const Draws before = drawsNow();
        computed = 0;
        reports.clear();
        k.act();
        EXPECT_EQ(computed, 1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].kind, StepKind::References);
        EXPECT_TRUE(reports[0].concerns(k.view));
        EXPECT_EQ(drawsNow() - before, k.draws);
    }
    for (QWidget* d : std::initializer_list<QWidget*>{refs::refSpectrumDialog(), refs::refOscopeDialog(),
                                                     refs::refPhaseDialog()})
        if (d) d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
