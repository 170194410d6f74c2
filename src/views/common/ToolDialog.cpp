#include "views/common/ToolDialog.h"

#include <QKeyEvent>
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
        b->setGeometry(twipsRect(x, top, width, 375));
        x += width + gap;
    }
}

void ToolDialog::Apply() {
    if (apply()) Applied_ = true;
}

void ToolDialog::OK() {
    if (!Applied_) {
        Apply();
        if (!Applied_) return;
    }
    accept();
}

void ToolDialog::Cancel() {
    cancel();
    done(QDialog::Rejected);
}

void ToolDialog::reject() {
    if (escCancels) Cancel();
    else QDialog::reject();
}

void RefuseValue(const std::string& text) {
    platform::MsgBox(text, platform::kMsgTitle, platform::MsgIcon::Critical);
}

std::optional<double> TypedNumber(const QLineEdit* box) {
    const std::string text = box->text().toStdString();
    if (Trim(text).empty() || !StrictNumber(text)) return std::nullopt;
    return Val(Trim(text));
}

PickList::PickList(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void PickList::keyPressEvent(QKeyEvent* e) {
    // Tab and Esc still move the focus and close the dialog, and Enter presses the dialog's
    // default button; every other key is discarded.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Escape) {
        QComboBox::keyPressEvent(e);
        return;
    }
    e->accept();
}

PickList* FreqUnitList(QWidget* parent, const std::string& unit) {
    auto* l = new PickList(parent);
    l->addItems({QStringLiteral("Hz"), QStringLiteral("kHz"), QStringLiteral("MHz")});
    const int i = l->findText(QString::fromStdString(unit));
    l->setCurrentIndex(i < 0 ? 0 : i);
    return l;
}

double UnitFactorOf(const QComboBox* list) { return UnitFactor(list->currentText().toStdString()); }

QLabel* CaptionFor(QWidget* control, const QString& caption, const QRect& where) {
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
        box->setGeometry(twipsRect(120, top, 1695, 315));
        list = FreqUnitList(dialog, unit);
        list->setGeometry(twipsRect(1935, top, 1215, 315));
        CaptionFor(box, caption, twipsRect(120, top - 240, 1695, 240));
        QString name = caption;
        if (name.endsWith(':')) name.chop(1);
        list->setAccessibleName(name + QStringLiteral(" unit"));
    };
    row(b.low, b.lowUnit, lowCaption, 360);
    row(b.high, b.highUnit, highCaption, 1080);
    QObject::connect(b.lowUnit, &QComboBox::activated, b.highUnit, [l = b.highUnit](int i) { l->setCurrentIndex(i); });
    return b;
}

std::optional<std::pair<double, double>> ReadBand(const BandBoxes& b, const std::string& lowRefused,
                                                  const std::string& highRefused) {
    const auto low = TypedNumber(b.low);
    if (!low) {
        RefuseValue(lowRefused);
        return std::nullopt;
    }
    const auto high = TypedNumber(b.high);
    if (!high) {
        RefuseValue(highRefused);
        return std::nullopt;
    }
    return std::make_pair(*low, *high);
}

} // namespace tq::views
