// Tools > Options and the Options button: the dialog over the loaded data set, a new FFT
// length and window function that the Spectrum window shows, the curve check marks and the
// status bar that follow an Apply.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "core/Settings.h"
#include "platform/ProgramFolder.h"
#include "support/MainWindowSession.h"
#include "support/OptionsDialogScript.h"
#include "views/spectrum/frmFFT_A.h"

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
        pickItem(d.cmbFFT, "1024");
        pickItem(d.cmbWindow, before == WindowFunction::Blackman ? "Hamming" : "Blackman");
        d.Option2->setChecked(true);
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
    EXPECT_EQ(s.panel(3), "FFT Bins: 512");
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
