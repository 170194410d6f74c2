#pragma once
// The Spectrum window's reference curves: the point lists of the two reference slots rebuilt
// for the present axes before every drawing that shows them, and drawn over the plot, slot 1
// over slot 2. In dBc the references keep the top level they took when a slot was last set (or,
// in the span view, when its new-level flag was raised); elsewhere they follow the scale.
#include <vector>

#include "views/common/Raster.h"
#include "views/spectrum/SpectrumRefCurves.h"

namespace tq::spectrum {

class frmFFT_A;

class SpectrumRefPlot {
public:
    explicit SpectrumRefPlot(frmFFT_A& w) : w_(w) {}

    // A full redraw after the reference draw lists changed.
    void Draw_ref();
    // The point lists of the shown slots rebuilt for the whole axis or for the span.
    void Draw_ref_nu();
    void Draw_refspan_nu();
    // Both shown slots drawn on the plot from their point lists.
    void drawRefCurves();
    const std::vector<views::IPoint>& RefPts(int slot) const { return slot == 2 ? RefPts2_ : RefPts1_; }

private:
    RefPlot refPlot(double top) const;

    frmFFT_A& w_;
    // The dB top they are drawn against in dBc (one for both slots), the slots' new-top flags
    // and their point lists.
    double RefTopdB_ = 0;
    bool Ref1NewTop_ = false, Ref2NewTop_ = false;
    std::vector<views::IPoint> RefPts1_, RefPts2_;
};

} // namespace tq::spectrum
