/*
 * Supplies the shared pieces of the tool dialogs. ToolDialog is a fixed-size modal dialog whose
 * Apply, OK and Cancel buttons call its apply() and cancel() hooks. PickList is a keyboard-driven
 * combo box with its own screen-reader interface. Small helpers build captions, frequency unit
 * lists and a low/high band row pair, and read typed numbers from them. Sizes are given in twips
 * and converted at 15 per pixel.
 */
#include "views/common/ToolDialog.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/NumText.h"
#include "engine/SpectrumTools.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"

namespace tq::views {

namespace {
constexpr int kTwips = 15;
} // namespace

QRect twipsRect(int left, int top, int width, int height) {
    // Each value is divided separately and truncated: twipsRect(120, 360, 1695, 315) gives (8, 24,
    // 113, 21).
    return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

ToolDialog::ToolDialog(QWidget* owner, const char* name, const char* caption, int widthTw, int heightTw)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromUtf8(caption));
    setModal(true);
    setFixedSize(widthTw / kTwips, heightTw / kTwips);
    auto button = [this](const char* text, const char* objectName) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setAccessibleName(b->text());
        // With auto-default off, focusing a button does not make it the button that Enter presses.
        b->setAutoDefault(false);
        return b;
    };
    Command1 = button("Apply", "Command1");
    OKButton = button("OK", "OKButton");
    CancelButton = button("Cancel", "CancelButton");
    connect(Command1, &QPushButton::clicked, this, [this] { Apply(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OK(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
}

void ToolDialog::placeButtons(int left, int top, int width, int gap) {
    int x = left;
    for (QPushButton* b : {Command1, OKButton, CancelButton}) {
        // Buttons run left to right as Apply, OK, Cancel, each 375 twips (25 pixels) tall, and x
        // steps by width plus gap.
        b->setGeometry(twipsRect(x, top, width, 375));
        x += width + gap;
    }
}

void ToolDialog::Apply() {
    // Applied_ is set only when apply() succeeds, and nothing here clears it again.
    if (apply()) Applied_ = true;
}

void ToolDialog::OK() {
    // OK applies first only when no Apply has succeeded yet, and a failed apply keeps the dialog
    // open. Once applied, OK closes without applying again.
    if (!Applied_) {
        Apply();
        if (!Applied_) return;
    }
    accept();
}

void ToolDialog::Cancel() {
    cancel();
    // done(Rejected) is used rather than reject(), so the reject override below is not re-entered
    // from here.
    done(QDialog::Rejected);
}

void ToolDialog::reject() {
    // Esc and the close box reach this. With escCancels set they run the cancel() hook as well;
    // without it the dialog only closes.
    if (escCancels) Cancel();
    else QDialog::reject();
}

void RefuseValue(const std::string& text) {
    platform::MsgBox(text, platform::kMsgTitle, platform::MsgIcon::Critical);
}

std::optional<double> TypedNumber(const QLineEdit* box) {
    const std::string text = box->text().toStdString();
    // Blank text is refused first. StrictNumber then sees the untrimmed text, while Val reads the
    // trimmed one.
    if (Trim(text).empty() || !StrictNumber(text)) return std::nullopt;
    return Val(Trim(text));
}

namespace {

// What a screen reader sees of a pick list: a combo box whose value is its entry's number, with
// the actions to open it and to step to the next or the previous entry.
class PickListAccess : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PickListAccess(PickList* l) : QAccessibleWidget(l, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // Exposing the value interface lets a screen reader read and set the entry's index.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return list()->currentText();
        // A name set on the list wins over the one Qt would derive.
        if (t == QAccessible::Name && !list()->accessibleName().isEmpty()) return list()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        QStringList names;
        // A disabled list offers none of its own actions.
        if (list()->isEnabled()) names << showMenuAction() << pressAction() << increaseAction() << decreaseAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (!list()->isEnabled()) return;
        // Increase and decrease go through pick, which refuses indexes past either end, so
        // stepping off the list does nothing.
        if (name == showMenuAction() || name == pressAction()) list()->showPopup();
        else if (name == increaseAction()) list()->pick(list()->currentIndex() + 1);
        else if (name == decreaseAction()) list()->pick(list()->currentIndex() - 1);
        else QAccessibleWidget::doAction(name);
    }
    // With no entries currentIndex is −1, while maximumValue is clamped to 0.
    QVariant currentValue() const override { return list()->currentIndex(); }
    void setCurrentValue(const QVariant& v) override {
        bool ok = false;
        const int i = v.toInt(&ok);
        // Values that do not convert to an int are ignored.
        if (ok) list()->pick(i);
    }
    QVariant maximumValue() const override { return std::max(list()->count() - 1, 0); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    PickList* list() const { return static_cast<PickList*>(widget()); }
};

QAccessibleInterface* pickListAccess(const QString& className, QObject* object) {
    // The factory answers only for PickList's own class name and returns null for every other
    // class, leaving those to Qt.
    if (className != QLatin1String(PickList::staticMetaObject.className())) return nullptr;
    auto* l = qobject_cast<PickList*>(object);
    return l ? new PickListAccess(l) : nullptr;
}

} // namespace

PickList::PickList(QWidget* parent) : QComboBox(parent) {
    // The static's initializer runs once, on the first PickList built, so the factory is installed
    // once per process.
    static const bool installed = [] {
        QAccessible::installFactory(&pickListAccess);
        return true;
    }();
    (void)installed;
    setEditable(false);
    // Strong focus lets both Tab and a click give the list the focus.
    setFocusPolicy(Qt::StrongFocus);
}

bool PickList::pick(int i) {
    if (!isEnabled() || i < 0 || i >= count()) return false;
    // setCurrentIndex runs only when the index differs, but activated and textActivated fire every
    // time. Listeners such as the band rows' unit link therefore react as they would to a user's
    // choice, even a repeated one.
    if (i != currentIndex()) setCurrentIndex(i);
    emit activated(i);
    emit textActivated(itemText(i));
    return true;
}

void PickList::keyPressEvent(QKeyEvent* e) {
    // Enter presses the dialog's default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // An ignored key passes on to the parent, where the dialog handles Enter.
        e->ignore();
        return;
    }
    // A typed character would pick an entry by its first letters: discarded. Space opens the
    // list; the arrows, Page Up and Down, Home, End, Alt+Down and F4 are the list's own, and
    // Tab and Esc still move the focus and close the dialog.
    const QString typed = e->text();
    // Space is let through so it still opens the list.
    if (!typed.isEmpty() && typed.at(0).isPrint() && e->key() != Qt::Key_Space) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void PickList::focusInEvent(QFocusEvent* e) {
    // The focus frame is drawn only for a focus the keyboard moved; a list is worked from the
    // keyboard, so its window shows the focus from the first one on.
    if (QWidget* w = window()) w->setAttribute(Qt::WA_KeyboardFocusChange);
    QComboBox::focusInEvent(e);
}

PickList* FreqUnitList(QWidget* parent, const std::string& unit) {
    auto* l = new PickList(parent);
    l->addItems({QStringLiteral("Hz"), QStringLiteral("kHz"), QStringLiteral("MHz")});
    const int i = l->findText(QString::fromStdString(unit));
    // A unit that is not in the list selects Hz.
    l->setCurrentIndex(i < 0 ? 0 : i);
    return l;
}

double UnitFactorOf(const QComboBox* list) { return UnitFactor(list->currentText().toStdString()); }

QLabel* CaptionFor(QWidget* control, const QString& caption, const QRect& where) {
    // The label is parented to the control's parent, so caption and control share coordinates. The
    // buddy lets the caption's mnemonic move the focus to the control.
    auto* l = new QLabel(caption, control->parentWidget());
    l->setGeometry(where);
    l->setBuddy(control);
    control->setAccessibleName(caption);
    return l;
}

} // namespace tq::views

namespace tq::views {

BandBoxes MakeBandBoxes(QWidget* dialog, const QString& lowCaption, const QString& highCaption,
                        const std::string& unit) {
    BandBoxes b;
    auto row = [&](QLineEdit*& box, PickList*& list, const QString& caption, int top) {
        box = new QLineEdit(dialog);
        // Measures are in twips: the box sits at left 120 and is 1695 wide, the list starts at
        // 1935, and the caption stands 240 twips above the box.
        box->setGeometry(twipsRect(120, top, 1695, 315));
        list = FreqUnitList(dialog, unit);
        list->setGeometry(twipsRect(1935, top, 1215, 315));
        CaptionFor(box, caption, twipsRect(120, top - 240, 1695, 240));
        QString name = caption;
        // One trailing colon is dropped, so the caption "Low:" names its list "Low unit".
        if (name.endsWith(':')) name.chop(1);
        list->setAccessibleName(name + QStringLiteral(" unit"));
    };
    // The rows sit at 360 and 1080 twips, 720 apart.
    row(b.low, b.lowUnit, lowCaption, 360);
    row(b.high, b.highUnit, highCaption, 1080);
    // Only the low list drives the high one, and setCurrentIndex emits no activated signal, so the
    // link runs one way and cannot loop.
    QObject::connect(b.lowUnit, &QComboBox::activated, b.highUnit, [l = b.highUnit](int i) { l->setCurrentIndex(i); });
    return b;
}

std::optional<std::pair<double, double>> ReadBand(const BandBoxes& b, const std::string& lowRefused,
                                                  const std::string& highRefused) {
    const auto low = TypedNumber(b.low);
    // The low box is checked first. When it fails the high box is not read, so only one message
    // appears.
    if (!low) {
        RefuseValue(lowRefused);
        return std::nullopt;
    }
    const auto high = TypedNumber(b.high);
    if (!high) {
        RefuseValue(highRefused);
        return std::nullopt;
    }
    // The numbers are returned as typed, not scaled by their unit lists.
    return std::make_pair(*low, *high);
}

} // namespace tq::views
