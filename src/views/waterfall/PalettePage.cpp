#include "views/waterfall/PalettePage.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "core/CommonSettings.h"
#include "platform/Ui.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "views/waterfall/PaletteFile.h"
#include "views/waterfall/PalettePreviews.h"
#include "views/waterfall/dlgPal.h"
#include "views/waterfall/frmBscan.h"
#include "views/waterfall/frmBscan_Time.h"

namespace tq::waterfall {

namespace {
constexpr int kTw = 15;
int px(int twips) { return twips / kTw; }

// The place of preview i on the page (twips): two columns of four, rows 360 twips apart.
QRect previewRect(int i) {
    const int col = i / 4, row = i % 4;
    return {px(360 + col * 1680), px(360 + row * 360), px(1215), px(255)};
}

int16_t slotIndex(int16_t IndP) { return static_cast<int16_t>(std::clamp<int>(IndP, 0, 7)); }
} // namespace

PalettePage::PalettePage(QWidget* parent) : QGroupBox(QStringLiteral("Palette collection"), parent) {
    Shape1_ = new QFrame(this);
    Shape1_->setFrameShape(QFrame::Box);
    Shape1_->setLineWidth(px(30));
    Shape1_->hide();
    for (int i = 0; i < 8; ++i) {
        auto* p = new PalettePreview(this, i);
        p->setGeometry(previewRect(i));
        connect(p, &PalettePreview::clicked, this, [this](int k) { imgPal_Click(k); });
        imgPal_[size_t(i)] = p;
        // "-" and "+" mark the low and high ends of each column's strips.
        for (bool high : {false, true}) {
            if (i % 4 != 0) continue;
            auto* l = new QLabel(high ? QStringLiteral("+") : QStringLiteral("-"), this);
            const QRect r = previewRect(i);
            l->move(high ? r.right() - 6 : r.left(), r.top() - 16);
            l->setAccessibleName(high ? QStringLiteral("High end") : QStringLiteral("Low end"));
        }
    }
    Command5_ = new QPushButton(QStringLiteral("Load Palette"), this);
    Command5_->setGeometry(px(360), px(360 + 4 * 360), px(1215), px(375));
    connect(Command5_, &QPushButton::clicked, this, [this] { Command5_Click(); });
    setMinimumSize(px(360 + 1680 + 1215 + 360), px(360 + 4 * 360 + 375 + 240));
}

void PalettePage::fillSlot(int k) {
    const std::string& name = cs().st.pal[k - 1];
    QImage picture;
    if (const auto colours = SlotColours(name)) {
        // The preview bitmap in the slot's colours, as the page shows it; made in memory when
        // the installed one cannot be rewritten.
        const std::string preview = PreviewBitmapPath();
        if (RecolourPreview(preview, *colours)) picture = QImage(QString::fromStdString(preview), "BMP");
        if (picture.isNull()) picture = PreviewImage(*colours);
    }
    imgPal_[size_t(k - 1)]->setSlot(picture, name);
}

void PalettePage::FillPalettes() {
    auto& st = cs().st;
    SelSlot_ = -1;
    openedPalAd_ = st.PalAd;
    openedIndP_ = st.IndP;
    const int16_t inUse = slotIndex(st.IndP);
    MarkPreview(Shape1_, imgPal_[size_t(inUse)], px(30));
    for (int k = 1; k <= 8; ++k) fillSlot(k);
    SelPalPath_ = PaletteFilePath(st.pal[inUse]);
}

void PalettePage::imgPal_Click(int index) {
    if (index < 0 || index > 7 || !imgPal_[size_t(index)]->isEnabled()) return;
    auto& st = cs().st;
    MarkPreview(Shape1_, imgPal_[size_t(index)], px(30));
    SelSlot_ = index + 1;
    st.PalAd = st.pal[index];
    SelPalPath_ = PaletteFilePath(st.PalAd);
    st.IndP = static_cast<int16_t>(index);
}

void PalettePage::Command5_Click() {
    try {
        auto& st = cs().st;
        if (SelSlot_ < 0) SelSlot_ = slotIndex(st.IndP) + 1;
        platform::FileDialogRequest req;
        req.title = "Palettes";
        req.filter = "Tolmarquesta File(*.pal)|*.pal|";
        req.id = "palettes";
        req.fileMustExist = true;
        const platform::FileDialogResult res = platform::ui().fileDialog(req);
        if (res.cancelled || res.path.empty()) return;
        const std::string name = std::filesystem::path(res.path).filename().string();
        const std::string target = PaletteFilePath(name);
        if (target.empty()) return;
        // Only a palette goes into a slot.
        if (ReadPalette(res.path).status != PalStatus::Ok) return;
        std::error_code ec;
        const bool same = std::filesystem::equivalent(res.path, target, ec);
        const bool exists = std::filesystem::exists(target, ec);
        const int k = SelSlot_;
        bool otherSlotUses = false;
        for (int j = 0; j < 8; ++j) otherSlotUses = otherSlotUses || (j != k - 1 && st.pal[j] == name);
        if (!same && (!exists || (k == 1 && !otherSlotUses)) && !CopyFileReplacing(res.path, target)) return;
        st.pal[k - 1] = name;
        SelPalPath_ = target;
        fillSlot(k);
        // The slot's cache copy, which the palette chooser shows.
        CopyFileReplacing(PreviewBitmapPath(), PreviewCachePath(k));
    } catch (...) {
    }
}

void PalettePage::Apply() {
    auto& ws = cs().ws;
    // Each open waterfall: the legend bitmap's colours (DrawBMP_palette_Vert), the legend
    // shown and the row colours from then on.
    WaterfallWindow* open[] = {ws.BscanTimeOpen == kTrue ? timeWaterfall() : nullptr,
                               ws.BscanOpen == kTrue ? freqWaterfall() : nullptr};
    for (WaterfallWindow* w : open) {
        if (!w) continue;
        ws.PalPath = SelPalPath_;
        PaletteToWaterfall(w);
    }
}

void PalettePage::Revert() {
    auto& st = cs().st;
    st.PalAd = openedPalAd_;
    st.IndP = openedIndP_;
}

} // namespace tq::waterfall
