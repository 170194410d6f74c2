// The shared view pieces: pixel-exact lines, the rectangle class, the label-drag limits, the
// inverse colour, the zero-guarded logarithm, the rotated caption and the snapshot.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <functional>

#include "support/TempFolder.h"
#include "support/ViewCanvas.h"
#include "views/common/InvertLines.h"
#include "views/common/OverlayShapes.h"
#include "views/common/CRect.h"
#include "views/common/LabelDrag.h"
#include "views/common/PlotCanvas.h"
#include "views/common/Raster.h"
#include "views/common/ViewRoutines.h"

using namespace tq::views;

namespace {
constexpr QRgb kInk = 0x00FF00;
QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFF000000u);
    return img;
}
int inked(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == kInk;
    return n;
}
} // namespace

TEST(Raster, LinesLeaveOutTheirLastPixel) {
    struct C { int x1, y1, x2, y2, pixels; int lastX, lastY; };
    for (auto c : {C{0, 0, 5, 0, 5, 4, 0}, C{0, 0, 0, 5, 5, 0, 4}, C{5, 5, 0, 0, 5, 1, 1},
                   C{2, 2, 2, 2, 0, -1, -1}, C{0, 0, 6, 3, 6, 5, 3}}) {
        QImage img = blank(10, 10);
        rasterLine(img, c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(inked(img), c.pixels) << c.x1 << "," << c.y1 << "->" << c.x2 << "," << c.y2;
        EXPECT_NE(img.pixel(c.x2, c.y2) & 0xFFFFFF, kInk);
        if (c.lastX >= 0) { EXPECT_EQ(img.pixel(c.lastX, c.lastY) & 0xFFFFFF, kInk); }
    }
    // A polyline draws its corners and leaves out only its final point.
    QImage img = blank(10, 10);
    rasterPolyline(img, {{0, 0}, {4, 0}, {4, 4}}, kInk);
    EXPECT_EQ(inked(img), 8);
    EXPECT_EQ(img.pixel(4, 0) & 0xFFFFFF, kInk);
    EXPECT_NE(img.pixel(4, 4) & 0xFFFFFF, kInk);
    // Drawing again in the back colour erases exactly.
    rasterPolyline(img, {{0, 0}, {4, 0}, {4, 4}}, 0);
    EXPECT_EQ(inked(img), 0);
}

TEST(Raster, FarCoordinatesAreClippedQuickly) {
    QImage img = blank(100, 50);
    // A line that passes the image from far above to far below: only its visible part is
    // walked, and it crosses the image at the column the true slope gives.
    rasterLine(img, 50, -1073741824, 50, 1073741824, kInk);
    EXPECT_EQ(inked(img), 50);
    rasterLine(img, -2000000000, 10, 2000000000, 10, kInk);
    EXPECT_EQ(img.pixel(0, 10) & 0xFFFFFF, kInk);
    EXPECT_EQ(img.pixel(99, 10) & 0xFFFFFF, kInk);
    QImage empty(0, 0, QImage::Format_RGB32);
    rasterLine(empty, 0, 0, 10, 10, kInk);  // nothing to draw on: no crash
}

TEST(CRectTest, ControlsAndConversions) {
    CRect r;
    r.SetRectToCtrl(BoxControl{300, 150, 570, 225});
    EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom, r.flags), std::make_tuple(300, 150, 870, 375, int16_t(0)));
    BoxControl b;
    r.SetCtrlToRect(b);
    EXPECT_EQ(std::tie(b.Left, b.Top, b.Width, b.Height), std::make_tuple(300.0, 150.0, 570.0, 225.0));
    EXPECT_TRUE(r.PtInRect(300, 150));
    EXPECT_FALSE(r.PtInRect(870, 200));
    EXPECT_FALSE(r.PtInRect(500, 375));

    struct L { LineControl in; int16_t flags; };
    for (auto c : {L{{100, 50, 20, 10}, 3}, L{{20, 50, 100, 10}, 2}}) {
        r.SetRectToCtrl(c.in);
        EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom), std::make_tuple(20, 10, 100, 50));
        EXPECT_EQ(r.flags, c.flags);
        LineControl out;
        r.SetCtrlToRect(out);
        EXPECT_EQ(std::tie(out.X1, out.Y1, out.X2, out.Y2), std::tie(c.in.X1, c.in.Y1, c.in.X2, c.in.Y2));
    }
    CRect n;
    n.left = 10, n.top = 20, n.right = 5, n.bottom = 30;
    n.NormalizeRect();
    EXPECT_EQ(std::tie(n.left, n.right), std::make_tuple(5, 10));

    CRect t;
    t.SetRectToCtrl(BoxControl{300, 18, 0, -12});
    t.TwipsToScreen(QPoint(1000, 500), 15);
    EXPECT_EQ(t.left, 1020);
    t.SetRectToCtrl(BoxControl{18, 6, 0, 0});
    t.TwipsToScreen(QPoint(0, 0), 12);
    EXPECT_EQ(std::tie(t.left, t.top), std::make_tuple(2, 0));  // 1.5 -> 2, 0.5 -> 0
    t.ScreenToTwips(QPoint(0, 0), 12);
    EXPECT_EQ(t.left, 24);

    CRect big;
    big.left = INT32_MIN, big.right = INT32_MAX;
    EXPECT_THROW(big.Width(), std::overflow_error);
}

TEST(LabelDragTest, FrameStaysInsideThePlot) {
    // Window client origin at (200, 100), plot 300 wide inside, 200 high outside; a label
    // 40 x 14 pixels grabbed at its top left.
    DragLimits lim{QPoint(200, 100), 300, 200};
    auto start = [] {
        CRect r;
        r.left = 250, r.top = 150, r.right = 290, r.bottom = 164;
        return r;
    };
    struct C { QPoint mouse; int left, top; };
    for (auto c : {C{{260, 160}, 260, 160},     // inside: follows the mouse
                   C{{5000, 160}, 460, 160},    // far right: right edge on X1 = 500
                   C{{-5000, 160}, 200, 160},   // far left: left edge on X0
                   C{{260, 5000}, 260, 100 + 200 - 7 - 2 - 14},   // bottom edge on Yb
                   C{{260, -5000}, 260, 107}}) {                   // top on Y0 + H/2
        CRect r = start();
        DragMove(r, c.mouse, QPoint(0, 0), lim);
        EXPECT_EQ(r.left, c.left) << c.mouse.x() << "," << c.mouse.y();
        EXPECT_EQ(r.top, c.top) << c.mouse.x() << "," << c.mouse.y();
        EXPECT_EQ(r.right - r.left, 40);
        EXPECT_EQ(r.bottom - r.top, 14);
    }
}

TEST(ViewRoutinesTest, InverseColourAndLog10) {
    struct C { const char* back; const char* inv; };
    for (auto c : {C{"16777215", "0"}, C{"0", "16777215"}, C{"255", "16776960"}, C{" 65280 ", "16711935"}})
        EXPECT_EQ(InvertColorText(c.back), std::optional<std::string>(c.inv)) << c.back;
    EXPECT_EQ(InvertColorText("blue"), std::nullopt);
    EXPECT_EQ(Log10(0), 0);
    EXPECT_EQ(Log10(1), 0);
    EXPECT_EQ(Log10(100), 2);
    EXPECT_LT(Log10(1000), 3);
    EXPECT_NEAR(Log10(1000), 3, 1e-15);
}

TEST(ViewRoutinesTest, ViewFontIsThePinnedFace) {
    // Label widths and the thinning that depends on them need the metric-compatible face.
    QFont f = viewFont(9);
    EXPECT_EQ(QFontInfo(f).family(), QString::fromLatin1(kViewFace));
    EXPECT_EQ(f.pixelSize(), 12);
    EXPECT_EQ(viewFont(8.25).pixelSize(), 11);
}

TEST(ViewRoutinesTest, RotatedCaptionIsCentred) {
    QImage box(30, 200, QImage::Format_RGB32);
    ShowY_text(box, "20 dBFS/Div");
    int top = box.height(), bottom = -1, left = box.width(), right = -1;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (box.pixel(x, y) != qRgb(255, 255, 255)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, right - left);               // runs upwards: taller than wide
    EXPECT_NEAR((top + bottom) / 2.0, 100, 4);
    EXPECT_NEAR((left + right) / 2.0, 15, 4);
    QImage again = box;
    ShowY_text(box, "20 dBFS/Div");
    EXPECT_EQ(again, box);                               // painting twice: the same picture
}

// The snapshot is made in memory: the program folder stays empty.
TEST(ViewRoutinesTest, SnapshotHasTheClientSize) {
    tq::test::TempFolder tmp;
    QWidget w;
    w.resize(600, 400);
    PlotCanvas* c = new PlotCanvas(&w);
    c->setOuterGeometry(10, 10, 100, 50);
    c->setBackColor(0x0000FF);
    const QImage shot = PrintNu(&w);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(600, 400));
    EXPECT_EQ(shot.pixel(50, 30) & 0xFFFFFF, 0x0000FFu);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    EXPECT_TRUE(PrintNu(nullptr).isNull());
}

// A resize keeps what was drawn where it still fits, whichever way it was drawn, and gives
// the new area the back colour; a plot just cleared is the back colour all over.
TEST(PlotCanvasTest, AResizeKeepsTheDrawingAndFillsTheNewAreaWithTheBackColour) {
    struct Case {
        const char* what;
        std::function<void(PlotCanvas&)> draw;
        bool drawn;
    };
    const Case cases[] = {
        {"cleared", [](PlotCanvas&) {}, false},
        {"a line", [](PlotCanvas& c) { c.drawLine(0, 5, 40, 5, 0xFF0000); }, true},
        {"a polyline", [](PlotCanvas& c) { c.drawPolyline({{0, 5}, {40, 5}}, 0xFF0000); }, true},
        {"through the image", [](PlotCanvas& c) { QPainter(&c.image()).fillRect(0, 5, 41, 1, QColor(0xFF0000)); },
         true},
        {"drawn, then cleared", [](PlotCanvas& c) {
             c.drawLine(0, 5, 40, 5, 0xFF0000);
             c.setBackColor(0x00FF00);
         }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QWidget host;
        auto* c = new PlotCanvas(&host);
        c->setOuterGeometry(0, 0, 64, 24);
        c->setBackColor(0x0000FF);
        k.draw(*c);
        const QRgb back = c->backColor() & 0xFFFFFFu;
        int reach = 39;   // the last pixel of the line still kept
        for (auto size : {QSize(200, 100), QSize(30, 10), QSize(120, 60)}) {
            c->setOuterGeometry(0, 0, size.width(), size.height());
            ASSERT_EQ(c->innerWidth(), size.width() - 4);
            reach = std::min(reach, c->innerWidth() - 1);
            for (int x : {0, 20, 25, 39, 60, 110})
                for (int y : {0, 5, 6, 50}) {
                    if (x >= c->innerWidth() || y >= c->innerHeight()) continue;
                    const bool line = k.drawn && y == 5 && x <= reach;
                    EXPECT_EQ(c->pixel(x, y), line ? 0xFF0000u : back) << size.width() << " " << x << "," << y;
                }
        }
    }
}

// On screen: the sunken border, the picture inside it, and the face colour wherever the picture
// does not reach (a canvas sized without its picture following).
TEST(PlotCanvasTest, TheCanvasShowsItsBorderThePictureAndTheFaceAroundIt) {
    QWidget host;
    auto* c = new PlotCanvas(&host, 2);
    c->setOuterGeometry(0, 0, 40, 30);
    c->setBackColor(0x0000FF);
    for (QSize shown : {QSize(40, 30), QSize(50, 36)}) {
        SCOPED_TRACE(shown.width());
        c->resize(shown);   // the picture stays 36 x 26
        const QImage look = c->grab().toImage();
        const auto at = [&](int x, int y) { return look.pixel(x, y) & 0xFFFFFFu; };
        EXPECT_EQ(at(0, 0), 0xA0A0A0u);
        EXPECT_EQ(at(1, 1), 0x696969u);
        EXPECT_EQ(at(2, 2), 0x0000FFu);
        EXPECT_EQ(at(37, 27), 0x0000FFu);
        EXPECT_EQ(at(shown.width() - 1, shown.height() - 1), 0xF0F0F0u);
        if (shown.width() > 40) {
            EXPECT_EQ(at(45, 10), 0xF0F0F0u);
            EXPECT_EQ(at(10, 33), 0xF0F0F0u);
        }
    }
}

TEST(PlotLayerTest, LinesOverThePlotReachItsEdgesAfterEveryResize) {
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto* plot = new PlotCanvas(&host);
    plot->setOuterGeometry(10, 10, 104, 54);
    plot->setBackColor(0xFFFFFF);
    plot->show();
    auto* cross = new InvertLines(plot, 2);
    auto* shapes = new OverlayShapes(plot);
    const int level = shapes->addLine(0xFF0000);
    // Growing, shrinking and growing again (a maximised window and its restore): the layers
    // take the drawing area's new size at once, and lines from edge to edge show to the end
    // (the last dot of a dotted line within its period of 3 pixels).
    struct C { int w, h; };
    for (auto c : {C{600, 400}, C{200, 120}, C{804, 604}}) {
        plot->setOuterGeometry(10, 10, c.w, c.h);
        const int W = plot->innerWidth(), H = plot->innerHeight();
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        EXPECT_EQ(cross->size(), QSize(W, H));
        EXPECT_EQ(shapes->size(), QSize(W, H));
        cross->setLine(0, QLine(W / 3, 0, W / 3, H));
        cross->setLine(1, QLine(0, H / 3, W, H / 3));
        shapes->setLine(level, QLine(0, H / 2, W, H / 2));
        for (int i : {0, 1}) cross->setLineVisible(i, true);
        shapes->setShapeVisible(level, true);
        const QImage shown = tq::test::shownDrawingArea(plot, plot->border());
        EXPECT_GE(tq::test::lastChangedInRow(shown, plot->image(), H / 3), W - 3);
        EXPECT_GE(tq::test::lastChangedInRow(shown, plot->image(), H / 2), W - 3);
        EXPECT_GE(tq::test::lastChangedInColumn(shown, plot->image(), W / 3), H - 3);
    }
}
