/*
 * Pure maths for the view windows' axes, with no widgets. PixelOf and CLng round halves to even
 * after clamping, and every other function relies on them. LinLadder and DbLadder pick the
 * amplitude tick step and division count. DrawXLin takes its captions from ShowX_lab or
 * SpanXTexts, places labels 1..9 by the supplied TextWidth and then thins them with ThinX_lab.
 * DrawXLog places decade ticks on a log scale, and MouseFreqReading runs the same scale backwards
 * for the cursor.
 */
#include "views/common/AxisMaths.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/NumText.h"
#include "views/common/ViewRoutines.h"

namespace tq::views {

namespace {
// Far outside any plot, yet far from the 32-bit limits, so that sums of two coordinates or a
// coordinate and a plot size never overflow.
constexpr double kPixelLimit = 1073741824.0;  // 2^30
} // namespace

int32_t PixelOf(double v) {
    // NaN becomes the positive limit, so it lands far beyond the plot's right or bottom edge.
    if (std::isnan(v)) v = kPixelLimit;
    v = std::clamp(v, -kPixelLimit, kPixelLimit);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(RoundHalfEven(v));
}

int32_t CLng(double v) {
    if (std::isnan(v)) return 0;
    // Clamping before the cast keeps the conversion defined; out-of-range values saturate at the
    // 32-bit ends.
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return static_cast<int32_t>(RoundHalfEven(v));
}

std::string FreqUnitOf(double PeakFreq) {
    // The comparisons are strict, so exactly 1000 Hz stays "Hz".
    if (PeakFreq > 1000000) return "MHz";
    if (PeakFreq > 1000) return "kHz";
    return "Hz";
}

// ---- amplitude ladders ----

namespace {
// isfinite rejects infinity, for which trunc returns the same value and would pass as whole.
bool isWhole(float q) { return std::isfinite(q) && q == std::trunc(q); }
} // namespace

LinStep LinLadder(float Offset_Lin) {
    float p = 0;
    bool found = false;
    if (Offset_Lin <= 100) {
        // Takes the largest n from 20 down to 1 that divides the top evenly. For 100, n is 20,
        // giving p 20 and c 5. For 30, n is 15, giving p 15 and c 2.
        for (int n = 20; n >= 1; --n) {
            if (isWhole(static_cast<float>(Offset_Lin / static_cast<float>(n)))) {
                p = static_cast<float>(n);
                found = true;
                break;
            }
        }
    } else if (Offset_Lin <= 1000) {
        p = 10, found = true;
    } else if (Offset_Lin <= 10000) {
        p = 100, found = true;
    }
    // Reached above 10000, or when no n from 1 to 20 divides evenly; the step is then a tenth of
    // the top.
    if (!found) p = Offset_Lin / 10;
    auto count = [&](double step) {
        double q = step == 0 ? 0 : Offset_Lin / step;
        // A step of 0 counts 0 divisions; the count is held within ±1000.
        return static_cast<int32_t>(std::clamp(CLng(q), -1000, 1000));
    };
    int32_t c = count(p);
    if (c < 5) {
        // Too few divisions: the last whole divisor from 1 to 10 wins, since the loop does not
        // break. For 30 that is d 10, so p is 3 and c is 10.
        for (int d = 1; d <= 10; ++d) {
            if (isWhole(static_cast<float>(Offset_Lin / static_cast<float>(d)))) {
                c = d;
                p = Offset_Lin / static_cast<float>(d);
            }
        }
    }
    // Still under 5 divisions: fixed small steps are tried in turn. For a top of 2, the divisor
    // pass leaves c 2; step 0.5 gives 4, and step 0.2 gives 10, which stops the loop.
    for (float small : {0.5f, 0.2f, 0.1f}) {
        if (c >= 5) break;
        p = small;
        c = count(p);
    }
    return {p, c};
}

DbStep DbLadder(int32_t PlotRange) {
    static const float low[] = {0.1f, 0.2f, 0.25f, 0.5f, 0.75f, 1, 2};
    static const float high[] = {2, 5, 10, 20, 25, 50, 100, 150, 200, 250, 300, 350, 400};
    auto n = [&](float s) { return CLng(static_cast<double>(PlotRange) / s); };
    // The first rung, in ascending order, whose rounded count lies in 4..8 wins. For 10 that is
    // step 2 with 5 divisions; for 60 the high rungs give step 10 with 6 divisions.
    if (PlotRange <= 10) {
        for (float s : low)
            if (n(s) >= 4 && n(s) <= 8) return {s, n(s)};
        // A range below 1 has no rung: the scale then counts as 1 dB.
        return {0.2f, 5};
    }
    for (float s : high)
        if (n(s) >= 4 && n(s) <= 8) return {s, n(s)};
    // No rung fits very large ranges. For 5000 the step is 1000, giving 5 divisions; for 20000 the
    // rounded 20 exceeds 10, so the step is 4000, again giving 5 divisions.
    float s = CLng(PlotRange / 1000.0) > 10 ? 4000.0f : 1000.0f;
    return {s, n(s)};
}

// ---- frequency axis ----

LinXTexts ShowX_lab(float MaxFreq, int16_t WView) {
    LinXTexts t;
    // r is the frequency across one view; WView 0 makes every label 0.0. With 24000 and WView 1,
    // the prefix is " k", e is 24 and the labels read 0.0, 2.4 … 21.6.
    double r = WView == 0 ? 0.0 : static_cast<double>(MaxFreq) / WView;
    std::string prefix;
    float e;
    if (r < 1000) {
        e = static_cast<float>(r);
    } else if (r < 1000000) {
        prefix = " k";
        e = static_cast<float>(r * 1e-3);
    } else {
        prefix = " M";
        e = static_cast<float>(r * 1e-6);
    }
    for (int i = 0; i < 10; ++i) t.labels[i] = FormatNum(e / 10.0f * static_cast<float>(i), "###0.0");
    // Formatting to two decimals and reading the text back rounds the per-division value shown in
    // the caption.
    float s = static_cast<float>(Val(FormatNum(e / 10.0f, "###0.00")));
    t.FrUnit = "( " + prefix + "Hz" + ")";
    t.caption = NumText(s) + prefix + "Hz/" + "div";
    return t;
}

LinXTexts SpanXTexts(float SpanStart, float SpanWidth) {
    LinXTexts t;
    double s = static_cast<double>(SpanWidth) / 10;
    for (int i = 0; i < 10; ++i) {
        // Each label is an absolute frequency with its own prefix, so one axis can mix units. With
        // a start of 900 and a width of 2000, label 0 is "900.00" and label 1 is "1.10k".
        float f = static_cast<float>(s * i + SpanStart);
        std::string prefix;
        double v = f;
        if (f >= 1000000) v = f * 0.000001, prefix = "M";
        else if (f >= 1000) v = f * 0.001, prefix = "k";
        t.labels[i] = FormatNum(v, "##0.00") + prefix;
    }
    std::string unit = "Hz";
    double v = s;
    // The caption's unit follows the width of one division, not the labels.
    if (s >= 1000000) v = s * 0.000001, unit = "MHz";
    else if (s >= 1000) v = s * 0.001, unit = "kHz";
    t.caption = FormatNum(v, "##0.00") + unit + "/Div";
    t.FrUnit = "( " + unit + " )";
    return t;
}

void ThinX_lab(std::vector<AxisLabel>& l) {
    // The thinning needs labels 0..10; shorter lists are left untouched.
    if (l.size() < 11) return;
    // Two labels crowd when the first's right edge plus a 5-pixel gap reaches the second's left
    // edge.
    auto crowd = [&](int a, int b) { return l[a].left + l[a].width + 5 >= l[b].left; };
    // Numbers grow along the axis, so every neighbour in the row is measured, not only the first.
    auto rowCrowded = [&](std::initializer_list<int> row) {
        for (auto a = row.begin(), b = a + 1; b != row.end(); ++a, ++b)
            if (crowd(*a, *b)) return true;
        return false;
    };
    if (!rowCrowded({1, 2, 3, 4, 5, 6, 7, 8, 9})) {
        for (int i = 1; i <= 9; ++i) l[i].shown = true;
    } else {
        // Only the even labels are hidden; 1, 3, 5, 7 and 9 keep their current state.
        for (int i : {0, 2, 4, 6, 8}) l[i].shown = false;
    }
    if (rowCrowded({1, 3, 5, 7, 9})) {
        for (int i = 0; i <= 10; ++i) l[i].shown = false;
        l[3].shown = l[7].shown = true;
    }
    // Where even 3 and 7 crowd, the middle number alone keeps the axis read.
    if (crowd(3, 7)) {
        for (int i = 0; i <= 10; ++i) l[i].shown = false;
        l[5].shown = true;
    }
}

XAxis DrawXLin(bool spanMode, float MaxFreq, int16_t WView, float SpanStart, float SpanWidth,
               double picLeft, double picTop, double picHeight, int32_t PlotWidth, double hsHeight,
               const TextWidth& width) {
    XAxis ax;
    ax.labels.resize(kXLabels);
    ax.ticks.resize(kXLabels);
    // d is a tenth of the plot width; the ten grid lines sit at d·1 … d·10, the last on the right
    // edge.
    float d = static_cast<float>(PlotWidth) / 10;
    for (int i = 0; i < 10; ++i) ax.XGrid.push_back(PixelOf(static_cast<double>(d) * (i + 1)));
    LinXTexts t = spanMode ? SpanXTexts(SpanStart, SpanWidth) : ShowX_lab(MaxFreq, WView);
    for (int i = 0; i < 10; ++i) ax.labels[i].text = t.labels[i];
    ax.caption = t.caption;
    ax.FrUnit = t.FrUnit;
    // Ticks start below the plot plus the scroll bar height hsHeight and run 10 pixels down;
    // labels sit 12 pixels below the tick start.
    double y1 = picTop + picHeight + hsHeight;
    // Only labels 1..9 are measured, centred on their ticks and shown; label 0 gets text but stays
    // hidden with no place.
    for (int i = 1; i <= 9; ++i) {
        double x = picLeft + static_cast<double>(d) * i;
        ax.ticks[i] = {x, y1, x, y1 + 10, true};
        AxisLabel& l = ax.labels[i];
        l.width = width(l.text);
        l.left = x - l.width / 2;
        l.top = y1 + 12;
        l.shown = true;
    }
    ThinX_lab(ax.labels);
    return ax;
}

namespace {
// Tick values k·10^j (k 1..9, j 0..6) and 10^7, ascending.
const std::vector<int64_t>& tickValues() {
    // The list is built once on first use: 63 values from 1 to 9,000,000, then 10,000,000.
    static const std::vector<int64_t> v = [] {
        std::vector<int64_t> r;
        int64_t p = 1;
        for (int j = 0; j <= 6; ++j, p *= 10)
            for (int k = 1; k <= 9; ++k) r.push_back(k * p);
        r.push_back(10000000);
        return r;
    }();
    return v;
}

std::string logCaption(float c) {
    if (c <= 1000) return NumText(c);
    if (c <= 1000000) return NumText(static_cast<float>(c * 0.001)) + " k";
    return NumText(static_cast<float>(c * 0.000001)) + " M";
}
} // namespace

XAxis DrawXLog(float MaxFreq, float BinWidth, int32_t Sp_Samples, double picLeft, double picTop,
               double picWidth, double picHeight, int32_t PlotWidth, const TextWidth& width) {
    XAxis ax;
    ax.labels.resize(kXLabels);
    ax.ticks.resize(kXLabels);
    ax.caption = "Frequency Hz";
    int32_t y1 = CLng(picHeight + picTop + 10);
    int32_t a = CLng(picLeft);
    // The decades the plot spans are log10 of the bin count, and q is pixels per decade. 4096
    // samples give 2048 bins, about 3.31 decades, so a 662-pixel plot has q ≈ 200.
    double decades = Log10(Sp_Samples / 2.0);
    float q = decades == 0 ? 0.0f : static_cast<float>(PlotWidth / decades);
    int64_t m = 1;
    double mult = 1, limit = MaxFreq;
    bool floorX = false;
    // Above 1 MHz, tick values are scaled by mult and only multiples of m are kept. The limit
    // shrinks by the same factor, so s·mult never passes MaxFreq. For 5 MHz, s 10, 20 … 50000
    // become 1 kHz, 2 kHz … 5 MHz.
    if (MaxFreq > 1000000000.0) mult = 10000, m = 100, limit = MaxFreq / 10000.0;
    else if (MaxFreq > 10000000.0) mult = 1000, m = 100, limit = MaxFreq / 1000.0;
    else if (MaxFreq > 1000000.0) mult = 100, m = 10, limit = MaxFreq / 100.0, floorX = true;
    int64_t last = CLng(limit);
    double shownRight = 0;  // A: right edge of the last label shown
    int t = 0;
    if (q != 0 && BinWidth > 0 && std::isfinite(BinWidth)) {
        for (int64_t s : tickValues()) {
            if (s > last) break;
            if (s % m != 0) continue;
            float f = static_cast<float>(s * mult);
            // Bin width maps to pixel 0. With q 200 and a 10 Hz bin, 1000 Hz lies at
            // 200·log10(100) = 400.
            double lx = static_cast<double>(q) * Log10(f / static_cast<double>(BinWidth));
            int32_t x = floorX ? PixelOf(std::floor(lx)) : PixelOf(lx);
            // n is the bin number at that pixel; labels are shown only where n > 3, away from the
            // crowded low end.
            int32_t n = CLng(std::pow(10.0, x / static_cast<double>(q)));
            // Ticks outside the plot are skipped without using a slot.
            if (!(x > 0 && x <= picWidth)) continue;
            ax.XGrid.push_back(x);
            // Slots start at 1 and stop before index 51, so ticks and labels use 1..50 only; XGrid
            // can hold one line more than that.
            if (++t >= kXLabels) break;
            ax.ticks[t] = {static_cast<double>(a + x), static_cast<double>(y1),
                           static_cast<double>(a + x), static_cast<double>(y1 + 10), false};
            AxisLabel& l = ax.labels[t];
            l.text = logCaption(f);
            l.width = width(l.text);
            l.left = a + x - l.width / 2;
            l.top = y1 + 15;
            // A label shows only when it starts more than 20 pixels past the right edge of the
            // last label shown.
            if (n > 3 && shownRight + 20 < l.left) {
                l.shown = ax.ticks[t].shown = true;
                shownRight = l.left + l.width;
            }
        }
    }
    // A plot with no usable tick still gets one grid entry, at 0.
    if (ax.XGrid.empty()) ax.XGrid.push_back(0);
    return ax;
}

namespace {
// A value formatted "###.0" and read back: one decimal at most.
double oneDecimal(double v) { return Val(FormatNum(v, "###.0")); }
} // namespace

FreqReading MouseFreqReading(FreqAxis axis, float MaxFreq, float BinWidth, int32_t Sp_Samples, float mouseX,
                             float plotWidth) {
    if (axis == FreqAxis::Log) {
        const double decades = views::Log10(Sp_Samples / 2.0);
        const float c = static_cast<float>(decades == 0 ? 0.0 : plotWidth / decades);
        // p is the bin number under the cursor. With q ≈ 200, column 400 gives p 100, so a 10 Hz
        // bin reads 1000 Hz; 1000 is not above 1000, so the unit is "Hz".
        const float p = c == 0 ? 1.0f : static_cast<float>(std::pow(10.0, mouseX / static_cast<double>(c)));
        double hz = static_cast<double>(BinWidth) * p;
        if (MaxFreq > 0 && hz > MaxFreq) hz = MaxFreq;   // nothing lies above half the sampling rate
        // The unit is chosen from the value already rounded to one decimal.
        const double v = oneDecimal(hz);
        if (v > 1000000) return {oneDecimal(hz / 1000000), "MHz"};
        if (v > 1000) return {oneDecimal(hz / 1000), "kHz"};
        return {v, "Hz"};
    }
    // Linear: 24000 Hz across 600 pixels at column 150 gives 6000, returned as 6.0 kHz. Values up
    // to 1000 come back unrounded.
    float f = plotWidth == 0 ? 0.0f : static_cast<float>(static_cast<double>(MaxFreq) * mouseX / plotWidth);
    if (MaxFreq > 0 && f > MaxFreq) f = MaxFreq;   // a column past the plot
    if (f > 1000000) return {oneDecimal(f / 1000000.0), "MHz"};
    if (f > 1000) return {oneDecimal(f / 1000.0), "kHz"};
    return {f, "Hz"};
}

} // namespace tq::views
