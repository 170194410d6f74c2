// The Spectrum window's tool dialogs with typed input: Apply, OK and Cancel, refused values,
// the unit lists, the autotune level and the GPR filter suggestion's window; and the row of
// measurement readouts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/SpectrumTools.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "views/spectrum/SpectrumReadouts.h"
#include "views/spectrum/ToolViews.h"
#include "views/spectrum/AutotuneDialog.h"
#include "views/spectrum/BandFilterDialog.h"
#include "views/spectrum/FilterSelectDialog.h"
#include "views/spectrum/WhiteningDialog.h"
#include "views/spectrum/SpectrumWindow.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::spectrum;

namespace {

class ToolDialogsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;

    // Four traces of 2048 samples at 20480 Hz: a bin width of 10 Hz.
    void SetUp() override {
        workFile().close();
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 4, 2048, 20480, test::sineAtBins(2048)));
        ASSERT_TRUE(Recompute(StepKind::None));
    }
    void TearDown() override {
        if (frmFFT_A* w = spectrumWindow()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& s : ui.ui->messages) {
            EXPECT_EQ(s.icon, platform::MsgIcon::Critical);
            EXPECT_EQ(s.title, "Tolmarquesta\u00ae VELD");
            m.push_back(s.text);
        }
        ui.ui->messages.clear();
        return m;
    }
};

// The band filter and the whitening take a band the same way: two values with their units,
// each refused with its own message while empty or not a number. The filter also refuses a
// band that passes nothing: LP at or below HP, after LP is clipped to the top frequency (HP 0
// is one bin width).
TEST_F(ToolDialogsTest, BandDialogsRefuseValuesThatAreNoNumbers) {
    auto& sp = cs().sp;
    struct Case {
        const char *low, *high, *message;
    };
    const int32_t range = cs().st.PlotRange;
    // A box without a number says what it takes.
    const char* const kHP = "Enter value for HP\nHP must be a frequency from 0 to 10240 Hz.";
    const char* const kLP = "Enter value for LP\nLP must be a frequency from 0 to 10240 Hz.";
    const Case filter[] = {{"", "2000", kHP},
                           {"1e", "2000", kHP},
                           {"100", "", kLP},
                           {"100", "2 kHz", kLP},
                           {"2000", "2000", "LP must be above HP!"},
                           {"3000", "1000", "LP must be above HP!"},
                           {"0", "0", "LP must be above HP!"},
                           {"50000", "90000", "HP must be a frequency from 0 to 10240 Hz."}};
    for (const Case& k : filter) {
        SCOPED_TRACE(std::string(k.low) + "|" + k.high);
        dlgBoxFilter d(nullptr, spectrumWindow());
        d.show();
        d.txtHP->setText(k.low);
        d.txtLP->setText(k.high);
        d.OK();   // OK runs the Apply, which refuses; the dialog stays open
        EXPECT_EQ(messages(), std::vector<std::string>{k.message});
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.Applied());
        EXPECT_EQ(sp.BoxFilterOn, 0);
        EXPECT_EQ(cs().st.PlotRange, range);
    }
    const Case white[] = {{" ", "2000",
                           "Enter value for Lower Frequency\nThe Lower Frequency is a number of the unit beside it; "
                           "the band whitened lies within 0 to 10240 Hz."},
                          {"100", "x",
                           "Enter value for Higher Frequency\nThe Higher Frequency is a number of the unit beside it; "
                           "the band whitened lies within 0 to 10240 Hz."}};
    for (const Case& k : white) {
        dlgWhite d(nullptr, spectrumWindow());
        d.txtHP->setText(k.low);
        d.txtLp->setText(k.high);
        d.Apply();
        EXPECT_EQ(messages(), std::vector<std::string>{k.message});
        EXPECT_EQ(sp.WhiteOn, 0);
    }
}

TEST_F(ToolDialogsTest, BandFilterApplyOkAndCancel) {
    auto& sp = cs().sp;
    cs().ws.FreqUnit = "kHz";
    {
        dlgBoxFilter d(nullptr, spectrumWindow());
        d.show();
        // Both lists open on the Spectrum window's unit; picking the HP unit sets the LP unit
        // too, the LP unit alone leaves the HP unit.
        EXPECT_EQ(d.Combo1->currentText(), "kHz");
        EXPECT_EQ(d.Combo2->currentText(), "kHz");
        EXPECT_EQ(d.Combo1->count(), 3);
        d.Combo1->setCurrentIndex(2);
        emit d.Combo1->activated(2);
        EXPECT_EQ(d.Combo2->currentText(), "MHz");
        d.Combo2->setCurrentIndex(0);
        emit d.Combo2->activated(0);
        EXPECT_EQ(d.Combo1->currentText(), "MHz");
        // Typed keys do not choose an entry.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
        QCoreApplication::sendEvent(d.Combo2, &key);
        EXPECT_EQ(d.Combo2->currentText(), "Hz");

        d.Combo1->setCurrentIndex(1);   // HP in kHz, LP in Hz
        d.txtHP->setText(" 1 ");
        d.txtLP->setText("2000");
        d.Apply();
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(d.Applied());
        EXPECT_TRUE(d.isVisible());   // Apply keeps the dialog open
        EXPECT_EQ(sp.BoxFilterOn, -1);
        EXPECT_EQ(sp.FilterHP, 1000.0f);
        EXPECT_EQ(sp.HPEdgeBin, 95);
        EXPECT_EQ(sp.LPEdgeBin, 210);
        // The amplitude range follows the filtered spectrum's pass band, not a bin it zeroed.
        ASSERT_TRUE(ProcessedFloordB());
        EXPECT_EQ(cs().st.PlotRange, AutoscaleRange(*ProcessedFloordB()));
        // OK after an Apply closes without applying the values typed since.
        d.txtHP->setText("2");
        d.OK();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(sp.FilterHP, 1000.0f);
    }
    {
        // A new dialog starts empty; OK without an Apply applies and closes.
        dlgBoxFilter d(nullptr, spectrumWindow());
        d.show();
        EXPECT_TRUE(d.txtHP->text().isEmpty());
        d.Combo1->setCurrentIndex(0);
        d.Combo2->setCurrentIndex(0);
        d.txtHP->setText("0");
        d.txtLP->setText("99999");   // above the top of the spectrum: refused
        d.OK();
        EXPECT_EQ(messages(), (std::vector<std::string>{"LP must be a frequency from 0 to 10240 Hz."}));
        EXPECT_TRUE(d.isVisible());
        d.txtLP->setText("10240");
        d.OK();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(sp.FilterHP, 10.0f);   // HP 0: one bin width
        EXPECT_EQ(sp.FilterLP, sp.MaxFreq);
    }
    {
        // Cancel switches the filter off and keeps its parameters.
        dlgBoxFilter d(nullptr, spectrumWindow());
        d.show();
        d.Cancel();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(sp.BoxFilterOn, 0);
        EXPECT_EQ(sp.FilterHP, 10.0f);
    }
    // Apply with spectrum reference curves shown hides them.
    sp.RefOn = kTrue;
    dlgBoxFilter d(nullptr, spectrumWindow());
    d.Combo1->setCurrentIndex(0);   // Hz
    d.Combo2->setCurrentIndex(0);
    d.txtHP->setText("100");
    d.txtLP->setText("500");
    d.Apply();
    EXPECT_EQ(sp.RefOn, 0);
    EXPECT_EQ(sp.BoxFilterOn, -1);
}

// The range that the filter and the whitening leave is 1 - Fix(FloordB) (with the filter off),
// from 1 dB to 1000 dB: SP.ini keeps it, and the Options refuse a range outside those.
TEST_F(ToolDialogsTest, TheRangeTheToolsLeaveIsOneTheOptionsTake) {
    const std::pair<float, int32_t> cases[] = {{-80.5f, 81}, {-999.0f, 1000}, {-1000.0f, 1000}, {0.5f, 1}, {1.5f, 1}, {7.0f, 1}};
    for (const auto& [floor, range] : cases) {
        cs().sp.FloordB = floor;
        FollowProcessedRange();
        EXPECT_EQ(cs().st.PlotRange, range) << floor;
    }
}

TEST_F(ToolDialogsTest, WhiteningScansAndSwitches) {
    auto& sp = cs().sp;
    // Apply in Peak-hold mode restarts the held maxima.
    cs().st.ModeFFT = FftMode::PeakHold;
    sp.PeakHold.assign(sp.PeakHold.size(), 7.0f);
    dlgWhite d(nullptr, spectrumWindow());
    d.show();
    EXPECT_TRUE(d.PB1->isHidden());
    d.Combo1->setCurrentIndex(0);
    d.Combo2->setCurrentIndex(0);
    d.txtHP->setText("100");
    d.txtLp->setText("205");
    d.Apply();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(d.PB1->isHidden());
    EXPECT_EQ(d.PB1->value(), 4);   // every trace scanned
    EXPECT_EQ(sp.WhiteOn, -1);
    EXPECT_EQ(sp.WhiteLowBin, 10);
    EXPECT_EQ(sp.WhiteHighBin, 20);
    for (float v : sp.PeakHold) EXPECT_NE(v, 7.0f);
    d.Cancel();
    EXPECT_EQ(sp.WhiteOn, 0);
    EXPECT_EQ(sp.WhiteHighBin, 20);   // the band stays
}

TEST_F(ToolDialogsTest, AutotuneLevelApplyAndCancel) {
    auto& c = cs();
    {
        dlgAutotune d(nullptr, spectrumWindow());
        EXPECT_EQ(d.cmbL->currentText(), "10");   // the level at start-up
        EXPECT_EQ(d.cmbL->count(), 3);
        d.cmbL->setCurrentIndex(0);
        d.OK();   // OK without an Apply applies
        EXPECT_TRUE(d.Applied());
        EXPECT_EQ(c.st.AutotuneLevel, 3.0f);
        EXPECT_EQ(c.sp.AutotuneOn, -1);
        EXPECT_EQ(c.sp.SpanMode, -1);
        EXPECT_LT(c.sp.SpanBinStart, c.sp.PeakBin);
        EXPECT_GT(c.sp.SpanBinEnd, c.sp.PeakBin);
    }
    dlgAutotune d(nullptr, spectrumWindow());
    EXPECT_EQ(d.cmbL->currentText(), "3");   // opening again shows the level in force
    d.Cancel();
    EXPECT_EQ(c.sp.AutotuneOn, 0);
    EXPECT_EQ(c.sp.SpanMode, 0);
}

// With autotune on, the span and its frequency labels follow the peak of each trace shown.
TEST_F(ToolDialogsTest, AutotuneSpanFollowsEveryTrace) {
    ASSERT_TRUE(ComputeSpectrum());
    frmFFT_A* w = spectrumWindow();
    ASSERT_NE(w, nullptr);
    dlgAutotune d(w, w);
    d.Apply();
    auto labels = [w] {
        std::vector<std::string> t;
        for (int i = 0; i < kXLabels; ++i) t.push_back(w->lblX(i)->text().toStdString());
        return t;
    };
    const auto& sp = cs().sp;
    const float start0 = sp.SpanStart;
    const auto labels0 = labels();
    w->HS()->setValue(1);   // the peak moves from bin 20 to bin 30
    EXPECT_EQ(sp.SpanStart, start0 + 100.0f);
    EXPECT_NE(labels(), labels0);
    dlgAutotune again(w, w);
    again.Cancel();
    w->HS()->setValue(0);
    EXPECT_NE(labels(), labels0);   // the whole band again
}

TEST_F(ToolDialogsTest, GprSuggestionWindowShowsTheTexts) {
    dlgFilterSel d(nullptr, {"Fc =  620  Hz", "HP =   378 Hz", "LP =   902 Hz"}, spectrumWindow());
    EXPECT_EQ(d.windowTitle(), "GPR Filter Select");
    EXPECT_EQ(d.lblFc->text(), "Fc =  620  Hz");
    EXPECT_EQ(d.lblHP->text(), "HP =   378 Hz");
    EXPECT_EQ(d.lblLP->text(), "LP =   902 Hz");
    EXPECT_TRUE(d.lblHP->font().bold());
    d.show();
    d.OKButton->click();
    EXPECT_FALSE(d.isVisible());
}

TEST(SpectrumReadouts, RowFromThePlotsLeftEdge) {
    const std::array<int, kMeasureCount> widths{50, 40, 60, 30, 70, 20};
    struct Case {
        double left;
        std::array<bool, kMeasureCount> shown;
        std::array<std::optional<int>, kMeasureCount> lefts;
    };
    const Case cases[] = {
        {52.5, {true, true, true, true, true, true}, {52, 105, 148, 211, 244, 317}},
        {53.5, {false, true, false, false, true, false}, {std::nullopt, 54, std::nullopt, std::nullopt, 97, std::nullopt}},
        {10, {false, false, false, false, false, false}, {}},
    };
    for (const Case& k : cases) EXPECT_EQ(ReadoutRow(k.left, widths, k.shown), k.lefts);
}

} // namespace
