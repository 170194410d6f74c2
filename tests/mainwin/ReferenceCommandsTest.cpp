// The reference commands of the main window: the Edit > Reference toggles and the toolbar's
// Reference buttons open the three dialogs; a reference set in the Spectrum window is drawn
// over the curve in its colour, and the toggle switches it off again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "mainwin/MainWindow.h"
#include "platform/Registry.h"
#include "references/RefDialogs.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "views/spectrum/frmFFT_A.h"

namespace tq {
namespace {

class ReferenceCommandsTest : public ::testing::Test {
protected:
    ReferenceCommandsTest() {
        std::filesystem::create_directories(folder.path() / "ref");
        platform::setRegistryFile(folder.file("registry.ini"));
        w = std::make_unique<MainWindow>();
        w->resize(1200, 900);
        w->show();
    }
    ~ReferenceCommandsTest() override {
        for (QWidget* d : std::initializer_list<QWidget*>{refs::refSpectrumDialog(), refs::refOscopeDialog(),
                                                          refs::refPhaseDialog()})
            if (d) d->close();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
        platform::setRegistryFile("");
    }

    // Four traces of 1024 samples at 1000 Hz, a sine at bin 20 + 10·t, and the Spectrum window
    // showing trace 0.
    void load() {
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
        ASSERT_TRUE(spectrum::ComputeSpectrum());
        ASSERT_NE(spectrum::spectrumWindow(), nullptr);
    }

    static int pixelsOf(const QImage& img, QRgb colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    test::TempFolder folder;
    test::UiScope ui;
    std::unique_ptr<MainWindow> w;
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
    const int drawn = pixelsOf(s->picFFT()->image(), ref1);
    EXPECT_GT(drawn, 100);
    const std::vector<views::IPoint> before = s->RefPts(1);
    ASSERT_FALSE(before.empty());

    // Another trace: the live curve moves, the reference stays.
    s->HS()->setValue(2);
    EXPECT_EQ(s->RefPts(1), before);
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
    ASSERT_FALSE(ui.ui->messages.empty());
    EXPECT_EQ(ui.ui->messages.back().text, "Illegal operation with aktive filters.");
    EXPECT_EQ(refs::refSpectrumDialog(), nullptr);
    EXPECT_FALSE(w->menuChecked(Menu::mnuRef));

    w->runCommand(Menu::mnuRef);
    EXPECT_NE(refs::refSpectrumDialog(), nullptr);
    EXPECT_EQ(c.sp.BoxFilterOn, kFalse);
    EXPECT_FALSE(w->menuChecked(Menu::mnuBCF));
    EXPECT_FALSE(w->tbPressed(Button::FFTFilter));
}

TEST_F(ReferenceCommandsTest, OscopeAndPhaseTogglesFollowTheirDialogs) {
    load();
    struct Case {
        Menu menu;
        Button button;
        std::function<refs::RefDialog*()> dialog;
        Flag& slot1;
        Flag& display;
    };
    auto& ws = cs().ws;
    for (const Case& k : {Case{Menu::mnuRefO, Button::Reference_O, [] { return (refs::RefDialog*)refs::refOscopeDialog(); },
                               ws.Osc1On, ws.OscRefOn},
                          Case{Menu::mnuRefPh, Button::Ref_P, [] { return (refs::RefDialog*)refs::refPhaseDialog(); },
                               ws.Ph1On, ws.PhRefOn}}) {
        // The button opens the dialog without touching the check mark; closing it with no
        // slot shown leaves the entry unchecked.
        w->clickTb(k.button);
        ASSERT_NE(k.dialog(), nullptr);
        EXPECT_FALSE(w->menuChecked(k.menu));
        k.dialog()->Command1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w->menuChecked(k.menu));

        // The entry opens it checked; a slot set and shown keeps the check when it closes.
        w->runCommand(k.menu);
        ASSERT_NE(k.dialog(), nullptr);
        EXPECT_TRUE(w->menuChecked(k.menu));
        k.dialog()->cmdSet->click();
        k.dialog()->OKButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(k.slot1, kTrue);
        EXPECT_TRUE(w->menuChecked(k.menu));

        // Chosen again, it hides the slots.
        w->runCommand(k.menu);
        EXPECT_EQ(k.slot1, kFalse);
        EXPECT_EQ(k.display, kFalse);
        EXPECT_FALSE(w->menuChecked(k.menu));
    }
}

} // namespace
} // namespace tq
