// Draw lists: a display array thinned to about DrawPoints points, each point the largest
// value of a group of bins (a later bin wins a tie).
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "engine/Engine.h"
#include "engine/EngineInternal.h"

namespace tq {

using namespace engine_detail;

namespace {

// Log10 of bin numbers as a draw list holds them: table[b] for b up to the highest bin asked
// for (the table grows as needed and is kept); bin 0 depends on FullScale.
class BinLogs {
public:
    explicit BinLogs(size_t highest) : zero_(static_cast<float>(Log10(0.0))) {
        static std::vector<float> table{0.0f};
        if (highest >= table.size()) {
            const size_t from = table.size();
            table.resize(highest + 1);
            for (size_t b = from; b < table.size(); ++b) table[b] = static_cast<float>(Log10(double(b)));
        }
        table_ = table.data();
    }
    float operator()(size_t bin) const { return bin == 0 ? zero_ : table_[bin]; }
    // The logarithms of bins 0 .. count-1 into out.
    void firstBins(size_t count, float* out) const {
        if (count == 0) return;
        out[0] = zero_;
        std::copy(table_ + 1, table_ + count, out + 1);
    }

private:
    float zero_;
    const float* table_;
};

// The bins of the whole spectrum that the display array holds.
int32_t spectrumBins(const std::vector<float>& display) {
    const int64_t n = clng(cs().ds.FFTSize / 2.0);
    const int64_t held = int64_t(display.size()) - 1; // the display array ends at index NoBins
    return int32_t(std::max<int64_t>(std::min(n, held), 0));
}

// One reference slot's inputs and outputs.
struct RefSlot {
    Flag on;
    const std::vector<float>& val;
    int32_t bins;
    float maxFreq;
    float df;
    std::vector<float>& draw;
    std::vector<float>& drawLog;
    int32_t& drawCount;
    std::vector<float>& span;
    int32_t& spanCount;
};

RefSlot slot(int s) {
    Spectrum& sp = cs().sp;
    if (s == 1)
        return {sp.Ref1On, sp.Ref1Val, sp.Ref1Bins, sp.Ref1MaxFreq, sp.Ref1Df,
                sp.RefDraw1, sp.RefDrawLog1, sp.RefDrawCount1, sp.RefSpan1, sp.RefSpanCount1};
    return {sp.Ref2On, sp.Ref2Val, sp.Ref2Bins, sp.Ref2MaxFreq, sp.Ref2Df,
            sp.RefDraw2, sp.RefDrawLog2, sp.RefDrawCount2, sp.RefSpan2, sp.RefSpanCount2};
}

bool slotWanted(int s, const RefSlot& r) { return r.on != 0 || cs().sp.RefNo == s; }

// The reference list of one slot; false when the slot's values give no list (the lists are
// then left as far as they were built).
bool refDraw(RefSlot r) {
    const Spectrum& sp = cs().sp;
    const int32_t points = sp.DrawPoints;
    double p;
    if (r.maxFreq > sp.MaxFreq) {
        p = points;
    } else if (cs().st.DrSet != FreqAxis::Log) {
        p = double(clng(double(points) * double(r.maxFreq) / double(sp.MaxFreq)));
    } else {
        const float q = static_cast<float>(double(points) / Log10(cs().ds.FFTSize / 2.0));
        p = double(clng(double(q) * Log10(double(r.maxFreq) / double(sp.BinWidth))));
    }
    if (!(p >= 1.0) || !std::isfinite(p) || r.bins < 0) return false;
    const float S = static_cast<float>(std::trunc(double(r.bins) / p) + 1.0);
    const int64_t step = clng(S);
    const int64_t width = clng(S - 1.0f) + 1;
    const int64_t lastStart = clng(double(r.bins) - double(S));
    if (step < 1) return false;
    r.draw.assign(1, 0.0f);
    r.drawLog.assign(1, 0.0f);
    const BinLogs binLog(r.val.empty() ? 0 : r.val.size() - 1);
    int64_t g = 0;
    for (int64_t h = 0; h <= lastStart; h = ++g * step) {
        if (size_t(h) >= r.val.size()) break;
        const size_t count = std::min<size_t>(size_t(width), r.val.size() - size_t(h));
        const size_t m = groupMax(r.val.data(), size_t(h), count);
        if (g > 0) {
            r.draw.push_back(0.0f);
            r.drawLog.push_back(0.0f);
        }
        r.draw[size_t(g)] = r.val[m];
        r.drawLog[size_t(g)] = binLog(m);
    }
    r.drawCount = int32_t(r.draw.size()) - 1;
    return true;
}

bool refSpan(RefSlot r) {
    const Spectrum& sp = cs().sp;
    if (!(r.df > 0.0f) || sp.DrawPoints < 1) return false;
    const double a0 = double(sp.SpanStart) / double(r.df);
    const double z0 = double(sp.SpanEnd) / double(r.df);
    if (!std::isfinite(a0) || !std::isfinite(z0) || std::fabs(a0) > 1e9 || std::fabs(z0) > 1e9) return false;
    const int64_t a = clng(a0), z = clng(z0);
    r.spanCount = int32_t(z - a);
    const int64_t step = int64_t(std::trunc(double(z - a) / double(sp.DrawPoints))) + 1;
    if (step < 1) return false;
    cs().sp.DrawStep = int32_t(step);
    r.span.assign(1, 0.0f);
    bool firstPoint = true;
    for (int64_t i = std::max<int64_t>(a, 0); i <= z + 1; ++i) {
        if (size_t(i) >= r.val.size()) break;
        const size_t count = std::min<size_t>(size_t(step), r.val.size() - size_t(i));
        const float v = r.val[groupMax(r.val.data(), size_t(i), count)];
        if (firstPoint) r.span[0] = v;
        else r.span.push_back(v);
        firstPoint = false;
    }
    r.spanCount = int32_t(r.span.size()) - 1;
    return true;
}

} // namespace

void SamToWidth() {
    Spectrum& sp = cs().sp;
    if (!sp.SpanMode) {
        sp.NoBins = int32_t(clng(cs().ds.FFTSize / 2.0));
        GenDraw();
    } else {
        GenDrawSpan();
    }
}

void SamToWidth_Ref() {
    if (!cs().sp.SpanMode || cs().st.DrSet == FreqAxis::Log) GenDraw_Ref();
    else GenDrawSpan_Ref();
}

void GenDraw() {
    Spectrum& sp = cs().sp;
    if (sp.DrawPoints < 1) return; // no Spectrum window laid out yet: the lists stay
    // The whole spectrum is thinned, whatever an earlier list left in NoBins.
    const int32_t bins = spectrumBins(sp.SpDisplay);
    const int32_t step = bins / sp.DrawPoints + 1;
    sp.DrawStep = step;
    const int32_t groups = bins / step; // groups start at 0, step, ... while start <= bins - step
    const bool entering = sp.ScrollBack && sp.BottenScan > 0;

    static std::vector<int32_t> best;
    auto build = [&](const std::vector<float>& display, std::vector<float>& amp, std::vector<float>& logx) {
        // Groups 0 .. usable-1 are written below, the rest of the list is 0.
        const size_t points = size_t(std::max(groups, 1));
        const int32_t usable = spectrumBins(display) < bins ? spectrumBins(display) / step : groups;
        const size_t written = size_t(std::max(usable, 0));
        for (std::vector<float>* list : {&amp, &logx}) {
            list->resize(points);
            std::fill(list->begin() + std::ptrdiff_t(std::min(written, points)), list->end(), 0.0f);
        }
        const BinLogs binLog(size_t(usable) * size_t(step));
        if (step == 1) {
            // Every bin is a group of its own.
            std::copy(display.begin(), display.begin() + std::ptrdiff_t(written), amp.begin());
            binLog.firstBins(written, logx.data());
            return;
        }
        best.resize(written);
        groupMaxima(display.data(), step, usable, best.data());
        for (int32_t g = 0; g < usable; ++g) {
            const size_t m = size_t(best[size_t(g)]);
            amp[size_t(g)] = display[m];
            logx[size_t(g)] = binLog(m);
        }
    };
    build(sp.SpDisplay, sp.DrawAmp, sp.DrawLogX);
    sp.DrawCount = int32_t(sp.DrawAmp.size()) - 1;
    if (entering) build(sp.SpDisplay2, sp.DrawAmp2, sp.DrawLogX2);
}

std::vector<float> SpanDrawList(const std::vector<float>& display) {
    Spectrum& sp = cs().sp;
    std::vector<float> list{0.0f};
    if (sp.DrawPoints < 1) return list;
    const int32_t bins = spectrumBins(display);
    if (bins < 1) return list;
    // Span edges from an earlier transform or a stale dialog value are brought into this one.
    int32_t s0 = std::clamp(sp.SpanBinStart, 0, bins - 1);
    int32_t s1 = std::clamp(sp.SpanBinEnd, 0, bins - 1);
    if (s0 > s1) std::swap(s0, s1);
    const int32_t step = (s1 - s0) / sp.DrawPoints + 1;
    // Groups start while the start lies at or before s1 + 1; a group is cut at the last bin, and
    // a group starting past it is left out.
    for (int64_t s = s0, g = 0; s <= int64_t(s1) + 1 && s < bins; s += step, ++g) {
        const size_t count = std::min<size_t>(size_t(step), size_t(bins - s));
        const float v = display[groupMax(display.data(), size_t(s), count)];
        if (g == 0) list[0] = v;
        else list.push_back(v);
    }
    return list;
}

void GenDrawSpan() {
    Spectrum& sp = cs().sp;
    if (sp.DrawPoints < 1) return; // no Spectrum window laid out yet: the span list stays
    const int32_t bins = spectrumBins(sp.SpDisplay);
    if (bins < 1) return;
    const int32_t s0 = std::clamp(sp.SpanBinStart, 0, bins - 1);
    const int32_t s1 = std::clamp(sp.SpanBinEnd, 0, bins - 1);
    sp.DrawStep = std::abs(s1 - s0) / sp.DrawPoints + 1;
    sp.SpanDrawAmp = SpanDrawList(sp.SpDisplay);
    sp.SpanDrawCount = sp.DrawCount = int32_t(sp.SpanDrawAmp.size()) - 1;
}

void GenDraw_Ref() {
    for (int s = 1; s <= 2; ++s) {
        RefSlot r = slot(s);
        if (slotWanted(s, r) && !refDraw(r)) return;
    }
    notices().ReferenceListsBuilt(false);
}

void GenDrawSpan_Ref() {
    for (int s = 1; s <= 2; ++s) {
        RefSlot r = slot(s);
        if (slotWanted(s, r) && !refSpan(r)) return;
    }
    notices().ReferenceListsBuilt(true);
}

} // namespace tq
