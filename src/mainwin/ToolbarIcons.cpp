/*
 * Paints each toolbar button's glyph with QPainter into a transparent square image, looked up by
 * the button's tag. A static map, built on first use, pairs every tag with a lambda that paints on
 * a 24 by 24 logical canvas. The lambdas share small helpers for arrows, paper sheets, sine waves,
 * axes, grids, text badges and magnifiers. toolbarGlyph finds the tag, scales the painter from 24
 * units to the requested pixel size and runs the lambda. toolbarGlyphTags lists the map's keys in
 * sorted order, and toolbarIconFile names a tag's file at a size by hex-encoding the tag's UTF-8
 * bytes.
 */
#include "mainwin/ToolbarIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <map>

namespace tq {

namespace {

// Colours of the glyphs.
const QColor kInk(0x2b, 0x3a, 0x4a);
const QColor kTeal(0x17, 0x80, 0x8a);
const QColor kGreen(0x2e, 0x9e, 0x5b);
const QColor kOrange(0xe0, 0x84, 0x2a);
const QColor kRed(0xc8, 0x3a, 0x2e);
const QColor kBlue(0x2f, 0x6f, 0xc4);
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kScreen(0x1c, 0x24, 0x2c);
const QColor kGold(0xf0, 0xc0, 0x4a);

using Glyph = std::function<void(QPainter&)>;

// Every outlined stroke in the glyphs gets its pen from here, so all lines have round caps and
// joins. Widths are in 24-unit canvas coordinates and grow or shrink with the scale that
// toolbarGlyph sets.
QPen pen(const QColor& c, qreal w = 1.6) {
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Draws the shaft, then a filled head at `to` pointing from `from` towards `to`. u is the unit
// direction and n its left-hand normal. The head's tip reaches 1 unit past `to`, and its base lies
// 5 units back and 3.6 units to either side. Example: from (6,12) to (6,4.5) gives u = (0,-1) and
// n = (1,0), so the tip is at (6,3.5) and the base corners at (9.6,9.5) and (2.4,9.5).
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal w = 2.0) {
    p.setPen(pen(c, w));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // A zero-length arrow has no direction, so it stops after the shaft instead of dividing by
    // zero; the round cap leaves a dot.
    if (len <= 0) return;
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head{to + u * 1.0, to - u * 5.0 + n * 3.6, to - u * 5.0 - n * 3.6};
    // The pen is cleared so the head is only filled. The brush is reset afterwards because later
    // shapes on the same painter would otherwise be filled too.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

// A sheet with its top-right corner cut back by 4 units, filled with paper colour, with grey text
// lines every 3 units. The lines start 7 below the top and stop before 2 above the bottom. For the
// Import sheet (top 2.5, bottom 21.5) they fall at y = 9.5, 12.5, 15.5 and 18.5.
void document(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0xa0, 0xa8, 0xb0), 1.0));
    for (qreal y = r.top() + 7; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

// A small wave through a rectangle: `cycles` periods of a sine.
QPolygonF wave(QRectF r, qreal cycles, qreal amp = 1.0, qreal phase = 0.0) {
    QPolygonF poly;
    // Samples the sine at 41 evenly spaced points across the width. y is measured from the
    // vertical centre, with amplitude amp times half the height. It is subtracted because y grows
    // downward, so a positive sine rises. With amp 1 the curve touches the rectangle's top and
    // bottom; with cycles 1.5 it ends back on the centre line.
    for (int i = 0; i <= 40; ++i) {
        const qreal t = i / 40.0;
        poly << QPointF(r.left() + t * r.width(),
                        r.center().y() - amp * r.height() / 2 * std::sin(2 * M_PI * cycles * t + phase));
    }
    return poly;
}

// A rounded badge in `fill` with a darker border, holding `text` centred in bold 10 px type. Texts
// over four characters are set extra-condensed and four-character texts condensed. If the text is
// still wider than the box less 2 units, the pixel size shrinks in proportion, but never below 6.
// Example: a measured width of 25 gives int(10 * 19 / 25) = 7 px.
void textGlyph(QPainter& p, const QString& text, const QColor& fill, const QColor& ink = Qt::white) {
    const QRectF box(1.5, 4.5, 21, 15);
    p.setPen(pen(fill.darker(130), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(box, 3, 3);
    p.setBrush(Qt::NoBrush);
    QFont f("Liberation Sans");
    f.setBold(true);
    f.setPixelSize(10);
    f.setStretch(text.size() > 4 ? QFont::ExtraCondensed : text.size() > 3 ? QFont::Condensed
                                                                              : QFont::Unstretched);
    const QFontMetricsF fm(f);
    // The width is measured with the stretch already applied, so the shrink below only makes up
    // for what stretching did not.
    const qreal w = fm.horizontalAdvance(text);
    if (w > box.width() - 2) f.setPixelSize(std::max(6, int(10 * (box.width() - 2) / w)));
    p.setFont(f);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}

// Draws ink bars and triangles with no outline. Each tri is 8 wide and spans y 6 to 18, with its
// left edge at x, pointing right or left. Two triangles 8 apart touch tip to base: Rew's pair
// spans 3.5 to 11.5 and 11.5 to 19.5.
void player(QPainter& p, int kind) {   // 0 first, 1 rew, 2 pause, 3 fwd, 4 end
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    auto tri = [&](qreal x, bool right) {
        QPolygonF t = right ? QPolygonF{{x, 6}, {x + 8, 12}, {x, 18}}
                            : QPolygonF{{x + 8, 6}, {x, 12}, {x + 8, 18}};
        p.drawPolygon(t);
    };
    // A kind outside 0 to 4 matches no case and leaves the square empty.
    switch (kind) {
    case 0: p.drawRect(QRectF(4, 6, 2.5, 12)); tri(6.5, false); tri(13, false); break;
    case 1: tri(3.5, false); tri(11.5, false); break;
    case 2: p.drawRect(QRectF(6.5, 6, 4, 12)); p.drawRect(QRectF(13.5, 6, 4, 12)); break;
    case 3: tri(4.5, true); tri(12.5, true); break;
    case 4: tri(3, true); tri(9.5, true); p.drawRect(QRectF(17.5, 6, 2.5, 12)); break;
    }
    p.setBrush(Qt::NoBrush);
}

// An L of axes with its origin at (3,21), the bottom-left of the canvas; several graph glyphs draw
// over it.
void axes(QPainter& p) {
    p.setPen(pen(kInk, 1.4));
    p.drawLine(QPointF(3, 3), QPointF(3, 21));
    p.drawLine(QPointF(3, 21), QPointF(21, 21));
}

// Seven bars 1.7 wide, on a step of 2.4 from x = 5, each standing on y = 20 and rising h[i]. The
// last bar ends at 5 + 6 * 2.4 + 1.7 = 21.1. The loop bound must match the seven entries of h.
void spectrumBars(QPainter& p, const QColor& c) {
    const qreal h[] = {13, 16, 9, 6, 11, 4, 3};
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 7; ++i) p.drawRect(QRectF(5 + i * 2.4, 20 - h[i], 1.7, h[i]));
    p.setBrush(Qt::NoBrush);
}

// A fixed spectrum-like curve with one tall peak at (10,6). The grid, line, level and marker
// glyphs reuse it, so they all show the same shape.
QPolygonF spectrumCurve() {
    return {{4, 18}, {6, 15}, {8, 16}, {10, 6}, {12, 15}, {14, 13}, {16, 17}, {18, 15}, {21, 19}};
}

// Four vertical and four horizontal lines at 0, 1/3, 2/3 and the full extent, so the outer lines
// form the border. For (3,3,18,18) they fall at 3, 9, 15 and 21.
void grid(QPainter& p, QRectF r, const QColor& c, qreal w = 1.0) {
    p.setPen(pen(c, w));
    for (int i = 0; i <= 3; ++i) {
        const qreal x = r.left() + r.width() * i / 3, y = r.top() + r.height() * i / 3;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

// Colour commands: what they colour, over a bar in the four picker colours.
void colourCommand(QPainter& p, int what) {   // 0 line, 1 background, 2 grid
    // `what` picks the part that stands out. 0 draws a thick red curve; 1 fills the plot dark and
    // draws the curve light; 2 adds an orange grid inset by 1. Any other value gives a plain plot
    // with an ink curve. Below the plot, four swatches 4.5 wide run from x = 3 to 21.
    const QRectF plot(3, 3, 18, 13);
    p.setPen(pen(kInk, 1.0));
    p.setBrush(what == 1 ? QColor(0x30, 0x50, 0x90) : kPaper);
    p.drawRect(plot);
    p.setBrush(Qt::NoBrush);
    if (what == 2) grid(p, plot.adjusted(1, 1, -1, -1), kOrange, 1.2);
    p.setPen(pen(what == 0 ? kRed : what == 1 ? QColor(0xd8, 0xe8, 0xf8) : kInk, what == 0 ? 2.0 : 1.3));
    p.drawPolyline(wave(plot.adjusted(2, 3, -2, -3), 1.5));
    const QColor bar[] = {kRed, kGold, kGreen, kBlue};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(bar[i]);
        p.drawRect(QRectF(3 + i * 4.5, 18.5, 4.5, 3.5));
    }
    p.setBrush(Qt::NoBrush);
}

// The lens has radius 6.5 and is centred at (10,10). The handle starts at (15,15), about 7.1 from
// the centre, so it begins just outside the lens. The teal mark is one bar for minus, a bar and an
// upright for plus, and two parallel bars for zero.
void magnifier(QPainter& p, int sign) {   // 1 plus, -1 minus, 0 one to one
    p.setPen(pen(kInk, 2.0));
    p.setBrush(QColor(0xe8, 0xf2, 0xfa));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kInk, 3.2));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(pen(kTeal, 2.0));
    if (sign != 0) p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (sign > 0) p.drawLine(QPointF(10, 7), QPointF(10, 13));
    if (sign == 0) {
        p.drawLine(QPointF(7, 8.5), QPointF(13, 8.5));
        p.drawLine(QPointF(7, 11.5), QPointF(13, 11.5));
    }
}

// A bold serif T filling most of the square, with a teal upright at x = 19 on its right.
void textTool(QPainter& p) {
    QFont f("Liberation Serif");
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, "T");
    p.setPen(pen(kTeal, 1.4));
    p.drawLine(QPointF(19, 5), QPointF(19, 19));
}

// A dashed orange wave over axes, 2 units higher, slightly lower in amplitude and shifted in
// phase, behind a solid teal wave. Three Reference tags share this drawing.
void reference(QPainter& p) {
    axes(p);
    QPen dashed = pen(kOrange, 1.6);
    // Qt dash patterns count in pen widths, so {2, 2} at width 1.6 gives 3.2-unit dashes and gaps.
    dashed.setDashPattern({2, 2});
    p.setPen(dashed);
    p.drawPolyline(wave(QRectF(4, 6, 17, 10), 1.2, 0.9, 0.6));
    p.setPen(pen(kTeal, 1.8));
    p.drawPolyline(wave(QRectF(4, 8, 17, 10), 1.2));
}

// top and bottom choose which dashed red limit lines appear, at y = 6 and 18, exactly at the
// wave's crest and trough. With both, two arrows spread from the middle to the lines. Otherwise a
// single arrow points up to the top line or down to the bottom one. With both false, only the wave
// and the downward arrow are drawn.
void amplitudeLines(QPainter& p, bool top, bool bottom) {
    p.setPen(pen(kTeal, 1.6));
    p.drawPolyline(wave(QRectF(3, 6, 18, 12), 1.5));
    QPen dashed = pen(kRed, 1.4);
    dashed.setDashPattern({2, 1.5});
    p.setPen(dashed);
    if (top) p.drawLine(QPointF(2, 6), QPointF(22, 6));
    if (bottom) p.drawLine(QPointF(2, 18), QPointF(22, 18));
    if (top && bottom) {
        arrow(p, QPointF(19.5, 12), QPointF(19.5, 7.5), kInk, 1.2);
        arrow(p, QPointF(19.5, 12), QPointF(19.5, 16.5), kInk, 1.2);
    } else if (top) {
        arrow(p, QPointF(12, 13), QPointF(12, 8), kInk, 1.4);
    } else {
        arrow(p, QPointF(12, 11), QPointF(12, 16), kInk, 1.4);
    }
}

// Ticks sit at the fractions in lin or lg. On the x axis they are at 4 + 16t, rising from the
// bottom axis; on the y axis at 20 - 16t, off the left axis. Example: the log list's 0.3 lands at
// x = 8.8 and 0.9 at x = 18.4, so the ticks crowd toward the end. The blue label reads "lin", or
// "log" for x and "dB" for y.
void axisScale(QPainter& p, bool xAxis, bool logarithmic) {
    axes(p);
    p.setPen(pen(kInk, 1.1));
    const qreal lin[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    const qreal lg[] = {0.0, 0.3, 0.48, 0.6, 0.7, 0.78, 0.85, 0.9, 0.95, 1.0};
    auto tick = [&](qreal t) {
        if (xAxis) {
            const qreal x = 4 + t * 16;
            p.drawLine(QPointF(x, 21), QPointF(x, 17.5));
        } else {
            const qreal y = 20 - t * 16;
            p.drawLine(QPointF(3, y), QPointF(6.5, y));
        }
    };
    if (logarithmic) for (qreal t : lg) tick(t);
    else for (qreal t : lin) tick(t);
    QFont f("Liberation Sans");
    f.setBold(true);
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(kBlue);
    p.drawText(xAxis ? QRectF(6, 2, 16, 12) : QRectF(8, 6, 15, 12), Qt::AlignCenter,
               logarithmic ? (xAxis ? "log" : "dB") : "lin");
}

// Built once on the first call and kept until exit. As a std::map it keeps the tags sorted by key.
// Tags must match the button tags exactly, including their spaces and signs. Several tags share
// one drawing: the colour commands of three toolbars, three Reference tags and four Text tags.
const std::map<QString, Glyph>& glyphs() {
    static const std::map<QString, Glyph> g = {
        {"Import", [](QPainter& p) {
             document(p, QRectF(8, 2.5, 13, 19));
             arrow(p, QPointF(1.5, 12), QPointF(12, 12), kTeal, 2.4);
         }},
        {"Open", [](QPainter& p) {
             p.setPen(pen(kInk, 1.2));
             // The darker tab and folder back go down first, then the lighter slanted front over
             // them, then a wave on the front.
             p.setBrush(kGold.darker(115));
             p.drawRoundedRect(QRectF(2.5, 5, 9, 4), 1, 1);
             p.drawRect(QRectF(2.5, 7, 19, 13));
             p.setBrush(kGold);
             p.drawPolygon(QPolygonF{{5, 10}, {22.5, 10}, {20.5, 20}, {2.5, 20}});
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(kTeal, 1.4));
             p.drawPolyline(wave(QRectF(7, 12, 12, 6), 1.0));
         }},
        {"Options", [](QPainter& p) {
             // save, translate and restore keep the gear's transform out of the painter's state.
             // The eight teeth are drawn above the centre, rotating 45 degrees after each, so the
             // eight turns add up to a full circle before the body and hub are drawn.
             p.save();
             p.translate(12, 12);
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             for (int i = 0; i < 8; ++i) {
                 p.drawRoundedRect(QRectF(-2, -10.5, 4, 5), 1, 1);
                 p.rotate(45);
             }
             p.drawEllipse(QPointF(0, 0), 7.2, 7.2);
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(0, 0), 3, 3);
             p.restore();
         }},
        {"Info", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(12, 12), 10, 10);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(12, 7), 1.7, 1.7);
             p.drawRoundedRect(QRectF(10.4, 10, 3.2, 9), 1, 1);
         }},
        {"Save as", [](QPainter& p) {
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(6, 2.5, 12, 7));
             p.setBrush(QColor(0xd0, 0xd8, 0xe0));
             p.drawRect(QRectF(5.5, 13, 13, 8.5));
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawRect(QRectF(14, 3.5, 2.5, 5));
         }},
        {"Export", [](QPainter& p) {
             document(p, QRectF(2.5, 2.5, 13, 19));
             arrow(p, QPointF(10, 12), QPointF(22.5, 12), kOrange, 2.4);
         }},
        {"Print", [](QPainter& p) {
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kPaper);
             p.drawRect(QRectF(6.5, 2.5, 11, 7));
             p.setBrush(QColor(0x9a, 0xa6, 0xb2));
             p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(6.5, 14, 11, 7.5));
             p.setPen(pen(kGreen, 1.0));
             p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
             p.drawLine(QPointF(8.5, 19), QPointF(13.5, 19));
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawEllipse(QPointF(18.5, 11), 1, 1);
         }},
        {"First", [](QPainter& p) { player(p, 0); }},
        {"Rew", [](QPainter& p) { player(p, 1); }},
        {"Pause", [](QPainter& p) { player(p, 2); }},
        {"Fwd", [](QPainter& p) { player(p, 3); }},
        {"End", [](QPainter& p) { player(p, 4); }},
        {"Spectrum", [](QPainter& p) {
             axes(p);
             spectrumBars(p, kTeal);
         }},
        {"O-scope", [](QPainter& p) {
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kScreen);
             p.drawRoundedRect(QRectF(2.5, 3.5, 19, 17), 2, 2);
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(QColor(0x40, 0x50, 0x60), 0.8));
             p.drawLine(QPointF(4, 12), QPointF(20, 12));
             p.drawLine(QPointF(12, 5), QPointF(12, 19));
             p.setPen(pen(QColor(0x40, 0xe0, 0x70), 1.6));
             p.drawPolyline(wave(QRectF(4, 6, 16, 12), 1.5, 0.85));
         }},
        {"Phase", [](QPainter& p) {
             axes(p);
             p.setPen(pen(kOrange, 1.8));
             p.drawPolyline(QPolygonF{{4, 16}, {9, 6}, {9, 18}, {14, 8}, {14, 18}, {20, 7}});
         }},
        {"Waterfall", [](QPainter& p) {
             const QColor rows[] = {QColor(0x10, 0x20, 0x70), QColor(0x20, 0x70, 0xc0),
                                    QColor(0x30, 0xb0, 0x90), QColor(0xe0, 0xd0, 0x40),
                                    QColor(0xe0, 0x60, 0x30)};
             for (int r = 0; r < 6; ++r) {
                 for (int c = 0; c < 6; ++c) {
                     // A 6 by 6 mosaic of 3-unit cells. The colour index (r + 2c + (c > 2)) mod 5
                     // walks through the five colours; for example, r = 1 and c = 3 give (1 + 6 +
                     // 1) % 5 = 3.
                     p.fillRect(QRectF(3 + c * 3, 3 + r * 3, 3, 3), rows[(r + c * 2 + (c > 2)) % 5]);
                 }
             }
             p.setPen(pen(kInk, 1.0));
             p.drawRect(QRectF(3, 3, 18, 18));
         }},
        {"All open", [](QPainter& p) {
             const QColor c[] = {kTeal, kGreen, kOrange, kBlue};
             for (int i = 0; i < 4; ++i) {
                 // i % 2 picks the column and i / 2 the row. The result is a 2 by 2 tile of 9-unit
                 // windows placed 10 apart, each with a coloured title strip inset half a unit.
                 const QRectF r(2.5 + (i % 2) * 10, 2.5 + (i / 2) * 10, 9, 9);
                 p.setPen(pen(kInk, 1.0));
                 p.setBrush(kPaper);
                 p.drawRect(r);
                 p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2.2), c[i]);
             }
         }},
        {"FFT_LineColor", [](QPainter& p) { colourCommand(p, 0); }},
        {"FFT_BackColor", [](QPainter& p) { colourCommand(p, 1); }},
        {"FFT_GridColor", [](QPainter& p) { colourCommand(p, 2); }},
        {"FFT_ShowGrid", [](QPainter& p) {
             grid(p, QRectF(3, 3, 18, 18), kInk);
             p.setPen(pen(kTeal, 1.6));
             p.drawPolyline(spectrumCurve());
         }},
        {"FFT_AsLine", [](QPainter& p) {
             axes(p);
             p.setPen(pen(kTeal, 1.8));
             p.drawPolyline(spectrumCurve());
         }},
        {"FFT_AsBar", [](QPainter& p) {
             axes(p);
             spectrumBars(p, kOrange);
         }},
        {"FFT_x_lin", [](QPainter& p) { axisScale(p, true, false); }},
        {"FFT_x_log", [](QPainter& p) { axisScale(p, true, true); }},
        {"FFT_y_lin", [](QPainter& p) { axisScale(p, false, false); }},
        {"FFT_y_log", [](QPainter& p) { axisScale(p, false, true); }},
        {"Autoscale", [](QPainter& p) {
             p.setPen(pen(kInk, 1.4));
             p.drawLine(QPointF(3, 3), QPointF(9, 3));
             p.drawLine(QPointF(3, 21), QPointF(9, 21));
             arrow(p, QPointF(6, 12), QPointF(6, 4.5), kTeal, 1.8);
             arrow(p, QPointF(6, 12), QPointF(6, 19.5), kTeal, 1.8);
             p.setPen(pen(kOrange, 1.6));
             p.drawPolyline(QPolygonF{{10, 19}, {13, 15}, {15, 4}, {17, 16}, {21, 19}});
         }},
        {"Autotune", [](QPainter& p) {
             axes(p);
             p.setPen(pen(kTeal, 1.6));
             p.drawPolyline(QPolygonF{{4, 19}, {9, 17}, {12, 5}, {15, 17}, {21, 19}});
             QPen d = pen(kRed, 1.2);
             d.setDashPattern({2, 1.5});
             p.setPen(d);
             p.drawLine(QPointF(8, 3), QPointF(8, 20));
             p.drawLine(QPointF(16, 3), QPointF(16, 20));
         }},
        {"Span", [](QPainter& p) {
             p.setPen(pen(kInk, 1.6));
             p.drawLine(QPointF(3, 5), QPointF(3, 19));
             p.drawLine(QPointF(21, 5), QPointF(21, 19));
             arrow(p, QPointF(12, 12), QPointF(4.5, 12), kTeal, 1.8);
             arrow(p, QPointF(12, 12), QPointF(19.5, 12), kTeal, 1.8);
         }},
        {"GPR Filter", [](QPainter& p) { textGlyph(p, "GPR", kBlue); }},
        {"THD", [](QPainter& p) { textGlyph(p, "THD", kTeal); }},
        {"THD+N", [](QPainter& p) { textGlyph(p, "THD+N", kTeal); }},
        {"SFDR", [](QPainter& p) { textGlyph(p, "SFDR", kTeal); }},
        {"SINAD", [](QPainter& p) { textGlyph(p, "SINAD", kTeal); }},
        {"SNR", [](QPainter& p) { textGlyph(p, "SNR", kTeal); }},
        {"ENOB", [](QPainter& p) { textGlyph(p, "ENOB", kTeal); }},
        {"Whitening", [](QPainter& p) {
             axes(p);
             p.setPen(pen(QColor(0x90, 0x9a, 0xa4), 1.2));
             p.drawPolyline(QPolygonF{{4, 8}, {6, 12}, {8, 6}, {10, 15}, {12, 10}, {14, 17}, {16, 13}, {20, 19}});
             p.setPen(pen(kTeal, 2.0));
             p.drawLine(QPointF(4, 11), QPointF(21, 11));
         }},
        {"FFT Filter", [](QPainter& p) {
             axes(p);
             p.setPen(pen(kBlue, 1.8));
             // Alpha 60 lets the axes drawn before show through the filled band.
             p.setBrush(QColor(0x2f, 0x6f, 0xc4, 60));
             p.drawPolygon(QPolygonF{{5, 20}, {9, 6}, {16, 6}, {20, 20}});
             p.setBrush(Qt::NoBrush);
         }},
        {"Reference", [](QPainter& p) { reference(p); }},
        {"Level", [](QPainter& p) {
             axes(p);
             p.setPen(pen(kTeal, 1.6));
             p.drawPolyline(spectrumCurve());
             QPen d = pen(kRed, 1.6);
             d.setDashPattern({2.5, 1.5});
             p.setPen(d);
             p.drawLine(QPointF(4, 10), QPointF(21, 10));
         }},
        {"Markers", [](QPainter& p) {
             axes(p);
             p.setPen(pen(kTeal, 1.6));
             p.drawPolyline(spectrumCurve());
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             // The red triangle's tip at (10,5) points down at the curve's peak at (10,6).
             p.drawPolygon(QPolygonF{{7, 1}, {13, 1}, {10, 5}});
             p.setBrush(Qt::NoBrush);
         }},
        {"Text", [](QPainter& p) { textTool(p); }},
        {"LC_O", [](QPainter& p) { colourCommand(p, 0); }},
        {"BC_O", [](QPainter& p) { colourCommand(p, 1); }},
        {"GC_O", [](QPainter& p) { colourCommand(p, 2); }},
        {"SG_O", [](QPainter& p) {
             grid(p, QRectF(3, 3, 18, 18), kInk);
             p.setPen(pen(kGreen, 1.6));
             p.drawPolyline(wave(QRectF(3, 5, 18, 14), 1.5));
         }},
        {"ZoomIn", [](QPainter& p) { magnifier(p, 1); }},
        {"ZoomOut", [](QPainter& p) { magnifier(p, -1); }},
        {"NoZoom", [](QPainter& p) { magnifier(p, 0); }},
        {"VertZoom", [](QPainter& p) {
             p.setPen(pen(kInk, 1.4));
             p.drawLine(QPointF(4, 3), QPointF(20, 3));
             p.drawLine(QPointF(4, 21), QPointF(20, 21));
             arrow(p, QPointF(12, 12), QPointF(12, 4.5), kTeal, 2.0);
             arrow(p, QPointF(12, 12), QPointF(12, 19.5), kTeal, 2.0);
         }},
        {"Flip", [](QPainter& p) {
             p.setPen(pen(kInk, 1.0));
             p.drawLine(QPointF(2, 12), QPointF(22, 12));
             p.setPen(pen(kTeal, 1.6));
             p.drawPolyline(QPolygonF{{3, 11}, {7, 4}, {11, 11}, {15, 8}, {20, 11}});
             QPen d = pen(kOrange, 1.6);
             d.setDashPattern({1.5, 1.5});
             p.setPen(d);
             p.drawPolyline(QPolygonF{{3, 13}, {7, 20}, {11, 13}, {15, 16}, {20, 13}});
         }},
        {"Gain", [](QPainter& p) {
             p.setPen(pen(kInk, 1.4));
             p.setBrush(QColor(0xe8, 0xf2, 0xfa));
             p.drawPolygon(QPolygonF{{5, 3}, {20, 12}, {5, 21}});
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(1, 12), QPointF(5, 12));
             p.drawLine(QPointF(20, 12), QPointF(23, 12));
             p.setPen(pen(kTeal, 1.6));
             p.drawLine(QPointF(8, 12), QPointF(13, 12));
             p.drawLine(QPointF(10.5, 9.5), QPointF(10.5, 14.5));
         }},
        {"MaxA", [](QPainter& p) { amplitudeLines(p, true, false); }},
        {"MinA", [](QPainter& p) { amplitudeLines(p, false, true); }},
        {"PtP", [](QPainter& p) { amplitudeLines(p, true, true); }},
        {"Cursor", [](QPainter& p) {
             p.setPen(pen(kGreen, 1.4));
             p.drawPolyline(wave(QRectF(2, 6, 20, 12), 1.5));
             QPen d = pen(kRed, 1.4);
             d.setDashPattern({2, 1.5});
             p.setPen(d);
             p.drawLine(QPointF(7, 2), QPointF(7, 22));
             p.drawLine(QPointF(16, 2), QPointF(16, 22));
         }},
        {"Reference_O", [](QPainter& p) { reference(p); }},
        {"Text_O", [](QPainter& p) { textTool(p); }},
        {"LC_P", [](QPainter& p) { colourCommand(p, 0); }},
        {"BC_P", [](QPainter& p) { colourCommand(p, 1); }},
        {"GC_P", [](QPainter& p) { colourCommand(p, 2); }},
        {"SG_P", [](QPainter& p) {
             grid(p, QRectF(3, 3, 18, 18), kInk);
             p.setPen(pen(kOrange, 1.6));
             p.drawPolyline(QPolygonF{{4, 16}, {9, 6}, {9, 18}, {14, 8}, {14, 18}, {20, 7}});
         }},
        {"Ref_P", [](QPainter& p) { reference(p); }},
        {"T_P", [](QPainter& p) { textTool(p); }},
        {"Palette", [](QPainter& p) {
             // The gradient runs top to bottom over y 3 to 21, the same span as the rectangle it
             // fills. The five ticks beside it, 4.5 apart, cover that same height.
             QLinearGradient g(0, 3, 0, 21);
             g.setColorAt(0.0, QColor(0xe0, 0x30, 0x20));
             g.setColorAt(0.3, QColor(0xf0, 0xd0, 0x30));
             g.setColorAt(0.55, QColor(0x30, 0xb0, 0x70));
             g.setColorAt(0.8, QColor(0x20, 0x60, 0xc0));
             g.setColorAt(1.0, QColor(0x10, 0x10, 0x50));
             p.setPen(pen(kInk, 1.0));
             p.setBrush(g);
             p.drawRect(QRectF(4, 3, 7, 18));
             p.setBrush(Qt::NoBrush);
             for (int i = 0; i <= 4; ++i) p.drawLine(QPointF(12, 3 + i * 4.5), QPointF(14.5, 3 + i * 4.5));
             p.setPen(pen(kInk, 1.0));
             p.drawLine(QPointF(16, 5), QPointF(21, 5));
             p.drawLine(QPointF(16, 12), QPointF(21, 12));
             p.drawLine(QPointF(16, 19), QPointF(21, 19));
         }},
        {"T_W", [](QPainter& p) { textTool(p); }},
    };
    return g;
}

} // namespace

// An unknown tag gives a null QImage, not a blank one. The image starts fully transparent in
// premultiplied ARGB. The painter is scaled by size / 24 so every glyph draws in 24-unit
// coordinates: the factor is 2/3 at 16 px and 2 at 48 px.
QImage toolbarGlyph(const QString& tag, int size) {
    auto it = glyphs().find(tag);
    if (it == glyphs().end()) return {};
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 24.0, size / 24.0);
    it->second(p);
    // Painting is ended before the image is returned, so nothing is still drawing into it.
    p.end();
    return img;
}

QStringList toolbarGlyphTags() {
    QStringList tags;
    // Tags come out in the map's sorted key order, not in the order the table lists them.
    for (const auto& [tag, glyph] : glyphs()) tags << tag;
    return tags;
}

// Hex-encoding the UTF-8 bytes keeps spaces and signs such as '+' out of the file name. A
// three-letter tag gives six lowercase hex digits, followed by "-24.png" at size 24.
QString toolbarIconFile(const QString& tag, int size) {
    return QString::fromLatin1(tag.toUtf8().toHex()) + QLatin1Char('-') + QString::number(size) +
           QStringLiteral(".png");
}

} // namespace tq
