#pragma once
// The screen-text tool dlgText: four lines written onto the plot of the view window in front
// (its labels lblSText(0..3)), each with the font and colour chosen here. Modeless, owned by
// the main window; one at a time.
#include <QDialog>
#include <array>

#include "platform/Ui.h"
#include "views/common/DeferredDelete.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tq {

namespace views {
class ScreenTextView;
}

class dlgText : public QDialog {
    Q_OBJECT
public:
    explicit dlgText(QWidget* owner);

    // Event handlers.
    void Text_GotFocus(int index);
    void mnuWrite_Click();   // Write
    void mnuClean_Click();   // Clear
    void Command1_Click();   // Font
    void Command2_Click();   // Exit

    // The font and colour the next line is written in (initially the default font, black).
    const platform::FontChoice& txtFont() const { return txtFont_; }

    std::array<QLineEdit*, 4> Text{};
    QFrame* SH = nullptr;
    QPushButton* mnuClean = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* mnuWrite = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    // The label of the current line on the view in front, or nullptr.
    QLabel* currentLabel() const;
    // When the colour equals the back colour of the view in front (O-scope, Spectrum and Phase
    // only), the inverse of that back colour; otherwise the colour itself.
    int64_t visibleColor(int64_t color) const;

    platform::FontChoice txtFont_;
    views::DeferredDelete guard_{this};
};

// The view window in front as a screen-text view, or nullptr.
views::ScreenTextView* frontTextView();

// Shows the tool (made on first use) over the plot of the view in front.
void ShowScreenText(QWidget* owner);
// The tool while it is open, else nullptr.
dlgText* screenTextWindow();

} // namespace tq
