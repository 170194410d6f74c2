#pragma once
// The Spectrum window's curve: the spectrum of the current trace drawn on the plot canvas as
// a line or as bars, on the linear or the logarithmic axis, in the span view or stacked, with
// the grid lines and the reference curves under it. A line curve is erased by drawing it
// again in the back colour, so the points drawn last are kept.
#include <vector>

#include "views/common/Raster.h"
#include "views/spectrum/SpectrumGeometry.h"

namespace tq::spectrum {

class frmFFT_A;

class SpectrumCurve {
public:
    explicit SpectrumCurve(frmFFT_A& w) : w_(w) {}

    // The full spectrum on the linear or the logarithmic axis.
    void DrawLin(bool logAxis);
    // The span view: the span list spread evenly over the plot width.
    void DrawSpan();
    // Stacked mode: the curve added to those on the plot.
    void DrawStacked(bool logAxis, bool span);
    // The line curve drawn last (CurvePoints); empty means nothing to erase.
    const std::vector<views::IPoint>& points() const { return curve_; }
    // The plot was cleared: there is no line to erase.
    void forget() { curve_.clear(); }

private:
    void drawGridLines(bool logAxis, bool onlyShown);
    void eraseCurve();
    void drawPolylineCurve(const std::vector<Pt>& pts);
    void drawSegments(const std::vector<Seg>& segs);
    CurveInput curveInput(bool logAxis) const;
    SpanInput spanInput() const;

    frmFFT_A& w_;
    std::vector<views::IPoint> curve_;
};

} // namespace tq::spectrum
