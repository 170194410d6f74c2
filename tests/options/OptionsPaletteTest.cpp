// The palette collection inside the Options dialog, in a temporary program folder with palettes
// of known colours: filled when the dialog opens, the chosen palette handed to the open
// waterfall of either kind by Apply and OK, the slot in use put back by every way of
// cancelling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "core/WorkFile.h"
#include "options/OptionsDialog.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "views/waterfall/PaletteFixtures.h"
#include "views/waterfall/PalettePage.h"
#include "views/waterfall/PalettePreviews.h"
#include "views/waterfall/Waterfalls.h"
#include "views/waterfall/FrequencyWaterfallWindow.h"
#include "views/waterfall/TimeWaterfallWindow.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::waterfall;

namespace {

QRgb rgb(const PalColour& c) { return qRgb(c.r, c.g, c.b) & 0xFFFFFF; }

class OptionsPaletteTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;

    // Slots 1 .. 8 hold p1.pal .. p8.pal; slot 6 is in use.
    void SetUp() override {
        workFile().close();
        test::WritePaletteSlots(folder.path());
        auto& st = cs().st;
        st.PalAd = "p6.pal";
        st.IndP = 5;
        cs().ws.ResizeDone = -1;
        cs().sp.DrawPoints = 100;
        // Samples of full scale 1 read in volts (the O-scope group applies with the time
        // waterfall open).
        cs().st.ShowVertical = cs().ds.ShowVertical = VerticalUnit::Volt;
    }
    void TearDown() override {
        if (auto* w = freqWaterfall()) w->close();
        if (auto* w = timeWaterfall()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // A data set and the waterfall of `kind` open on it.
    WaterfallWindow* openWaterfall(WaterfallKind kind) {
        EXPECT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 20, 256, 256.0,
                                       [](int t, int i) { return float(0.3 * std::sin(0.1 * (t + 1) * i)); }));
        EXPECT_TRUE(Recompute(StepKind::None));
        cs().st.BscanShow = kind;
        ShowWaterfall();
        WaterfallWindow* w = waterfall::openWaterfall();
        w->resize(400, 300);
        QCoreApplication::processEvents();
        return w;
    }
};

TEST_F(OptionsPaletteTest, FilledInTheWaterfallGroupWhenTheDialogOpens) {
    cs().ws.ActiveView = View::FreqWaterfall;
    options::dlgSettings d(nullptr);
    PalettePage* page = d.palettePage();
    ASSERT_NE(page, nullptr);
    // In its slot of the Waterfall group, on the page that shows, whole.
    EXPECT_EQ(page->parentWidget(), d.paletteSlot());
    EXPECT_TRUE(d.fmTime->isAncestorOf(page));
    EXPECT_TRUE(page->isVisibleTo(&d));
    EXPECT_TRUE(d.paletteSlot()->contentsRect().contains(page->geometry()));
    EXPECT_GE(page->width(), page->minimumWidth());
    EXPECT_GE(page->height(), page->minimumHeight());
    // The slot in use framed, each slot in its palette's colours, nothing chosen yet.
    EXPECT_EQ(page->Shape1()->geometry(), page->imgPal(5)->geometry().adjusted(-2, -2, 2, 2));
    EXPECT_EQ(page->SelPalPath(), folder.file("pal/p6.pal"));
    EXPECT_EQ(page->SelSlot(), -1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(page->imgPal(i)->picture().pixel(20, 0) & 0xFFFFFF, rgb(test::SlotPalette(i + 1)[20])) << i;
        EXPECT_FALSE(page->imgPal(i)->accessibleName().isEmpty()) << i;
        EXPECT_TRUE(page->rect().contains(page->imgPal(i)->geometry())) << i;
    }
    EXPECT_EQ(page->Command5()->text(), "Load Palette");
    EXPECT_TRUE(ui.ui->messages.empty());
    d.Cancel();
}

TEST_F(OptionsPaletteTest, ApplyAndOkGiveTheChosenPaletteToTheOpenWaterfall) {
    struct Case {
        WaterfallKind kind;
        bool ok;
    };
    for (const Case k : {Case{WaterfallKind::Frequency, false}, Case{WaterfallKind::Time, true}}) {
        SCOPED_TRACE(k.ok ? "time waterfall, OK" : "frequency waterfall, Apply");
        cs().st.PalAd = "p6.pal";
        cs().st.IndP = 5;
        WaterfallWindow* w = openWaterfall(k.kind);
        ASSERT_NE(w, nullptr);
        const QImage rows = w->picOriginal()->image().copy();
        ASSERT_EQ(w->rowColours()[40] & 0xFFFFFF, rgb(test::SlotPalette(6)[40]));

        options::dlgSettings d(nullptr);
        d.palettePage()->imgPal_Click(2);
        if (k.ok) d.OK();
        else d.Command2->click();

        // The legend bitmap's colour table (blue, green, red per entry), the bar and the colours
        // of the rows to come in slot 3's palette; the rows drawn keep theirs.
        EXPECT_EQ(cs().ws.PalPath, folder.file("pal/p3.pal"));
        const std::vector<uint8_t> legend = test::ReadBytes(folder.file("pal/TmB/pal.bmp"));
        ASSERT_EQ(legend.size(), 13366u);
        for (int i : {0, 10, 200, 255}) {
            EXPECT_EQ(legend[size_t(54 + 4 * i)], test::SlotPalette(3)[size_t(i)].b) << i;
            EXPECT_EQ(legend[size_t(56 + 4 * i)], test::SlotPalette(3)[size_t(i)].r) << i;
        }
        EXPECT_EQ(w->imgPal()->picture().pixel(0, 255 - 10) & 0xFFFFFF, rgb(test::SlotPalette(3)[10]));
        EXPECT_EQ(w->rowColours()[40] & 0xFFFFFF, rgb(test::SlotPalette(3)[40]));
        EXPECT_EQ(w->picOriginal()->image(), rows);
        // OK writes the slot in use.
        if (k.ok) {
            const std::string ini = platform::inProgramFolder("SP.ini");
            EXPECT_EQ(ReadIniKey("BScan", "PalAd", ini), "p3.pal");
            EXPECT_EQ(ReadIniKey("BScan", "IndP", ini), "2");
        }
        EXPECT_TRUE(ui.ui->messages.empty());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OptionsPaletteTest, EveryWayOfCancellingPutsBackTheSlotInUse) {
    WaterfallWindow* w = openWaterfall(WaterfallKind::Frequency);
    const QImage legend = w->imgPal()->picture();
    const std::pair<const char*, std::function<void(options::dlgSettings&)>> ways[] = {
        {"Cancel", [](options::dlgSettings& d) { d.Command1->click(); }},
        {"close box", [](options::dlgSettings& d) { d.close(); }},
        {"Escape", [](options::dlgSettings& d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &escape);
         }},
    };
    for (const auto& [what, cancel] : ways) {
        SCOPED_TRACE(what);
        options::dlgSettings d(nullptr);
        d.palettePage()->imgPal_Click(1);
        ASSERT_EQ(d.edited().PalAd, "p2.pal");
        ASSERT_EQ(cs().st.PalAd, "p6.pal");   // the dialog's copy only
        cancel(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(cs().st.PalAd, "p6.pal");
        EXPECT_EQ(cs().st.IndP, 5);
        EXPECT_EQ(cs().ws.PalPath, folder.file("pal/p6.pal"));
        EXPECT_EQ(w->imgPal()->picture(), legend);
    }
}

} // namespace
