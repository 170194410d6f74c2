#pragma once
// The O-scope window's reference curves as pure functions: the amplitude a reference slot
// draws at the top edge, and its samples laid over the unzoomed trace window as whole-pixel
// points of the plot.
#include <cstdint>
#include <vector>

#include "views/common/Raster.h"

namespace tq::oscope {

// The amplitude at the top edge for a slot: its own full scale while the vertical scale stands
// at the data's full scale (VertRange equals FullScale), otherwise VoltRange x its full scale /
// Reference on the Volt axis (ShowVertical 1) and BitsRange on the Bits axis.
float RefScale(float VertRange, float FullScale, float OscFullScale, int16_t ShowVertical, float VoltRange,
               float Reference, int32_t BitsRange);

struct OscRefCurve {
    std::vector<views::IPoint> pts;
    // At most two reference samples span the window: the slot cannot be drawn.
    bool tooShort = false;
    // The points stop early: a time span of 0, a scale of 0, or a sample index past the stored
    // samples (a reference longer in time than the window with fewer samples than the trace).
    bool cut = false;
};

// L = samples x TimeSpan / refTimeSpan reference samples span the plot's width. A reference
// not longer than the window gives samples 0 .. samples - 2; a longer one Sp_Samples points,
// those beyond the right edge outside the plot. x = i x GraphW / L, y = MidY - (GraphH / 2) /
// scale x sample i.
OscRefCurve OscRefPoints(const std::vector<float>& data, int32_t samples, double refTimeSpan, double TimeSpan,
                         int32_t Sp_Samples, float GraphW, float GraphH, float MidY, float scale);

} // namespace tq::oscope
