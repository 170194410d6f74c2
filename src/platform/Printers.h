#pragma once
// The boundary to the system's printers (CUPS through Qt PrintSupport): the installed printer
// names, the default printer, making a printer the default, and printing one page. Printing to
// a PDF file needs no printer. Every other layer calls the printers through printers(), so a
// test can install a double.
#include <QPainter>
#include <QRectF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tq::platform {

enum class PageOrientation { Portrait, Landscape };

// Paints the page. The painter's unit is the device pixel; `printable` is the printable area
// in those pixels (its top-left corner is the painter's origin); `dpi` the device resolution.
using PagePainter = std::function<void(QPainter& painter, const QRectF& printable, double dpi)>;

struct PrintJob {
    std::string printer;          // device name
    int copies = 1;
    PageOrientation orientation = PageOrientation::Landscape;
    std::string title = "Tolmarquesta";   // the job's name in the printer queue
};

class Printers {
public:
    virtual ~Printers() = default;
    // The installed printers' device names, in the system's order.
    virtual std::vector<std::string> names() = 0;
    // The system's default printer ("" when there is none).
    virtual std::string defaultName() = 0;
    // Makes an installed printer the default printer. False when it is not installed or the
    // system refused.
    virtual bool makeDefault(const std::string& name) = 0;
    // Prints one page on job.printer and sends it with its copies. False (the reason in *error)
    // when the printer cannot be opened or the job failed.
    virtual bool print(const PrintJob& job, const PagePainter& paint, std::string* error) = 0;
};

// The printers in use: the system's, unless a test installed its own.
Printers& printers();
// Installs a replacement (nullptr restores the system's). Returns the previous one.
std::unique_ptr<Printers> setPrinters(std::unique_ptr<Printers> replacement);

// Whether a name may be handed to the printing system as a printer name: not empty, no control
// characters, blanks or slashes, and not beginning with '-'.
bool PlainPrinterName(const std::string& name);

// Prints one page into a PDF file (A4, 10 mm margins, in the job's orientation) written whole
// through AtomicFile. False (the reason in *error) when the file cannot be written: then
// CannotWriteText, the file and the cause.
bool PrintToPdfFile(const std::string& path, const PrintJob& job, const PagePainter& paint, std::string* error);

} // namespace tq::platform
