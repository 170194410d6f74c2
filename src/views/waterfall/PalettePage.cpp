#include "views/waterfall/PalettePage.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <filesystem>
#include <exception>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "import/PaletteFile.h"
#include "views/waterfall/PalettePreviews.h"

namespace tq::waterfall {

const char* const kPaletteRefused =
    "File corrupted!\nA palette file (.pal) holds 256 colours, 4 bytes each from byte 24: at least 1047 bytes.";

namespace {
constexpr int kTw = 15;
int px(int twips) { return twips / kTw; }


int16_t slotIndex(int16_t IndP) { return static_cast<int16_t>(std::clamp<int>(IndP, 0, 7)); }
} // namespace

PaletteLayout PaletteLayoutUnder(int captionBottom, QSize marker) {
    PaletteLayout l;
    // The design's strips start 360 twips down, their markers 16 pixels above them; both move
    // down as far as a taller caption needs.
    const int markersTop = std::max(px(360) - 16, captionBottom + 1);
    const int stripsTop = std::max(px(360), markersTop + marker.height());
    for (int i = 0; i < 8; ++i) {
        const int col = i / 4, row = i % 4;
        l.previews[size_t(i)] = {px(360 + col * 1680), stripsTop + row * px(360), px(1215), px(255)};
    }
    for (int col = 0; col < 2; ++col) {
        const QRect strip = l.previews[size_t(col * 4)];
        l.markers[size_t(col * 2)] = {QPoint(strip.left(), markersTop), marker};
        l.markers[size_t(col * 2 + 1)] = {QPoint(strip.right() + 1 - marker.width(), markersTop), marker};
    }
    l.load = {px(360), stripsTop + 4 * px(360), px(1215), px(375)};
    l.minimum = {px(360 + 1680 + 1215 + 360), l.load.bottom() + 1 + px(240)};
    return l;
}

PalettePage::PalettePage(Settings& edit, QWidget* parent)
    : QGroupBox(QStringLiteral("Palette collection"), parent), edit_(edit) {
    Shape1_ = new QFrame(this);
    Shape1_->setFrameShape(QFrame::Box);
    Shape1_->setLineWidth(px(30));
    Shape1_->hide();
    for (int i = 0; i < 8; ++i) {
        auto* p = new PalettePreview(this, i);
        connect(p, &PalettePreview::clicked, this, [this](int k) { imgPal_Click(k); });
        imgPal_[size_t(i)] = p;
    }
    // "-" and "+" mark the low and high ends of each column's strips.
    for (size_t k = 0; k < markers_.size(); ++k) {
        const bool high = k % 2 == 1;
        markers_[k] = new QLabel(high ? QStringLiteral("+") : QStringLiteral("-"), this);
        markers_[k]->setAccessibleName(high ? QStringLiteral("High end") : QStringLiteral("Low end"));
    }
    Command5_ = new QPushButton(QStringLiteral("Load Palette"), this);
    connect(Command5_, &QPushButton::clicked, this, [this] { Command5_Click(); });
    layOut();
}

// The parts under the caption as the current font and style draw it.
void PalettePage::layOut() {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect caption = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const PaletteLayout l = PaletteLayoutUnder(caption.bottom() + 1, markers_[0]->sizeHint());
    // The frame of the marked slot follows its strip.
    PalettePreview* marked = nullptr;
    for (PalettePreview* p : imgPal_)
        if (Shape1_->isVisibleTo(this) && Shape1_->geometry().contains(p->geometry().center())) marked = p;
    for (size_t i = 0; i < 8; ++i) imgPal_[i]->setGeometry(l.previews[i]);
    for (size_t k = 0; k < markers_.size(); ++k) markers_[k]->setGeometry(l.markers[k]);
    Command5_->setGeometry(l.load);
    setMinimumSize(l.minimum);
    if (marked) MarkPreview(Shape1_, marked, px(30));
}

void PalettePage::changeEvent(QEvent* e) {
    QGroupBox::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) layOut();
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
    SelPalPath_ = import::PaletteFilePath(st.pal[inUse]);
}

void PalettePage::imgPal_Click(int index) {
    if (index < 0 || index > 7 || !imgPal_[size_t(index)]->isEnabled()) return;
    auto& st = edit_;
    MarkPreview(Shape1_, imgPal_[size_t(index)], px(30));
    SelSlot_ = index + 1;
    st.PalAd = st.pal[index];
    SelPalPath_ = import::PaletteFilePath(st.PalAd);
    st.IndP = static_cast<int16_t>(index);
}

void PalettePage::Command5_Click() {
    try {
        auto& st = cs().st;
        if (SelSlot_ < 0) SelSlot_ = slotIndex(edit_.IndP) + 1;
        platform::FileDialogRequest req;
        req.title = "Palettes";
        req.filter = "Tolmarquesta File(*.pal)|*.pal|";
        req.id = "palettes";
        req.fileMustExist = true;
        const platform::FileDialogResult res = platform::ui().fileDialog(req);
        if (res.cancelled || res.path.empty()) return;
        const std::string name = std::filesystem::path(res.path).filename().string();
        const std::string target = import::PaletteFilePath(name);
        if (target.empty()) return;
        // Only a palette goes into a slot; any other file is refused with what a palette is.
        switch (import::ReadPalette(res.path).status) {
        case import::PalStatus::Ok: break;
        case import::PalStatus::Missing:
            platform::MsgBox(res.path + "\nThis file cannot be read.", "Tolmarquesta\u00ae VELD",
                             platform::MsgIcon::Critical);
            return;
        case import::PalStatus::Short:
            platform::MsgBox(kPaletteRefused, "Tolmarquesta\u00ae VELD", platform::MsgIcon::Critical);
            return;
        }
        std::error_code ec;
        const bool same = std::filesystem::equivalent(res.path, target, ec);
        const bool exists = std::filesystem::exists(target, ec);
        const int k = SelSlot_;
        bool otherSlotUses = false;
        for (int j = 0; j < 8; ++j) otherSlotUses = otherSlotUses || (j != k - 1 && st.pal[j] == name);
        int error = 0;
        if (!same && (!exists || (k == 1 && !otherSlotUses)) && !CopyFileReplacing(res.path, target, &error)) {
            // The palette cannot go into the palette folder: the slot keeps its palette.
            if (error != 0)
                platform::MsgBox(platform::CannotWriteText(target, error), "Tolmarquesta\u00ae VELD",
                                 platform::MsgIcon::Critical);
            return;
        }
        st.pal[k - 1] = edit_.pal[k - 1] = name;
        SelPalPath_ = target;
        fillSlot(k);
        // The slot's cache copy, which the palette chooser shows.
        CopyFileReplacing(PreviewBitmapPath(), PreviewCachePath(k));
    } catch (const std::exception&) {   // the slot keeps its palette
    }
}

uint8_t PalettePage::Apply() {
    auto& ws = cs().ws;
    // Each open waterfall: the chosen palette becomes PalPath, which it takes in the settings
    // step (the legend bitmap's colours, the legend shown and the row colours from then on).
    uint8_t views = 0;
    if (ws.BscanTimeOpen == kTrue) views |= ViewBit(View::TimeWaterfall);
    if (ws.BscanOpen == kTrue) views |= ViewBit(View::FreqWaterfall);
    if (views != 0) ws.PalPath = SelPalPath_;
    return views;
}

void PalettePage::Revert() {
    auto& st = cs().st;
    st.PalAd = openedPalAd_;
    st.IndP = openedIndP_;
}

} // namespace tq::waterfall
