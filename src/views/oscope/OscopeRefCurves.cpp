/*
 * Reference curves are laid over the O-scope's unzoomed window here. RefScale picks the amplitude
 * a slot shows at the plot's top edge. OscRefPoints turns that amplitude and the slot's stored
 * samples into whole-pixel points, flagging a slot it cannot draw (tooShort) or points that stop
 * early (cut). The two are called in that order, since the scale feeds the row formula.
 */
#include "views/oscope/OscopeRefCurves.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"
#include "views/spectrum/SpectrumGeometry.h"

namespace tq::oscope {

float RefScale(float VertRange, float FullScale, float OscFullScale, int16_t ShowVertical, float VoltRange,
               float Reference, int32_t BitsRange) {
    // Exact float equality: only a vertical scale left at the data's full scale keeps the slot's
    // own full scale; any ShowVertical other than 1 falls to BitsRange.
    if (VertRange == FullScale) return OscFullScale;
    if (ShowVertical == 1) return static_cast<float>(double(VoltRange) * OscFullScale / Reference);
    return static_cast<float>(BitsRange);
}

OscRefCurve OscRefPoints(const std::vector<float>& data, int32_t samples, double refTimeSpan, double TimeSpan,
                         int32_t Sp_Samples, float GraphW, float GraphH, float MidY, float scale) {
    OscRefCurve c;
    const double span = double(samples) * TimeSpan / refTimeSpan;
    if (!std::isfinite(span)) {
        c.cut = true;
        return c;
    }
    const double L = RoundHalfEven(span);
    if (L <= 2) {
        c.tooShort = true;
        return c;
    }
    const double perUnit = (double(GraphH) / 2) / scale;
    if (!std::isfinite(perUnit)) {
        c.cut = true;
        return c;
    }
    // Example: samples 1000, TimeSpan 0.01, refTimeSpan 0.02 gives L = 500 < 1000, so Sp_Samples
    // points are made; those with i above 500 get x beyond GraphW, right of the plot.
    const int64_t n = L >= samples ? int64_t(samples) - 1 : int64_t(Sp_Samples);
    c.pts.reserve(size_t(std::max<int64_t>(n, 0)));
    for (int64_t i = 0; i < n; ++i) {
        if (size_t(i) >= data.size()) {
            c.cut = true;
            break;
        }
        c.pts.push_back({spectrum::PixelOf(double(i) * GraphW / L), spectrum::PixelOf(MidY - perUnit * data[size_t(i)])});
    }
    return c;
}

} // namespace tq::oscope
