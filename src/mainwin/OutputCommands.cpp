/*
 * Saves the view window in front as a picture, lays a snapshot out on a printed page, and
 * registers the main window's output commands. SaveWindowAs snapshots the window that frontView
 * finds, asks for a name, settles the file's name and type through ChosenFileOf and PictureKind,
 * and writes the picture. PaintPrintPage measures the snapshot in twips and uses FitToPage to
 * scale it into the printable area, with a header above it and a footer below.
 * installOutputCommands registers handlers that hold the MainWindow by reference, so that window
 * must outlive them.
 */
#include "mainwin/OutputCommands.h"

#include <QFontMetricsF>
#include <QMdiSubWindow>
#include <QPainter>
#include <cmath>
#include <filesystem>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "mainwin/AboutBox.h"
#include "mainwin/ImportRoad.h"
#include "mainwin/MainWindow.h"
#include "mainwin/PrintDialog.h"
#include "mainwin/ScreenTextWindow.h"
#include "platform/PictureFile.h"
#include "platform/Ui.h"
#include "views/common/ViewRoutines.h"

namespace tq {

const char* const kOutputTitle = "Tolmarquesta\u00ae VELD";
const char* const kPictureErrorTitle = "Error encountered!";
const char* const kPictureFilter = " BMP Files(*.bmp)|*.bmp|JPEG Files(*.jpg)|*.jpg";
const char* const kNoPictureCause = "The picture of the window in front could not be made.";
const char* const kPictureTypesText =
    "A window is saved as a BMP picture (.bmp) or a JPEG picture (.jpg or .jpeg).\nChoose a name with one of these endings.";

// Gives the upper-cased text after the last dot, so "shot.jpeg" gives "JPEG". There is no ending
// without a dot, or when the dot comes first (".bmp"), so such a name counts as bare.
std::string NameEnding(const std::string& fileTitle) {
    const size_t dot = fileTitle.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {};
    return ToUpper(fileTitle.substr(dot + 1));
}

// Any ending other than these gives "", which ChosenFileOf takes as a name it cannot save.
std::string PictureKind(const std::string& fileTitle) {
    const std::string ending = NameEnding(fileTitle);
    if (ending == "BMP") return "BMP";
    if (ending == "JPG" || ending == "JPEG") return "JPG";
    return {};
}

std::optional<ChosenFile> ChosenFileOf(const std::string& path, const std::string& fileTitle, int filterIndex,
                                       const std::vector<KindEnding>& kinds,
                                       const std::function<std::string(const std::string&)>& kindOf) {
    if (kinds.empty()) return std::nullopt;
    // With kinds {BMP,bmp},{JPG,jpg}, a bare "shot" with filterIndex 2 becomes "shot.jpg" of kind
    // "JPG". The filter index counts from 1, and an index outside the list picks the first kind.
    if (NameEnding(fileTitle).empty()) {
        // A bare name takes the ending of the type chosen in the dialog.
        const KindEnding& k = kinds[size_t(filterIndex >= 1 && size_t(filterIndex) <= kinds.size() ? filterIndex - 1 : 0)];
        return ChosenFile{path + "." + k.ending, k.kind};
    }
    const std::string kind = kindOf(fileTitle);
    if (kind.empty()) return std::nullopt;
    return ChosenFile{path, kind};
}

// The text must be a finite number, which is floored and must then lie within 1..20: "3.7" gives
// 3, "0.5" gives none, "20.9" gives 20.
std::optional<int> CopiesOf(const std::string& text) {
    const std::optional<double> v = StrictNumber(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    const double n = std::floor(*v);
    if (n < 1 || n > 20) return std::nullopt;
    return static_cast<int>(n);
}

std::optional<PageFit> FitToPage(double w, double h, double W, double H, double headerWidth) {
    if (!(w > 0 && h > 0 && W > 0 && H > 0)) return std::nullopt;
    PageFit f;
    // The ratios are compared as floats, and the side that binds decides k. For w=6000, h=3000 and
    // W=H=12000, H/W=1 is at least h/w=0.5, so k=W/w=2 and the picture fills the width.
    f.k = static_cast<float>(H / W) >= static_cast<float>(h / w) ? W / w : H / h;
    // The origin centres the picture on the page in snapshot units. In the example,
    // originX=3000-3000=0 and originY=1500-3000=-1500, so the 3000-tall picture sits in the middle
    // of the page's 6000.
    f.originX = w / 2 - W / (2 * f.k);
    f.originY = h / 2 - H / (2 * f.k);
    f.pictureWidth = RoundHalfEven(w);
    f.pictureHeight = RoundHalfEven(h);
    // The header is centred over the picture, 400 units above its top edge. The footer starts 200
    // units from the left and 20 below the picture.
    f.headerX = w / 2 - headerWidth / 2;
    f.headerY = -400;
    f.footerX = 200;
    f.footerY = f.pictureHeight + 20;
    return f;
}

std::string FooterLine(const std::string& footerText) { return std::string(kOutputTitle) + "  " + footerText; }

namespace {

// Snapshot pixels are turned into twips at 15 per pixel, the same rate the status bar uses.
constexpr double kTwipsPerPixel = 15;

// The header and footer fonts (Arial 14.25 and 11.25 points) with their size in snapshot
// twips, so that they scale with the picture.
QFont pageFont(double points) {
    QFont f = views::viewFont(points);
    // The painter draws in snapshot twips, so the font's pixel size is multiplied by 15 to keep
    // the text the same size relative to the picture.
    f.setPixelSize(f.pixelSize() * static_cast<int>(kTwipsPerPixel));
    return f;
}

} // namespace

void PaintPrintPage(QPainter& p, const QRectF& printable, double dpi, const QImage& snapshot,
                    const std::string& header, const std::string& footer) {
    // A null snapshot or a dpi of zero or less draws nothing, and so does a page that FitToPage
    // cannot fit.
    if (snapshot.isNull() || dpi <= 0) return;
    const double w = snapshot.width() * kTwipsPerPixel, h = snapshot.height() * kTwipsPerPixel;
    // A printer has 1440 twips to the inch, so 600 dpi gives about 0.417 printer pixels per twip.
    const double pxPerPrinterTwip = dpi / 1440.0;
    const QString head = QString::fromStdString(header);
    const double headerWidth = QFontMetricsF(views::viewFont(14.25)).horizontalAdvance(head) * kTwipsPerPixel;
    const std::optional<PageFit> fit =
        FitToPage(w, h, printable.width() / pxPerPrinterTwip, printable.height() / pxPerPrinterTwip, headerWidth);
    if (!fit) return;
    p.save();
    // One unit is one snapshot twip; the printable area's corner is the page's origin.
    p.translate(printable.topLeft());
    p.scale(fit->k * pxPerPrinterTwip, fit->k * pxPerPrinterTwip);
    p.translate(-fit->originX, -fit->originY);
    p.drawImage(QRectF(0, 0, fit->pictureWidth, fit->pictureHeight), snapshot);
    p.setPen(Qt::black);
    const QFont hf = pageFont(14.25);
    p.setFont(hf);
    p.drawText(QPointF(fit->headerX, fit->headerY + QFontMetricsF(hf).ascent()), head);
    const QFont ff = pageFont(11.25);
    p.setFont(ff);
    p.drawText(QPointF(fit->footerX, fit->footerY + QFontMetricsF(ff).ascent()),
               QString::fromStdString(FooterLine(footer)));
    p.restore();
}

// Gives nullptr when ActiveView is None; otherwise it gives whatever viewWindow gives for that
// view.
QMdiSubWindow* frontView() {
    const View v = cs().ws.ActiveView;
    return v == View::None ? nullptr : viewWindow(v);
}

namespace {

void pictureError(const std::string& text) {
    platform::MsgBox(text, kPictureErrorTitle, platform::MsgIcon::Critical);
}

} // namespace

void SaveWindowAs() {
    QMdiSubWindow* view = frontView();
    if (!view || !view->widget()) {
        platform::MsgBox("There is no view window in front to save.", kOutputTitle, platform::MsgIcon::Information);
        return;
    }
    // The window as it is now, held in memory while the dialog is open: nothing is written
    // anywhere but to the file chosen.
    const QImage shot = views::PrintNu(view->widget());
    if (shot.isNull()) {
        pictureError(std::string("Not enough memory\n") + kNoPictureCause);
        return;
    }
    // The dialog opens on the last file chosen.
    static std::string lastName;
    platform::FileDialogRequest req;
    req.save = true;
    req.title = "Save window as";
    req.filter = kPictureFilter;
    req.id = "picture";
    req.fileName = lastName;
    const platform::FileDialogResult res = platform::ui().fileDialog(req);
    if (res.cancelled || res.path.empty()) return;
    lastName = res.path;
    // When the dialog gives no file title, the last part of the chosen path is used in its place.
    const std::string title =
        res.fileTitle.empty() ? std::filesystem::path(res.path).filename().string() : res.fileTitle;
    const std::optional<ChosenFile> target =
        ChosenFileOf(res.path, title, res.filterIndex, {{"BMP", "bmp"}, {"JPG", "jpg"}}, PictureKind);
    if (!target) {
        platform::MsgBox(kPictureTypesText, kOutputTitle, platform::MsgIcon::Exclamation);
        return;
    }
    // Written whole or not at all: a file that cannot be written is named with the cause, and
    // what stood under that name before stays as it was.
    std::string why;
    // Only "BMP" and "JPG" can reach this call, so every kind other than "BMP" is written as JPEG.
    if (!platform::WritePicture(target->path, shot,
                                target->kind == "BMP" ? platform::PictureFormat::Bmp : platform::PictureFormat::Jpeg,
                                &why))
        pictureError(why);
}

void installOutputCommands(MainWindow& w) {
    w.onCommand(Menu::mnuSw, [] { SaveWindowAs(); });
    w.onCommand(Button::SaveAs, [] { SaveWindowAs(); });
    w.onCommand(Dialog::dlgPrinter, [&w] { ShowPrintDialog(&w); });
    // Every Text entry and button opens the one tool, which works on the view in front.
    for (Menu m : {Menu::mnuTextEdit, Menu::mnuTO, Menu::mnuTP, Menu::mnuTW})
        w.onCommand(m, [&w] { ShowScreenText(&w); });
    w.onCommand(Button::T_W, [&w] { ShowScreenText(&w); });
    w.onCommand(Menu::mnuTQH, [&w] { ShowHelp(&w); });
    w.onCommand(Menu::mnuAbout, [&w] { ShowAbout(&w); });
}

} // namespace tq
