#include "views/oscope/VerticalScaleDialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/CommonSettings.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ViewRoutines.h"
#include "views/oscope/OscopeWindow.h"

namespace tq::oscope {

namespace {
// Twips to pixels.
constexpr int px(int twips) { return twips / 15; }

// The vertical scale in force, and putting one in force.
VertScale inForce() {
    const auto& c = cs();
    return {c.st.RefDel, c.ws.VoltRange, c.ds.VertRange, c.ws.BitsRange};
}
void put(const VertScale& s) {
    auto& c = cs();
    c.st.RefDel = s.RefDel;
    c.ws.VoltRange = s.VoltRange;
    c.ds.VertRange = s.VertRange;
    c.ws.BitsRange = s.BitsRange;
}
} // namespace

QPoint OverPlot(const QRect& plotOnScreen, int width) {
    const int left = plotOnScreen.left() + plotOnScreen.width() + px(100) - width;
    return {std::max(left, px(20)), plotOnScreen.top() + px(100)};
}

dlgYscale::dlgYscale(frmTime* view, QWidget* owner) : QDialog(owner), view_(view) {
    setWindowTitle(QStringLiteral("(Volt/Bits)/Div Scale"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(3240), px(1590));
    frame_ = new QFrame(this);
    frame_->setFrameShape(QFrame::Box);
    frame_->setGeometry(px(120), px(240), px(2055), px(1095));
    txtRefTime_ = new QLineEdit(frame_);
    txtRefTime_->setFont(views::viewFont(9));
    txtRefTime_->setGeometry(px(480), px(360), px(1095), px(330));
    auto button = [this](const char* caption, int top) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setGeometry(px(2280), px(top), px(855), px(375));
        b->setAutoDefault(false);
        return b;
    };
    cancel_ = button("Cancel", 120);
    apply_ = button("Apply", 600);
    ok_ = button("OK", 1080);
    ok_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OK(); });
    Form_Load();
}

void dlgYscale::Form_Load() {
    auto& c = cs();
    if (frmTime* w = view_.data()) {
        const views::PlotCanvas* plot = w->picGraph();
        move(OverPlot(QRect(plot->mapToGlobal(QPoint(0, 0)), plot->size()), width()));
    }
    // In the unit the data set is shown in (waveform sheets and CSV data in volts).
    const VerticalUnit unit = UnitShown(c.ds);
    opening_ = inForce();
    txtRefTime_->setText(QString::fromStdString(VertScaleText(unit, c.st.RefDel, c.ds.VertRange)));
    if (unit == VerticalUnit::Volt) setWindowTitle(QStringLiteral("Volt/Div Scale"));
    else if (unit == VerticalUnit::Bits) setWindowTitle(QStringLiteral("Bits/Div Scale"));
    txtRefTime_->setAccessibleName(windowTitle());
    txtRefTime_->selectAll();
}


// The O-scope at the scale now in force (its scales set up again first after a Cancel):
// labels and caption, references and trace, cursors.
void dlgYscale::redrawOscope(bool setUpAgain) {
    frmTime* w = view_.data();
    if (!w) return;
    const auto& c = cs();
    w->picGraph()->setBackColor(views::rgbOfColorText(c.st.Time_BackColor));
    if (setUpAgain) w->UpdateTime();
    w->CountAmpl();   // in volts this also sets RefDel to the volts per division
    w->RefitRefs();
    w->Draw();
    if (c.ws.CursorOn == kTrue) w->cursors().Kursor();
}

bool dlgYscale::Apply() {
    const auto& c = cs();
    const ScaleApplied r = ApplyVertScale(txtRefTime_->text().toStdString(), UnitShown(c.ds), c.ds.FullScale,
                                          VoltsOfFullRange(c.ds, c.ds.Reference), inForce());
    if (!r.scale) {
        platform::MsgBox(r.refusal, platform::kMsgTitle, platform::MsgIcon::Critical);
        return false;
    }
    put(*r.scale);
    redrawOscope(false);
    ApplyDone_ = true;
    return true;
}

void dlgYscale::OK() {
    if (ApplyDone_ || Apply()) accept();
}

// Back to the scale in force when the dialog opened: Cancel undoes what this dialog did and
// nothing more. A scale set at an earlier opening is kept, neither replaced by the one last
// saved with the settings nor by the full range.
void dlgYscale::Cancel() {
    if (!ApplyDone_) return;
    put(opening_);
    redrawOscope(true);
}

void dlgYscale::reject() {
    if (!closing_) Cancel();
    QDialog::reject();
}

void dlgYscale::closeEvent(QCloseEvent* e) {
    closing_ = true;
    QDialog::closeEvent(e);
    closing_ = false;
}

void ShowVertScale(QWidget* owner, frmTime* view) {
    dlgYscale d(view, owner);
    d.exec();
}

} // namespace tq::oscope
