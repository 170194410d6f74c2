/*
 * Helpers the view windows share: fonts sized in pixels, colour inversion, placing tool windows
 * over a plot, rotated text printed into an image, and window snapshots. ShowY_text and
 * YTextLength build their font through the same cellFont, so the measured length matches the
 * printed text.
 */
#include "views/common/ViewRoutines.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"

namespace tq::views {

QFont viewFont(double pointSize, bool bold) {
    QFont f(QString::fromLatin1(kViewFace));
    // Converts points at 96 per inch, rounded half to even: 9 pt gives 12 px.
    f.setPixelSize(static_cast<int>(RoundHalfEven(pointSize * 96.0 / 72.0)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

double Log10(double x) {
    if (x == 0.0) return 0.0;
    return std::log(x) / std::log(10.0);
}

// XOR flips the low 24 bits, and the mask drops any higher ones: 0x000080 gives 0xFFFF7F.
int64_t InverseColorValue(int64_t value) { return (value ^ 0xFFFFFF) & 0xFFFFFF; }

std::optional<std::string> InvertColorText(const std::string& backColor) {
    auto v = StrictNumber(backColor);
    // Only numbers from 0 to 16777215 are inverted, after rounding half to even: "255" gives
    // "16776960".
    if (!v || *v < 0 || *v > 16777215.0) return std::nullopt;
    return NumText(InverseColorValue(static_cast<int64_t>(RoundHalfEven(*v))));
}

QLabel* NewViewLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setMargin(0);
    l->setIndent(0);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->hide();
    return l;
}

std::optional<PlotPlace> PlotPlaceOf(const QWidget* plot) {
    if (!plot) return std::nullopt;
    // Walks up to the nearest MDI frame. A plot in a top-level window has none and gets no place.
    QWidget* sub = plot->parentWidget();
    while (sub && !qobject_cast<QMdiSubWindow*>(sub)) sub = sub->parentWidget();
    if (!sub) return std::nullopt;
    const QPoint at = plot->mapTo(sub, QPoint(0, 0));
    return PlotPlace{sub->x() * kTwipsPerPixel, sub->y() * kTwipsPerPixel, at.x(), at.y(), plot->width()};
}

void PlaceOverPlot(QWidget* tool, const QWidget* plot) {
    constexpr int k = kTwipsPerPixel;
    const QWidget* owner = tool->parentWidget() ? tool->parentWidget()->window() : nullptr;
    const QPoint corner = owner ? owner->frameGeometry().topLeft() : QPoint(0, 0);
    // The fallback in pixels after integer division: 20 / 15 gives 1, and 1500 / 15 gives 100.
    QPoint at(20 / k, 1500 / k);
    if (const std::optional<PlotPlace> p = PlotPlaceOf(plot)) {
        const TwipsPoint t = OverPlot(*p, tool->frameGeometry().width() * k, cs().ws.FormTopOffset);
        at = QPoint(t.left / k, t.top / k);
    }
    tool->move(corner + at);
}

namespace {
// The cell height of the vertical axis caption's font.
constexpr int kYTextCell = 13;

// The largest font whose cell (ascent + descent) fits the requested cell height.
QFont cellFont(int cellHeight) {
    QFont f(QString::fromLatin1(kViewFace));
    f.setStyleStrategy(QFont::NoAntialias);
    int px = std::max(1, cellHeight);
    // Steps down one pixel at a time until the font's height fits the cell; at 1 px it stops even
    // if the font still does not fit.
    for (; px > 1; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).height() <= cellHeight) break;
    }
    f.setPixelSize(px);
    return f;
}
} // namespace

void PrintRotText(QImage& img, double x, double y, const QString& text, int cellHeight,
                  int escapement, QRgb color) {
    if (img.isNull() || img.width() == 0 || img.height() == 0) return;
    QFont f = cellFont(cellHeight);
    QFontMetrics fm(f);
    const double hf = fm.height();
    const double lead = hf - f.pixelSize();     // internal leading
    const double hn = hf - lead;
    const double w = fm.horizontalAdvance(text);
    const double a = escapement / 10.0 / 180.0 * 3.14159265;
    const double b = 1.570796325 - a;
    // Works back from the centre to the top left of the cell. With 900 (a = π/2, b ≈ 0) this gives
    // px = x - hn / 2 - lead and py = y + w / 2, so after the turn the text runs upward from y + w
    // / 2 to y - w / 2. The cell, less its internal leading, spans x - hn / 2 to x + hn / 2.
    const double px = x - (w * std::cos(a) + hn * std::cos(b)) / 2 - lead * std::cos(b);
    const double py = y - (w * std::sin(a) + hn * std::sin(b)) / 2 + w * std::sin(a) - lead * std::sin(b);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(f);
    p.setPen(QColor::fromRgb(color));
    p.translate(px, py);
    // The angle is negative because Qt turns clockwise for positive angles on a y-down image.
    p.rotate(-escapement / 10.0);
    // The start point is the top left of the text cell.
    p.drawText(QPointF(0, fm.ascent()), text);
}

void ShowY_text(QImage& box, const std::string& text) {
    box.fill(qRgb(255, 255, 255));
    PrintRotText(box, box.width() / 2.0, box.height() / 2.0, QString::fromStdString(text), kYTextCell,
                 900, qRgb(0, 0, 64));
}

double YTextLength(const std::string& text) {
    return QFontMetricsF(cellFont(kYTextCell)).horizontalAdvance(QString::fromStdString(text));
}

namespace {
constexpr const char* kTransient = "tqTransient";
} // namespace

void MarkTransient(QWidget* item) {
    if (item) item->setProperty(kTransient, true);
}

QImage PrintNu(QWidget* window) {
    if (!window) return {};
    // What lives only while a button is held stays out of the picture.
    std::vector<QPointer<QWidget>> hidden;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property(kTransient).toBool() && w->isVisible()) {
            hidden.emplace_back(w);
            w->hide();
        }
    QPixmap shot = window->grab(window->rect());
    for (const QPointer<QWidget>& w : hidden)
        if (w) w->show();
    QImage img = shot.toImage().convertToFormat(QImage::Format_RGB32);
    // On a high-density screen the grab holds more device pixels than the window; scaling brings
    // it back to one pixel per window pixel.
    if (!img.isNull() && img.size() != window->size()) img = img.scaled(window->size());
    return img;
}

} // namespace tq::views
