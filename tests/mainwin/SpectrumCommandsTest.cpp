// The Spectrum window inside the main window: opened by the first spectrum and by
// View > Spectrum, and redrawn by the View menu's curve-style and axis commands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <optional>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/MainWindowSession.h"
#include "support/SineWorkFile.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {
namespace {

class SpectrumCommandsTest : public ::testing::Test {
protected:
    SpectrumCommandsTest() : session(), folder(session.folder), w(session.w) { w->resize(1200, 900); }

    // Four traces of 1024 samples at 1000 Hz, a sine at bin 20 + 10·t.
    void load() {
        workFile().close();
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 4, 1024, 1000, test::sineAtBins(1024)));
        cs().st.FFT_Window = WindowFunction::Hann;   // the window the settings start with
        SetWindowGain();
    }

    test::MainWindowSession session;
    test::TempFolder& folder;
    std::unique_ptr<MainWindow>& w;
};

TEST_F(SpectrumCommandsTest, FirstSpectrumOpensTheWindowInTheClientArea) {
    load();
    ASSERT_TRUE(spectrum::ComputeSpectrum());
    spectrum::frmFFT_A* s = spectrum::spectrumWindow();
    ASSERT_NE(s, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(s->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), w->mdiArea());
    EXPECT_EQ(w->statusPanel(StatusPanel::ViewName), "Spectrum view");
    EXPECT_TRUE(w->tbVisible(Button::FFT_ShowGrid));
    EXPECT_TRUE(w->menuEnabled(Menu::mnuExport));
    EXPECT_EQ(w->statusPanel(StatusPanel::Peak).toStdString(), "Peak: -6.0 dBFS 19.53Hz");
    EXPECT_EQ(cs().ws.ResizeDone, -1);
    // Restored from maximised, the window takes its ordinary size, not the minimum.
    sub->showNormal();
    EXPECT_EQ(sub->size(), QSize(828, 616));
    EXPECT_EQ(s->layout().PlotWidth, 716);
    sub->showMaximized();
    // View > Spectrum brings the open window to the front instead of opening a second one.
    w->runCommand(Menu::mnuFFT);
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
    // Closing it leaves later spectra alone.
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(spectrum::spectrumWindow(), nullptr);
    EXPECT_EQ(cs().ws.SpOpen, 0);
    ASSERT_TRUE(spectrum::ComputeSpectrum());
    EXPECT_EQ(spectrum::spectrumWindow(), nullptr);
    w->runCommand(Menu::mnuFFT);
    EXPECT_NE(spectrum::spectrumWindow(), nullptr);
}

TEST_F(SpectrumCommandsTest, AxisAndCurveCommandsRedrawAndMarkTheMenu) {
    load();
    ASSERT_TRUE(spectrum::ComputeSpectrum());
    spectrum::frmFFT_A* s = spectrum::spectrumWindow();
    ASSERT_NE(s, nullptr);
    auto& c = cs();
    struct Case { Menu cmd; std::optional<StatusPanel> panel; const char* text; Menu checked; Menu unchecked; };
    const Case cases[] = {
        {Menu::mnuxlog, StatusPanel::XScale, "X-scale: logarithmic", Menu::mnuxlog, Menu::mnuxl},
        {Menu::mnuxl, StatusPanel::XScale, "X-scale: linear ", Menu::mnuxl, Menu::mnuxlog},
        {Menu::mnuylin, StatusPanel::YScale, "Y-scale: linear", Menu::mnuylin, Menu::mnuYlog},
        {Menu::mnuYlog, StatusPanel::YScale, "Y-scale: dB", Menu::mnuYlog, Menu::mnuylin},
        {Menu::mnuCurvBar, std::nullopt, "", Menu::mnuCurvBar, Menu::mnuCurvLine},
        {Menu::mnuCurvLine, std::nullopt, "", Menu::mnuCurvLine, Menu::mnuCurvBar},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(commandName(k.cmd));
        w->runCommand(k.cmd);
        if (k.panel) { EXPECT_EQ(w->statusPanel(*k.panel).toStdString(), k.text); }
        EXPECT_TRUE(w->menuChecked(k.checked));
        EXPECT_FALSE(w->menuChecked(k.unchecked));
        if (k.cmd == Menu::mnuxlog) {
            EXPECT_EQ(c.st.DrSet, FreqAxis::Log);
            EXPECT_EQ(s->lblSX()->text().toStdString(), "Frequency Hz");
        }
        if (k.cmd == Menu::mnuylin) { EXPECT_EQ(s->txtText(), "Percent Full Scale (%)"); }
        if (k.cmd == Menu::mnuCurvBar) { EXPECT_TRUE(s->CurvePoints().empty()); }
        if (k.cmd == Menu::mnuCurvLine) { EXPECT_EQ(s->CurvePoints().size(), size_t(c.sp.DrawCount)); }
    }
    // X log ends a span first.
    c.sp.SpanMode = -1;
    w->runCommand(Menu::mnuxlog);
    EXPECT_EQ(c.sp.SpanMode, 0);
    EXPECT_FALSE(w->menuChecked(Menu::mnuSpan));
}

} // namespace
} // namespace tq
