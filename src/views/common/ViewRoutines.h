#pragma once
// The routines that every view window shares: the fonts that stand in for the classic
// faces, the zero-guarded logarithm, the inverse of a back colour, the vertical axis caption
// printed rotated into its box, and the snapshot of a window's client area as a picture.
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "views/common/OverPlot.h"

class QLabel;
class QWidget;

namespace tq::views {

// The label font of the views: "Arial" and "MS Sans Serif" are drawn with Liberation Sans,
// sized in pixels (points at 96 per inch), so text widths are the same on every machine.
QFont viewFont(double pointSize, bool bold = false);
// The face that stands in for every classic face.
inline const char* kViewFace = "Liberation Sans";

// Base-10 logarithm; exactly 0 for an argument of 0.
double Log10(double x);

// The inverse of a colour value: all 24 bits flipped.
int64_t InverseColorValue(int64_t value);
// The inverse of a back colour held as decimal text, as decimal text; empty when the text is
// no number (the caller then keeps its previous inverse colour).
std::optional<std::string> InvertColorText(const std::string& backColor);

// Prints text turned by `escapement` tenths of a degree counter-clockwise, centred on (x, y)
// of the image, with a font of the given cell height in pixels, in the given colour.
void PrintRotText(QImage& img, double x, double y, const QString& text, int cellHeight,
                  int escapement, QRgb color);

// The vertical axis caption: the box filled white, the text printed turned by 90 degrees in
// dark blue, centred on the box.
void ShowY_text(QImage& box, const std::string& text);
// How long that caption is along its box, in pixels.
double YTextLength(const std::string& text);

// Twips, 15 to a pixel, as the window layouts give them.
constexpr int kTwipsPerPixel = 15;
// A hidden label without margins on a transparent background: the view windows' labels.
QLabel* NewViewLabel(QWidget* parent);

// The place of a plot inside its view window in the client area; empty when the plot is not
// in one.
std::optional<PlotPlace> PlotPlaceOf(const QWidget* plot);
// Puts a tool window owned by the main window over the top right corner of a view's plot
// (OverPlot); without a plot, 20 twips from the left and 1500 twips from the top.
void PlaceOverPlot(QWidget* tool, const QWidget* plot);

// Marks an item over a view that lives only while a mouse button is held (a crosshair, its
// readouts, a zoom band): no snapshot shows it.
void MarkTransient(QWidget* item);

// The window's client area as a picture (RGB32, one pixel for each pixel of the window), made
// in memory without the transient items shown at the time; no file is written. A null picture
// when there is no window or the picture cannot be made.
QImage PrintNu(QWidget* window);

} // namespace tq::views
