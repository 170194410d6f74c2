#pragma once
// The palette collection of the Options dialog's Waterfall frame, as a widget of its own that
// the dialog places: eight palette slots as preview strips (slots 1 .. 4 in the left column,
// 5 .. 8 in the right), the slot in use framed, and "Load Palette", which copies a palette file
// into the palette folder and puts it into the chosen slot.
//
// The dialog's contract:
//   FillPalettes()  when the dialog opens: previews from the settings, the slot in use marked
//   Apply()         Apply and OK: the chosen palette becomes PalPath while a waterfall is
//                   open; gives the open waterfalls (ViewBit), which the dialog names in its
//                   settings step, where each takes it (its legend and the rows drawn from
//                   then on)
//   Revert()        Cancel: the slot choice goes back to the one in use when the dialog
//                   opened (PalAd, IndP); palettes loaded into slots stay, as do their files
// A click on a slot makes it the palette in use in the settings the page edits at once (PalAd,
// IndP: the Options' copy, which Apply commits); the waterfall changes only at Apply. A palette
// loaded into a slot is named there in the copy and in the settings in force at once, since its
// file is in the palette folder from then on.
#include <QGroupBox>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace tq {
struct Settings;
}

namespace tq::waterfall {

// The message for a file that Load Palette refuses as no palette.
extern const char* const kPaletteRefused;

class PalettePreview;

// Where the page's parts stand (pixels) under a caption that ends `captionBottom` pixels below
// the page's top: the "-" and "+" markers of both columns (low and high end of the left
// column, then of the right one) in a row below the caption, the strips in two columns of four
// below the markers, Load Palette under the left column, and the size the page needs.
struct PaletteLayout {
    std::array<QRect, 8> previews;
    std::array<QRect, 4> markers;
    QRect load;
    QSize minimum;
};
PaletteLayout PaletteLayoutUnder(int captionBottom, QSize marker);

class PalettePage : public QGroupBox {
    Q_OBJECT
public:
    // `edit`: the settings whose slot choice the page edits (the Options' copy).
    explicit PalettePage(tq::Settings& edit, QWidget* parent = nullptr);

    void FillPalettes();
    uint8_t Apply();
    void Revert();

    // A click on preview i (0 .. 7).
    void imgPal_Click(int index);
    // Load Palette: a .pal file chosen in a file dialog goes into the chosen slot (the slot in
    // use when none was clicked). An existing file of that name in the palette folder is kept,
    // and the slot then shows that file's colours; slot 1 replaces it with the chosen file
    // unless another slot names it. A file that is no palette changes nothing.
    void Command5_Click();

    const std::string& SelPalPath() const { return SelPalPath_; }
    int SelSlot() const { return SelSlot_; }
    PalettePreview* imgPal(int i) const { return imgPal_[static_cast<size_t>(i)]; }
    QFrame* Shape1() const { return Shape1_; }
    QPushButton* Command5() const { return Command5_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    // Slot k's preview (1 .. 8) from its palette file, through the preview bitmap.
    void fillSlot(int k);
    void layOut();

    std::array<PalettePreview*, 8> imgPal_{};
    std::array<QLabel*, 4> markers_{};
    QFrame* Shape1_ = nullptr;
    QPushButton* Command5_ = nullptr;
    int SelSlot_ = -1;
    std::string SelPalPath_;
    tq::Settings& edit_;
    // The slot in use when the page was filled, for Revert.
    std::string openedPalAd_;
    int16_t openedIndP_ = 0;
};

} // namespace tq::waterfall
