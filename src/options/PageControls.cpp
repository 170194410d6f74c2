/*
 * Builds the controls the Options pages share and the steps that fill them. pickList makes a
 * captioned list, either a NamedList or, for typed values, a TypingList that passes Enter on to
 * the dialog. setItems and showText fill and select under a QSignalBlocker, so a refill never
 * looks like a user's pick. pickOnly undoes the read-only edit field that showText adds for a
 * value that is not an item. ColourButton's click handler captures the DialogState by reference,
 * so that state must outlive the buttons.
 */
#include "options/PageControls.h"

#include <QCheckBox>
#include <QColor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/CommonSettings.h"
#include "options/ColorPicker.h"
#include "platform/Ui.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ToolDialog.h"

namespace tq::options {

namespace {

// A list that also takes a typed value. Enter is the dialog's: it presses Apply with the value
// as typed.
class TypingList : public NamedList {
public:
    explicit TypingList(QWidget* parent) : NamedList(parent, true) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Ignoring the key lets it reach the parent dialog, whose default button (Apply) then runs
        // with the typed text still in the edit field.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) e->ignore();
        else NamedList::keyPressEvent(e);
    }
};

} // namespace

NamedList::NamedList(QWidget* parent, bool typing) : views::PickList(parent), typing_(typing) { setEditable(typing); }

void NamedList::setCaption(const QString& caption) {
    setAccessibleName(caption);
    if (QLineEdit* edit = lineEdit()) edit->setAccessibleName(caption);
}

void NamedList::keyPressEvent(QKeyEvent* e) {
    // A typing list skips views::PickList's own key handling, so every key goes to the combo box
    // and its edit field.
    if (typing_) QComboBox::keyPressEvent(e);
    else views::PickList::keyPressEvent(e);
}

bool loaded() { return !cs().ds.TempFile.empty(); }

void call(const std::function<void()>& f) {
    if (f) f();
}

void refuse(const std::string& text) { platform::MsgBox(text, kOptionsTitle, platform::MsgIcon::Critical); }

QLabel* caption(const QString& text, QWidget* parent, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 21);
    return l;
}

QComboBox* pickList(const char* name, const QString& captionText, QWidget* parent, int x, int y, int w,
                    bool typing) {
    NamedList* c = typing ? new TypingList(parent) : new NamedList(parent, false);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 23);
    c->setCaption(captionText);
    c->setToolTip(captionText);
    // A screen reader names a list by the label it is the buddy of (else only by its value):
    // the caption beside it is that label.
    for (QLabel* l : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->text() == captionText && !l->buddy()) l->setBuddy(c);
    return c;
}

void setItems(QComboBox* c, const QStringList& items) {
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(items);
}

void showText(QComboBox* c, const QString& text) {
    const QSignalBlocker block(c);
    const int i = c->findText(text);
    // The edit field ends up showing `text`, whether or not an item matched it.
    if (c->isEditable()) {
        c->setEditText(text);
        if (i >= 0) c->setCurrentIndex(i);
        c->setEditText(text);
        return;
    }
    if (i >= 0) {
        c->setCurrentIndex(i);
    } else {
        // A value that is not an item (a GSSI length, Bins below 256): shown as the list's text.
        c->setEditable(true);
        c->setEditText(text);
        c->lineEdit()->setReadOnly(true);
        c->lineEdit()->setAccessibleName(c->accessibleName());
    }
}

void pickOnly(QComboBox* c) {
    // Only lists that showText made read-only-editable qualify; a typing list has a writable field
    // and is left alone. The index is kept across setEditable(false).
    if (c->isEditable() && c->lineEdit() && c->lineEdit()->isReadOnly()) {
        const QSignalBlocker block(c);
        const int i = c->currentIndex();
        c->setEditable(false);
        c->setCurrentIndex(i);
    }
}

QStringList numbers(std::initializer_list<int> v) {
    QStringList l;
    for (int x : v) l << QString::number(x);
    return l;
}

QStringList powersOfTwo(int from, int to) {
    QStringList l;
    // For example, powersOfTwo(8, 10) gives "256", "512", "1024".
    for (int p = from; p <= to; ++p) l << QString::number(1 << p);
    return l;
}

int16_t gridFlag(const QCheckBox* c) { return c->isChecked() ? 1 : 0; }

std::string& ButtonColour(Settings& s, int i) {
    std::string* colours[9] = {&s.FFT_LineColor,  &s.FFT_BackColor,  &s.FFT_GridColor,
                               &s.Time_LineColor, &s.Time_BackColor, &s.Time_GridColor,
                               &s.F_LineColor,    &s.F_BackColor,    &s.F_GridColor};
    // An index outside 0..8 falls back to slot 0.
    return *colours[i >= 0 && i < 9 ? i : 0];
}

void PaintColourButton(QPushButton* b, int index, const std::string& colour) {
    const QColor col = QColor::fromRgb(views::rgbOfColorText(colour));
    b->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid #404040; }").arg(col.name()));
    static const char* const kinds[3] = {"Line Color", "Background Color", "Grid Color"};
    static const char* const pages[3] = {"Spectrum", "Oscilloscope", "Phase"};
    // The page is index / 3 and the kind is index % 3: index 4 gives "Oscilloscope Background
    // Color".
    b->setAccessibleName(QString("%1 %2").arg(pages[index / 3], kinds[index % 3]));
    b->setToolTip(b->accessibleName());
}

QPushButton* ColourButton(QWidget* parent, int index, DialogState& state) {
    auto* b = new QPushButton(parent);
    QObject::connect(b, &QPushButton::clicked, b, [b, index, &state] {
        static const char* const captions[3] = {"Line Color", "Background Color", "Grid Color"};
        const std::string chosen = PickColor(state.owner, captions[index % 3]);
        // An empty result leaves both the draft and the button unchanged.
        if (chosen.empty()) return;
        ButtonColour(state.draft, index) = chosen;
        PaintColourButton(b, index, chosen);
    });
    return b;
}

} // namespace tq::options
