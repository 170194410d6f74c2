#pragma once
// What the palette chooser and the Options page share: a palette slot's preview strip (a
// stretched picture in a thin border) and the frame that marks the slot chosen, and the
// colours of a slot's palette file. A slot whose palette file is missing or too short shows
// a grey strip and cannot be chosen.
#include <QLabel>
#include <QFrame>
#include <optional>
#include <string>

#include "views/waterfall/PaletteBitmaps.h"

namespace tq::waterfall {

// A slot's palette read from the palette folder: its colours, or none when the file named is
// missing or too short (never a message: the slot shows that itself).
std::optional<PalColours> SlotColours(const std::string& fileName);

// A preview strip made in memory (the bitmap PreviewBitmap gives).
QImage PreviewImage(const PalColours& colours);

// A preview image: the picture stretched to the label's size inside a one-pixel border;
// disabled (grey, not clickable) while it shows no palette.
class PalettePreview : public QLabel {
    Q_OBJECT
public:
    PalettePreview(QWidget* parent, int index);
    // The picture of the slot (empty: a grey, disabled strip) and the slot's palette name.
    void setSlot(const QImage& picture, const std::string& name);
    const QImage& picture() const { return picture_; }

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    int index_;
    QImage picture_;
};

// The marker of the slot chosen: a frame `margin` pixels wide around the preview.
void MarkPreview(QFrame* marker, const QWidget* preview, int margin);

} // namespace tq::waterfall
