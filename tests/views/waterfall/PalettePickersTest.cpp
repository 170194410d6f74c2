// The palette pickers in a temporary program folder: the chooser of View > Palette (a slot
// to the open waterfall, the settings untouched) and the Options page's palette collection
// (slot choice, Load Palette and its file rules, Apply and Cancel).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "views/waterfall/PaletteFixtures.h"
#include "views/waterfall/PalettePage.h"
#include "views/waterfall/PalettePreviews.h"
#include "views/waterfall/PaletteDialog.h"
#include "views/waterfall/FrequencyWaterfallWindow.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::waterfall;

namespace {

class PalettePickers : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;

    void SetUp() override {
        workFile().close();
        // Slots 1 .. 7 hold palettes; slot 8 names a file that is not there.
        test::WritePaletteSlots(folder.path(), 7);
        auto& st = cs().st;
        st.PalAd = "p2.pal";
        st.IndP = 1;
        cs().ws.ResizeDone = -1;
        cs().sp.DrawPoints = 100;
    }
    void TearDown() override {
        if (auto* w = freqWaterfall()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    frmBscan* openWaterfall() {
        EXPECT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 20, 256, 256.0,
                                       [](int t, int i) { return float(0.3 * std::sin(0.1 * (t + 1) * i)); }));
        EXPECT_TRUE(Recompute(StepKind::None));
        ShowBscan();
        frmBscan* w = freqWaterfall();
        w->resize(400, 300);
        QCoreApplication::processEvents();
        return w;
    }
    static QRgb rgb(const PalColour& c) { return qRgb(c.r, c.g, c.b) & 0xFFFFFF; }
};

TEST_F(PalettePickers, ChooserGivesTheSlotToTheOpenWaterfall) {
    frmBscan* w = openWaterfall();
    ASSERT_EQ(cs().ws.PalPath, folder.file("pal/p2.pal"));
    dlgPal d(w);
    EXPECT_EQ(d.windowTitle(), "Change Palette");
    EXPECT_FALSE(d.imgPal(7)->isEnabled());   // its palette file is missing
    EXPECT_TRUE(d.imgPal(6)->isEnabled());
    EXPECT_EQ(d.imgPal(3)->picture().pixel(10, 0) & 0xFFFFFF, rgb(test::SlotPalette(4)[10]));

    // OK without a slot says so and stays open.
    d.OKButton_Click();
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].text, "Select Palette First!");
    EXPECT_EQ(ui.ui->messages[0].title, "Tolmarquesta\u00ae VELD");
    EXPECT_EQ(d.result(), 0);

    // Slot 3, then slot 6: the frame goes round preview 6; a missing slot cannot be chosen.
    d.imgPal_Click(2);
    d.imgPal_Click(5);
    d.imgPal_Click(7);
    EXPECT_EQ(d.PalSlot(), 6);
    EXPECT_EQ(d.Shape1()->geometry(), d.imgPal(5)->geometry().adjusted(-2, -2, 2, 2));
    const QImage before = w->picOriginal()->image().copy();
    d.OKButton_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(cs().ws.PalPath, folder.file("pal/p6.pal"));
    EXPECT_EQ(cs().st.PalAd, "p2.pal");
    EXPECT_EQ(cs().st.IndP, 1);
    // The legend bitmap and the bar in the new colours, the rows drawn as they were; the next
    // rows in the new colours.
    const std::vector<uint8_t> legend = test::ReadBytes(folder.file("pal/TmB/pal.bmp"));
    ASSERT_EQ(legend.size(), 13366u);
    EXPECT_EQ(legend[56 + 4 * 10], test::SlotPalette(6)[10].r);
    EXPECT_EQ(w->imgPal()->picture().pixel(0, 255 - 10) & 0xFFFFFF, rgb(test::SlotPalette(6)[10]));
    EXPECT_EQ(w->picOriginal()->image(), before);
    EXPECT_EQ(w->rowColours()[10] & 0xFFFFFF, rgb(test::SlotPalette(6)[10]));

    // Cancel changes nothing.
    dlgPal again(w);
    again.imgPal_Click(0);
    again.CancelButton_Click();
    EXPECT_EQ(cs().ws.PalPath, folder.file("pal/p6.pal"));
}

TEST_F(PalettePickers, OptionsPageCaptionStandsClearOfItsParts) {
    // In the font the dialog gives it and in a large one: nothing of the page is drawn over the
    // caption "Palette collection", the markers stand above their strips, the frame of the
    // slot in use stays on its strip.
    for (int points : {0, 16}) {
        SCOPED_TRACE(points);
        PalettePage page(cs().st);   // editing the settings in force
        if (points > 0) {
            QFont f = page.font();
            f.setPointSize(points);
            page.setFont(f);
        }
        page.FillPalettes();
        page.resize(page.minimumSize());
        page.show();
        QCoreApplication::processEvents();
        QStyleOptionGroupBox option;
        option.initFrom(&page);
        option.text = page.title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect caption =
            page.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &page);
        ASSERT_FALSE(caption.isEmpty());
        std::vector<QRect> parts;
        for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w != page.Shape1()) {
                EXPECT_FALSE(w->geometry().intersects(caption)) << w->metaObject()->className();
                for (const QRect& r : parts) EXPECT_FALSE(w->geometry().intersects(r)) << w->metaObject()->className();
                parts.push_back(w->geometry());
            }
        EXPECT_EQ(parts.size(), 8u + 4u + 1u);
        EXPECT_TRUE(page.rect().contains(page.Command5()->geometry()));
        EXPECT_EQ(page.Shape1()->geometry(), page.imgPal(1)->geometry().adjusted(-2, -2, 2, 2));
    }
    // The design's places under a caption that fits above the markers.
    const PaletteLayout design = PaletteLayoutUnder(0, {7, 16});
    EXPECT_EQ(design.previews[0], QRect(24, 24, 81, 17));
    EXPECT_EQ(design.previews[5], QRect(136, 48, 81, 17));
    EXPECT_EQ(design.markers[1], QRect(98, 8, 7, 16));
    EXPECT_EQ(design.load, QRect(24, 120, 81, 25));
    EXPECT_EQ(design.minimum, QSize(241, 161));
}

TEST_F(PalettePickers, OptionsPageSlotsApplyAndCancel) {
    cs().st.IndP = 5;
    cs().st.PalAd = "p6.pal";
    PalettePage page(cs().st);   // editing the settings in force
    page.FillPalettes();
    EXPECT_EQ(page.title(), "Palette collection");
    // The slot in use framed (right column, second row); the slots in their own colours; the
    // missing one grey and disabled.
    EXPECT_EQ(page.Shape1()->geometry(), page.imgPal(5)->geometry().adjusted(-2, -2, 2, 2));
    EXPECT_GT(page.imgPal(5)->x(), page.imgPal(1)->x());
    EXPECT_EQ(page.imgPal(5)->y(), page.imgPal(1)->y());
    EXPECT_EQ(page.SelPalPath(), folder.file("pal/p6.pal"));
    EXPECT_EQ(page.imgPal(2)->picture().pixel(20, 0) & 0xFFFFFF, rgb(test::SlotPalette(3)[20]));
    EXPECT_FALSE(page.imgPal(7)->isEnabled());
    EXPECT_TRUE(page.imgPal(7)->accessibleName().contains("missing"));
    EXPECT_TRUE(ui.ui->messages.empty());

    // A click makes slot 2 the palette in use at once; Cancel goes back to slot 6.
    page.imgPal_Click(1);
    EXPECT_EQ(cs().st.PalAd, "p2.pal");
    EXPECT_EQ(cs().st.IndP, 1);
    EXPECT_EQ(page.SelPalPath(), folder.file("pal/p2.pal"));
    page.Revert();
    EXPECT_EQ(cs().st.PalAd, "p6.pal");
    EXPECT_EQ(cs().st.IndP, 5);

    // Apply gives the chosen palette to the open waterfall, which takes it in the settings step
    // that names it.
    frmBscan* w = openWaterfall();
    page.imgPal_Click(2);
    const uint8_t waterfalls = page.Apply();
    EXPECT_EQ(waterfalls, ViewBit(View::FreqWaterfall));
    EXPECT_TRUE(Recompute(StepKind::Settings, waterfalls));
    EXPECT_EQ(cs().ws.PalPath, folder.file("pal/p3.pal"));
    EXPECT_EQ(w->imgPal()->picture().pixel(0, 255 - 40) & 0xFFFFFF, rgb(test::SlotPalette(3)[40]));
    EXPECT_EQ(w->rowColours()[40] & 0xFFFFFF, rgb(test::SlotPalette(3)[40]));
}

TEST_F(PalettePickers, LoadPaletteFileRules) {
    const std::string outside = folder.file("elsewhere");
    std::filesystem::create_directories(outside);
    auto put = [&](const std::string& name, int k) {
        const std::string p = outside + "/" + name;
        test::WriteBytes(p, test::RiffPalette(test::SlotPalette(k)));
        return p;
    };
    PalettePage page(cs().st);   // editing the settings in force
    page.FillPalettes();

    // Cancelled: nothing changes.
    page.Command5_Click();
    EXPECT_EQ(cs().st.pal[1], "p2.pal");

    // No click: the slot in use (2) takes a new file, copied into the palette folder; its
    // preview and cache copy in the new colours; PalAd and IndP stay.
    ui.ui->chooseFile(put("new.pal", 20));
    page.Command5_Click();
    EXPECT_EQ(cs().st.pal[1], "new.pal");
    EXPECT_EQ(test::ReadBytes(folder.file("pal/new.pal")), test::RiffPalette(test::SlotPalette(20)));
    EXPECT_EQ(page.imgPal(1)->picture().pixel(30, 0) & 0xFFFFFF, rgb(test::SlotPalette(20)[30]));
    EXPECT_EQ(test::ReadBytes(folder.file("pal/TmB/2.bmp")), test::ReadBytes(folder.file("pal/TmB/temp.bmp")));
    EXPECT_EQ(cs().st.PalAd, "p2.pal");
    EXPECT_EQ(cs().st.IndP, 1);

    // A name that exists in the folder: slot 3 keeps that file and shows its colours.
    page.imgPal_Click(2);
    ui.ui->chooseFile(put("p5.pal", 21));
    page.Command5_Click();
    EXPECT_EQ(cs().st.pal[2], "p5.pal");
    EXPECT_EQ(test::ReadBytes(folder.file("pal/p5.pal")), test::RiffPalette(test::SlotPalette(5)));
    EXPECT_EQ(page.imgPal(2)->picture().pixel(30, 0) & 0xFFFFFF, rgb(test::SlotPalette(5)[30]));

    // Slot 1 replaces a file no other slot names, and shows the new colours; one that other
    // slots name (p5.pal: slots 3 and 5) stays.
    page.imgPal_Click(0);
    ui.ui->chooseFile(put("p1.pal", 22));
    page.Command5_Click();
    EXPECT_EQ(test::ReadBytes(folder.file("pal/p1.pal")), test::RiffPalette(test::SlotPalette(22)));
    EXPECT_EQ(page.imgPal(0)->picture().pixel(30, 0) & 0xFFFFFF, rgb(test::SlotPalette(22)[30]));
    ui.ui->chooseFile(put("p5.pal", 23));
    page.Command5_Click();
    EXPECT_EQ(cs().st.pal[0], "p5.pal");
    EXPECT_EQ(test::ReadBytes(folder.file("pal/p5.pal")), test::RiffPalette(test::SlotPalette(5)));

    // A file too short to be a palette goes nowhere.
    const std::string bad = outside + "/short.pal";
    test::WriteBytes(bad, std::vector<uint8_t>(100, 7));
    ui.ui->chooseFile(bad);
    page.Command5_Click();
    EXPECT_EQ(cs().st.pal[0], "p5.pal");
    EXPECT_FALSE(std::filesystem::exists(folder.file("pal/short.pal")));
}

} // namespace
