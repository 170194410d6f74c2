/*
 * Checks how MainWindow mirrors the shared settings in cs() and the window in front
 * (ws.ActiveView) onto toolbar visibility, menu enabled and check states, and status bar panels.
 * Each test writes fields of cs().st, cs().ws or cs().ds, then calls TBButtons_View, StatusBarSet
 * or StatusBarInit, and reads the result back through MainWindow's accessors. The fixture points
 * the registry at a file in a temporary folder.
 */
#include <gtest/gtest.h>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "mainwin/MainWindow.h"
#include "platform/Registry.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace tq {
namespace {

class ViewStateTest : public ::testing::Test {
protected:
    ViewStateTest() { platform::setRegistryFile(folder.file("registry.ini")); }
    ~ViewStateTest() override { platform::setRegistryFile(""); }

    // Scans button ids 1 to 105 in ascending order. The expected lists from range must therefore
    // also ascend.
    std::vector<int> visibleButtons() const {
        std::vector<int> v;
        for (int i = 1; i <= 105; ++i)
            if (w.tbVisible(static_cast<Button>(i))) v.push_back(i);
        return v;
    }
    // Expands inclusive spans in the order given; for example {{1, 3}, {7, 7}} gives 1, 2, 3, 7.
    static std::vector<int> range(std::initializer_list<std::pair<int, int>> spans) {
        std::vector<int> v;
        for (auto [a, b] : spans)
            for (int i = a; i <= b; ++i) v.push_back(i);
        return v;
    }

    test::TempFolder folder;
    test::UiScope ui;
    MainWindow w;
};

TEST_F(ViewStateTest, EachWindowShowsItsOwnButtonsAndPanelTwo) {
    struct Case {
        int view;
        const char* panel2;
        std::vector<int> visible;
    };
    const Case cases[] = {
        {1, "O-scope view", range({{1, 20}, {61, 69}, {72, 76}, {82, 85}})},
        {2, "Spectrum view", range({{1, 34}, {39, 39}, {41, 48}, {52, 56}})},
        {3, "Phase view", range({{1, 19}, {92, 99}})},
        {4, "Waterfall view", range({{1, 20}, {104, 105}})},
        {5, "Waterfall view", range({{1, 20}, {104, 105}})},
    };
    // Every order of activation ends in the same state.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            // Round 0 visits views 1 to 5; round 1 visits 5 down to 1, so each window follows a
            // different predecessor. For example, in round 1 c.view 2 gives view 4.
            cs().ws.ActiveView = static_cast<View>(round == 0 ? c.view : 6 - c.view);
            // The expectation comes from the active view's code, not from c, because in round 1
            // they differ.
            const Case& expect = cases[code(cs().ws.ActiveView) - 1];
            w.TBButtons_View();
            EXPECT_EQ(visibleButtons(), expect.visible) << "view " << expect.view;
            EXPECT_EQ(w.statusPanel(StatusPanel::ViewName), expect.panel2);
        }
    }
}

TEST_F(ViewStateTest, MenusFollowTheWindowInFront) {
    struct Case { Menu menu; bool os, sp, ph, wf; };
    const Case cases[] = {
        {Menu::mnuRR, true, true, true, false},      {Menu::mnuRef, false, true, false, false},
        {Menu::mnuRefO, true, false, false, false},  {Menu::mnuLevel, false, true, false, false},
        {Menu::mnuTW, false, false, false, true},    {Menu::mnuCur, true, false, false, false},
        {Menu::mnuEnob, false, true, false, true},   {Menu::mnuBCF, false, true, false, false},
        {Menu::mnuGain, true, false, false, false},   {Menu::mnuGC, true, true, true, false},
        {Menu::mnuVertZoom, true, false, false, false}, {Menu::mnuYax, false, true, false, false},
        {Menu::mnuSpan, false, true, false, false},  {Menu::mnuPalettet, false, false, false, true},
        {Menu::mnuExport, true, true, true, true},   {Menu::mnuTT, true, true, true, true},
    };
    for (int view : {1, 2, 3, 4, 5}) {
        cs().ws.ActiveView = static_cast<View>(view);
        w.TBButtons_View();
        for (const auto& c : cases) {
            // wf appears twice so that view codes 4 and 5, both waterfalls, read the same column
            // at index view - 1.
            const bool on[] = {c.os, c.sp, c.ph, c.wf, c.wf};
            EXPECT_EQ(w.menuEnabled(c.menu), on[view - 1]) << commandName(c.menu) << " view " << view;
        }
    }
}

TEST_F(ViewStateTest, CheckMarksAndPressedStatesFromTheSettings) {
    auto& st = cs().st;
    auto& ws = cs().ws;
    ws.ActiveView = View::Spectrum;
    st.DrSet = FreqAxis::Log;
    st.YLinear = kTrue;
    st.AS_Bar = CurveStyle::Bar;
    st.FFT_ShowGrid = 0;
    // The button is pressed by hand first, so a released button afterwards shows that
    // TBButtons_View drove it from the 0 flag.
    w.pressTb(Button::FFT_ShowGrid);
    w.TBButtons_View();
    EXPECT_TRUE(w.menuChecked(Menu::mnuxlog));
    EXPECT_FALSE(w.menuChecked(Menu::mnuxl));
    EXPECT_TRUE(w.menuChecked(Menu::mnuylin));
    EXPECT_TRUE(w.menuChecked(Menu::mnuCurvBar));
    EXPECT_FALSE(w.menuChecked(Menu::mnuCurvLine));
    EXPECT_FALSE(w.tbPressed(Button::FFT_ShowGrid));

    // A grid flag outside 0 / 1 leaves the pressed state alone.
    st.FFT_ShowGrid = 7;
    w.pressTb(Button::FFT_ShowGrid);
    w.TBButtons_View();
    EXPECT_TRUE(w.tbPressed(Button::FFT_ShowGrid));

    // O-scope: without zoom mode No Zoom is checked and Zoom Out disabled; with it, enabled.
    ws.ActiveView = View::Oscope;
    ws.TimeZoom = kFalse;
    // ZoomIn is checked by hand before each call, so the result shows TBButtons_View rewrites the
    // zoom checks from ws.TimeZoom.
    w.setMenuChecked(Menu::mnuZoomIn, true);
    w.TBButtons_View();
    EXPECT_TRUE(w.menuChecked(Menu::mnuNoZoom));
    EXPECT_FALSE(w.menuChecked(Menu::mnuZoomIn));
    EXPECT_FALSE(w.menuEnabled(Menu::mnuZoomOut));
    ws.TimeZoom = kTrue;
    w.setMenuChecked(Menu::mnuZoomIn, true);
    w.TBButtons_View();
    EXPECT_TRUE(w.menuChecked(Menu::mnuZoomIn));
    EXPECT_TRUE(w.menuEnabled(Menu::mnuZoomOut));
}

TEST_F(ViewStateTest, ViewMenuMarksFollowTheOpenFlags) {
    auto& ws = cs().ws;
    ws.ActiveView = View::Spectrum;
    ws.SpOpen = ws.OsOpen = ws.PhOpen = kTrue;
    ws.BscanOpen = kTrue;
    cs().st.BscanShow = WaterfallKind::Frequency;
    w.TBButtons_View();
    EXPECT_TRUE(w.menuChecked(Menu::mnuOlOp));
    EXPECT_TRUE(w.menuChecked(Menu::mnuBscan));

    // The other waterfall kind is closed: Waterfall loses its mark; All open keeps its own.
    cs().st.BscanShow = WaterfallKind::Time;
    ws.OsOpen = kFalse;
    w.TBButtons_View();
    EXPECT_FALSE(w.menuChecked(Menu::mnuBscan));
    EXPECT_FALSE(w.menuChecked(Menu::mnuTime));
    EXPECT_TRUE(w.menuChecked(Menu::mnuOlOp));
}

TEST_F(ViewStateTest, StatusTextsPerWindow) {
    auto& st = cs().st;
    auto& ws = cs().ws;
    cs().ds.Sp_Samples = 1023;
    st.YLinear = kFalse;
    st.DrSet = FreqAxis::Log;
    st.ModeFFT = FftMode::Stacked;
    cs().ds.ShowVertical = VerticalUnit::Volt;   // the unit the data set is shown in
    st.TimeWindowed = 0;
    ws.TimeRange = "10 ms";
    ws.Flipped = kTrue;

    ws.ActiveView = View::Spectrum;
    w.TBButtons_View();
    // The bin count is Sp_Samples / 2 without rounding: 1023 gives 511.5.
    EXPECT_EQ(w.statusPanel(StatusPanel::FftBins), "FFT Bins: 511.5");
    EXPECT_EQ(w.statusPanel(StatusPanel::YScale), "Y-scale: dB");
    EXPECT_EQ(w.statusPanel(StatusPanel::XScale), "X-scale: logarithmic");
    EXPECT_EQ(w.statusPanel(StatusPanel::Mode), "Stacked mode");

    ws.ActiveView = View::FreqWaterfall;   // the frequency waterfall draws stacked spectra one by one
    // Only StatusBarSet runs from here on, so these panels come from it alone and not from
    // TBButtons_View.
    w.StatusBarSet();
    EXPECT_EQ(w.statusPanel(StatusPanel::YScale), "Y-scale: traces.");
    EXPECT_EQ(w.statusPanel(StatusPanel::Mode), "Single Trace mode");

    cs().ds.Sp_Samples = 2048;
    ws.ActiveView = View::Oscope;   // the O-scope leaves the bin count alone
    w.StatusBarSet();
    EXPECT_EQ(w.statusPanel(StatusPanel::FftBins), "FFT Bins: 511.5");
    // The volt label follows ds.ShowVertical, set to Volt above.
    EXPECT_EQ(w.statusPanel(StatusPanel::YScale), "Y-scale: volt");
    EXPECT_EQ(w.statusPanel(StatusPanel::XScale), "Time Range: 10 ms");
    EXPECT_EQ(w.statusPanel(StatusPanel::Mode), "Not Windowed");
    EXPECT_EQ(w.statusPanel(StatusPanel::Waveform), "Waveform flipped.");

    ws.ActiveView = View::Phase;   // the Phase window leaves panels 8 and 9 alone
    w.StatusBarSet();
    // The Phase window does rewrite the bin count, from the 2048 samples set above: 2048 / 2 =
    // 1024.
    EXPECT_EQ(w.statusPanel(StatusPanel::FftBins), "FFT Bins: 1024");
    EXPECT_EQ(w.statusPanel(StatusPanel::XScale), "X-scale: frequency");
    EXPECT_EQ(w.statusPanel(StatusPanel::Mode), "Not Windowed");
    EXPECT_EQ(w.statusPanel(StatusPanel::Waveform), "Waveform flipped.");
}

TEST_F(ViewStateTest, StatusBarInitForANewDataSet) {
    cs().ds.Sp_Samples = 1024;
    cs().st.YLinear = kTrue;
    cs().st.DrSet = FreqAxis::Log;
    cs().st.ModeFFT = FftMode::Average;
    cs().st.FFT_Window = WindowFunction::Hamming;
    w.setStatusPanel(StatusPanel::Maker, "something else");
    // StatusBarInit overwrites the maker panel whatever it held. The bin count is 1024 / 2 = 512.
    // The log axis is worded "Logarithmic X-scale", unlike StatusBarSet's "X-scale: logarithmic".
    w.StatusBarInit();
    EXPECT_EQ(w.statusPanel(StatusPanel::Maker), "Brindlewood AB");
    EXPECT_EQ(w.statusPanel(StatusPanel::FftBins), "FFT Bins: 512");
    EXPECT_EQ(w.statusPanel(StatusPanel::YScale), "Y-scale: linear");
    EXPECT_EQ(w.statusPanel(StatusPanel::XScale), "Logarithmic X-scale");
    EXPECT_EQ(w.statusPanel(StatusPanel::Peak), "Peak:  ");
    EXPECT_EQ(w.statusPanel(StatusPanel::WindowFunction).toStdString(), WindowName(WindowFunction::Hamming));
    EXPECT_FALSE(w.statusPanel(StatusPanel::WindowFunction).isEmpty());
    // StatusBarInit also stores the window function's gain in cs().sp, not only its name in the
    // status bar.
    EXPECT_EQ(cs().sp.WinGain, WindowGain(WindowFunction::Hamming));
    EXPECT_EQ(w.statusPanel(StatusPanel::Mode), "Average mode");
}

} // namespace
} // namespace tq
