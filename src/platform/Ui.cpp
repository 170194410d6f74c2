/*
 * Implements Ui on Qt widgets, kept in a process-wide slot that holds a QtUi until a test swaps
 * it. Every modal dialog is built through Owned, parented to the active window, and is checked
 * with alive() after exec(), because the parent may delete it while it is open. fileDialog
 * remembers a folder per dialog identity for the life of its QtUi. doEvents pumps the dispatcher
 * with a CallsAnswered filter installed, which decides whether to wait briefly for more.
 */
#include "platform/Ui.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QUrl>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <map>

#include "platform/WindowTitle.h"

namespace tq::platform {

// Splits on every '|' and then pairs the parts in order. For example, "A(*.a)|*.a|B|" gives the
// parts "A(*.a)", "*.a" and "B", and so one entry; an odd last part has no partner and is dropped.
// Empty parts between "||" are kept.
std::vector<FilterEntry> splitFilter(const std::string& filter) {
    std::vector<FilterEntry> out;
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') { parts.push_back(cur); cur.clear(); }
        else cur += c;
    }
    // Only a non-empty tail is added, so "a|b|" and "a|b" both give two parts.
    if (!cur.empty()) parts.push_back(cur);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
    return out;
}

// A bare name has an empty parent and counts as existing, since it lands in the current folder.
// The error_code overload makes an unreadable path answer false instead of throwing.
bool folderOfPathExists(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    return folder.empty() || std::filesystem::is_directory(folder, ec);
}

// For a bare name the parent is empty and the text starts with the newline; fileDialog only calls
// this after folderOfPathExists has returned false.
std::string missingFolderMessage(const std::string& path) {
    return std::filesystem::path(path).parent_path().string() +
           "\nThis folder does not exist.\nCheck the path and try again.";
}

namespace {

// A modal dialog on the heap, deleted at the end of the scope unless its parent window took it
// along meanwhile: a window that deletes itself while one of these is up (an accessibility
// action can close it) must not free an object on the stack. Check it after exec().
template <class D>
class Owned {
public:
    // Forwards the arguments to D's constructor, for example the parent window and the title. The
    // QPointer turns null if Qt deletes the dialog.
    template <class... A>
    explicit Owned(A&&... a) : p_(new D(std::forward<A>(a)...)) {}
    // Deleting a null pointer does nothing, so a dialog already freed along with its parent is not
    // deleted twice.
    ~Owned() { delete p_.data(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    D& operator*() const { return *p_; }
    bool alive() const { return !p_.isNull(); }

private:
    QPointer<D> p_;
};

// How long a yield waits for the next call of a conversation it answered, and how long it
// answers at most.
constexpr int kLingerMs = 5;
constexpr int kYieldAtMostMs = 100;

// Sees whether a call from elsewhere (a queued call) or input was answered.
class CallsAnswered : public QObject {
public:
    bool answered = false;
    // Only records; returning false lets every event go on to its target. QEvent::MetaCall is the
    // event that carries a queued call.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MetaCall:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut: answered = true; break;
        default: break;
        }
        return false;
    }
};

class QtUi final : public Ui {
public:
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override {
        // A window that deletes itself while the box is up takes the box with it: the answer
        // is then Cancel (OK for a box with OK alone).
        Owned<QMessageBox> owned(QApplication::activeWindow());
        // The active window may be null, in which case the box opens as a top-level window.
        QMessageBox& box = *owned;
        box.setWindowTitle(QString::fromStdString(title));
        box.setText(QString::fromStdString(text));
        switch (icon) {
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::None: break;
        }
        // Every MsgButtons value sets b in the switch below.
        QMessageBox::StandardButtons b;
        switch (buttons) {
        case MsgButtons::Ok: b = QMessageBox::Ok; break;
        case MsgButtons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
        case MsgButtons::YesNo: b = QMessageBox::Yes | QMessageBox::No; break;
        case MsgButtons::YesNoCancel: b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case MsgButtons::RetryCancel: b = QMessageBox::Retry | QMessageBox::Cancel; break;
        case MsgButtons::AbortRetryIgnore: b = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
        }
        box.setStandardButtons(b);
        // A box narrower than its title gets the title cut by the window manager.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                          QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        const int answer = box.exec();
        // The value of exec() from a box that has since been deleted is not used.
        if (!owned.alive()) return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
        switch (answer) {
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        case QMessageBox::Retry: return MsgAnswer::Retry;
        case QMessageBox::Abort: return MsgAnswer::Abort;
        case QMessageBox::Ignore: return MsgAnswer::Ignore;
        // QMessageBox::Ok, and any result not listed above, maps to Ok.
        default: return MsgAnswer::Ok;
        }
    }

    FileDialogResult fileDialog(const FileDialogRequest& r) override {
        // Dialogs without an id share remembered folders when their titles match.
        const std::string identity = r.id.empty() ? r.title : r.id;
        const auto last = lastFolder_.find(identity);
        // The start folder comes from the remembered folder for this identity, else initialDir,
        // else the process's current folder.
        const QString start = last != lastFolder_.end() ? QString::fromStdString(last->second)
                              : !r.initialDir.empty()   ? QString::fromStdString(r.initialDir)
                                                        : QDir::currentPath();
        Owned<QFileDialog> owned(QApplication::activeWindow(), QString::fromStdString(r.title), start);
        QFileDialog& dlg = *owned;
        QStringList filters;
        for (const auto& e : splitFilter(r.filter)) {
            // Qt wants "Description (pattern1 pattern2)"; the classic list separates patterns by ';'.
            QString pat = QString::fromStdString(e.pattern).replace(';', ' ');
            QString desc = QString::fromStdString(e.description);
            // Any "(...)" in the description is replaced by the pattern. For example, "GSSI
            // File(*.dzt)" with "*.dzt" becomes "GSSI File (*.dzt)", and "CSV" with "*.csv;*.txt"
            // becomes "CSV (*.csv *.txt)".
            filters << (desc.contains('(') ? desc.left(desc.indexOf('(')).trimmed() : desc) + " (" + pat + ")";
        }
        dlg.setNameFilters(filters);
        // An index outside 1..count leaves Qt's default, the first filter.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // An open dialog takes only existing files; a save dialog takes any name.
        dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Qt confirms overwrites by default, so the option is set only to turn the prompt off.
        if (!r.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.fileName.empty()) dlg.selectFile(QString::fromStdString(r.fileName));
        FileDialogResult res;
        QString chosen;
        // Each pass reruns the same dialog object, so the folder, name and filter the user left
        // are still there after a refusal.
        for (;;) {
            // res still has cancelled = true here, so a rejected, deleted or empty dialog reports
            // a cancel.
            if (dlg.exec() != QDialog::Accepted || !owned.alive() || dlg.selectedFiles().isEmpty()) return res;
            chosen = dlg.selectedFiles().front();
            if (!r.pathMustExist || folderOfPathExists(chosen.toStdString())) break;
            // Refused: the dialog opens again as the user left it.
            messageBox(missingFolderMessage(chosen.toStdString()), r.title, MsgIcon::Exclamation, MsgButtons::Ok);
        }
        res.cancelled = false;
        res.path = chosen.toStdString();
        res.fileTitle = QFileInfo(chosen).fileName().toStdString();
        // indexOf gives -1 for an unknown filter, which becomes 0 and is then raised to 1 below.
        res.filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
        if (res.filterIndex < 1) res.filterIndex = 1;
        // Only a folder that exists is remembered, stored as the chosen file's absolute folder.
        if (folderOfPathExists(res.path)) lastFolder_[identity] = QFileInfo(chosen).absolutePath().toStdString();
        return res;
    }

    ColorPickResult colorPicker(const ColorPickRequest& r) override {
        // 15 twips make a pixel, and the integer division truncates: 255 twips give 17 pixels and
        // 20 twips give 1.
        constexpr int kTw = 15;
        auto px = [](const TwipsRect& t) { return QRect(t.left / kTw, t.top / kTw, t.width / kTw, t.height / kTw); };
        Owned<QDialog> owned(QApplication::activeWindow(),
                             Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        QDialog& dlg = *owned;
        dlg.setWindowTitle(QString::fromStdString(r.title));
        dlg.setFixedSize(r.width / kTw, r.height / kTw);
        auto* panel = new QFrame(&dlg);
        panel->setGeometry(px(r.panel));
        panel->setFrameStyle(QFrame::Box | QFrame::Plain);
        panel->setStyleSheet("QFrame { background: white; color: #404040; }");
        // The selection frame reaches 30 twips beyond the swatch on every side.
        auto* frame = new QFrame(&dlg);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(2);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->hide();
        // res.remembered starts as it came in and changes on each swatch click, even when the
        // dialog is then cancelled; res.ok is what tells the caller whether OK closed it.
        ColorPickResult res{false, r.remembered};
        for (const ColorSwatch& s : r.swatches) {
            auto* b = new QPushButton(&dlg);
            // Every swatch is the same size, 255 twips square, which is 17 pixels.
            b->setGeometry(QRect(s.left / kTw, s.top / kTw, 255 / kTw, 255 / kTw));
            // The low byte is red: 255 gives pure red, 65280 pure green and 16711680 pure blue.
            const QColor c(int(s.color & 0xFF), int((s.color >> 8) & 0xFF), int((s.color >> 16) & 0xFF));
            b->setStyleSheet(QString("QPushButton { background: %1; border: 1px solid black; }").arg(c.name()));
            b->setAccessibleName(QString::fromStdString(s.name));
            b->setToolTip(QString::fromStdString(s.name));
            // The remembered text is the decimal packed value, so a pure green swatch hands back
            // "65280".
            const std::string text = std::to_string(s.color);
            // The lambda holds res by reference; it can only run during exec(), while res is in
            // scope. The &dlg context disconnects it when the dialog goes.
            QObject::connect(b, &QPushButton::clicked, &dlg, [&res, frame, b, text] {
                res.remembered = text;
                // The frame is 2 pixels, 30 twips, larger than the swatch on every side and is
                // raised above the buttons.
                frame->setGeometry(b->geometry().adjusted(-2, -2, 2, 2));
                frame->show();
                frame->raise();
            });
        }
        auto* ok = new QPushButton("OK", &dlg);
        ok->setGeometry(px(r.ok));
        QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
        auto* cancel = new QPushButton("Cancel", &dlg);
        cancel->setGeometry(px(r.cancel));
        QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
        // left and top are screen pixels and are passed on without twip conversion.
        if (r.placed) dlg.move(r.left, r.top);
        // A dialog deleted while open counts as not OK, even if it was accepted.
        res.ok = dlg.exec() == QDialog::Accepted && owned.alive();
        return res;
    }

    FontDialogResult fontDialog(const FontChoice& initial) override {
        // res starts as the initial font, so a cancel hands that font back unchanged.
        FontDialogResult res{false, initial};
        Owned<QDialog> owned(QApplication::activeWindow());
        QDialog& dlg = *owned;
        dlg.setWindowTitle("Font");
        auto* fonts = new QFontDialog(&dlg);
        // The QFontDialog is embedded as a plain child widget without its own buttons, so the
        // outer OK and Cancel close the whole dialog.
        fonts->setWindowFlags(Qt::Widget);
        fonts->setOptions(QFontDialog::NoButtons);
        QFont f(QString::fromStdString(initial.name));
        // A zero or negative size falls back to 8.25 points.
        f.setPointSizeF(initial.size > 0 ? initial.size : 8.25);
        f.setBold(initial.bold);
        f.setItalic(initial.italic);
        f.setStrikeOut(initial.strikeout);
        f.setUnderline(initial.underline);
        fonts->setCurrentFont(f);
        // The colour of the text, chosen with its own picker.
        QColor colour(int(initial.color & 0xFF), int((initial.color >> 8) & 0xFF), int((initial.color >> 16) & 0xFF));
        auto* swatch = new QLabel(&dlg);
        swatch->setFixedSize(40, 20);
        swatch->setAccessibleName("Text colour");
        // Both lambdas hold colour by reference; that is valid only while this function runs,
        // which the modal exec() ensures.
        auto showColour = [swatch, &colour] {
            swatch->setStyleSheet(QString("background: %1; border: 1px solid black;").arg(colour.name()));
            swatch->setToolTip(colour.name());
        };
        showColour();
        auto* pick = new QPushButton("&Colour...", &dlg);
        QObject::connect(pick, &QPushButton::clicked, &dlg, [&dlg, &colour, showColour] {
            // getColor returns an invalid colour when its own dialog is cancelled, so the current
            // colour is kept.
            const QColor c = QColorDialog::getColor(colour, &dlg, "Colour");
            if (c.isValid()) {
                colour = c;
                showColour();
            }
        });
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Colour:", &dlg));
        row->addWidget(swatch);
        row->addWidget(pick);
        row->addStretch(1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        auto* layout = new QVBoxLayout(&dlg);
        layout->addWidget(fonts);
        layout->addLayout(row);
        layout->addWidget(buttons);
        if (dlg.exec() != QDialog::Accepted || !owned.alive()) return res;
        const QFont chosen = fonts->currentFont();
        res.ok = true;
        res.font.name = chosen.family().toStdString();
        // A font given only in pixels reports a point size of -1, and the initial size is kept
        // instead.
        res.font.size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : initial.size;
        res.font.bold = chosen.bold();
        res.font.italic = chosen.italic();
        res.font.strikeout = chosen.strikeOut();
        res.font.underline = chosen.underline();
        // Packs the colour as red + 256 green + 65536 blue; for example, (255, 128, 0) gives 255 +
        // 32768 = 33023.
        res.font.color = int64_t(colour.red()) + 256 * int64_t(colour.green()) + 65536 * int64_t(colour.blue());
        return res;
    }

    bool openUrl(const std::string& url) override {
        // fromUserInput accepts plain file paths and addresses without a scheme as well as full
        // URLs.
        const QUrl u = QUrl::fromUserInput(QString::fromStdString(url));
        return u.isValid() && QDesktopServices::openUrl(u);
    }

    bool startProgram(const std::string& path) override {
        // An empty path is refused before Qt is asked; the empty list means the program starts
        // with no arguments.
        return !path.empty() && QProcess::startDetached(QString::fromStdString(path), {});
    }

    // What queued while the program worked runs now, and so does what that posts in turn: a
    // handler's queued work, or the next call of a conversation such as a screen reader's
    // queries (each sent once the one before was answered, through the accessibility bus as a
    // queued call). A pass over the events answers only what was queued before it, so the yield
    // makes passes while they find something, and once it answered a call or input it waits up
    // to kLingerMs for the next one. It ends after kYieldAtMostMs whatever keeps coming.
    void doEvents() override {
        // With no application or no event dispatcher there is nothing to pump, and the yield
        // returns at once.
        QAbstractEventDispatcher* d = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
        if (!d) return;
        CallsAnswered calls;
        // A filter on the application sees every event delivered to any object, so the flag
        // notices answers anywhere.
        QCoreApplication::instance()->installEventFilter(&calls);
        const QDeadlineTimer end(kYieldAtMostMs);
        while (!end.hasExpired()) {
            // processEvents returns true when it handled something, and then another pass follows
            // at once.
            if (d->processEvents(QEventLoop::AllEvents)) continue;
            // If a pass found nothing and no call or input has been answered since the last
            // linger, the yield is done.
            if (!calls.answered) break;
            calls.answered = false;
            // The single-shot timer ends the waiting pass after kLingerMs if nothing else arrives;
            // it is destroyed at the end of each iteration.
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(kLingerMs);
            // The result is ignored; the next iteration's pass and flag decide whether to go on.
            d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        // The filter is removed before calls goes out of scope, so the application keeps no
        // pointer to it.
        QCoreApplication::instance()->removeEventFilter(&calls);
    }

private:
    std::map<std::string, std::string> lastFolder_;   // by dialog identity, for the session
};

// The QtUi is created on first use and then lives for the rest of the process unless setUi
// replaces it.
std::unique_ptr<Ui>& current() {
    static std::unique_ptr<Ui> u = std::make_unique<QtUi>();
    return u;
}

} // namespace

// Packs the parts like the font colour; for example, (0, 0, 255) gives 16711680, named "Red 0,
// green 0, blue 255".
ColorSwatch Swatch(int r, int g, int b, int left, int top) {
    return {int64_t(r) + 256 * int64_t(g) + 65536 * int64_t(b), left, top,
            "Red " + std::to_string(r) + ", green " + std::to_string(g) + ", blue " + std::to_string(b)};
}

Ui& ui() { return *current(); }

// A null replacement installs a fresh QtUi, whose remembered folders start empty. The previous Ui
// is returned so that a test can put it back.
std::unique_ptr<Ui> setUi(std::unique_ptr<Ui> replacement) {
    auto prev = std::move(current());
    current() = replacement ? std::move(replacement) : std::make_unique<QtUi>();
    return prev;
}

} // namespace tq::platform
