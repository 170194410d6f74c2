/*
 * Builds the whitening dialog from shared band boxes, renamed to the dialog's own object names,
 * and a hidden progress bar. Apply reads both edges and compares them after multiplying each by
 * its unit's factor. It then passes the edges and factors to ApplyWhitening with a callback that
 * advances the bar for each trace reported. The ToolSetup result chooses the message shown and
 * what Apply returns, and ShowWhitening runs the dialog modally.
 */
#include "views/spectrum/WhiteningDialog.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/SpectrumTools.h"
#include "views/spectrum/ToolViews.h"

namespace tq::spectrum {

using views::twipsRect;

std::string WhiteningEdgeMissing(const std::string& edge, float maxFreq) {
    std::string text = "Enter value for " + edge + "\nThe " + edge + " is a number of the unit beside it";
    // Only a positive, finite maximum adds the range; 0 or NaN leaves the unit sentence alone.
    if (maxFreq > 0 && std::isfinite(maxFreq))
        text += "; the band whitened lies within 0 to " + NumText(double(maxFreq)) + " Hz";
    return text + ".";
}

dlgWhite::dlgWhite(QWidget* owner, frmFFT_A* view) : ToolDialog(owner, "dlgWhite", "Whitening", 3300, 2580) {
    band_ = views::MakeBandBoxes(this, QStringLiteral("Lower Frequency"), QStringLiteral("Higher Frequency"),
                                 cs().ws.FreqUnit);
    // The public members point at the band boxes themselves; they are not separate widgets.
    txtHP = band_.low;
    Combo1 = band_.lowUnit;
    txtLp = band_.high;
    Combo2 = band_.highUnit;
    txtHP->setObjectName("txtHP");
    Combo1->setObjectName("Combo1");
    txtLp->setObjectName("txtLp");
    Combo2->setObjectName("Combo2");
    PB1 = new QProgressBar(this);
    PB1->setObjectName("PB1");
    PB1->setAccessibleName(QStringLiteral("Scan of the traces"));
    PB1->setGeometry(twipsRect(120, 1560, 3030, 255));
    PB1->setTextVisible(false);
    PB1->hide();
    placeButtons(120, 2040, 975, 60);
    PlaceOverSpectrum(this, view);
}

bool dlgWhite::apply() {
    const float maxFreq = cs().sp.MaxFreq;
    const std::string lowMissing = WhiteningEdgeMissing("Lower Frequency", maxFreq);
    const std::string highMissing = WhiteningEdgeMissing("Higher Frequency", maxFreq);
    const auto band = views::ReadBand(band_, lowMissing, highMissing);
    // An empty result ends Apply before anything is scanned.
    if (!band) return false;
    // A band whose lower edge lies above its higher one holds no frequency to whiten.
    if (band->first * views::UnitFactorOf(Combo1) > band->second * views::UnitFactorOf(Combo2)) {
        views::RefuseValue(kMsgWhiteningOrder);
        return false;
    }
    // The max with 1 keeps a usable range when the data set reports no traces.
    PB1->setRange(0, std::max(cs().ds.NoTraces, 1));
    PB1->setValue(0);
    PB1->show();
    // The bar is painted at most every 50 ms; the scan does not yield to the message loop.
    QElapsedTimer painted;
    painted.start();
    int32_t scanned = 0;
    const ToolSetup r = ApplyWhitening(static_cast<float>(band->first), views::UnitFactorOf(Combo1),
                                       static_cast<float>(band->second), views::UnitFactorOf(Combo2), [&](int32_t t) {
                                           // t counts from 0, so trace 9 reported gives scanned =
                                           // 10.
                                           scanned = t + 1;
                                           PB1->setValue(scanned);
                                           if (painted.elapsed() >= 50) {
                                               PB1->repaint();
                                               painted.restart();
                                           }
                                       });
    // The bar is hidden whatever the result, before any message is shown.
    PB1->hide();
    switch (r) {
    case ToolSetup::BadLow: views::RefuseValue(lowMissing); return false;
    case ToolSetup::BadHigh: views::RefuseValue(highMissing); return false;
    case ToolSetup::NoSpectrum: return false;
    // With 100 traces, a failure at scanned = 40 is refused, while one reported after all 100
    // still returns true.
    case ToolSetup::ReadFailed:
        if (scanned < cs().ds.NoTraces) {   // the scan could not read the data: nothing changed
            views::RefuseValue("The traces could not be read.");
            return false;
        }
        break;
    case ToolSetup::Ok: break;
    }
    // The Spectrum and O-scope windows follow the whitened trace on their own.
    return true;
}

// Cancel switches whitening off even when Apply never ran.
void dlgWhite::cancel() { WhiteningOff(); }

void ShowWhitening(QWidget* owner, frmFFT_A* view) {
    // exec blocks until the dialog closes, and the dialog is destroyed on return.
    dlgWhite d(owner, view);
    d.exec();
}

} // namespace tq::spectrum
