/*
 * Implements the system's printers behind the Printers interface with Qt's printing classes and
 * the CUPS lpoptions tool, and renders a single page into a PDF file. printers() hands out one
 * process-wide instance held by current(), which setPrinters swaps. print opens a painter on a
 * QPrinter and calls the caller's PagePainter with the printable area moved to the origin.
 * PrintToPdfFile paints the page into memory first, and only then writes the bytes to the target
 * through WriteFileAtomic.
 */
#include "platform/Printers.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

#include "platform/AtomicFile.h"

namespace tq::platform {

// A leading '-' is refused so the name cannot be taken as an option when it is handed to
// lpoptions. For example, "-d" is rejected, while "Office_Laser" is accepted.
bool PlainPrinterName(const std::string& name) {
    if (name.empty() || name.front() == '-') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == ' ' || c == '/' || c == '\\';
    });
}

namespace {

QPageLayout::Orientation qtOrientation(PageOrientation o) {
    return o == PageOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

class SystemPrinters final : public Printers {
public:
    std::vector<std::string> names() override {
        std::vector<std::string> out;
        for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
        return out;
    }

    std::string defaultName() override { return QPrinterInfo::defaultPrinterName().toStdString(); }

    // The name must pass PlainPrinterName and also appear in names(), so lpoptions only ever
    // receives a printer that is actually installed.
    bool makeDefault(const std::string& name) override {
        if (!PlainPrinterName(name)) return false;
        const std::vector<std::string> installed = names();
        if (std::find(installed.begin(), installed.end(), name) == installed.end()) return false;
        // CUPS keeps the default destination in its lpoptions file; its own tool writes it
        // (the system's file when run as root, the user's otherwise). No shell is involved.
        const QString tool = QStandardPaths::findExecutable("lpoptions", {"/usr/bin", "/usr/local/bin", "/bin"});
        if (tool.isEmpty()) return false;
        QProcess p;
        p.start(tool, {"-d", QString::fromStdString(name)});
        // The wait is capped at 10 seconds. On a timeout the process is killed and then waited for
        // again before returning false.
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        // A tool that crashes, or that exits with any code other than 0, counts as a refusal.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool print(const PrintJob& job, const PagePainter& paint, std::string* error) override {
        auto fail = [error](const std::string& why) {
            if (error) *error = why;
            return false;
        };
        if (!PlainPrinterName(job.printer)) return fail("no printer chosen");
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(job.printer));
        if (info.isNull()) return fail("the printer " + job.printer + " is not installed");
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(QString::fromStdString(job.title));
        // A copy count below 1, such as 0 or -3, becomes 1.
        printer.setCopyCount(std::max(1, job.copies));
        printer.setPageOrientation(qtOrientation(job.orientation));
        QPainter p;
        if (!p.begin(&printer)) return fail("the printer " + job.printer + " cannot be opened");
        // The printable rectangle is taken in device pixels at the printer's resolution. Only its
        // width and height are passed on, because the painter's origin already sits at its
        // top-left corner.
        const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution());
        paint(p, QRectF(0, 0, printable.width(), printable.height()), printer.resolution());
        if (!p.end() || printer.printerState() == QPrinter::Error) return fail("the printer " + job.printer + " failed");
        return true;
    }
};

// The instance is created on the first call, and every call returns the same owning pointer.
std::unique_ptr<Printers>& current() {
    static std::unique_ptr<Printers> p = std::make_unique<SystemPrinters>();
    return p;
}

} // namespace

Printers& printers() { return *current(); }

std::unique_ptr<Printers> setPrinters(std::unique_ptr<Printers> replacement) {
    auto prev = std::move(current());
    // Passing nullptr installs a new SystemPrinters object, not the one that was replaced.
    current() = replacement ? std::move(replacement) : std::make_unique<SystemPrinters>();
    return prev;
}

bool PrintToPdfFile(const std::string& path, const PrintJob& job, const PagePainter& paint, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QString::fromStdString(job.title));
        pdf.setCreator("Tolmarquesta");
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), qtOrientation(job.orientation),
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter p;
        if (!p.begin(&pdf)) return fail("the PDF page cannot be made");
        const QRectF printable = pdf.pageLayout().paintRectPixels(pdf.resolution());
        paint(p, QRectF(0, 0, printable.width(), printable.height()), pdf.resolution());
        p.end();
    }
    // If no bytes were produced, the painting gave nothing to write, so the target file is never
    // touched.
    if (bytes.isEmpty()) return fail("the PDF page cannot be made");
    int why = 0;
    if (!WriteFileAtomic(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), Flush::ToDisk,
                         &why))
        return fail(CannotWriteText(path, why));
    return true;
}

} // namespace tq::platform
