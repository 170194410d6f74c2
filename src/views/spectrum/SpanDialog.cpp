#include "views/spectrum/SpanDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <exception>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "views/common/ToolDialog.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpanSetup.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {
QPointer<ZenterFr>& instance() {
    static QPointer<ZenterFr> w;
    return w;
}
constexpr int kTwips = views::kTwipsPerPixel;

} // namespace

// The span just set or ended is a step of its own kind: the frequency axis follows it, and the
// Spectrum window draws its grid and curve (its reference curves fitted to the span) once, also
// when the trace cannot be read.
void ZenterFr::spanChanged() {
    if (frmFFT_A* w = view_.data()) w->FromSpan();
    else Recompute(StepKind::Span);
}

ZenterFr::ZenterFr(QWidget* owner, frmFFT_A* view)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      view_(view) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Span setup"));
    setModal(false);
    setFixedSize(3015 / kTwips, 2400 / kTwips);
    auto* shape = new QFrame(this);
    shape->setGeometry(views::twipsRect(120, 120, 2775, 1695));
    shape->setAutoFillBackground(true);
    shape->setFrameShape(QFrame::Box);
    const QFont font = views::viewFont(9);
    auto* l0 = new QLabel(QStringLiteral("Center Frequency (Fo) :"), this);
    l0->setGeometry(views::twipsRect(240, 240, 2535, 255));
    txtCenter = new QLineEdit(this);
    txtCenter->setGeometry(views::twipsRect(240, 480, 1575, 315));
    txtCenter->setAccessibleName(l0->text());
    l0->setBuddy(txtCenter);
    Combo1 = new QComboBox(this);
    Combo1->setGeometry(views::twipsRect(1920, 480, 855, 315));
    Combo1->setAccessibleName(QStringLiteral("Center Frequency unit"));
    auto* l1 = new QLabel(QStringLiteral("Span:"), this);
    l1->setGeometry(views::twipsRect(240, 960, 2535, 255));
    txtSp = new QLineEdit(this);
    txtSp->setGeometry(views::twipsRect(240, 1200, 1575, 315));
    txtSp->setAccessibleName(l1->text());
    l1->setBuddy(txtSp);
    Combo2 = new QComboBox(this);
    Combo2->setGeometry(views::twipsRect(1920, 1200, 855, 315));
    Combo2->setEditable(true);
    Combo2->setAccessibleName(QStringLiteral("Span unit"));
    for (QWidget* w : std::initializer_list<QWidget*>{txtCenter, Combo1, txtSp, Combo2}) w->setFont(font);
    for (QComboBox* c : {Combo1, Combo2}) c->addItems({QStringLiteral("Hz"), QStringLiteral("kHz"), QStringLiteral("MHz")});
    const QString unit = QString::fromStdString(cs().ws.FreqUnit);
    Combo1->setCurrentText(unit);
    Combo2->setCurrentText(unit);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(views::twipsRect(120, 1920, 855, 375));
    Command1 = new QPushButton(QStringLiteral("Apply"), this);
    Command1->setGeometry(views::twipsRect(1080, 1920, 855, 375));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(views::twipsRect(2040, 1920, 855, 375));
    OKButton->setDefault(true);
    // Picking the centre's unit picks the span's too.
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo2->setCurrentText(Combo1->currentText()); });
    // A changed box asks for a new Apply.
    for (QLineEdit* e : {txtCenter, txtSp})
        connect(e, &QLineEdit::textChanged, this, [this] { SpanApplied_ = false; });
    // A close from inside a handler (a message it shows is up) deletes the dialog only after it.
    connect(Command1, &QPushButton::clicked, this, guard_.handler([this] { Apply(); }));
    connect(OKButton, &QPushButton::clicked, this, guard_.handler([this] { OK(); }));
    connect(CancelButton, &QPushButton::clicked, this, guard_.handler([this] { Cancel(); }));
    if (view_) views::PlaceOverPlot(this, view_->picFFT());
}

ZenterFr::~ZenterFr() {
    if (instance() == this) instance() = nullptr;
}

void ZenterFr::Apply() {
    auto& sp = cs().sp;
    try {
        SpanRequest r;
        r.centerText = txtCenter->text().toStdString();
        r.spanText = txtSp->text().toStdString();
        r.centerUnit = Combo1->currentText().toStdString();
        r.spanUnit = Combo2->currentText().toStdString();
        r.prevCenter = sp.CenterFr;
        r.prevSpan = sp.SpanFr;
        r.MaxFreq = sp.MaxFreq;
        r.BinWidth = sp.BinWidth;
        const SpanResult s = CheckSpan(r);
        // The boxes show the numbers read from them.
        txtCenter->setText(QString::fromStdString(s.centerShown));
        txtSp->setText(QString::fromStdString(s.spanShown));
        if (!s.accepted) {
            platform::MsgBox(s.message, platform::kMsgTitle,
                             s.unexpected ? platform::MsgIcon::Critical : platform::MsgIcon::Information);
            return;
        }
        sp.CenterFr = s.CenterFr;
        sp.SpanFr = s.SpanFr;
        sp.SpanStart = s.SpanStart;
        sp.SpanEnd = s.SpanEnd;
        sp.SpanWidth = s.SpanWidth;
        sp.SpanBinStart = s.SpanBinStart;
        sp.SpanBinEnd = s.SpanBinEnd;
        cs().st.DrSet = FreqAxis::Linear;
        sp.SpanMode = kTrue;
        spanChanged();
        notices().SpanSwitched(true);
        SpanApplied_ = true;
        appliedHere_ = true;
    } catch (const std::exception&) {
        platform::MsgBox("Unexpected error.", platform::kMsgTitle, platform::MsgIcon::Critical);
    }
}

void ZenterFr::OK() {
    if (!SpanApplied_) Apply();
    if (SpanApplied_) close();
}

void ZenterFr::Cancel() {
    cs().sp.SpanMode = kFalse;
    spanChanged();
    close();
}

void ZenterFr::reject() { Cancel(); }

void ZenterFr::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // A band applied stays on after the dialog closes.
    if (cs().sp.SpanMode != kTrue) notices().SpanSwitched(false);
}

void ZenterFr::closeEvent(QCloseEvent* e) {
    // The close box is Cancel while no band was applied since the dialog opened (a span left
    // on by autotune goes with it); an applied band stays on.
    if (!appliedHere_ && cs().sp.SpanMode == kTrue) {
        cs().sp.SpanMode = kFalse;
        spanChanged();
    }
    guard_.run([this] { Form_Unload(); });
    e->accept();
    guard_.closing();
}

ZenterFr* spanDialog() { return instance().data(); }

void ShowSpanDialog(frmFFT_A* view) {
    if (!instance()) instance() = new ZenterFr(views::toolOwner(), view);
    ZenterFr* d = instance();
    d->show();
    d->raise();
    // The dialog takes the keyboard at once, so that Esc and Enter reach it.
    d->activateWindow();
    d->txtCenter->setFocus();
}

void CloseSpanDialog() {
    if (ZenterFr* d = instance()) d->close();
}

} // namespace tq::spectrum
