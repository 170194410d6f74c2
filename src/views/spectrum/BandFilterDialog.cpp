#include "views/spectrum/BandFilterDialog.h"

#include <QLineEdit>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "engine/SpectrumTools.h"
#include "views/spectrum/ToolViews.h"

namespace tq::spectrum {

namespace {
bool hasSpectrum(float maxFreq) { return maxFreq > 0 && std::isfinite(maxFreq); }
std::string cornerAllowed(const std::string& corner, float maxFreq) {
    return corner + " must be a frequency from 0 to " + NumText(double(maxFreq)) + " Hz.";
}
} // namespace

std::optional<std::string> BandCornerRefusal(double hpHz, double lpHz, float maxFreq) {
    if (!hasSpectrum(maxFreq)) return std::nullopt;   // no spectrum: Apply does nothing
    if (!(hpHz >= 0 && hpHz <= maxFreq)) return cornerAllowed("HP", maxFreq);
    if (!(lpHz >= 0 && lpHz <= maxFreq)) return cornerAllowed("LP", maxFreq);
    return std::nullopt;
}

std::string BandCornerMissing(const std::string& corner, float maxFreq) {
    return "Enter value for " + corner + "\n" +
           (hasSpectrum(maxFreq) ? cornerAllowed(corner, maxFreq) : corner + " must be a frequency.");
}

dlgBoxFilter::dlgBoxFilter(QWidget* owner, frmFFT_A* view) : ToolDialog(owner, "dlgBoxFilter", "FFT filter", 3300, 2220) {
    band_ = views::MakeBandBoxes(this, QStringLiteral("HP:"), QStringLiteral("LP:"), cs().ws.FreqUnit);
    txtHP = band_.low;
    Combo1 = band_.lowUnit;
    txtLP = band_.high;
    Combo2 = band_.highUnit;
    txtHP->setObjectName("txtHP");
    Combo1->setObjectName("Combo1");
    txtLP->setObjectName("txtLP");
    Combo2->setObjectName("Combo2");
    placeButtons(120, 1680, 975, 60);
    PlaceOverSpectrum(this, view);
}

bool dlgBoxFilter::apply() {
    const float maxFreq = cs().sp.MaxFreq;
    const auto band = views::ReadBand(band_, BandCornerMissing("HP", maxFreq), BandCornerMissing("LP", maxFreq));
    if (!band) return false;
    const float hp = static_cast<float>(band->first), lp = static_cast<float>(band->second);
    const double hpFactor = views::UnitFactorOf(Combo1), lpFactor = views::UnitFactorOf(Combo2);
    // Each corner is a frequency of the spectrum: from 0 (HP 0 is one bin) to its top.
    if (const std::optional<std::string> why =
            BandCornerRefusal(band->first * hpFactor, band->second * lpFactor, maxFreq)) {
        views::RefuseValue(*why);
        return false;
    }
    // A band whose low-pass is at or below its high-pass (after LP is clipped to the top of the
    // spectrum) passes nothing: refused, the filter stays as it was.
    BandFilterParams pass;
    if (BandFilterSetup(hp, hpFactor, lp, lpFactor, cs().sp.MaxFreq, cs().ds.FFTSize, pass) == ToolSetup::Ok &&
        !(pass.FilterLP > pass.FilterHP)) {
        views::RefuseValue(kMsgEmptyBand);
        return false;
    }
    // Applying it hides the spectrum reference curves: the filter and they are never shown
    // together. The Spectrum and O-scope windows follow the recomputed trace on their own.
    const bool refsShown = cs().sp.RefOn == kTrue;
    switch (ApplyBandFilter(hp, hpFactor, lp, lpFactor)) {
    case ToolSetup::BadLow: views::RefuseValue(BandCornerMissing("HP", maxFreq)); return false;
    case ToolSetup::BadHigh: views::RefuseValue(BandCornerMissing("LP", maxFreq)); return false;
    case ToolSetup::NoSpectrum: return false;
    case ToolSetup::Ok:
    case ToolSetup::ReadFailed: break;   // the filter is on; the next trace read shows it
    }
    if (refsShown) notices().ReferencesShown(View::Spectrum, false);
    return true;
}

void dlgBoxFilter::cancel() {
    BandFilterOff();
    notices().BandFilterOff();
}

void ShowBoxFilter(QWidget* owner, frmFFT_A* view) {
    dlgBoxFilter d(owner, view);
    d.exec();
}

} // namespace tq::spectrum
