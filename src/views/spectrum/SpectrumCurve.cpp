#include "views/spectrum/SpectrumCurve.h"

#include "core/CommonSettings.h"
#include "views/spectrum/SpectrumRefPlot.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {
QRgb colorOf(const std::string& text) { return views::rgbOfColorText(text); }
} // namespace

void SpectrumCurve::drawGridLines(bool logAxis, bool onlyShown) {
    auto& c = cs();
    QRgb color;
    if (c.st.FFT_ShowGrid == 1) color = colorOf(c.st.FFT_GridColor);
    else if (c.st.FFT_ShowGrid == 0 && !onlyShown) color = colorOf(c.st.FFT_BackColor);
    else return;
    const std::vector<int32_t>& xs = w_.XGrid();
    const std::vector<int32_t>& ys = w_.YGrid();
    const Layout& l = w_.layout();
    size_t nx = xs.size();
    if (!logAxis && nx > 0) --nx;  // the right-edge entry of the linear axis gets no line
    for (size_t i = 0; i < nx; ++i) w_.DrawLine(xs[i], 0, xs[i], l.PlotHeight, color);
    for (size_t i = 1; i < ys.size(); ++i) w_.DrawLine(0, ys[i], l.PlotWidth, ys[i], color);
}

CurveInput SpectrumCurve::curveInput(bool logAxis) const {
    auto& c = cs();
    CurveInput in;
    in.amp = &c.sp.DrawAmp;
    in.logx = &c.sp.DrawLogX;
    in.DrawCount = c.sp.DrawCount;
    in.logAxis = logAxis;
    in.yLinear = c.st.YLinear == kTrue;
    in.XStepLin = w_.scales().XStepLin;
    in.XPerDecade = w_.scales().XPerDecade;
    in.YPerUnitPct = w_.scales().YPerUnitPct;
    in.TopdB = c.sp.TopdB;
    in.PlotHeight = w_.layout().PlotHeight;
    in.PlotRange = c.st.PlotRange;
    return in;
}

void SpectrumCurve::eraseCurve() {
    if (!curve_.empty()) w_.picFFT()->drawPolyline(curve_, colorOf(cs().st.FFT_BackColor));
    curve_.clear();
}

void SpectrumCurve::drawPolylineCurve(const std::vector<Pt>& pts) {
    curve_.clear();
    curve_.reserve(pts.size());
    for (const Pt& p : pts) curve_.push_back({p.x, p.y});
    w_.picFFT()->drawPolyline(curve_, colorOf(cs().st.FFT_LineColor));
}

void SpectrumCurve::drawSegments(const std::vector<Seg>& segs) {
    const QRgb line = colorOf(cs().st.FFT_LineColor);
    for (const Seg& s : segs) w_.DrawLine(s.x1, s.y1, s.x2, s.y2, line);
}

// The renderers of the full spectrum on the linear and the logarithmic axis. A line curve is
// erased by drawing the previous polyline again in the back colour; bars and reference curves
// clear the plot.
void SpectrumCurve::DrawLin(bool logAxis) {
    auto& c = cs();
    const QRgb back = colorOf(c.st.FFT_BackColor);
    eraseCurve();
    w_.setTopdB();
    if (c.sp.RefOn == kTrue) {
        w_.picFFT()->setBackColor(back);
        w_.refCurves().Draw_ref_nu();
        w_.refCurves().drawRefCurves();
    }
    if (c.st.AS_Bar == CurveStyle::Bar && c.sp.RefOn == kFalse) w_.picFFT()->setBackColor(back);
    if (!logAxis) w_.ShowMax();
    drawGridLines(logAxis, false);
    CurveInput in = curveInput(logAxis);
    if (c.st.AS_Bar == CurveStyle::Line) drawPolylineCurve(LinePoints(in));
    else drawSegments(BarSegments(in));
}

SpanInput SpectrumCurve::spanInput() const {
    auto& c = cs();
    SpanInput in;
    in.amp = &c.sp.SpanDrawAmp;
    in.SpanDrawCount = c.sp.SpanDrawCount;
    in.yLinear = c.st.YLinear == kTrue;
    in.LinScale = w_.scales().YPerUnitPct;
    in.TopdB = c.sp.TopdB;
    in.PlotWidth = w_.layout().PlotWidth;
    in.PlotHeight = w_.layout().PlotHeight;
    in.PlotRange = c.st.PlotRange;
    return in;
}

// The span view: the span list spread evenly over the plot width.
void SpectrumCurve::DrawSpan() {
    auto& c = cs();
    if (c.st.AS_Bar == CurveStyle::Bar) w_.picFFT()->setBackColor(colorOf(c.st.FFT_BackColor));
    eraseCurve();
    drawGridLines(false, false);
    if (c.sp.SpanDrawCount <= 1) return;  // a list of one point to draw: the grid only
    w_.setTopdB();
    SpanInput in = spanInput();
    if (c.st.AS_Bar == CurveStyle::Line) drawPolylineCurve(SpanLinePoints(in));
    else drawSegments(SpanBarSegments(in));
    if (c.sp.RefOn == kTrue) {
        w_.refCurves().Draw_refspan_nu();
        w_.refCurves().drawRefCurves();
    }
}

// Stacked mode: every curve stays on the plot until it is cleared; the grid is drawn again
// over the stack only while it is shown.
void SpectrumCurve::DrawStacked(bool logAxis, bool span) {
    auto& c = cs();
    drawGridLines(span ? false : logAxis, true);
    w_.setTopdB();
    const bool bars = c.st.AS_Bar == CurveStyle::Bar;
    const bool refs = c.sp.RefOn == kTrue;
    if (refs && !span) {
        w_.refCurves().Draw_ref_nu();
        w_.refCurves().drawRefCurves();
    }
    drawSegments(span ? StackedSpanSegments(spanInput(), bars) : StackedSegments(curveInput(logAxis), bars));
    if (refs && span) {
        w_.refCurves().Draw_refspan_nu();
        w_.refCurves().drawRefCurves();
    }
}

} // namespace tq::spectrum
