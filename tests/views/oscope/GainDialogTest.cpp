// The gain dialog with typed input: the gain in force shown, Apply, OK, Cancel (also Esc),
// and the values refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "views/oscope/GainDialog.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::oscope;

namespace {

TEST(GainDialog, ApplyRefuseOkAndCancel) {
    test::TempFolder folder;
    test::UiScope ui;
    workFile().close();
    ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 2, 256, 1000, test::sineAtBins(256)));
    ASSERT_TRUE(Recompute(StepKind::None));
    const std::vector<float> plain = cs().sp.TimeData;
    const std::vector<float> spectrum = cs().sp.SpMag;
    auto& sp = cs().sp;

    // Refused values leave everything as it was and the dialog open.
    struct Refusal {
        const char *text, *message;
    };
    for (const Refusal& r : {Refusal{"", kGainMissing}, Refusal{"6 dB", kGainMissing}, Refusal{"1000", kGainRefused},
                             Refusal{"400.5", kGainRefused}, Refusal{"-1001", kGainRefused},
                             Refusal{"1e39", kGainRefused}}) {
        SCOPED_TRACE(r.text);
        dlgDoGain d(nullptr);
        d.show();
        d.txtdb->setText(r.text);
        d.OK();
        ASSERT_EQ(ui.ui->messages.size(), 1u);
        EXPECT_EQ(ui.ui->messages[0].text, r.message);
        EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Critical);
        ui.ui->messages.clear();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(sp.GainOn, 0);
    }
    {
        dlgDoGain d(nullptr);
        EXPECT_EQ(d.txtdb->text(), "0");
        d.txtdb->setText("20");
        d.Apply();
        EXPECT_EQ(sp.GainOn, -1);
        EXPECT_EQ(sp.GainFactor, 10.0f);
        for (size_t i = 0; i < 256; ++i) EXPECT_FLOAT_EQ(sp.TimeData[i], 10.0f * plain[i]);
        EXPECT_EQ(sp.SpMag, spectrum);   // the spectrum is the same with and without gain
        d.txtdb->setText("6");
        d.Apply();
        d.OK();
        EXPECT_NEAR(sp.GainFactor, 1.99526, 1e-5);
    }
    {
        // Reopened, it shows the gain in force; Esc is Cancel: gain off, back to 0 dB.
        dlgDoGain d(nullptr);
        EXPECT_EQ(d.txtdb->text(), "6");
        d.show();
        d.reject();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(sp.GainOn, 0);
        EXPECT_EQ(sp.GainDb, 0.0f);
        EXPECT_EQ(sp.TimeData, plain);
    }
    dlgDoGain d(nullptr);
    EXPECT_EQ(d.txtdb->text(), "0");
    workFile().close();
}

} // namespace
