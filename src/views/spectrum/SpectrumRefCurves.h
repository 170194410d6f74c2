#pragma once
// The reference curves of the Spectrum window as pure functions: the draw list of a reference
// slot (one value per point, in the unit of the amplitude axis) turned into whole-pixel points
// of the plot, on the linear and the logarithmic frequency axis and in the span view. A list
// that cannot be mapped (a count of 0, a divisor of 0) gives the points built so far.
#include <cstdint>
#include <vector>

#include "views/common/Raster.h"

namespace tq::spectrum {

// One slot: its draw list and what the store holds of it.
struct RefCurveInput {
    const std::vector<float>* values = nullptr;  // RefDraw1 or RefSpan1 (values 0 .. count)
    const std::vector<float>* logs = nullptr;    // RefDrawLog1: Log10 of each point's bin
    int32_t count = 0;                           // the list's last index
    float maxFreq = 0;                           // Hz
    int32_t bins = 0;
    float df = 0;                                // Hz per bin
    int32_t fullScale = 0;
};

// The plot and the axes the slot is drawn against.
struct RefPlot {
    int32_t W = 0, H = 0;       // plot width and height in whole pixels
    bool yLinear = false;       // linear amplitude axis
    double top = 0;             // dB at the top edge for this slot
    int32_t PlotRange = 1;
    float Offset_Lin = 100;
    float MaxFreq = 0, BinWidth = 0;
    int32_t Sp_Samples = 0, FFTSize = 0;
    float SpanEnd = 0;
    float FullScale = 1;        // of the live data (the span view's linear amplitude axis)
};

// The whole frequency axis, linear or logarithmic: points 0 .. count - 1 spread over the part
// of the width the slot's maximum frequency covers (all of it when that is above MaxFreq). On
// the logarithmic axis the first point lies on the bottom edge, and on the linear amplitude
// axis slot 1 takes points 1 .. count.
std::vector<views::IPoint> RefAxisPoints(const RefCurveInput& r, const RefPlot& p, bool logAxis, int slot);

// The span view: points 0 .. count - 1 spread from the left edge to the slot's end (its
// maximum frequency against SpanEnd), on the linear amplitude axis at the live data's scale.
std::vector<views::IPoint> RefSpanPoints(const RefCurveInput& r, const RefPlot& p);

} // namespace tq::spectrum
