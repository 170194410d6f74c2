/*
 * Builds the modal "Change Palette" dialog: eight PalettePreview strips, one per settings slot, a
 * hidden frame that marks the clicked one, and OK and Cancel buttons. A click records the slot in
 * PalSlot_. OK turns that slot's palette file into PalChosen and PalPath and passes it through
 * PaletteToWaterfall, which either lets the waterfall take it or, with no waterfall, recolours
 * only the legend bitmap. Sizes are given in twips and turned into pixels by px.
 */
#include "views/waterfall/PaletteDialog.h"

#include <QFrame>
#include <QPushButton>

#include "core/CommonSettings.h"
#include "platform/Ui.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "import/PaletteFile.h"
#include "views/waterfall/PalettePreviews.h"
#include "views/waterfall/Waterfalls.h"

namespace tq::waterfall {

namespace {
constexpr int kTw = 15;
// Integer division by 15 twips per pixel: 5010 twips gives 334 pixels.
int px(int twips) { return twips / kTw; }
} // namespace

dlgPal::dlgPal(WaterfallWindow* view, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      view_(view) {
    setWindowTitle(QStringLiteral("Change Palette"));
    setFixedSize(px(5010), px(2940));
    Shape1_ = new QFrame(this);
    Shape1_->setFrameShape(QFrame::Box);
    Shape1_->setLineWidth(px(30));
    // Stays hidden until the first click, when MarkPreview places it around the strip.
    Shape1_->hide();
    const auto& st = cs().st;
    for (int k = 0; k < 8; ++k) {
        auto* p = new PalettePreview(this, k);
        p->setGeometry(px(120), px(120 + 360 * k), px(3375), px(255));
        // The slot's preview as installed (or as Load Palette left it); a slot whose palette
        // file is missing cannot be chosen.
        QImage picture;
        if (const auto colours = SlotColours(st.pal[k])) {
            picture = QImage(QString::fromStdString(PreviewCachePath(k + 1)), "BMP");
            // A missing or unreadable cache copy falls back to a strip drawn in memory from the
            // colours.
            if (picture.isNull()) picture = PreviewImage(*colours);
        }
        p->setSlot(picture, st.pal[k]);
        connect(p, &PalettePreview::clicked, this, [this](int i) { imgPal_Click(i); });
        imgPal_[size_t(k)] = p;
    }
    OKButton_ = new QPushButton(QStringLiteral("OK"), this);
    OKButton_->setGeometry(px(3720), px(120), px(1215), px(375));
    OKButton_->setDefault(true);
    CancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton_->setGeometry(px(3720), px(600), px(1215), px(375));
    connect(OKButton_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
}

void dlgPal::imgPal_Click(int index) {
    // Refuses out-of-range indices and disabled strips, so PalSlot_ only names a slot that can be
    // chosen.
    if (index < 0 || index > 7 || !imgPal_[size_t(index)]->isEnabled()) return;
    MarkPreview(Shape1_, imgPal_[size_t(index)], px(30));
    // Slots are 1-based here; 0 means none chosen yet, which OK checks.
    PalSlot_ = index + 1;
}

void dlgPal::OKButton_Click() {
    if (PalSlot_ == 0) {
        platform::MsgBox("Select Palette First!", "Tolmarquesta\u00ae VELD", platform::MsgIcon::Information);
        return;
    }
    auto& ws = cs().ws;
    ws.PalChosen = import::PaletteFilePath(cs().st.pal[PalSlot_ - 1]);
    // PalPath is what TakePalette and DrawBMP_palette read the colours from.
    ws.PalPath = ws.PalChosen;
    PaletteToWaterfall(view_.data());
    accept();
}

void dlgPal::CancelButton_Click() { reject(); }

bool DrawBMP_palette() {
    const import::PalRead r = import::ReadPalette(cs().ws.PalPath);
    return RecolourLegend(LegendBitmapPath(), r.colours);
}

void PaletteToWaterfall(WaterfallWindow* w) {
    if (w) w->TakePalette();
    else DrawBMP_palette();
}

void ShowPaletteChooser(QWidget* owner, WaterfallWindow* view) {
    dlgPal d(view, owner);
    d.exec();
}

} // namespace tq::waterfall
