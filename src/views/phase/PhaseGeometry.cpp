/*
 * Turns the window's outer size into plot geometry and drawable data, keeping no state of its own:
 * each function builds its result from its arguments alone. The Layout from LayoutOnResize gives
 * PlotW to Decimate and to the grid, and HalfH to the phase polyline. A resize must therefore
 * recompute the layout before the decimation, the axis and the points. Phase maps linearly onto
 * rows, from +180 at row 0 to -180 at row 2·HalfH. Columns come from the decimation for the live
 * curve, and from each reference's own top frequency for the reference curves.
 */
#include "views/phase/PhaseGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"
#include "views/common/LabelFit.h"
#include "views/common/ViewRoutines.h"

namespace tq::phase {

using views::PixelOf;

Layout LayoutOnResize(int32_t W, int32_t H) {
    Layout l;
    // A window narrower than 112 or lower than 130 pixels gives a negative size, which usable()
    // rejects, while PlotW and PlotH are clamped at 0. For example, 804 x 646 gives a 692 x 516
    // plot and HalfH 258.
    l.picWidth = W - 112.0;
    l.picHeight = H - 130.0;
    l.PlotW = views::CLng(std::max(l.picWidth, 0.0));
    l.PlotH = views::CLng(std::max(l.picHeight, 0.0));
    l.sxTop = l.picTop + l.picHeight + 40;
    l.HalfH = views::CLng(l.PlotH / 2.0);
    return l;
}

PointDecimation Decimate(int32_t PhaseCount, int32_t PlotW) {
    PointDecimation d;
    // With no bins or no width the defaults stay: step 1 and PointDx 0.
    if (PhaseCount <= 0 || PlotW <= 0) return d;
    // Fewer bins than columns draws every bin, spread out: 346 bins on 692 columns give PointDx 2.
    // More bins skip some: 1384 on 692 give PointStep 2 and PointDx 692/(1384/2) = 1.
    if (PhaseCount < PlotW) {
        d.PointDx = static_cast<float>(static_cast<double>(PlotW) / PhaseCount);
    } else {
        d.PointStep = std::max<int32_t>(1, views::CLng(static_cast<double>(PhaseCount) / PlotW));
        // PointDx spreads the bins actually taken over the whole width.
        d.PointDx = static_cast<float>(PlotW / (static_cast<double>(PhaseCount) / d.PointStep));
    }
    return d;
}

Axis DrawGrid(const Layout& l, float MaxFreq, double labelHeight, const TextWidth& width) {
    Axis a;
    a.DivY = static_cast<float>(l.PlotH) / 8;
    for (int i = 0; i <= 8; ++i) {
        AxisLabel& y = a.yLabels[i];
        y.text = NumText(static_cast<int32_t>(180 - 45 * i));
        y.width = width(y.text);
        y.left = l.picLeft - y.width - 2;
        // Labels run 180, 135 ... -180, each centred vertically on its division line and ending 2
        // pixels left of the plot.
        y.top = l.picTop + i * static_cast<double>(a.DivY) - labelHeight / 2;
        y.shown = true;
        a.GridY[i] = static_cast<float>(i + 1) * a.DivY;
    }
    // A low plot thins the degree labels so that none stands over another. They are too narrow
    // to reach the caption box beside them.
    std::array<views::TextBox, 9> boxes;
    for (size_t i = 0; i < 9; ++i) boxes[i] = {a.yLabels[i].left, a.yLabels[i].top, a.yLabels[i].width, labelHeight};
    // ThinNine decides from the boxes which labels stay visible.
    const std::array<bool, 9> shown = views::ThinNine(boxes);
    for (size_t i = 0; i < 9; ++i) a.yLabels[i].shown = shown[i];
    a.DivX = static_cast<float>(l.PlotW) / 10;
    for (int i = 0; i <= 9; ++i) a.GridX[i] = static_cast<float>(i + 1) * a.DivX;
    a.xLabels.assign(kXLabels, AxisLabel{});
    a.ticks.assign(kXLabels, Tick{});
    const views::LinXTexts t = views::ShowX_lab(MaxFreq, 1);
    for (int i = 0; i <= 9; ++i) a.xLabels[i].text = t.labels[i];
    a.caption = t.caption;
    const double y1 = l.picTop + l.picHeight;
    // Ticks and labels exist only for the inner divisions 1..9. Each tick drops 10 pixels below
    // the plot, and its label is centred on it 2 pixels lower.
    for (int i = 1; i <= 9; ++i) {
        const double x = l.picLeft + i * static_cast<double>(a.DivX) + 1;
        a.ticks[i] = {x, y1, x, y1 + 10, true};
        AxisLabel& x1 = a.xLabels[i];
        x1.width = width(x1.text);
        x1.left = x - x1.width / 2;
        x1.top = y1 + 10 + 2;
        x1.shown = true;
    }
    views::ThinX_lab(a.xLabels);
    // Label 0 stays hidden whatever the thinning decided.
    a.xLabels[0].shown = false;
    return a;
}

namespace {
// With HalfH 258, 90 degrees gives row 129 and -180 gives row 516.
int32_t rowOfPhase(double deg, int32_t HalfH) { return PixelOf(HalfH - deg * HalfH / 180.0); }
} // namespace

std::vector<views::IPoint> PhasePoints(const std::vector<float>& SpPhase, int32_t PhaseCount,
                                       const PointDecimation& d, int32_t HalfH) {
    std::vector<views::IPoint> pts;
    // Element 0 is skipped. An empty vector gives last -1 and no points. With last 1384 and step
    // 2, bins 1, 3 ... 1383 give 692 points at x 0..691.
    const int64_t last = std::min<int64_t>(PhaseCount, static_cast<int64_t>(SpPhase.size()) - 1);
    const int64_t step = std::max<int32_t>(d.PointStep, 1);
    if (last >= 1) pts.reserve(static_cast<size_t>((last - 1) / step + 1));
    int64_t n = 0;
    for (int64_t k = 1; k <= last; k += step, ++n)
        pts.push_back({PixelOf(static_cast<double>(d.PointDx) * n), rowOfPhase(SpPhase[k], HalfH)});
    return pts;
}

std::vector<views::IPoint> RefPoints(const std::vector<float>& data, int32_t count, float refMaxFreq,
                                     float MaxFreq, int32_t PlotW, int32_t PlotH) {
    std::vector<views::IPoint> pts;
    if (count <= 0) return pts;
    const int32_t halfH = views::CLng(PlotH / 2.0);
    // A reference with a lower top frequency covers that share of the width. For example, 11025 of
    // 22050 Hz on 692 columns gives d 346, and with count 173, s is 2.
    const double d = MaxFreq > 0 && refMaxFreq <= MaxFreq
                         ? RoundHalfEven(static_cast<double>(refMaxFreq) * PlotW / MaxFreq)
                         : static_cast<double>(PlotW);
    const float s = static_cast<float>(d / count);
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(data.size()));
    pts.reserve(static_cast<size_t>(std::max<int64_t>(n, 0)));
    for (int64_t i = 0; i < n; ++i)
        pts.push_back({PixelOf(static_cast<double>(s) * (i - 1)), rowOfPhase(data[i], halfH)});
    return pts;
}

std::string MouseFreq(FreqAxis axis, float MaxFreq, float BinWidth, int32_t Sp_Samples, float mouseX,
                      float plotWidth) {
    const views::FreqReading r = views::MouseFreqReading(axis, MaxFreq, BinWidth, Sp_Samples, mouseX, plotWidth);
    // The linear axis in Hz shows the single-precision value as computed.
    const std::string number = r.unit == "Hz" && axis != FreqAxis::Log ? NumText(static_cast<float>(r.value))
                                                                        : NumText(r.value);
    return number + " " + r.unit;
}

std::string MouseDeg(double plotHeight, float mouseY) {
    const int32_t h = views::CLng(plotHeight / 2);
    // A zero half-height gives 0 degrees per row, so every row reads 180.
    const float d = h == 0 ? 0.0f : static_cast<float>(180.0 / h);
    float deg = static_cast<float>(180.0 - static_cast<double>(d) * mouseY);
    // The middle row is forced to exactly 0, so rounding in d cannot leave it a fraction away from
    // zero.
    if (mouseY == h) deg = 0;
    return NumText(static_cast<int64_t>(Fix(deg))) + "  " + "degrees";
}

} // namespace tq::phase
