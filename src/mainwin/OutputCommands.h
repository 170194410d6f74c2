#pragma once
// The main window's output commands: File > Save window as (Ctrl+S, button Save as), the
// print dialog behind File > Print and button Print (Dialog::dlgPrinter), the screen-text tool
// (Edit > Text entries, the Text buttons), Help > Tolmarquesta Help (F1) and Help > About.
// The page layout, the picture kind of a file name and the copies rule are pure functions.
#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMdiSubWindow;
class QPainter;
class QRectF;

namespace tq {

class MainWindow;
void installOutputCommands(MainWindow& w);

// The titles of the output messages.
extern const char* const kOutputTitle;        // the application's title
extern const char* const kPictureErrorTitle;  // "Error encountered!"

// The save dialog's filter: BMP first, then JPEG.
extern const char* const kPictureFilter;

// The message for a name whose ending is no picture type.
extern const char* const kPictureTypesText;

// Why there is no picture of the window in front: it could not be made in memory. Saving says
// "Not enough memory" with it (titled kPictureErrorTitle), printing says it under its own text.
extern const char* const kNoPictureCause;

// The ending of a file title after its last dot, upper-cased; "" for a name without one.
std::string NameEnding(const std::string& fileTitle);

// The picture format a file title selects by its ending (any case): "BMP" for .bmp, "JPG" for
// .jpg and .jpeg, "" for any other ending or none.
std::string PictureKind(const std::string& fileTitle);

// The file a save dialog's answer names: a bare name takes the ending of the type chosen in the
// dialog (kinds in the order of the dialog's filter entries); a name with an ending is of the
// kind kindOf gives it. Empty for an ending of no kind: the command refuses the name.
struct KindEnding {
    std::string kind;     // "BMP", "TMQ", ...
    std::string ending;   // without the dot
};
struct ChosenFile {
    std::string path;
    std::string kind;
};
std::optional<ChosenFile> ChosenFileOf(const std::string& path, const std::string& fileTitle, int filterIndex,
                                       const std::vector<KindEnding>& kinds,
                                       const std::function<std::string(const std::string&)>& kindOf);

// The number of copies in the print dialog's copies text: the whole text a number, rounded
// down, from 1 to 20; nullopt otherwise.
std::optional<int> CopiesOf(const std::string& text);

// A snapshot fitted to the printable area of a page and centred on it. All lengths are twips
// of the snapshot (15 to a pixel) unless said otherwise; the picture lies at (0, 0).
struct PageFit {
    double k = 0;                        // printer twips per snapshot twip
    double originX = 0, originY = 0;     // the printable area's top-left corner
    double pictureWidth = 0, pictureHeight = 0;   // w and h rounded to whole twips
    double headerX = 0, headerY = 0;     // top-left corner of the header line
    double footerX = 0, footerY = 0;     // top-left corner of the footer line
};
// w, h: the snapshot's size; W, H: the printable area's size in printer twips; headerWidth:
// the header's width in snapshot twips. The width fills the page when H/W >= h/w (each ratio
// in single precision), else the height does. nullopt when a size is not positive.
std::optional<PageFit> FitToPage(double w, double h, double W, double H, double headerWidth);

// The footer line as printed: the application's title, two blanks and the footer text.
std::string FooterLine(const std::string& footerText);

// Paints the print page: the snapshot fitted and centred on the printable area (device pixels
// at dpi, its top-left corner at the painter's origin), the header above it and the footer
// below it. Nothing for an empty snapshot.
void PaintPrintPage(QPainter& p, const QRectF& printable, double dpi, const QImage& snapshot,
                    const std::string& header, const std::string& footer);

// The MDI child of the view window ActiveView names, or nullptr when none is open.
QMdiSubWindow* frontView();

// File > Save window as: the picture of the view in front, taken in memory before the dialog
// opens, saved as BMP or JPEG under a name the user chooses. Nothing else is written; a file
// that cannot be written is named with the cause and is left as it was.
void SaveWindowAs();

} // namespace tq
