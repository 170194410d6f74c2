/*
 * Computes the geometry and text of the waterfall's axes, legend and cursor readouts without
 * touching any widget. Callers pass a Layout, input values and a text-width measurer, and get back
 * label positions, tick lines and strings to place. The frequency axis is handed to the shared log
 * or linear drawers. The time axis and amplitude legend lay out their labels here and then hide
 * the ones that would crowd. The readout functions turn a cursor x into time, frequency, sample or
 * amplitude text, and ReadoutLefts stacks the readout boxes leftwards from the plot's right edge.
 */
#include "views/waterfall/WaterfallAxes.h"

#include <algorithm>
#include <cmath>

#include "core/NumText.h"

namespace tq::waterfall {

views::XAxis FreqWaterfallAxis(const Layout& l, const FreqAxisInput& in, const TextWidth& width) {
    if (in.logAxis)
        return views::DrawXLog(in.MaxFreq, in.BinWidth, in.Sp_Samples, l.plotLeft, l.plotTop, l.plotWidth,
                                  l.plotHeight, l.PlotW, width);
    return views::DrawXLin(in.spanMode, in.MaxFreq, in.WView, in.SpanStart, in.SpanWidth, l.plotLeft, l.plotTop,
                              l.plotHeight, l.PlotW, 0.0, width);
}

namespace {
// Two labels crowd when fewer than 5 pixels separate the first one's right edge from the second
// one's left edge.
bool crowded(const AxisLabel& a, const AxisLabel& b) { return a.left + a.width + 5 >= b.left; }
} // namespace

TimeXAxis DrawTimeX(const Layout& l, int32_t Sp_Samples, double SampleRate, double labelHeight,
                    const TextWidth& width) {
    TimeXAxis ax;
    ax.time = views::CountTime(Sp_Samples, SampleRate);
    const double y1 = l.plotTop + l.plotHeight;
    for (int i = 0; i <= 10; ++i) {
        // Ticks and labels sit at tenths of the plot width for i from 0 to 10; the two end labels
        // are made but start hidden.
        const double x = l.plotLeft + i * l.plotWidth / 10;
        ax.ticks[size_t(i)] = {x, y1, x, y1 + 10, i >= 1 && i <= 9};
        AxisLabel& lab = ax.labels[size_t(i)];
        // The first label is always written as "0" rather than taken from the counted texts.
        lab.text = i == 0 ? "0" : ax.time.labels[size_t(i)];
        lab.width = width(lab.text);
        lab.left = x - lab.width / 2;
        lab.top = y1 + 12;
        lab.shown = i >= 1 && i <= 9;
    }
    std::vector<AxisLabel> thin(ax.labels.begin(), ax.labels.end());
    // ThinX_lab works on a vector, so the fixed array is copied out and back.
    views::ThinX_lab(thin);
    std::copy(thin.begin(), thin.end(), ax.labels.begin());
    // "0" at the left edge stands only while no number is crowded.
    bool allShown = true;
    for (int i = 1; i <= 9; ++i) allShown = allShown && ax.labels[size_t(i)].shown;
    ax.labels[0].shown = allShown && !crowded(ax.labels[0], ax.labels[1]);
    // The caption goes one label height plus 2 pixels below the labels' top.
    ax.captionTop = ax.labels[1].top + labelHeight + 2;
    return ax;
}

TimeLegend UppdateTime_w(const Layout& l, const TimeLegendInput& in, double labelHeight, const TextWidth& width) {
    TimeLegend g;
    // Samples already in volts are always labelled "Volt". With neither unit the caption is empty,
    // and the window then keeps its previous unit text.
    const std::string unitText = in.volts || in.ShowVertical == VerticalUnit::Volt ? "Volt"
                                 : in.ShowVertical == VerticalUnit::Bits                 ? "Bits"
                                                                                         : "";
    const views::AmpAxis a =
        views::CountAmpl(in.volts, in.ShowVertical, in.VoltRange, in.VertRange, unitText);
    g.unit = unitText;
    g.LegendDiv = a.AmpDiv;
    g.setsRefDel = a.setsRefDel;
    const double left = l.barLeft + kBarWidth + 3;
    for (size_t i = 0; i < 9; ++i) {
        AxisLabel& lab = g.labels[i];
        lab.text = a.labels[i];
        lab.width = width(lab.text);
        lab.left = left;
        // Nine labels sit at eighths of the bar, each centred on its mark: with a bar 160 high and
        // labels 16 high, label 4 centres at 80 with its top at 72.
        lab.top = l.barTop + double(i) * l.barHeight / 8 - labelHeight / 2;
        lab.shown = true;
    }
    g.unitLabel.text = g.unit;
    g.unitLabel.width = width(g.unit);
    g.unitLabel.left = left;
    g.unitLabel.top = g.labels[0].top - labelHeight;
    g.unitLabel.shown = true;
    HideY_lab(g.labels, l.barHeight, labelHeight);
    return g;
}

void HideY_lab(std::array<AxisLabel, 9>& labels, double barHeight, double labelHeight) {
    auto only = [&](std::initializer_list<int> shown) {
        for (AxisLabel& lab : labels) lab.shown = false;
        for (int i : shown) labels[size_t(i)].shown = true;
    };
    // The densest spacing that fits one label height is chosen. With a bar of 80 and labels of 14,
    // 80/8 = 10 is too small but 80/4 = 20 fits, so labels 0, 2, 4, 6 and 8 show.
    if (barHeight / 8 >= labelHeight) only({0, 1, 2, 3, 4, 5, 6, 7, 8});
    else if (barHeight / 4 >= labelHeight) only({0, 2, 4, 6, 8});
    else if (barHeight / 2 >= labelHeight) only({0, 4, 8});
    // However short the bar, a number stays on it: top and bottom while they stand apart,
    // else the top alone.
    else if (barHeight >= labelHeight) only({0, 8});
    else only({0});
}

std::string TraceReadout(int32_t position) { return "Trace :" + NumText(position); }

std::string FreqReadout(const FreqReadoutInput& in, float x, float plotWidth) {
    if (in.logAxis || !in.spanMode) {
        const views::FreqReading r = views::MouseFreqReading(in.logAxis ? FreqAxis::Log : FreqAxis::Linear,
                                                             in.MaxFreq, in.BinWidth, in.Sp_Samples, x, plotWidth);
        // A linear reading in Hz is formatted through float, and every other reading as double.
        const bool asComputed = !in.logAxis && r.unit == "Hz";
        return (asComputed ? NumText(static_cast<float>(r.value)) : NumText(r.value)) + "  " + r.unit;
    }
    // Over the span: SpanStart + x / (W / (SpanEnd - SpanStart)), to one decimal.
    const double span = static_cast<double>(in.SpanEnd) - in.SpanStart;
    // A zero-width span gives perHz 0, and the reading is then just SpanStart, with no division by
    // zero.
    const double perHz = span == 0 ? 0.0 : plotWidth / span;
    const double f = Val(FormatNum(in.SpanStart + (perHz == 0 ? 0.0 : x / perHz), "###.0"));
    auto oneDecimal = [](double v) { return Val(FormatNum(v, "###.0")); };
    // The thresholds are strict: f 2500 reads as 2.5 kHz, while exactly 1000 stays in Hz.
    if (f > 1000000) return NumText(oneDecimal(f / 1000000)) + "  MHz";
    if (f > 1000) return NumText(oneDecimal(f / 1000)) + "  kHz";
    return NumText(f) + "  Hz";
}

std::string TimeReadout(const views::TimeUnitChoice& unit, float x, float plotWidth) {
    // The plot spans ten divisions of TimeDiv: TimeDiv 2, width 500 and x 125 give 5 in the chosen
    // unit.
    const double t = plotWidth == 0 ? 0.0 : static_cast<double>(unit.TimeDiv) * 10 / plotWidth * x;
    return FormatShown(t, "0.##") + " " + unit.unit;
}

int32_t CursorSampleOf(float x, int32_t N, double plotWidth) {
    if (N < 1) return 0;
    // x is mapped across N samples, 1-based: N 1000, width 500 and x 250.4 give 500.8, rounded to
    // 501. A zero width, an x before the first sample and NaN all give 1.
    const double s = plotWidth == 0 ? 1.0 : static_cast<double>(x) * N / plotWidth;
    if (!(s >= 1)) return 1;
    return static_cast<int32_t>(std::min<double>(RoundHalfEven(s), N));
}

std::string AmpReadout(float s, VerticalUnit ShowVertical, float VoltRange, float FullScale) {
    // NaN or infinite samples give an empty readout.
    if (!std::isfinite(s)) return {};
    if (ShowVertical == VerticalUnit::Volt) {
        // VoltRange spans 2 FullScale units, so a sample of FullScale reads VoltRange / 2:
        // VoltRange 4, FullScale 1 and s 0.5 give 1.00.
        const double v = FullScale == 0 ? 0.0 : static_cast<double>(VoltRange) / 2 * s / FullScale;
        return FormatNum(static_cast<float>(v), "0.00") + "  volt";
    }
    if (ShowVertical == VerticalUnit::Bits) return NumText(static_cast<int64_t>(Fix(s))) + "  bits";
    return {};
}

std::vector<double> ReadoutLefts(const Layout& l, const std::vector<double>& widths) {
    std::vector<double> lefts;
    double right = l.plotLeft + l.plotWidth;
    for (double w : widths) {
        // Each readout is right-aligned 3 pixels left of the previous one: a plot right edge of
        // 600 and widths 50 and 40 give lefts 550 and 507.
        lefts.push_back(right - w);
        right = right - w - 3;
    }
    return lefts;
}

} // namespace tq::waterfall
