// The main road end to end: File > Import of a GSSI file opens the Spectrum window with its
// grid, axes, captions and the spectrum of trace 0; the scroll bar steps through the scans.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <cmath>

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "import/ReaderToolkit.h"
#include "mainwin/MainWindow.h"
#include "support/MainWindowSession.h"
#include "views/spectrum/SpectrumWindow.h"

using namespace tq;

namespace {

// Scan s holds a sine of 10 + s cycles per scan.
struct Session : test::MainWindowSession {
    void importSines() {
        test::DztSpec spec;
        spec.scans = 20;
        spec.sample = [](int s, int i) {
            return static_cast<uint16_t>(32768 + 12000 * std::sin(2 * M_PI * (10 + s) * i / 512.0));
        };
        importDzt(spec);
    }
};

} // namespace

TEST(SpectrumRoad, GssiImportShowsTheSpectrumOfTraceZeroAndStepsThroughScans) {
    Session s;
    s.importSines();
    spectrum::frmFFT_A* sp = spectrum::spectrumWindow();
    ASSERT_NE(sp, nullptr);
    auto& c = cs();
    EXPECT_EQ(c.ws.ResizeDone, -1);
    EXPECT_EQ(c.sp.PeakBin, 10);
    EXPECT_EQ(sp->HS()->maximum(), 19);
    // Axes and captions.
    EXPECT_TRUE(sp->lblY(0)->isVisible());
    EXPECT_TRUE(sp->lblX(5)->isVisible());
    EXPECT_FALSE(sp->lblSX()->text().isEmpty());
    EXPECT_NE(sp->txtText().find("dBFS/Div"), std::string::npos);
    EXPECT_EQ(s.w->statusPanel(StatusPanel::Peak).left(6), "Peak: ");
    // Grid and curve on the plot.
    const QRgb grid = 0x808080, line = 0x00FF00;
    int gridPixels = 0, curvePixels = 0;
    const QImage& img = sp->picFFT()->image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = img.pixel(x, y) & 0xFFFFFF;
            gridPixels += p == grid;
            curvePixels += p == line;
        }
    EXPECT_GT(gridPixels, img.height() * 5);
    EXPECT_GT(curvePixels, 100);

    const double f0 = c.sp.PeakFreq;
    sp->HS()->setValue(5);
    EXPECT_EQ(c.ct.CurTrace, 5);
    EXPECT_EQ(c.sp.PeakBin, 15);
    EXPECT_NEAR(c.sp.PeakFreq, f0 * 1.5, f0 * 1e-6);
}

TEST(SpectrumRoad, SecondImportReopensTheWindowFromTraceZero) {
    Session s;
    s.importSines();
    ASSERT_NE(spectrum::spectrumWindow(), nullptr);
    spectrum::spectrumWindow()->HS()->setValue(7);
    s.importSines();
    spectrum::frmFFT_A* sp = spectrum::spectrumWindow();
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(cs().ws.ResizeDone, -1);
    EXPECT_EQ(sp->HS()->value(), 0);
    EXPECT_EQ(sp->HS()->maximum(), 19);
    EXPECT_EQ(cs().sp.PeakBin, 10);
    EXPECT_EQ(sp->CurvePoints().size(), size_t(cs().sp.DrawCount));
}
