/*
 * Builds the "Gain" dialog and runs it. The constructor lays out a framed dB field, filled from
 * the current GainDb setting, with a "dB" label and the shared buttons. apply reads the field and
 * hands the gain to ApplyGain, cancel calls GainOff, and ShowGain runs the dialog modally over the
 * plot of the active view.
 */
#include "views/oscope/GainDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "engine/SpectrumTools.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ViewRoutines.h"

namespace tq::oscope {

using views::twipsRect;

const char* const kGainMissing = "Enter value for Gain\nThe Gain is a number of dB from -1000 to 400.";
const char* const kGainRefused = "Wrong value was entered!\nThe Gain is a number of dB from -1000 to 400.";

dlgDoGain::dlgDoGain(QWidget* owner) : ToolDialog(owner, "dlgDoGain", "Gain", 3300, 1740) {
    escCancels = true;
    auto* frame = new QGroupBox(this);
    frame->setGeometry(twipsRect(120, 60, 3030, 855));
    txtdb = new QLineEdit(frame);
    txtdb->setObjectName("txtdb");
    txtdb->setGeometry(twipsRect(240, 300, 1695, 315));
    txtdb->setAccessibleName(QStringLiteral("Gain in dB"));
    auto* unit = new QLabel(QStringLiteral("dB"), frame);
    unit->setGeometry(twipsRect(2055, 330, 600, 255));
    unit->setBuddy(txtdb);
    txtdb->setText(QString::fromStdString(NumText(cs().sp.GainDb)));
    // The caret goes to the end of the current value, so typing appends to it.
    txtdb->setCursorPosition(txtdb->text().size());
    placeButtons(120, 1140, 975, 60);
    OKButton->setDefault(true);
}

bool dlgDoGain::apply() {
    // An empty optional means the field holds no number, so the "missing" message is shown and
    // apply reports false without touching the gain.
    const auto g = views::TypedNumber(txtdb);
    if (!g) {
        views::RefuseValue(kGainMissing);
        return false;
    }
    // A gain beyond the limits is refused before anything changes.
    if (!ApplyGain(static_cast<double>(static_cast<float>(*g)))) {
        views::RefuseValue(kGainRefused);
        return false;
    }
    // The O-scope follows the amplified trace on its own: its scale, its trace, its cursors.
    return true;
}

void dlgDoGain::cancel() { GainOff(); }

void ShowGain(QWidget* owner, QWidget* oscopePlot, QWidget* timeWaterfallPlot) {
    dlgDoGain d(owner);
    // When neither the O-scope nor the time waterfall is active, or its plot is null, the dialog
    // keeps the place ToolDialog gives it.
    const View v = cs().ws.ActiveView;
    if (v == View::Oscope && oscopePlot) views::PlaceOverPlot(&d, oscopePlot);
    else if (v == View::TimeWaterfall && timeWaterfallPlot) views::PlaceOverPlot(&d, timeWaterfallPlot);
    d.exec();
}

} // namespace tq::oscope
