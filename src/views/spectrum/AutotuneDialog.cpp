/*
 * Modal dialog that picks the autotune level from 3, 10 or 20 dB. Apply or Cancel first clears the
 * Spectrum view's markers when they are on, then switches autotune on at the chosen level or
 * switches it off.
 */
#include "views/spectrum/AutotuneDialog.h"

#include <QLabel>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/SpectrumTools.h"
#include "views/spectrum/ToolViews.h"
#include "views/spectrum/MarkerListDialog.h"

namespace tq::spectrum {

using views::twipsRect;

dlgAutotune::dlgAutotune(QWidget* owner, frmFFT_A* view) : ToolDialog(owner, "dlgAutotune", "Autotune", 3300, 1500), view_(view) {
    cmbL = new views::PickList(this);
    cmbL->setObjectName("cmbL");
    cmbL->addItems({QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("20")});
    const int i = cmbL->findText(QString::fromStdString(NumText(cs().st.AutotuneLevel)));
    // A stored level missing from the list falls back to index 1, the 10 dB entry.
    cmbL->setCurrentIndex(i < 0 ? 1 : i);
    cmbL->setGeometry(twipsRect(120, 360, 1215, 315));
    views::CaptionFor(cmbL, QStringLiteral("Select levels (dB):"), twipsRect(120, 120, 3030, 240));
    placeButtons(120, 960, 975, 60);
    PlaceOverSpectrum(this, view);
}

bool dlgAutotune::apply() {
    // Markers stored for the axis shown so far mean nothing on the autotune span.
    if (cs().ws.MarkersOn == kTrue) NoMarkers(view_);
    // The Spectrum window follows the span on its own.
    ApplyAutotune(cmbL->currentText().toInt());
    return true;
}

void dlgAutotune::cancel() {
    if (cs().ws.MarkersOn == kTrue) NoMarkers(view_);
    AutotuneOff();
}

// The dialog lives on the stack, and exec blocks until it closes.
void ShowAutotune(QWidget* owner, frmFFT_A* view) {
    dlgAutotune d(owner, view);
    d.exec();
}

} // namespace tq::spectrum
