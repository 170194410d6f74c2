/*
 * Keeps four screen-text lines on the plot of the view window in front, through a single modeless
 * tool whose four boxes mirror that view's labels lblSText(0..3). Focusing a box makes it the
 * current line: the index goes into the shared setting TextIndex, and the outline SH is drawn
 * round the box. Write, Clear and Font then act only on the label of that line. The tool deletes
 * itself on close, and a QPointer notices this, so ShowScreenText builds a fresh one next time and
 * screenTextWindow() returns nullptr meanwhile.
 */
#include "mainwin/ScreenTextWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "mainwin/OutputCommands.h"
#include "references/RefDialogs.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ScreenText.h"
#include "views/common/ViewRoutines.h"

namespace tq {

namespace {

constexpr int kTw = 15;
// The layout is given in twips at 15 per pixel, and twips() divides by 15, so the tool is 3495/15
// = 233 by 2265/15 = 151 pixels.
constexpr int kWidthTw = 3495, kHeightTw = 2265;

QRect twips(int left, int top, int width, int height) { return QRect(left / kTw, top / kTw, width / kTw, height / kTw); }

// The QPointer clears itself when WA_DeleteOnClose deletes the tool, which is how a closed tool is
// told apart from an open one.
QPointer<dlgText>& instance() {
    static QPointer<dlgText> one;
    return one;
}

// The back colour setting of the views whose text keeps clear of it.
const std::string* backColorOf(View v) {
    const auto& st = cs().st;
    switch (v) {
    case View::Oscope: return &st.Time_BackColor;
    case View::Spectrum: return &st.FFT_BackColor;
    case View::Phase: return &st.F_BackColor;
    default: return nullptr;
    }
}

// Clamping keeps any stored TextIndex usable as an index into Text and lblSText; for example, 7
// reads as 3 and -1 as 0.
int16_t currentLine() { return static_cast<int16_t>(std::clamp<int>(cs().ws.TextIndex, 0, 3)); }

} // namespace

views::ScreenTextView* frontTextView() {
    QMdiSubWindow* sub = frontView();
    // This is nullptr when no window is in front or when the window in front is not a screen-text
    // view.
    return sub ? dynamic_cast<views::ScreenTextView*>(sub->widget()) : nullptr;
}

dlgText::dlgText(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("dlgText");
    setWindowTitle("Screen Text");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(kWidthTw / kTw, kHeightTw / kTw);

    auto* Shape1 = new QFrame(this);
    Shape1->setAutoFillBackground(true);
    Shape1->setBackgroundRole(QPalette::Button);
    Shape1->setGeometry(twips(120, 120, 3255, 1575));
    // SH ignores the mouse so that clicks reach the box under it, and it stays hidden until a box
    // first takes the focus.
    SH = new QFrame(this);
    SH->setFrameStyle(QFrame::Box | QFrame::Plain);
    SH->setAttribute(Qt::WA_TransparentForMouseEvents);
    SH->hide();
    for (int i = 0; i < 4; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString("Text%1").arg(i));
        t->setMaxLength(64);
        t->setGeometry(twips(240, 240 + 360 * i, 3015, 285));
        t->setAccessibleName(QString("Line %1").arg(i + 1));
        QPalette pal = t->palette();
        pal.setColor(QPalette::Base, Qt::white);
        t->setPalette(pal);
        // The filter only watches for FocusIn, which decides the current line.
        t->installEventFilter(this);
        Text[static_cast<size_t>(i)] = t;
    }
    auto button = [this](const char* caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setGeometry(twips(left, 1770, 780, 375));
        // Only Write is the default button, so Enter in any box writes that line.
        b->setAutoDefault(false);
        return b;
    };
    mnuClean = button("Clear ", 120);
    Command1 = button("Font ", 945);
    mnuWrite = button("Write", 1770);
    Command2 = button("Exit", 2595);
    mnuWrite->setDefault(true);
    // A close from inside a handler (the font dialog it shows is up) deletes the tool only after it.
    connect(mnuClean, &QPushButton::clicked, this, guard_.handler([this] { mnuClean_Click(); }));
    connect(Command1, &QPushButton::clicked, this, guard_.handler([this] { Command1_Click(); }));
    connect(mnuWrite, &QPushButton::clicked, this, guard_.handler([this] { mnuWrite_Click(); }));
    connect(Command2, &QPushButton::clicked, this, guard_.handler([this] { Command2_Click(); }));

    Form_Load();
}

void dlgText::Form_Load() {
    views::ScreenTextView* view = frontTextView();
    QMdiSubWindow* sub = frontView();
    // Without a screen-text view in front, the boxes stay empty and the tool keeps the position Qt
    // gives it.
    if (!view || !sub) return;
    for (int i = 0; i < 4; ++i)
        if (QLabel* l = view->lblSText(i)) Text[static_cast<size_t>(i)]->setText(l->text());
    // Over the top-right corner of the plot.
    if (QWidget* plot = view->textPlot(); plot && parentWidget()) {
        // The plot's corner is taken in the sub-window's coordinates; OverPlot returns a twips
        // offset, which is turned back into pixels from the owner's frame corner.
        const QPoint at = plot->mapTo(sub, QPoint(0, 0));
        const refs::TwipsPoint p = refs::OverPlot({sub->x() * kTw, sub->y() * kTw, at.x(), at.y(), plot->width()},
                                                  kWidthTw, cs().ws.FormTopOffset);
        move(parentWidget()->frameGeometry().topLeft() + QPoint(p.left / kTw, p.top / kTw));
    }
}

void dlgText::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    // Only a close that went through is passed on to guard_, so an ignored close leaves the tool
    // standing.
    if (e->isAccepted()) guard_.closing();
}

bool dlgText::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::FocusIn)
        for (int i = 0; i < 4; ++i)
            if (obj == Text[static_cast<size_t>(i)]) Text_GotFocus(i);
    // The event is not consumed, so the box still takes the focus as usual.
    return QDialog::eventFilter(obj, ev);
}

void dlgText::Text_GotFocus(int index) {
    const QRect r = Text[static_cast<size_t>(index)]->geometry();
    SH->setGeometry(r.adjusted(-2, -2, 2, 2));   // 30 twips outside the box
    SH->show();
    SH->raise();
    // Written to the shared settings, so Write, Clear, Font and the next ShowScreenText all use
    // this line.
    cs().ws.TextIndex = static_cast<int16_t>(index);
}

QLabel* dlgText::currentLabel() const {
    views::ScreenTextView* view = frontTextView();
    return view ? view->lblSText(currentLine()) : nullptr;
}

int64_t dlgText::visibleColor(int64_t color) const {
    const std::string* back = backColorOf(cs().ws.ActiveView);
    // Views other than O-scope, Spectrum and Phase, or no screen-text view in front, keep the
    // colour as it is.
    if (!back || !frontTextView()) return color;
    const std::optional<double> b = StrictNumber(*back);
    // A back colour that is not a strict number, or a different value, also keeps the colour.
    if (!b || static_cast<double>(color) != *b) return color;
    if (const std::optional<std::string> inv = views::InvertColorText(*back)) cs().ws.InvColor = *inv;
    // If the inversion yields nothing, the InvColor left from an earlier call is used.
    return static_cast<int64_t>(Val(cs().ws.InvColor));
}

namespace {

void paintLabel(QLabel* l, int64_t color) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, views::rgbOfColorValue(color));
    l->setPalette(pal);
}

} // namespace

void dlgText::mnuWrite_Click() {
    QLabel* l = currentLabel();
    if (!l) return;
    const int i = currentLine();
    const QString text = Text[static_cast<size_t>(i)]->text();
    l->setText(text);
    l->adjustSize();
    // Empty text leaves the label empty and resized, but not moved or shown.
    if (text.isEmpty()) return;
    l->move(20, 10 * i);
    // The adjusted colour is kept in txtFont_, so later writes start from it.
    txtFont_.color = visibleColor(txtFont_.color);
    paintLabel(l, txtFont_.color);
    l->show();
    l->raise();
}

void dlgText::mnuClean_Click() {
    QLabel* l = currentLabel();
    if (!l) return;
    l->setText(QString());
    l->adjustSize();
    // The emptied label is parked at x = -100 and keeps its height on the plot.
    l->move(-100, l->y());
    Text[static_cast<size_t>(currentLine())]->clear();
}

void dlgText::Command1_Click() {
    // The font is taken from the dialog even when no label is in front; only the label of the
    // current line is restyled, and the others keep their font.
    const platform::FontDialogResult res = platform::ui().fontDialog(txtFont_);
    if (!res.ok) return;   // cancelled: nothing changes
    txtFont_ = res.font;
    txtFont_.color = visibleColor(txtFont_.color);
    QLabel* l = currentLabel();
    if (!l) return;
    QFont f(QString::fromStdString(txtFont_.name));
    // Points become pixels at 96 per inch, rounded half to even with at least 1 pixel; for
    // example, 9 pt is 12 px and 7.5 pt is 10 px.
    f.setPixelSize(std::max(1, static_cast<int>(RoundHalfEven(txtFont_.size * 96.0 / 72.0))));
    f.setBold(txtFont_.bold);
    f.setItalic(txtFont_.italic);
    f.setStrikeOut(txtFont_.strikeout);
    f.setUnderline(txtFont_.underline);
    l->setFont(f);
    paintLabel(l, txtFont_.color);
    l->adjustSize();
}

void dlgText::Command2_Click() { close(); }

void ShowScreenText(QWidget* owner) {
    // The owner is only used when a new tool is made; an open tool is brought forward as it is.
    if (!instance()) instance() = new dlgText(owner);
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    // The box of the current line has the focus first.
    instance()->Text[static_cast<size_t>(currentLine())]->setFocus();
}

dlgText* screenTextWindow() { return instance().data(); }

} // namespace tq
