/*
 * Registers the main window's View > Spectrum, curve style and axis-scale commands. Each command
 * writes the shared settings cs() and then redraws. When the waterfall of the current kind is
 * open, every window reloads through ReloadForms; otherwise only the Spectrum window re-reads its
 * settings. Shown markers are removed, each menu pair's check marks are set opposite to each
 * other, and the status bar panels name the new scale.
 */
#include "mainwin/SpectrumCommands.h"

#include "core/CommonSettings.h"
#include "engine/Engine.h"
#include "mainwin/DataSetCommands.h"
#include "mainwin/MainWindow.h"
#include "references/RefStore.h"
#include "views/spectrum/MarkerListDialog.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {

namespace {

// The waterfall of the kind BscanShow names is open.
bool waterfallOpen() {
    const auto& c = cs();
    // The kind named by BscanShow must match its own open flag; a Time setting with only the
    // frequency waterfall open counts as closed.
    return (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue) ||
           (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue);
}

// View > Spectrum: the open window comes to the front, a closed one is loaded.
void showSpectrum() {
    if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) s->bringToFront();
    else spectrum::LoadSpectrum();
}

void fromSettings() {
    if (spectrum::frmFFT_A* w = spectrum::spectrumWindow()) w->FromSettings();
}

void noMarkers() {
    if (cs().ws.MarkersOn == kTrue) spectrum::NoMarkers(spectrum::spectrumWindow());
}

// The redraw of an axis command: the Spectrum window alone, or every open window when the
// waterfall of the current kind is open too.
void redrawAxes() {
    // The waterfall state is read before the markers go. A reload covers the Spectrum window as
    // well, so FromSettings is skipped then.
    const bool fall = waterfallOpen();
    if (!fall) fromSettings();
    noMarkers();
    if (fall) ReloadForms();
}

void curveStyle(MainWindow& w, CurveStyle style) {
    // The style is stored before the redraw so that FromSettings draws with it.
    cs().st.AS_Bar = style;
    noMarkers();
    fromSettings();
    w.setMenuChecked(Menu::mnuCurvLine, style == CurveStyle::Line);
    w.setMenuChecked(Menu::mnuCurvBar, style == CurveStyle::Bar);
}

} // namespace

void installSpectrumCommands(MainWindow& w) {

    w.onCommand(Menu::mnuFFT, [] { showSpectrum(); });
    w.onCommand(Menu::mnuCurvLine, [&w] { curveStyle(w, CurveStyle::Line); });
    w.onCommand(Menu::mnuCurvBar, [&w] { curveStyle(w, CurveStyle::Bar); });

    w.onCommand(Menu::mnuxl, [&w] {
        auto& c = cs();
        c.st.DrSet = FreqAxis::Linear;
        // With a reference shown, it is activated again before the redraw, so it is drawn on the
        // new axis.
        if (c.sp.RefOn == kTrue) refs::ReferenseAktivate();
        redrawAxes();
        w.setMenuChecked(Menu::mnuxl, true);
        w.setMenuChecked(Menu::mnuxlog, false);
        w.setStatusPanel(StatusPanel::XScale, "X-scale: linear ");
    });
    w.onCommand(Menu::mnuxlog, [&w] {
        auto& c = cs();
        // A span only runs on a linear frequency axis, so switching to log ends it and raises its
        // button and menu check.
        if (c.sp.SpanMode == kTrue) {
            c.sp.SpanMode = kFalse;
            w.raiseTb(Button::Span);
            w.setMenuChecked(Menu::mnuSpan, false);
        }
        c.st.DrSet = FreqAxis::Log;
        // A log axis always shows the whole spectrum.
        c.st.WView = kWViewWhole;
        if (c.sp.RefOn == kTrue) refs::ReferenseAktivate();
        redrawAxes();
        w.setMenuChecked(Menu::mnuxlog, true);
        w.setMenuChecked(Menu::mnuxl, false);
        w.setStatusPanel(StatusPanel::XScale, "X-scale: logarithmic");
    });
    w.onCommand(Menu::mnuylin, [&w] {
        auto& c = cs();
        c.st.YLinear = kTrue;
        // On linear Y the reference is refitted with SamToWidth_Ref rather than activated again.
        if (c.sp.RefOn == kTrue) SamToWidth_Ref();
        redrawAxes();
        w.setMenuChecked(Menu::mnuYlog, false);
        w.setMenuChecked(Menu::mnuylin, true);
        w.setStatusPanel(StatusPanel::YScale, "Y-scale: linear");
    });
    w.onCommand(Menu::mnuYlog, [&w] {
        auto& c = cs();
        c.st.YLinear = kFalse;
        redrawAxes();
        // Unlike the other three commands, this one activates the reference after the redraw.
        if (c.sp.RefOn == kTrue) refs::ReferenseAktivate();
        w.setMenuChecked(Menu::mnuYlog, true);
        w.setMenuChecked(Menu::mnuylin, false);
        w.setStatusPanel(StatusPanel::YScale, "Y-scale: dB");
    });
}

} // namespace tq
