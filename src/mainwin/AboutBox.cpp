/*
 * The About box and the help window. The About box is a fixed-size, white, modal dialog whose two
 * link labels are run by an event filter: hovering recolours them, and a click or Return, Enter or
 * Space opens the web page or a mail to support through the platform's Ui. Help opens in the
 * desktop's viewer when it can, otherwise in one shared modeless dialog held by a QPointer, which
 * is rebuilt after it closes and deletes itself; helpWindow and helpPage give access to it.
 */
#include "mainwin/AboutBox.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "mainwin/OutputCommands.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramIcon.h"
#include "platform/SystemInfo.h"
#include "platform/Ui.h"

namespace tq {

const char* const frmAbout1::kWebAddress = "https://tolmarquesta.example/";
const char* const frmAbout1::kSupportAddress = "support@tolmarquesta.example";

namespace {

constexpr int kTw = 15;

// A Liberation Sans font of the given point size, italic and underline as asked.
QFont arial(double points, bool italic = false, bool underline = false) {
    QFont f("Liberation Sans");
    f.setPointSizeF(points);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// The label is focusable so key presses reach the dialog's filter; its text doubles as accessible
// name and tooltip.
QLabel* link(const char* text, const QFont& font, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setCursor(Qt::PointingHandCursor);
    l->setFocusPolicy(Qt::StrongFocus);   // Enter or Space opens it too
    l->setAccessibleName(text);
    l->setToolTip(text);
    return l;
}

} // namespace

frmAbout1::frmAbout1(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout1");
    setWindowTitle(QString::fromUtf8("About Tolmarquesta\u00ae VELD"));
    setModal(true);
    // Not deleted on close, as ShowAbout keeps the box on its stack.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // 7650 / 15 by 4725 / 15 gives 510 by 315 pixels.
    setFixedSize(7650 / kTw, 4725 / kTw);
    // The white Window colour is painted only because the background is auto-filled.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* icon = new QLabel(this);
    icon->setPixmap(platform::programIcon().pixmap(96, 96));
    icon->setAccessibleName("Tolmarquesta");
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setWordWrap(true);
    // Plain text, so nothing in it is read as markup.
    Picture1->setTextFormat(Qt::PlainText);
    Picture1->setText(QString::fromUtf8(
        "Tolmarquesta\u00ae VELD\n\n"
        "A workbench for sampled waveforms: ground-penetrating radar and seismic traces, "
        "oscilloscope waveform sheets, text sample lists and audio.\n\n"
        "Spectrum, O-scope, Phase and Waterfall views of every trace; spectrum measurements, "
        "band filter, whitening and gain; reference curves, screen text, pictures and printing."));
    Label1 = new QLabel("Web site :", this);
    Label1->setFont(arial(8.25));
    lblWeb = link(kWebAddress, arial(9, true, true), this);
    lblWeb->setObjectName("lblWeb");
    Label2 = new QLabel("Support:", this);
    Label2->setFont(arial(8.25));
    Label3 = link(kSupportAddress, arial(9, true), this);
    Label3->setObjectName("Label3");
    // Both links start in the colour they have without the pointer over them.
    linkColor(lblWeb, false);
    linkColor(Label3, false);
    // The dialog filters their events, so eventFilter gets their hover, click and keys.
    lblWeb->installEventFilter(this);
    Label3->installEventFilter(this);
    cmdSysInfo = new QPushButton("&System Info...", this);
    cmdOK = new QPushButton("OK", this);
    // Enter elsewhere in the box presses OK; a focused link catches Enter in the filter first.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(Picture1, 1);
    auto* links = new QVBoxLayout;
    // Each caption sits beside its link, with a stretch after them that keeps the pair at the
    // left.
    for (auto [caption, target] : {std::pair{Label1, lblWeb}, std::pair{Label2, Label3}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(target);
        row->addStretch(1);
        links->addLayout(row);
    }
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(links, 1);
    bottom->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
}

// Green (0, 192, 0) under the pointer, blue (0, 0, 192) otherwise.
void frmAbout1::linkColor(QLabel* l, bool hover) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, hover ? QColor(0, 192, 0) : QColor(0, 0, 192));
    l->setPalette(pal);
}

bool frmAbout1::eventFilter(QObject* obj, QEvent* ev) {
    auto* l = qobject_cast<QLabel*>(obj);
    // qobject_cast gives null for anything not a label, which matches neither link, so such events
    // go to the base filter.
    if (l == lblWeb || l == Label3) {
        switch (ev->type()) {
        case QEvent::Enter: linkColor(l, true); break;
        case QEvent::Leave: linkColor(l, false); break;
        case QEvent::MouseButtonRelease:
            if (l == lblWeb) lblWeb_Click();
            else Label3_Click();
            // The link acts on release, and the event stops here.
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(ev)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                if (l == lblWeb) lblWeb_Click();
                else Label3_Click();
                return true;
            }
            // Other keys go on to the base handler.
            break;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void frmAbout1::lblWeb_Click() { platform::ui().openUrl(kWebAddress); }

// The mailto prefix opens a mail to the address instead of a page.
void frmAbout1::Label3_Click() { platform::ui().openUrl(std::string("mailto:") + kSupportAddress); }

void frmAbout1::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout1::StartSysInfo() {
    const std::string tool = platform::FindSysInfoTool();
    // An empty tool path and a failed start both end in the message.
    if (!tool.empty() && platform::ui().startProgram(tool)) return;
    platform::MsgBox("System Information Is Unavailable At This Time", kOutputTitle, platform::MsgIcon::None);
}

void ShowAbout(QWidget* owner) {
    // exec blocks until the box is closed.
    frmAbout1 box(owner);
    box.exec();
}

namespace {

// Turns null when the window deletes itself on close, so the next call builds a new one.
QPointer<QDialog> gHelp;

// The help page in a window of the program's own: a modeless window over the owner, one at a
// time, with the page's links followed inside it.
void showHelpWindow(QWidget* owner, const QString& path) {
    // An open window is reused; only its page changes.
    if (!gHelp) {
        auto* d = new QDialog(owner);
        d->setObjectName("frmHelp");
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowTitle("Tolmarquesta Help");
        d->resize(760, 620);
        auto* page = new QTextBrowser(d);
        page->setObjectName("txtHelp");
        page->setAccessibleName("Tolmarquesta Help");
        page->setOpenExternalLinks(true);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, d);
        // Close closes the window, and WA_DeleteOnClose then deletes it.
        QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::close);
        auto* all = new QVBoxLayout(d);
        all->addWidget(page, 1);
        all->addWidget(buttons);
        gHelp = d;
    }
    // helpPage finds the browser by the object name "txtHelp", so that name must stay.
    helpPage()->setSource(QUrl::fromLocalFile(path));
    // Show, raise and activate bring an already open window to the front.
    gHelp->show();
    gHelp->raise();
    gHelp->activateWindow();
}

} // namespace

QDialog* helpWindow() { return gHelp; }

// Null when no help window is open.
QTextBrowser* helpPage() { return gHelp ? gHelp->findChild<QTextBrowser*>("txtHelp") : nullptr; }

void ShowHelp(QWidget* owner) {
    const std::string path = platform::inProgramFolder(kHelpFile);
    const QString file = QString::fromStdString(path);
    // The file is checked first, so a missing help file gets this message whichever viewer would
    // show it.
    if (!QFileInfo(file).isFile()) {
        platform::MsgBox("The help file " + path + " cannot be found.", kOutputTitle, platform::MsgIcon::Exclamation);
        return;
    }
    // The desktop's viewer first; without one the page opens in the program's own window.
    if (platform::ui().openUrl(QUrl::fromLocalFile(file).toString().toStdString())) return;
    // Reached only when the desktop could not open the page.
    showHelpWindow(owner, file);
}

} // namespace tq
