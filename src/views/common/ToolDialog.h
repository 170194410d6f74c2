#pragma once
// What the tool dialogs that act on a view share (band filter, whitening, autotune, gain):
//   Apply  validates, applies at once and keeps the dialog open;
//   OK     closes without applying again once an Apply has gone through since the dialog
//          opened, otherwise runs Apply and closes only when that went through;
//   Cancel switches the dialog's tool off and closes;
//   the close box closes and leaves the tool as the last Apply set it.
// A refused value gives a message box with the critical icon and the program's title, and
// the dialog stays open. Frequencies are typed with a unit picked from "Hz", "kHz", "MHz".
#include <QComboBox>
#include <QDialog>
#include <optional>
#include <string>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tq::views {

class ToolDialog : public QDialog {
    Q_OBJECT
public:
    void Apply();
    void OK();
    void Cancel();
    // Esc: the close box, or Cancel when the dialog's Cancel is also its Esc key.
    void reject() override;
    // An Apply has gone through since the dialog opened.
    bool Applied() const { return Applied_; }

    QPushButton* Command1 = nullptr;      // "Apply"
    QPushButton* OKButton = nullptr;      // "OK"
    QPushButton* CancelButton = nullptr;  // "Cancel"

protected:
    // widthTw x heightTw is the client size in twips.
    ToolDialog(QWidget* owner, const char* name, const char* caption, int widthTw, int heightTw);
    // The tool's own Apply: true when it went through (a refusal has shown its message).
    virtual bool apply() = 0;
    // The tool's own Cancel: the tool switched off and the views redrawn.
    virtual void cancel() = 0;
    // The three buttons in a row at `top` twips, from `left` twips, each `width` twips apart.
    void placeButtons(int left, int top, int width, int gap);
    bool escCancels = false;

private:
    bool Applied_ = false;
};

// Twips to pixels (15 twips are one pixel).
QRect twipsRect(int left, int top, int width, int height);

// A refused value: the message with the critical icon and the program's title.
void RefuseValue(const std::string& text);

// The number typed in a box: empty when the text is empty or not a number (blanks around it
// allowed); otherwise its leading number, as the tools read their values.
std::optional<double> TypedNumber(const QLineEdit* box);

// A pick list of fixed entries: typed characters are discarded, so only an entry can be chosen;
// the arrows, Page Up and Down, Home and End step through the entries, Alt+Down, F4 and Space
// open the list, and Enter is left to the dialog, whose default button it presses. Its focus
// is shown whichever way it came, and a screen reader can open it, step it (increase and
// decrease) or set its entry by number (its value); a pick by any of these is a user's pick
// (activated).
class PickList : public QComboBox {
    Q_OBJECT
public:
    explicit PickList(QWidget* parent);
    // Picks entry i as the user would: shown and reported by activated(). False when there is
    // no such entry or the list is disabled.
    bool pick(int i);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
};

// A frequency unit list: "Hz", "kHz", "MHz", showing `unit` (the first entry when it is none of
// them).
PickList* FreqUnitList(QWidget* parent, const std::string& unit);
// The factor of the unit a list shows: 1, 1e3 or 1e6.
double UnitFactorOf(const QComboBox* list);

// A band typed as two frequencies, each in a value box under its caption with a unit list
// beside it (both lists open on `unit`); picking the first unit sets the second too, and the
// second can then be changed alone.
struct BandBoxes {
    QLineEdit* low = nullptr;
    PickList* lowUnit = nullptr;
    QLineEdit* high = nullptr;
    PickList* highUnit = nullptr;
};
BandBoxes MakeBandBoxes(QWidget* dialog, const QString& lowCaption, const QString& highCaption,
                        const std::string& unit);
// The two typed numbers; empty after the refusal message of the first box that holds no number.
std::optional<std::pair<double, double>> ReadBand(const BandBoxes& b, const std::string& lowRefused,
                                                  const std::string& highRefused);

// A caption over a control; the control takes the caption as its accessible name.
QLabel* CaptionFor(QWidget* control, const QString& caption, const QRect& where);

} // namespace tq::views
