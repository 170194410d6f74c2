/*
 * Builds the reference curves' point lists from the common settings and paints them on the
 * spectrum plot. slotInput gathers one slot's stored lists and figures, and refPlot gathers the
 * plot size and axis settings. The Draw_ functions recompute RefPts1_ and RefPts2_ for the slots
 * that are on. Draw_ref marks a freshly loaded slot, so the next axis pass takes the present top,
 * and then calls the window's Draw_s.
 */
#include "views/spectrum/SpectrumRefPlot.h"

#include "core/CommonSettings.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {

RefCurveInput slotInput(int s, bool span) {
    const Spectrum& sp = cs().sp;
    RefCurveInput r;
    if (s == 1) {
        // The span view reads the span lists and counts, while the log list is always the axis
        // one.
        r.values = span ? &sp.RefSpan1 : &sp.RefDraw1;
        r.logs = &sp.RefDrawLog1;
        r.count = span ? sp.RefSpanCount1 : sp.RefDrawCount1;
        r.maxFreq = sp.Ref1MaxFreq;
        r.bins = sp.Ref1Bins;
        r.df = sp.Ref1Df;
        r.fullScale = sp.Ref1FullScale;
    } else {
        r.values = span ? &sp.RefSpan2 : &sp.RefDraw2;
        r.logs = &sp.RefDrawLog2;
        r.count = span ? sp.RefSpanCount2 : sp.RefDrawCount2;
        r.maxFreq = sp.Ref2MaxFreq;
        r.bins = sp.Ref2Bins;
        r.df = sp.Ref2Df;
        r.fullScale = sp.Ref2FullScale;
    }
    return r;
}

// Any value other than kFalse counts as on.
bool shown(int s) { return (s == 1 ? cs().sp.Ref1On : cs().sp.Ref2On) != kFalse; }

} // namespace

RefPlot SpectrumRefPlot::refPlot(double top) const {
    const auto& c = cs();
    const Layout& layout = w_.layout();
    RefPlot p;
    p.W = layout.PlotWidth;
    p.H = layout.PlotHeight;
    p.yLinear = c.st.YLinear == kTrue;
    p.top = top;
    p.PlotRange = c.st.PlotRange;
    p.Offset_Lin = c.st.Offset_Lin;
    p.MaxFreq = c.sp.MaxFreq;
    p.BinWidth = c.sp.BinWidth;
    p.Sp_Samples = c.ds.Sp_Samples;
    p.FFTSize = c.ds.FFTSize;
    p.SpanEnd = c.sp.SpanEnd;
    p.FullScale = c.ds.FullScale;
    return p;
}

void SpectrumRefPlot::Draw_ref_nu() {
    const auto& c = cs();
    const bool logAxis = c.st.DrSet == FreqAxis::Log;
    for (int s = 1; s <= 2; ++s) {
        if (!shown(s)) continue;
        double top = c.st.Offset_Log;
        if (c.st.ShowdBFS == kFalse) {
            // A slot just set takes the present top as the references' top.
            if (s == 1 ? Ref1NewTop_ : Ref2NewTop_) RefTopdB_ = c.sp.TopdB;
            top = RefTopdB_;
        }
        (s == 1 ? RefPts1_ : RefPts2_) = RefAxisPoints(slotInput(s, false), refPlot(top), logAxis, s);
        if (s == 1) Ref1NewTop_ = false;
    }
    // Slot 1's flag is cleared only when slot 1 is drawn, but Ref2NewTop_ is cleared even when
    // slot 2 is skipped.
    Ref2NewTop_ = false;
}

void SpectrumRefPlot::Draw_refspan_nu() {
    auto& c = cs();
    // setTopdB runs before any slot reads c.sp.TopdB.
    w_.setTopdB();
    for (int s = 1; s <= 2; ++s) {
        if (!shown(s)) continue;
        double top = c.st.Offset_Log;
        if (c.st.ShowdBFS == kFalse) {
            // The span path keeps its new-level flags in the shared settings and clears each one
            // as its slot takes the top.
            Flag& newLevel = s == 1 ? c.ws.Ref1NewLevel : c.ws.Ref2NewLevel;
            if (newLevel == kTrue) {
                RefTopdB_ = c.sp.TopdB;
                newLevel = kFalse;
            }
            top = RefTopdB_;
        }
        (s == 1 ? RefPts1_ : RefPts2_) = RefSpanPoints(slotInput(s, true), refPlot(top));
    }
}

void SpectrumRefPlot::Draw_ref() {
    const auto& c = cs();
    w_.setTopdB();
    w_.picFFT()->setBackColor(views::rgbOfColorText(c.st.FFT_BackColor));
    if (c.st.DrSet != FreqAxis::Log) {
        // Only on a non-logarithmic axis does a load mark a slot, and RefNo picks which slot was
        // loaded.
        if (c.sp.RefNo == 1 && c.sp.Ref1Loaded != kFalse) Ref1NewTop_ = true;
        if (c.sp.RefNo == 2 && c.sp.Ref2Loaded != kFalse) Ref2NewTop_ = true;
    }
    w_.Draw_s();
}

void SpectrumRefPlot::drawRefCurves() {
    const auto& c = cs();
    // Slot 2 is painted first, so where the curves overlap, slot 1 lies over it.
    if (c.sp.Ref2On != kFalse) w_.picFFT()->drawPolyline(RefPts2_, views::rgbOfColorText(c.st.Line2Color));
    if (c.sp.Ref1On != kFalse) w_.picFFT()->drawPolyline(RefPts1_, views::rgbOfColorText(c.st.Line1Color));
}

} // namespace tq::spectrum
