// The waterfalls from the main window: the import's start-up flag opens the waterfall of the
// kind BscanShow names beside the Spectrum window, the Spectrum window's scroll bar adds its
// rows, the window in front shows the waterfall's toolbar and status texts, a reload resets
// the frequency waterfall, and closing the data set closes the waterfall.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <cmath>

#include "core/CommonSettings.h"
#include "mainwin/DataSetCommands.h"
#include "support/MainWindowSession.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/waterfall/FrequencyWaterfallWindow.h"
#include "views/waterfall/TimeWaterfallWindow.h"

using namespace tq;

namespace {

// 40 scans of a sine whose frequency follows the scan, imported with the Spectrum and the
// waterfall start-up flags.
void importWithWaterfall(test::MainWindowSession& s, WaterfallKind kind) {
    auto& st = cs().st;
    st.StSp = st.StWat = 1;
    st.StOs = st.StPh = 0;
    st.BscanShow = kind;
    test::DztSpec spec;
    spec.scans = 40;
    spec.sample = [](int scan, int i) {
        return static_cast<uint16_t>(32768 + 12000 * std::sin(2 * M_PI * (10 + scan) * i / 512.0));
    };
    s.import(s.dzt("line.dzt", spec));
}

} // namespace

TEST(WaterfallCommands, TimeWaterfallFollowsTheSpectrumScrollBar) {
    test::MainWindowSession s;
    importWithWaterfall(s, WaterfallKind::Time);
    auto& c = cs();
    waterfall::frmBscan_Time* w = waterfall::timeWaterfall();
    spectrum::frmFFT_A* sp = spectrum::spectrumWindow();
    ASSERT_TRUE(w && sp);
    EXPECT_EQ(c.ws.BscanTimeOpen, kTrue);
    EXPECT_EQ(waterfall::freqWaterfall(), nullptr);

    // Forwards: each position enters at the top; backwards the rows go again.
    for (int p = 1; p <= 5; ++p) sp->HS()->setValue(p);
    EXPECT_EQ(w->counters().TopScan, 5);
    EXPECT_EQ(w->lblTopScan()->text(), "5");
    EXPECT_EQ(w->counters().ScanRows, 5);
    EXPECT_NE(w->picOriginal()->image().pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu);
    sp->HS()->setValue(4);
    EXPECT_EQ(w->counters().TopScan, 4);
    EXPECT_EQ(w->counters().ScanRows, 4);

    // In front, the waterfall shows its own toolbar and status texts.
    s.w->runCommand(Menu::mnuBscan);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ws.ActiveView, View::TimeWaterfall);
    EXPECT_EQ(s.w->statusPanel(StatusPanel::ViewName), "Waterfall view");
    EXPECT_TRUE(s.w->tbVisible(Button::Palette));
    EXPECT_TRUE(s.w->menuChecked(Menu::mnuBscan));

    // Closing the data set closes the waterfall.
    CloseDataSet(*s.w);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ws.BscanTimeOpen, kFalse);
    EXPECT_EQ(waterfall::timeWaterfall(), nullptr);
}

TEST(WaterfallCommands, FrequencyWaterfallResetsAtAReload) {
    test::MainWindowSession s;
    importWithWaterfall(s, WaterfallKind::Frequency);
    waterfall::frmBscan* w = waterfall::freqWaterfall();
    spectrum::frmFFT_A* sp = spectrum::spectrumWindow();
    ASSERT_TRUE(w && sp);
    EXPECT_EQ(cs().ws.BscanOpen, kTrue);
    for (int p = 1; p <= 3; ++p) sp->HS()->setValue(p);
    EXPECT_EQ(w->lblTopScan()->text(), "3");
    ReloadForms();
    EXPECT_EQ(w->lblTopScan()->text(), "0");
    EXPECT_EQ(w->picOriginal()->image().pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(WaterfallCommands, PlayerDrivesTheWaterfall) {
    test::MainWindowSession s;
    importWithWaterfall(s, WaterfallKind::Frequency);
    waterfall::frmBscan* w = waterfall::freqWaterfall();
    ASSERT_TRUE(w);
    // Fwd plays to the last position, a row per position.
    s.w->clickTb(Button::Fwd);
    EXPECT_EQ(cs().ct.CurTrace, 39);
    EXPECT_EQ(w->lblTopScan()->text(), "39");
    EXPECT_EQ(w->counters().ScanRows, 39);
    // End empties the plot to fill from the bottom; Rew fills it going back. The bottom label
    // names the last position, as the top label did at the end of the play (not the count
    // of 40 traces, a position that does not exist).
    s.w->clickTb(Button::End);
    EXPECT_EQ(w->lblTopScan()->text(), "N/A");
    EXPECT_EQ(w->lblBottenScan()->text(), "39");
    EXPECT_EQ(w->counters().ScanRows, 0);
    s.w->clickTb(Button::Rew);
    EXPECT_EQ(cs().ct.CurTrace, 0);
    EXPECT_EQ(w->counters().ScanRows, 39);
    // First: an empty plot at position 0.
    s.w->clickTb(Button::First);
    EXPECT_EQ(w->lblTopScan()->text(), "0");
    EXPECT_EQ(w->counters().ScanRows, 0);
    EXPECT_EQ(w->picOriginal()->image().pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu);
}
