#include "mainwin/SpectrumToolCommands.h"

#include <QMenu>
#include <algorithm>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "engine/SpectrumTools.h"
#include "engine/TraceStep.h"
#include "mainwin/DataSetCommands.h"
#include "mainwin/MainWindow.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "views/spectrum/SpanDialog.h"
#include "views/spectrum/MarkerListDialog.h"
#include "views/spectrum/LevelDialog.h"
#include "views/spectrum/SpectrumMarkerSet.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {

namespace {

using spectrum::frmFFT_A;

frmFFT_A* spectrumWin() { return spectrum::spectrumWindow(); }

void noMarkers() {
    if (cs().ws.MarkersOn == kTrue) spectrum::NoMarkers(spectrum::spectrumWindow());
}

// The waterfall of the kind BscanShow names is open.
bool waterfallOpen() {
    const auto& c = cs();
    return (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue) ||
           (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue);
}

// The Spectrum window takes the settings in force, scales, grid and curve, as it answers the
// step (kind Settings); a trace that cannot be read leaves its spectrum drawn with them.
void spectrumSettingsStep() {
    if (frmFFT_A* s = spectrumWin()) s->FromSettings();
}

void levelOn(MainWindow& w, const char* refusal, bool button) {
    if (cs().st.YLinear == kTrue) {
        platform::MsgBox(refusal, platform::kMsgTitle, platform::MsgIcon::Information);
        if (button) w.raiseTb(Button::Level);
        return;
    }
    if (!button) w.setMenuChecked(Menu::mnuLevel, true);
    spectrum::ShowLevelDialog(spectrum::spectrumWindow());
}

// Span ends from the toolbar: autotune's span, the markers and the dialog go with it. With the
// waterfall open every window starts again (the reload is the one step, in which the Spectrum
// takes its settings too); otherwise the Spectrum window takes its settings in a step of its own.
void spanOffByButton(MainWindow& w) {
    cs().sp.SpanMode = kFalse;
    if (waterfallOpen()) ReloadForms();
    else spectrumSettingsStep();
    spectrum::NoMarkers(spectrum::spectrumWindow());
    spectrum::CloseSpanDialog();
    w.setMenuChecked(Menu::mnuSpan, false);
}

void spanOnByButton(MainWindow& w) {
    auto& c = cs();
    if (c.sp.AutotuneOn == kTrue) {
        c.sp.AutotuneOn = kFalse;
        spectrumSettingsStep();
        w.raiseTb(Button::Autotune);
        w.setMenuChecked(Menu::mnuAutotune, false);
    }
    noMarkers();
    c.ws.BredOn = kFalse;
    spectrum::ShowSpanDialog(spectrum::spectrumWindow());
    w.setMenuChecked(Menu::mnuSpan, true);
}

} // namespace

void installSpectrumToolCommands(MainWindow& w) {
    // ---- Level ----
    w.onCommand(Menu::mnuLevel, [&w] {
        if (!w.menuChecked(Menu::mnuLevel)) levelOn(w, "Function not available in Linear Y scale mode", false);
        else spectrum::LevelOff(spectrum::spectrumWindow());
    });
    w.onCommand(Button::Level, [&w] {
        if (w.tbPressed(Button::Level)) levelOn(w, "This function can't be use for Linear Y scale", true);
        else spectrum::LevelOff(spectrum::spectrumWindow());
    });
    w.keepAnswer(notices().LevelSwitched.answer([&w](bool on) {
        w.setTbPressed(Button::Level, on);
        w.setMenuChecked(Menu::mnuLevel, on);
    }));

    // ---- Markers ----
    w.onCommand(Menu::mnuMarkers, [&w] {
        if (w.menuChecked(Menu::mnuMarkers)) spectrum::NoMarkers(spectrum::spectrumWindow());
        else spectrum::MarkersOn(spectrum::spectrumWindow());
    });
    w.onCommand(Button::Markers, [&w] {
        if (w.tbPressed(Button::Markers)) spectrum::MarkersOn(spectrum::spectrumWindow());
        else spectrum::NoMarkers(spectrum::spectrumWindow());
    });
    w.keepAnswer(notices().MarkersSwitched.answer([&w](bool on) {
        w.setTbPressed(Button::Markers, on);
        w.setMenuChecked(Menu::mnuMarkers, on);
    }));
    w.onCommand(Menu::mnMM, [] {
        if (frmFFT_A* s = spectrumWin()) s->markerSet().MarkerModeOn();
    });
    w.onCommand(Menu::mnuPopUp, [] {
        if (frmFFT_A* s = spectrumWin()) s->markerSet().ExitMarkerMode();
    });
    w.onCommand(Menu::mnuDM, [] {
        if (frmFFT_A* s = spectrumWin()) s->markerSet().DeleteMarker();
    });
    // The popups open centred on the mouse; once the plot's has closed, "Marker Mode" is
    // offered only while fewer than 20 markers stand.
    w.keepAnswer(notices().PopupRequested.answer([&w](PopupMenu which, int x, int y) {
        QMenu* m = w.menu(which == PopupMenu::Markers ? Menu::mnuPup : Menu::mnuMyPopUp);
        if (m) m->popup(QPoint(x - m->sizeHint().width() / 2, y));
    }));
    QObject::connect(w.menu(Menu::mnuPup), &QMenu::aboutToHide, &w, [&w] {
        w.setMenuEnabled(Menu::mnMM, cs().ws.MarkerCount != spectrum::kMaxMarkers);
    });

    // ---- Span ----
    // The menu entry reads the state from the Span button, so both always agree.
    w.onCommand(Menu::mnuSpan, [&w] {
        if (w.tbPressed(Button::Span)) {
            // The reload's step draws every window on the whole spectrum again.
            cs().sp.SpanMode = kFalse;
            ReloadForms();
            spectrum::NoMarkers(spectrum::spectrumWindow());
            spectrum::CloseSpanDialog();
            w.raiseTb(Button::Span);
            w.setMenuChecked(Menu::mnuSpan, false);
        } else {
            noMarkers();
            spectrum::ShowSpanDialog(spectrum::spectrumWindow());
            w.pressTb(Button::Span);
            w.setMenuChecked(Menu::mnuSpan, true);
        }
    });
    w.onCommand(Button::Span, [&w] {
        if (w.tbPressed(Button::Span)) spanOnByButton(w);
        else spanOffByButton(w);
    });
    // A span set up switches the frequency axis to linear.
    w.keepAnswer(notices().SpanSwitched.answer([&w](bool on) {
        w.setTbPressed(Button::Span, on);
        w.setMenuChecked(Menu::mnuSpan, on);
        w.setMenuChecked(Menu::mnuxl, cs().st.DrSet == FreqAxis::Linear);
        w.setMenuChecked(Menu::mnuxlog, cs().st.DrSet == FreqAxis::Log);
    }));

    // ---- Autoscale and the grid ----
    // The dB range reaches from the top of the plot down to the spectrum's lowest level (of
    // the pass band while the band filter is on). The Spectrum window takes the new range,
    // its grid, curve, caption and level line, as it answers the step.
    w.onCommand(Menu::mnuAutoscale, [] {
        if (const std::optional<double> floorDb = ProcessedFloordB()) cs().st.PlotRange = AutoscaleRange(*floorDb);
        spectrumSettingsStep();
    });
    w.onCommand(Button::FFT_ShowGrid, [&w] {
        const bool on = w.tbPressed(Button::FFT_ShowGrid);
        cs().st.FFT_ShowGrid = on ? 1 : 0;
        DisplayChanged(View::Spectrum, on ? DisplayGridOn : DisplayGridOff);
    });
}

} // namespace tq
