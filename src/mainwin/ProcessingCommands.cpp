#include "mainwin/ProcessingCommands.h"

#include <QLabel>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "engine/Measurements.h"
#include "mainwin/MainWindow.h"
#include "views/common/PlotCanvas.h"
#include "views/oscope/GainDialog.h"
#include "views/oscope/OscopeWindow.h"
#include "views/waterfall/TimeWaterfallWindow.h"
#include "views/spectrum/AutotuneDialog.h"
#include "views/spectrum/MarkerListDialog.h"
#include "views/spectrum/BandFilterDialog.h"
#include "views/spectrum/FilterSelectDialog.h"
#include "views/spectrum/WhiteningDialog.h"
#include "views/spectrum/SpectrumReadoutPanel.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq {

namespace {

void switchMeasure(MainWindow& w, const MeasureCommand& m, bool on) {
    SetMeasureOn(m.measure, on);
    w.setTbPressed(m.button, on);
    w.setMenuChecked(m.menu, on);
    if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) {
        if (on) s->readoutPanel().NewValue();
        s->readoutPanel().UpdateAn();
    }
}

// The band filter's and the whitening's entries and buttons follow their on-flags.
void markFilters(MainWindow& w) {
    const auto& sp = cs().sp;
    w.setMenuChecked(Menu::mnuBCF, sp.BoxFilterOn != kFalse);
    w.setTbPressed(Button::FFTFilter, sp.BoxFilterOn != kFalse);
    w.setMenuChecked(Menu::mnuWhite, sp.WhiteOn != kFalse);
    w.setTbPressed(Button::Whitening, sp.WhiteOn != kFalse);
}

void markAutotune(MainWindow& w) {
    const bool on = cs().sp.AutotuneOn != kFalse;
    w.setMenuChecked(Menu::mnuAutotune, on);
    w.setTbPressed(Button::Autotune, on);
}

// The Spectrum window takes the settings in force, scales, grid and curve, as it answers the
// step (kind Settings); a trace that cannot be read leaves its spectrum drawn with them.
void spectrumSettingsStep() {
    if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) s->FromSettings();
}

// A span shown by the span command ends before autotune starts. `step`: the Spectrum window
// takes its settings now; without, the step of autotune switched off that follows shows it.
void endSpan(MainWindow& w, bool step = true) {
    auto& sp = cs().sp;
    if (sp.SpanMode == kFalse) return;
    sp.SpanMode = kFalse;
    if (cs().ws.MarkersOn == kTrue) spectrum::NoMarkers(spectrum::spectrumWindow());
    if (step) spectrumSettingsStep();
    w.raiseTb(Button::Span);
    w.setMenuChecked(Menu::mnuSpan, false);
}

void autotuneOff(MainWindow& w) {
    auto& sp = cs().sp;
    sp.AutotuneOn = kFalse;
    sp.SpanMode = kFalse;
    spectrumSettingsStep();
    if (cs().ws.MarkersOn == kTrue) spectrum::NoMarkers(spectrum::spectrumWindow());
    markAutotune(w);
}

// The autotune dialog; afterwards the span command's marks are off (autotune shows its span
// without them) and the Autotune entry and button show whether autotune is on.
void showAutotune(MainWindow& w) {
    spectrum::ShowAutotune(&w, spectrum::spectrumWindow());
    w.raiseTb(Button::Span);
    w.setMenuChecked(Menu::mnuSpan, false);
    markAutotune(w);
}

} // namespace

void NoAnalys(MainWindow& w) {
    auto& c = cs();
    c.sp.AnActive = kFalse;
    for (const MeasureCommand& m : kMeasureCommands) w.raiseTb(m.button);
    for (Button b : {Button::Span, Button::Autotune}) w.raiseTb(b);
    if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) {
        for (int i = 0; i <= 6; ++i) {
            s->readoutPanel().An(i)->clear();
            s->readoutPanel().An(i)->hide();
        }
    }
    MeasuresOff();
    c.ws.MarkerMode = kFalse;   // placing ends; the markers placed stay
    auto entryOff = [&w](Menu m) {
        w.setMenuEnabled(m, false);
        w.setMenuChecked(m, false);
    };
    for (Menu m : {Menu::mnuLevel, Menu::mnuAutotune, Menu::mnuWhite}) entryOff(m);
    for (const MeasureCommand& m : kMeasureCommands) entryOff(m.menu);
    // The band filter and the whitening stay as they are, and so do their marks.
    markFilters(w);
}

void installProcessingCommands(MainWindow& w) {
    w.onCommand(Menu::mnuBCF, [&w] {
        spectrum::ShowBoxFilter(&w, spectrum::spectrumWindow());
        markFilters(w);
    });
    w.onCommand(Menu::mnuWhite, [&w] {
        spectrum::ShowWhitening(&w, spectrum::spectrumWindow());
        markFilters(w);
    });
    w.onCommand(Menu::mnuGain, [&w] {
        waterfall::frmBscan_Time* tw = cs().ws.BscanTimeOpen == kTrue ? waterfall::timeWaterfall() : nullptr;
        oscope::frmTime* o = oscope::oscopeWindow();
        oscope::ShowGain(&w, o ? o->picGraph() : nullptr, tw ? tw->picOriginal() : nullptr);
    });
    w.onCommand(Menu::mnuGPR, [&w] { spectrum::ShowGprFilter(&w, spectrum::spectrumWindow()); });

    // View > Autotune switches by its check mark.
    w.onCommand(Menu::mnuAutotune, [&w] {
        if (w.menuChecked(Menu::mnuAutotune)) {
            autotuneOff(w);
            return;
        }
        endSpan(w);
        showAutotune(w);
    });
    // The Autotune button switches by the state its click left.
    w.onCommand(Button::Autotune, [&w] {
        const bool on = w.tbPressed(Button::Autotune);
        endSpan(w, on);
        if (on) showAutotune(w);
        else autotuneOff(w);
    });

    for (const MeasureCommand& m : kMeasureCommands)
        w.onCommand(m.menu, [&w, &m] {
            // With a waterfall in front the entry brings the Spectrum window forward and runs
            // there, as the markers' Ctrl+M does.
            const View front = cs().ws.ActiveView;
            if (front == View::FreqWaterfall || front == View::TimeWaterfall) w.runWithView(m.menu, View::Spectrum);
            else switchMeasure(w, m, !w.menuChecked(m.menu));
        });

    w.keepAnswer(notices().ViewActivated.answer([&w](View) {
        markFilters(w);
        markAutotune(w);
    }));
    w.keepAnswer(notices().ViewClosed.answer([&w](View v) {
        if (v == View::Spectrum) NoAnalys(w);
    }));
}

} // namespace tq
