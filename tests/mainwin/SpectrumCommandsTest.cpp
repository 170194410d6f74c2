// The Spectrum window inside the main window: opened by the first spectrum and by
// View > Spectrum, and redrawn by the View menu's curve-style and axis commands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cmath>
#include <cstdio>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WindowHooks.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "mainwin/MainWindow.h"
#include "platform/Registry.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "views/spectrum/frmFFT_A.h"

namespace tq {
namespace {

class SpectrumCommandsTest : public ::testing::Test {
protected:
    SpectrumCommandsTest() {
        platform::setRegistryFile(folder.file("registry.ini"));
        w = std::make_unique<MainWindow>();
        w->resize(1200, 900);
        w->show();
    }
    ~SpectrumCommandsTest() override {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
        platform::setRegistryFile("");
    }

    // Four traces of 1024 samples at 1000 Hz, a sine at bin 20 + 10·t.
    void load() {
        workFile().close();
        auto& c = cs();
        c.ds.TempFile = c.ds.CurTempFile = folder.file("temp.sp");
        const int n = 1024, traces = 4;
        std::vector<float> v(size_t(traces) * n);
        for (int t = 0; t < traces; ++t)
            for (int i = 0; i < n; ++i)
                v[size_t(t) * n + i] = float(0.5 * std::sin(2 * M_PI * (20 + 10 * t) * i / double(n)));
        FILE* f = std::fopen(c.ds.CurTempFile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(v.data(), sizeof(float), v.size(), f);
        std::fclose(f);
        c.ds.Sp_Samples = c.ds.FFTSize = n;
        c.ds.NoTraces = traces;
        c.ds.SampleRate = 1000;
        c.ds.FullScale = 1;
        c.ct.TraceBase = c.ct.TracePos = 1;
        BigFile();
        SetFFTRes();
        SetWindowGain();
    }

    test::TempFolder folder;
    test::UiScope ui;
    std::unique_ptr<MainWindow> w;
};

TEST_F(SpectrumCommandsTest, FirstSpectrumOpensTheWindowInTheClientArea) {
    load();
    ASSERT_TRUE(spectrum::ComputeSpectrum());
    spectrum::frmFFT_A* s = spectrum::spectrumWindow();
    ASSERT_NE(s, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(s->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), w->mdiArea());
    EXPECT_EQ(w->statusPanel(2), "Spectrum view");
    EXPECT_TRUE(w->tbVisible(Button::FFT_ShowGrid));
    EXPECT_TRUE(w->menuEnabled(Menu::mnuExport));
    EXPECT_EQ(w->statusPanel(6).toStdString(), "Peak: -6.0 dBFS 19.53Hz");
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
    struct Case { Menu cmd; int panel; const char* text; Menu checked; Menu unchecked; };
    const Case cases[] = {
        {Menu::mnuxlog, 5, "X-scale: logaritm. ", Menu::mnuxlog, Menu::mnuxl},
        {Menu::mnuxl, 5, "X-scale: linear ", Menu::mnuxl, Menu::mnuxlog},
        {Menu::mnuylin, 4, "Y-scale: linear", Menu::mnuylin, Menu::mnuYlog},
        {Menu::mnuYlog, 4, "Y-scale: dB", Menu::mnuYlog, Menu::mnuylin},
        {Menu::mnuCurvBar, 0, "", Menu::mnuCurvBar, Menu::mnuCurvLine},
        {Menu::mnuCurvLine, 0, "", Menu::mnuCurvLine, Menu::mnuCurvBar},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(commandName(k.cmd));
        w->runCommand(k.cmd);
        if (k.panel) { EXPECT_EQ(w->statusPanel(k.panel).toStdString(), k.text); }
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
