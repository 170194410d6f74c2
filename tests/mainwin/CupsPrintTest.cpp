// Printing one page to a real CUPS printer: a scheduler of the test's own (its own folders and
// socket, so the machine's printing setup is left alone) with a PDF printer queue. Needs root
// (the scheduler and the PDF backend run as root); skipped with the reason where it cannot
// start.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CommonSettings.h"
#include "mainwin/PrintDialog.h"
#include "platform/Printers.h"
#include "support/MainWindowSession.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

constexpr const char* kQueue = "Tolmarquesta_PDF";
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

std::string toolPath(const char* name) {
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}).toStdString();
}

// Runs a tool to its end; its exit code (-1 when it could not run) and its output.
std::pair<int, std::string> run(const std::string& tool, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(tool), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, "timed out"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

// Where the PDF backend writes the jobs of root: its "Out" setting, ${HOME} being root's home.
fs::path pdfOutFolder() {
    std::string out = "/var/spool/cups-pdf/${USER}";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    for (std::string line; std::getline(conf, line);)
        if (line.rfind("Out ", 0) == 0) out = line.substr(4);
    const passwd* pw = getpwuid(0);
    const std::string home = pw && pw->pw_dir ? pw->pw_dir : "/root";
    for (auto [key, value] : {std::pair<std::string, std::string>{"${HOME}", home}, {"${USER}", "root"}})
        for (size_t at; (at = out.find(key)) != std::string::npos;) out.replace(at, key.size(), value);
    return out;
}

// A CUPS scheduler in a folder of its own, listening on a local socket only.
class OwnScheduler {
public:
    // Empty when it runs; else why it could not start.
    std::string start() {
        if (::geteuid() != 0) return "the CUPS scheduler and its PDF backend need root";
        cupsd_ = toolPath("cupsd");
        lpadmin_ = toolPath("lpadmin");
        lpstat_ = toolPath("lpstat");
        if (cupsd_.empty() || lpadmin_.empty() || lpstat_.empty()) return "cups is not installed";
        if (!fs::exists("/usr/lib/cups/backend/cups-pdf") || !fs::exists(kPpd))
            return "printer-driver-cups-pdf is not installed";
        dir_ = fs::temp_directory_path() / ("tq_cups_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        for (const char* d : {"root", "spool", "cache", "state", "tmp", "log"}) fs::create_directories(dir_ / d);
        ::chmod(dir_.c_str(), 0755);
        for (const char* d : {"root", "spool", "cache", "state", "tmp", "log"}) ::chmod((dir_ / d).c_str(), 0755);
        ::chmod((dir_ / "tmp").c_str(), 01777);   // the filters run as lp
        socket_ = (dir_ / "cups.sock").string();
        std::ofstream(dir_ / "root/cupsd.conf") << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\n"
                                                << "Browsing No\nDefaultAuthType None\n"
                                                << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                << "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                                << "  </Limit>\n</Policy>\n";
        const std::string d = dir_.string();
        std::ofstream(dir_ / "root/cups-files.conf")
            << "ServerRoot " << d << "/root\nRequestRoot " << d << "/spool\nCacheDir " << d << "/cache\nStateDir "
            << d << "/state\nTempDir " << d << "/tmp\nAccessLog " << d << "/log/access_log\nErrorLog " << d
            << "/log/error_log\nPageLog " << d << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
            << "SystemGroup root\nUser lp\nGroup lp\n";
        // Job numbers of their own, so that the backend's file names differ from other runs'.
        jobId_ = 100000 + static_cast<int>((QDateTime::currentMSecsSinceEpoch() / 7 + ::getpid()) % 800000);
        std::ofstream(dir_ / "cache/job.cache") << "NextJobId " << jobId_ << "\n";
        // Clients of this process (Qt's printing, lpadmin, lpoptions) talk to this scheduler and
        // keep their options in its folder.
        qputenv("CUPS_SERVER", QByteArray::fromStdString(socket_));
        qputenv("CUPS_SERVERROOT", QByteArray::fromStdString(d + "/root"));
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start(QString::fromStdString(cupsd_), {"-f", "-c", QString::fromStdString(d + "/root/cupsd.conf"), "-s",
                                                     QString::fromStdString(d + "/root/cups-files.conf")});
        if (!proc_.waitForStarted(10000)) return "cupsd could not start";
        for (int i = 0; i < 150; ++i) {
            if (run(lpstat_, {"-r"}).second.find("scheduler is running") != std::string::npos) {
                const auto [rc, out] = run(lpadmin_, {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-P", kPpd});
                return rc == 0 ? std::string() : "lpadmin could not add the PDF printer: " + out;
            }
            if (proc_.state() == QProcess::NotRunning) break;
            QThread::msleep(100);
        }
        return "cupsd did not start: " + proc_.readAll().toStdString();
    }

    ~OwnScheduler() {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            if (!proc_.waitForFinished(10000)) {
                proc_.kill();
                proc_.waitForFinished();
            }
        }
        qunsetenv("CUPS_SERVER");
        qunsetenv("CUPS_SERVERROOT");
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    // The number of the first job printed.
    int firstJob() const { return jobId_; }

private:
    int jobId_ = 0;
    std::string cupsd_, lpadmin_, lpstat_, socket_;
    fs::path dir_;
    QProcess proc_;
};

} // namespace

TEST(CupsPrinting, OnePageWithHeaderPictureAndFooterReachesThePdfPrinter) {
    OwnScheduler cups;
    if (const std::string why = cups.start(); !why.empty()) GTEST_SKIP() << why;
    if (QStandardPaths::findExecutable("pdfimages").isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    const fs::path out = pdfOutFolder();
    std::set<fs::path> before;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out, ec)) before.insert(e.path());

    test::MainWindowSession s;
    test::DztSpec spec;
    spec.scans = 4;
    s.import(s.dzt("line.dzt", spec));
    ASSERT_EQ(cs().ws.ActiveView, View::Spectrum);
    dlgPrinter::programPrinter().clear();

    dlgPrinter dlg(s.w.get());
    const int at = dlg.cboPrinter->findText(kQueue);
    ASSERT_GE(at, 0) << "the queue is not offered";
    // Choosing the printer makes it the default printer.
    dlg.cboPrinter->setCurrentIndex(at);
    dlg.cboPrinter_Click();
    EXPECT_EQ(platform::printers().defaultName(), kQueue);
    dlg.txtHeader->setText("printed on paper");
    dlg.txtFot->setText("printed");
    dlg.Command1_Click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << (s.ui.ui->messages.empty() ? "" : s.ui.ui->messages.back().text);

    // The backend writes the page as a PDF file of its own, named after the job.
    const std::string suffix = "job_" + std::to_string(cups.firstJob()) + ".pdf";
    fs::path page;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (page.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& e : fs::directory_iterator(out, ec)) {
            const std::string name = e.path().filename().string();
            if (!before.count(e.path()) && name.size() > suffix.size() && name.ends_with(suffix)) page = e.path();
        }
        if (page.empty()) QThread::msleep(200);
    }
    ASSERT_FALSE(page.empty()) << "no page arrived in " << out;
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code e;
            fs::remove(p, e);
        }
    } removed{page};
    const QString file = QString::fromStdString(page.string());
    auto tool = [](const char* name) { return QStandardPaths::findExecutable(name).toStdString(); };
    // The backend may still be writing the file: it is whole once it reads as a PDF.
    std::pair<int, std::string> pdf = run(tool("pdfinfo"), {file});
    while (pdf.first != 0 && std::chrono::steady_clock::now() < deadline) {
        QThread::msleep(200);
        pdf = run(tool("pdfinfo"), {file});
    }
    const std::string info = pdf.second;
    // One page holding the snapshot, pixel for pixel, and text (the header and footer).
    EXPECT_TRUE(QString::fromStdString(info).contains(QRegularExpression("\\nPages: +1\\n"))) << info;
    const auto [rc2, images] = run(tool("pdfimages"), {"-list", file});
    const QStringList lines = QString::fromStdString(images).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << images;
    const QStringList fields = lines[2].split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields[3].toInt(), dlg.snapshot().width());
    EXPECT_EQ(fields[4].toInt(), dlg.snapshot().height());
    const auto [rc3, fonts] = run(tool("pdffonts"), {file});
    EXPECT_GE(QString::fromStdString(fonts).split('\n', Qt::SkipEmptyParts).size(), 3) << fonts;
}
