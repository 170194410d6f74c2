// The reference commands of the main window: the Edit > Reference toggles and the toolbar's
// Reference buttons open the three dialogs; a reference set in a view is drawn over its curve
// in its colour, and the toggle switches it off again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>
#include <filesystem>

#include "core/CommonSettings.h"
#include "mainwin/MainWindow.h"
#include "references/RefDialogs.h"
#include "support/MainWindowSession.h"
#include "support/SineWorkFile.h"
#include "support/ViewCanvas.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumRefPlot.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {
namespace {

class ReferenceCommandsTest : public ::testing::Test {
protected:
    ReferenceCommandsTest() { std::filesystem::create_directories(session.folder.path() / "ref"); }
    ~ReferenceCommandsTest() override {
        for (QWidget* d : std::initializer_list<QWidget*>{refs::refSpectrumDialog(), refs::refOscopeDialog(),
                                                          refs::refPhaseDialog()})
            if (d) d->close();
    }

    // Four traces of 1024 samples at 1000 Hz, a sine at bin 20 + 10·t, and the Spectrum window
    // showing trace 0.
    void load() {
        ASSERT_TRUE(test::loadWorkFile(session.folder.file("temp.sp"), 4, 1024, 1000.0, [](int t, int i) {
            return float(0.5 * std::sin(2 * M_PI * (20 + 10 * t) * i / 1024.0));
        }));
        ASSERT_TRUE(spectrum::ComputeSpectrum());
        ASSERT_NE(spectrum::spectrumWindow(), nullptr);
    }

    static int pixelsOf(const QImage& img, QRgb colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    test::MainWindowSession session;
    MainWindow* w = session.w.get();
    test::ScriptedUi* ui = session.ui.ui;
};

TEST_F(ReferenceCommandsTest, ASpectrumReferenceIsDrawnOverTheCurveUntilTheToggleSwitchesItOff) {
    load();
    spectrum::frmFFT_A* s = spectrum::spectrumWindow();
    const QRgb ref1 = views::rgbOfColorText(cs().st.Line1Color);
    EXPECT_EQ(pixelsOf(s->picFFT()->image(), ref1), 0);

    w->runCommand(Menu::mnuRef);
    refs::dlgRef* d = refs::refSpectrumDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(w->menuChecked(Menu::mnuRef));
    d->cmdSet->click();
    d->OKButton->click();
    EXPECT_TRUE(w->menuChecked(Menu::mnuRef));
    const std::vector<views::IPoint> before = s->refCurves().RefPts(1);
    ASSERT_FALSE(before.empty());

    // Another trace: the live curve moves off the reference's peak, the reference stays and
    // shows where the curve, drawn over it, does not pass.
    s->HS()->setValue(2);
    EXPECT_EQ(s->refCurves().RefPts(1), before);
    EXPECT_GT(pixelsOf(s->picFFT()->image(), ref1), 100);

    w->runCommand(Menu::mnuRef);
    EXPECT_FALSE(w->menuChecked(Menu::mnuRef));
    EXPECT_EQ(cs().sp.RefOn, kFalse);
    EXPECT_EQ(pixelsOf(s->picFFT()->image(), ref1), 0);
}

TEST_F(ReferenceCommandsTest, TheReferenceButtonRefusesWhileTheBandFilterIsOnAndTheMenuSwitchesItOff) {
    load();
    auto& c = cs();
    c.sp.BoxFilterOn = kTrue;
    w->setMenuChecked(Menu::mnuBCF, true);
    w->pressTb(Button::FFTFilter);

    w->clickTb(Button::Reference);
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text, "Illegal operation with aktive filters.");
    EXPECT_EQ(refs::refSpectrumDialog(), nullptr);
    EXPECT_FALSE(w->menuChecked(Menu::mnuRef));

    w->runCommand(Menu::mnuRef);
    EXPECT_NE(refs::refSpectrumDialog(), nullptr);
    EXPECT_EQ(c.sp.BoxFilterOn, kFalse);
    EXPECT_FALSE(w->menuChecked(Menu::mnuBCF));
    EXPECT_FALSE(w->tbPressed(Button::FFTFilter));
}

TEST_F(ReferenceCommandsTest, OscopeAndPhaseReferencesAreDrawnAndTheirTogglesFollowTheirDialogs) {
    load();
    w->runCommand(Menu::mnuTime);
    w->runCommand(Menu::mnuPhase);
    ASSERT_NE(oscope::oscopeWindow(), nullptr);
    ASSERT_NE(phase::phaseWindow(), nullptr);
    struct Case {
        Menu menu;
        Button button;
        std::function<refs::RefDialog*()> dialog;
        std::function<const QImage&()> plot;
        std::function<std::vector<views::IPoint>()> curve;   // slot 1's polyline
        Flag& slot1;
        Flag& display;
        std::string& colour;
    };
    auto& ws = cs().ws;
    auto& st = cs().st;
    for (const Case& k :
         {Case{Menu::mnuRefO, Button::Reference_O, [] { return (refs::RefDialog*)refs::refOscopeDialog(); },
               []() -> const QImage& { return oscope::oscopeWindow()->picGraph()->image(); },
               [] { return oscope::oscopeWindow()->RefPts(1); }, ws.Osc1On,
               ws.OscRefOn, st.Osc1Color},
          Case{Menu::mnuRefPh, Button::Ref_P, [] { return (refs::RefDialog*)refs::refPhaseDialog(); },
               []() -> const QImage& { return phase::phaseWindow()->picF()->image(); },
               [] { return phase::phaseWindow()->RefPts(1); }, ws.Ph1On, ws.PhRefOn,
               st.Ph1Color}}) {
        const QRgb colour = views::rgbOfColorText(k.colour);
        // The button opens the dialog without touching the check mark; closing it with no
        // slot shown leaves the entry unchecked.
        w->clickTb(k.button);
        ASSERT_NE(k.dialog(), nullptr);
        EXPECT_FALSE(w->menuChecked(k.menu));
        k.dialog()->Command1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w->menuChecked(k.menu));
        EXPECT_EQ(pixelsOf(k.plot(), colour), 0);

        // The entry opens it checked; a slot set and shown is drawn over the trace and keeps
        // the check when the dialog closes.
        w->runCommand(k.menu);
        ASSERT_NE(k.dialog(), nullptr);
        EXPECT_TRUE(w->menuChecked(k.menu));
        k.dialog()->cmdSet->click();
        k.dialog()->OKButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(k.slot1, kTrue);
        EXPECT_TRUE(w->menuChecked(k.menu));
        const std::vector<views::IPoint> curve = k.curve();
        EXPECT_GT(test::expectOnlyPixelsOf(k.plot(), colour, [&](QImage& img) { views::rasterPolyline(img, curve, colour); }),
                  100);

        // Chosen again, it hides the slots.
        w->runCommand(k.menu);
        EXPECT_EQ(k.slot1, kFalse);
        EXPECT_EQ(k.display, kFalse);
        EXPECT_FALSE(w->menuChecked(k.menu));
        EXPECT_EQ(pixelsOf(k.plot(), colour), 0);
    }
    EXPECT_TRUE(ui->messages.empty());
}

} // namespace
} // namespace tq
