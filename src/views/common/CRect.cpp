/*
 * A rectangle of 32-bit edges that reads and writes a control's place and converts between twips
 * and screen pixels. Every edge sum is computed in 64 bits and checked, and a result beyond 32
 * bits throws std::overflow_error. For a line control, SetRectToCtrl records the direction in
 * flags before normalising, and SetCtrlToRect restores it. ScreenToTwips alone swallows the error.
 */
#include "views/common/CRect.h"

#include <stdexcept>
#include <utility>

#include "core/NumText.h"

namespace tq::views {

namespace {
int32_t checked(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) throw std::overflow_error("rectangle edge out of range");
    return static_cast<int32_t>(v);
}
int32_t whole(double v) {
    auto r = ToInt32(v);
    if (!r) throw std::overflow_error("rectangle edge out of range");
    return *r;
}
} // namespace

// A 64-bit difference lets a right edge of INT32_MAX with a left edge of -1 throw instead of
// wrapping.
int32_t CRect::Width() const { return checked(int64_t(right) - left); }
int32_t CRect::Height() const { return checked(int64_t(bottom) - top); }
void CRect::setWidth(int32_t w) { right = checked(int64_t(left) + w); }
void CRect::setHeight(int32_t h) { bottom = checked(int64_t(top) + h); }

void CRect::SetRectToCtrl(const LineControl& c) {
    flags = 0;
    left = whole(c.X1);
    top = whole(c.Y1);
    right = whole(c.X2);
    bottom = whole(c.Y2);
    // Direction is recorded before normalising: X1 100 and X2 40 set flag 1 and give left 40 and
    // right 100.
    if (right < left) flags |= 1;
    if (bottom < top) flags |= 2;
    if (flags != 0) NormalizeRect();
}

void CRect::SetRectToCtrl(const BoxControl& c) {
    flags = 0;
    left = whole(c.Left);
    top = whole(c.Top);
    right = whole(c.Left + c.Width);
    bottom = whole(c.Top + c.Height);
}

void CRect::SetCtrlToRect(LineControl& c) {
    // Flag 1 puts the larger x back into X1, rebuilding the line's original direction.
    if (flags & 1) c.X1 = right, c.X2 = left;
    else c.X1 = left, c.X2 = right;
    if (flags & 2) c.Y1 = bottom, c.Y2 = top;
    else c.Y1 = top, c.Y2 = bottom;
    NormalizeRect();
}

void CRect::SetCtrlToRect(BoxControl& c) {
    // Normalising first keeps the written width and height at zero or above.
    NormalizeRect();
    c.Left = left;
    c.Top = top;
    c.Width = static_cast<double>(right) - left;
    c.Height = static_cast<double>(bottom) - top;
}

void CRect::TwipsToScreen(QPoint o, double tpp) {
    // At 15 twips per pixel, 1500 twips become 100 pixels plus the origin. A throw leaves the
    // edges converted so far in pixels.
    left = checked(int64_t(whole(left / tpp)) + o.x());
    top = checked(int64_t(whole(top / tpp)) + o.y());
    right = checked(int64_t(whole(right / tpp)) + o.x());
    bottom = checked(int64_t(whole(bottom / tpp)) + o.y());
}

void CRect::ScreenToTwips(QPoint o, double tpp) {
    // Ends quietly on failure, keeping what was converted.
    try {
        // Edges convert in order, so after a failure the earlier ones are in twips and the later
        // ones still in pixels.
        left = whole((int64_t(left) - o.x()) * tpp);
        top = whole((int64_t(top) - o.y()) * tpp);
        right = whole((int64_t(right) - o.x()) * tpp);
        bottom = whole((int64_t(bottom) - o.y()) * tpp);
    } catch (const std::overflow_error&) {
    }
}

void CRect::NormalizeRect() {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}

bool CRect::PtInRect(float x, float y) const {
    double dx = x, dy = y;
    // The rectangle is half-open: a point on the right or bottom edge falls outside.
    return left <= dx && dx < right && top <= dy && dy < bottom;
}

} // namespace tq::views
