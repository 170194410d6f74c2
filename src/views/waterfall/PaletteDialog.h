#pragma once
// The palette chooser "Change Palette" (View > Palette and the toolbar's Palette button, while
// a waterfall is in front): the eight palette slots as preview strips, one under the other.
// OK makes the chosen slot's palette that of the open waterfall until a waterfall opens again:
// the rows drawn from then on and the legend take its colours; the settings (PalAd, IndP) stay.
#include <QDialog>
#include <QPointer>
#include <array>

class QFrame;
class QPushButton;

namespace tq::waterfall {

class PalettePreview;
class WaterfallWindow;

class dlgPal : public QDialog {
    Q_OBJECT
public:
    // `view`: the open waterfall that takes the palette chosen (null: none).
    explicit dlgPal(WaterfallWindow* view, QWidget* owner = nullptr);

    // A click on preview i (0 .. 7) chooses slot i + 1 and frames it.
    void imgPal_Click(int index);
    // OK: "Select Palette First!" while no slot is chosen; else the slot's palette goes to the
    // open waterfall and the dialog closes.
    void OKButton_Click();
    void CancelButton_Click();

    int PalSlot() const { return PalSlot_; }
    PalettePreview* imgPal(int i) const { return imgPal_[static_cast<size_t>(i)]; }
    QFrame* Shape1() const { return Shape1_; }
    QPushButton* OKButton() const { return OKButton_; }
    QPushButton* CancelButton() const { return CancelButton_; }

private:
    std::array<PalettePreview*, 8> imgPal_{};
    QFrame* Shape1_ = nullptr;
    QPushButton* OKButton_ = nullptr;
    QPushButton* CancelButton_ = nullptr;
    QPointer<WaterfallWindow> view_;
    int PalSlot_ = 0;
};

// The colours of PalPath into the legend bitmap's colour table (a missing or damaged legend is
// written whole); false, quietly, when that fails.
bool DrawBMP_palette();

// The palette PalPath to a waterfall: its row colours from then on (DrawBMP), the legend
// bitmap's colours and the legend it shows. Without a window only the legend bitmap.
void PaletteToWaterfall(WaterfallWindow* w);

// Opens the chooser modally over `owner`.
void ShowPaletteChooser(QWidget* owner, WaterfallWindow* view);

} // namespace tq::waterfall
