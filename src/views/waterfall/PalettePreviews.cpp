/*
 * Reads a slot's palette file into colours, turns colours into an in-memory BMP preview, and shows
 * that preview in a clickable label. SlotColours and PreviewImage produce the picture that setSlot
 * stores. setSlot enables the label only when the picture is not null and sets its accessible name
 * and tooltip. paintEvent draws the stored picture and mousePressEvent reports the slot's index.
 * MarkPreview places a frame around whichever preview is chosen.
 */
#include "views/waterfall/PalettePreviews.h"

#include <QMouseEvent>
#include <QPainter>

#include "views/waterfall/PaletteBitmaps.h"

namespace tq::waterfall {

std::optional<PalColours> SlotColours(const std::string& fileName) {
    const std::string path = import::PaletteFilePath(fileName);
    // An empty path and a read status other than Ok both give no value, so the caller only ever
    // sees absence, never an error.
    if (path.empty()) return std::nullopt;
    const import::PalRead r = import::ReadPalette(path);
    if (r.status != import::PalStatus::Ok) return std::nullopt;
    return r.colours;
}

QImage PreviewImage(const PalColours& colours) {
    const std::vector<uint8_t> bytes = PreviewBitmap(colours);
    // QImage::fromData gives a null image when the bytes cannot be decoded, and setSlot then
    // treats the slot as missing.
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
}

PalettePreview::PalettePreview(QWidget* parent, int index) : QLabel(parent), index_(index) {
    setEnabled(false);
}

void PalettePreview::setSlot(const QImage& picture, const std::string& name) {
    picture_ = picture;
    setEnabled(!picture.isNull());
    // index_ is zero-based, so slot 0 is announced as "Palette 1".
    const QString slot = QStringLiteral("Palette %1").arg(index_ + 1);
    const QString what = name.empty() ? QStringLiteral("none")
                                      : QString::fromStdString(name) + (picture.isNull() ? " (missing)" : "");
    setAccessibleName(slot + ": " + what);
    setToolTip(what);
    update();
}

void PalettePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (picture_.isNull()) p.fillRect(inner, QColor(0xC0, 0xC0, 0xC0));
    else p.drawImage(inner, picture_);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PalettePreview::mousePressEvent(QMouseEvent* e) {
    if (isEnabled() && e->button() == Qt::LeftButton) emit clicked(index_);
    QLabel::mousePressEvent(e);
}

void MarkPreview(QFrame* marker, const QWidget* preview, int margin) {
    marker->setGeometry(preview->geometry().adjusted(-margin, -margin, margin, margin));
    // lower() puts the marker beneath its siblings, so a preview sharing its parent is drawn over
    // it and only the margin shows around it.
    marker->lower();
    marker->show();
}

} // namespace tq::waterfall
