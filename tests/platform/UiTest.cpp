// The real dialogs of the platform layer, driven from a timer while they run modal (the test
// binaries run offscreen, so nothing appears on a screen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <unistd.h>

#include "platform/Ui.h"
#include "platform/WindowTitle.h"

using namespace tq;
using namespace tq::platform;
namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, removed afterwards.
class Folder {
public:
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "tq_ui_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = fs::canonical(tmpl);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Handles each modal window that comes up (each time it is shown) with the next step of a
// script, once the window's own event loop runs.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) { qApp->installEventFilter(this); }
    ~ModalScript() override {
        qApp->removeEventFilter(this);
        EXPECT_EQ(next_, steps_.size()) << "steps left over";
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto* w = qobject_cast<QDialog*>(obj);
        if (ev->type() == QEvent::Show && w && w->isWindow())
            QTimer::singleShot(0, this, [this, w = QPointer<QDialog>(w)] {
                if (w) handle(w);
            });
        return false;
    }

private:
    void handle(QDialog* w) {
        if (next_ < steps_.size()) {
            steps_[next_++](w);
        } else {
            ADD_FAILURE() << "an unexpected window: " << w->windowTitle().toStdString();
            w->reject();
        }
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
};

// A file dialog step: notes the folder the dialog opened in, then types `name` and accepts.
ModalScript::Step choose(std::string& openedIn, const std::string& name) {
    return [&openedIn, name](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        auto* edit = d ? d->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!edit) {
            ADD_FAILURE() << "not a file dialog: " << w->windowTitle().toStdString();
            static_cast<QDialog*>(w)->reject();
            return;
        }
        openedIn = fs::canonical(d->directory().absolutePath().toStdString()).string();
        edit->setText(QString::fromStdString(name));
        static_cast<QDialog*>(d)->accept();   // as the dialog's Open or Save button does
    };
}

// Runs the steps against the real dialogs, with `current` as the current folder.
struct RealUi : ::testing::Test {
    Folder tf;
    QString before = QDir::currentPath();
    std::unique_ptr<Ui> previous = setUi(nullptr);   // a fresh session of the real dialogs
    RealUi() { QDir::setCurrent(QString::fromStdString(tf.path().string())); }
    ~RealUi() override {
        QDir::setCurrent(before);
        setUi(std::move(previous));
    }
    std::string folder(const std::string& name) {
        fs::create_directories(tf.file(name));
        return fs::canonical(tf.file(name)).string();
    }
};

FileDialogRequest openRequest(const std::string& title) {
    FileDialogRequest r;
    r.title = title;
    r.filter = "Any(*.*)|*.*|";
    r.fileMustExist = true;
    return r;
}

} // namespace

TEST(FolderOfPath, ExistsOrNot) {
    Folder tf;
    std::ofstream(tf.file("file.txt")) << "x";
    struct Case { std::string path; bool exists; };
    for (const Case& c : {Case{tf.file("new.tmq"), true}, Case{tf.file("missing/new.tmq"), false},
                          Case{tf.file("file.txt/new.tmq"), false}, Case{"new.tmq", true}, Case{"/new.tmq", true}})
        EXPECT_EQ(folderOfPathExists(c.path), c.exists) << c.path;
}

TEST_F(RealUi, EachDialogOpensWhereItWasLastUsed) {
    const std::string current = fs::canonical(tf.path()).string();
    const std::string lines = folder("lines"), out = folder("out"), given = folder("given");
    std::ofstream(lines + "/a.dzt") << "x";
    std::ofstream(lines + "/b.dzt") << "x";
    std::string opened[5];
    FileDialogResult res[5];
    {
        ModalScript script({choose(opened[0], lines + "/a.dzt"), choose(opened[1], lines + "/b.dzt"),
                            choose(opened[2], out + "/set.tmq"), choose(opened[3], lines + "/a.dzt"),
                            choose(opened[4], lines + "/a.dzt")});
        res[0] = ui().fileDialog(openRequest("Import data files"));
        res[1] = ui().fileDialog(openRequest("Import data files"));
        FileDialogRequest save;
        save.save = true;
        save.title = "Export file";
        save.filter = "Tolmarquesta File(*.tmq)|*.tmq|";
        res[2] = ui().fileDialog(save);
        FileDialogRequest byId = openRequest("Another title");
        byId.id = "Import data files";            // an identity shared with the import dialog
        res[3] = ui().fileDialog(byId);
        FileDialogRequest fresh = openRequest("Open something else");
        fresh.initialDir = given;
        res[4] = ui().fileDialog(fresh);
    }
    EXPECT_EQ(opened[0], current);        // the first time: the current folder
    EXPECT_EQ(opened[1], lines);          // then where its last file was chosen
    EXPECT_EQ(opened[2], current);        // another dialog has its own memory
    EXPECT_EQ(opened[3], lines);
    EXPECT_EQ(opened[4], given);          // a dialog's own first folder, where it names one
    EXPECT_FALSE(res[0].cancelled);
    EXPECT_EQ(res[1].path, lines + "/b.dzt");
    EXPECT_EQ(res[1].fileTitle, "b.dzt");
    EXPECT_EQ(res[2].path, out + "/set.tmq");
}

TEST_F(RealUi, SaveDialogRefusesAFolderThatDoesNotExist) {
    const std::string out = folder("out");
    const std::string missing = fs::canonical(tf.path()).string() + "/no/such/set.tmq";
    FileDialogRequest r;
    r.save = true;
    r.title = "Export file";
    r.filter = "Tolmarquesta File(*.tmq)|*.tmq|";
    r.pathMustExist = true;
    std::string opened[3], refusal;
    FileDialogResult res;
    {
        ModalScript script({choose(opened[0], missing),
                            [&](QWidget* w) {
                                auto* box = qobject_cast<QMessageBox*>(w);
                                if (!box) {
                                    ADD_FAILURE() << "no refusal";
                                    static_cast<QDialog*>(w)->reject();
                                    return;
                                }
                                refusal = box->text().toStdString();
                                box->button(QMessageBox::Ok)->click();
                            },
                            choose(opened[1], out + "/set.tmq"), choose(opened[2], missing)});
        res = ui().fileDialog(r);
        r.pathMustExist = false;   // without the flag the name is handed back as it stands
        FileDialogResult unchecked = ui().fileDialog(r);
        EXPECT_EQ(unchecked.path, missing);
    }
    EXPECT_EQ(refusal, missingFolderMessage(missing));
    EXPECT_NE(refusal.find("no/such"), std::string::npos);
    EXPECT_FALSE(res.cancelled);
    EXPECT_EQ(res.path, out + "/set.tmq");   // the dialog stayed until a folder that exists
    EXPECT_EQ(opened[2], out);               // a refused name is not remembered
}

TEST_F(RealUi, MessageBoxIsWideEnoughForItsTitle) {
    struct Case { std::string title, text; };
    for (const Case& c : {Case{"Tolmarquesta\u00ae VELD", "OK"},
                          Case{"A much longer title than the text of the box itself", "No."}}) {
        int width = 0;
        {
            ModalScript script({[&](QWidget* w) {
                width = w->width();
                static_cast<QDialog*>(w)->accept();
            }});
            MsgBox(c.text, c.title, MsgIcon::Information);
        }
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The title, and beside it room for a title bar's icon and three buttons.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(QString::fromStdString(c.title)) + 120) << c.title;
    }
}

TEST_F(RealUi, ColourPickersOpenWideEnoughForTheirTitles) {
    const std::unique_ptr<QObject> fitting(FitDialogTitles());
    // The line, background and grid colour picker and the reference colour picker, each of its
    // design size, placed by their callers.
    struct Case { std::string title; int width, height; };
    for (const Case& c : {Case{"Line Color", 2550, 1710}, Case{"Background Color", 2550, 1710},
                          Case{"Reference Color", 1995, 1080}}) {
        ColorPickRequest r;
        r.title = c.title;
        r.width = c.width;
        r.height = c.height;
        r.panel = {120, 120, 1000, 800};
        r.swatches.push_back(Swatch(255, 0, 0, 360, 240));
        r.ok = {1320, 120, 615, 375};
        r.cancel = {1320, 600, 615, 375};
        r.placed = true;
        r.left = 400;
        r.top = 100;
        int width = 0, right = 0;
        bool inside = true;
        {
            ModalScript script({[&](QWidget* w) {
                width = w->width();
                right = w->x() + w->width();   // from the frame's left, where it is placed
                for (QWidget* k : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    inside = inside && (k->isWindow() || k->isHidden() || w->rect().contains(k->geometry()));
                static_cast<QDialog*>(w)->reject();
            }});
            EXPECT_FALSE(ui().colorPicker(r).ok);
        }
        SCOPED_TRACE(c.title);
        EXPECT_GE(width, TitleBarWidth(QString::fromStdString(c.title)));
        EXPECT_EQ(right, 400 + c.width / 15);   // the right edge where it was placed
        EXPECT_TRUE(inside);
    }
}

namespace {

// Runs `next` for each link of a chain: each link queues the one after it, `links` in all (0:
// without end).
struct Chain : QObject {
    int links = 0, handled = 0;
    std::function<void(Chain&)> queue;
    void link() {
        ++handled;
        if (links == 0 || handled < links) queue(*this);
    }
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        link();
        return true;
    }
};

void postLink(Chain& c) { QCoreApplication::postEvent(&c, new QEvent(QEvent::User)); }
void queueCall(Chain& c) { QMetaObject::invokeMethod(&c, [&c] { c.link(); }, Qt::QueuedConnection); }

} // namespace

// A handler's queued work and the next call of a conversation are answered in the yield that
// answered the one before, not one a yield; a chain without end does not hold the yield.
TEST_F(RealUi, AYieldAnswersWhatItsEventsQueueInTurn) {
    struct Case { const char* what; void (*queue)(Chain&); };
    for (const Case& k : {Case{"posted events", postLink}, Case{"queued calls", queueCall}}) {
        Chain c;
        c.links = 10;
        c.queue = k.queue;
        k.queue(c);
        DoEvents();
        EXPECT_EQ(c.handled, 10) << k.what;
    }
    Chain endless;
    endless.queue = postLink;
    postLink(endless);
    DoEvents();
    EXPECT_GT(endless.handled, 10);
    QCoreApplication::removePostedEvents(&endless);
}
