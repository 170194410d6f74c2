// The colour commands and the O-scope and Phase grid switches, checked on the plots' pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "mainwin/ViewCommands.h"
#include "support/MainWindowSession.h"
#include "views/common/PlotCanvas.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {
namespace {

using test::MainWindowSession;

// Counts every pixel of the plot's image whose RGB equals the colour's; the 0xFFFFFF mask drops
// the alpha byte, so a fully opaque pixel still matches a qRgb value.
int pixelsOf(const views::PlotCanvas* plot, QRgb colour) {
    const QImage& img = plot->image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

class ViewCommandsTest : public ::testing::Test {
protected:
    // Imports a four-scan data set and runs the mnuTime and mnuPhase commands before any test. It
    // then replaces the colour picker with a stub that records each caption it is asked with and
    // returns answer.
    ViewCommandsTest() {
        test::DztSpec spec;
        spec.scans = 4;
        s.importDzt(spec);
        s.w->runCommand(Menu::mnuTime);
        s.w->runCommand(Menu::mnuPhase);
        setColorPicker([this](const std::string& caption) {
            captions.push_back(caption);
            return answer;
        });
    }
    // Removes the stub so no later test calls a lambda that still holds this destroyed fixture.
    ~ViewCommandsTest() override { setColorPicker(nullptr); }

    // Oscope and Phase map to their own plots; every other view, waterfalls included, maps to the
    // spectrum plot.
    static views::PlotCanvas* plotOf(View v) {
        switch (v) {
        case View::Oscope: return oscope::oscopeWindow()->picGraph();
        case View::Phase: return phase::phaseWindow()->picF();
        default: return spectrum::spectrumWindow()->picFFT();
        }
    }

    MainWindowSession s;
    // Returned by the picker stub; an empty string stands for a cancelled pick, as the second test
    // uses it.
    std::string answer = "255";   // red
    std::vector<std::string> captions;
};

TEST_F(ViewCommandsTest, AChosenColourBecomesTheSettingOfItsWindowAndIsDrawn) {
    auto& st = cs().st;
    struct Case {
        CommandId command;
        View front;              // the window in front
        View target;             // the window whose colour changes
        std::string Settings::*setting;
        const char* caption;
    };
    const Case cases[] = {
        {Menu::mnuLC, View::Oscope, View::Oscope, &Settings::Time_LineColor, "Line Color"},
        {Menu::mnuBC, View::Spectrum, View::Spectrum, &Settings::FFT_BackColor, "Background Color"},
        {Menu::mnuGC, View::Phase, View::Phase, &Settings::F_GridColor, "Grid Color"},
        {Menu::mnuLC, View::Phase, View::Phase, &Settings::F_LineColor, "Line Color"},
        // A toolbar's colour buttons act on their own window whatever window is in front.
        {Button::FFT_LineColor, View::Phase, View::Spectrum, &Settings::FFT_LineColor, "Line Color"},
        {Button::FFT_GridColor, View::Oscope, View::Spectrum, &Settings::FFT_GridColor, "Grid Color"},
        {Button::BC_O, View::Spectrum, View::Oscope, &Settings::Time_BackColor, "Background Color"},
        {Button::BC_P, View::Spectrum, View::Phase, &Settings::F_BackColor, "Background Color"},
        {Button::GC_P, View::Phase, View::Phase, &Settings::F_GridColor, "Grid Color"},
        {Button::LC_O, View::Phase, View::Oscope, &Settings::Time_LineColor, "Line Color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(commandName(c.command));
        const Settings before = st;
        captions.clear();
        cs().ws.ActiveView = c.front;
        // The target must start with no red, or the later EXPECT_GT would pass without the command
        // having drawn anything.
        ASSERT_EQ(pixelsOf(plotOf(c.target), qRgb(255, 0, 0)), 0);
        s.w->runCommand(c.command);
        EXPECT_EQ(captions, std::vector<std::string>{c.caption});
        EXPECT_EQ(st.*c.setting, "255");
        EXPECT_GT(pixelsOf(plotOf(c.target), qRgb(255, 0, 0)), 0);
        // Back to the colours before, and the window drawn in them.
        st = before;
        answer = before.*c.setting;
        s.w->runCommand(c.command);
        answer = "255";
    }
}

// Three picks are cancelled with Spectrum in front, LC_P included, which acts on the Phase window.
// Then a real colour is picked with a waterfall in front.
TEST_F(ViewCommandsTest, ACancelledPickOrAWaterfallInFrontChangesNothing) {
    const Settings before = cs().st;
    const QImage plot = plotOf(View::Spectrum)->image();
    answer.clear();
    cs().ws.ActiveView = View::Spectrum;
    for (CommandId c : {CommandId(Menu::mnuBC), CommandId(Button::FFT_BackColor), CommandId(Button::LC_P)})
        s.w->runCommand(c);
    answer = "255";
    cs().ws.ActiveView = View::FreqWaterfall;
    s.w->runCommand(Menu::mnuLC);
    // Three cancelled picks plus the waterfall one make four. The picker is still asked with a
    // waterfall in front; only its answer is not stored.
    EXPECT_EQ(captions.size(), 4u);
    EXPECT_EQ(cs().st.FFT_BackColor, before.FFT_BackColor);
    EXPECT_EQ(cs().st.F_LineColor, before.F_LineColor);
    EXPECT_EQ(cs().st.Time_LineColor, before.Time_LineColor);
    EXPECT_EQ(cs().st.FFT_LineColor, before.FFT_LineColor);
    // The spectrum plot must match pixel for pixel, so not even a redraw in the old colours may
    // change it.
    EXPECT_EQ(plotOf(View::Spectrum)->image(), plot);
}

TEST_F(ViewCommandsTest, GridSwitchesOfTheOscopeAndPhaseWindowsHideAndShowTheGrid) {
    struct Case {
        Button button;
        View view;
        int16_t Settings::*flag;
        std::string Settings::*gridColour;
    };
    for (const Case& c : {Case{Button::SG_O, View::Oscope, &Settings::ShowGrid, &Settings::Time_GridColor},
                          Case{Button::SG_P, View::Phase, &Settings::F_ShowGrid, &Settings::F_GridColor}}) {
        SCOPED_TRACE(static_cast<int>(c.button));
        // 16711680 is 0xFF0000; the blue check against qRgb(0, 0, 255) shows the stored integer
        // keeps red in its low byte, as "255" does for red.
        cs().st.*(c.gridColour) = "16711680";   // blue
        cs().ws.ActiveView = c.view;
        // Syncs the toolbar with the settings, so the pressed precondition means the grid flag
        // starts switched on.
        s.w->TBButtons_View();
        ASSERT_TRUE(s.w->tbPressed(c.button));
        // Released: the grid goes; pressed again: it comes back in its colour.
        s.w->clickTb(c.button);
        EXPECT_EQ(cs().st.*c.flag, 0);
        EXPECT_EQ(pixelsOf(plotOf(c.view), qRgb(0, 0, 255)), 0);
        s.w->clickTb(c.button);
        EXPECT_EQ(cs().st.*c.flag, 1);
        EXPECT_TRUE(s.w->tbPressed(c.button));
        EXPECT_GT(pixelsOf(plotOf(c.view), qRgb(0, 0, 255)), 0);
    }
}

} // namespace
} // namespace tq
