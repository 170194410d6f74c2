#include "mainwin/ReferenceCommands.h"

#include <QMdiSubWindow>
#include <functional>
#include <optional>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/WindowHooks.h"
#include "import/ReaderToolkit.h"
#include "mainwin/ImportRoad.h"
#include "mainwin/MainWindow.h"
#include "platform/Ui.h"
#include "references/RefDialogs.h"
#include "references/RefStore.h"
#include "views/spectrum/frmFFT_A.h"

namespace tq {

namespace {

constexpr int kTwips = 15;

Menu menuOf(View v) {
    switch (v) {
    case View::Oscope: return Menu::mnuRefO;
    case View::Phase: return Menu::mnuRefPh;
    default: return Menu::mnuRef;
    }
}

// The plot of an open view window: the Spectrum window's picFFT, the O-scope's picGraph and
// the Phase window's picF.
std::optional<refs::PlotPlace> plotPlace(View v) {
    QMdiSubWindow* sub = viewWindow(static_cast<int>(v));
    if (!sub || !sub->widget()) return std::nullopt;
    QWidget* plot = nullptr;
    if (v == View::Spectrum) {
        if (auto* s = qobject_cast<spectrum::frmFFT_A*>(sub->widget())) plot = s->picFFT();
    } else {
        plot = sub->widget()->findChild<QWidget*>(v == View::Oscope ? "picGraph" : "picF");
    }
    if (!plot) return std::nullopt;
    const QPoint at = plot->mapTo(sub, QPoint(0, 0));
    return refs::PlotPlace{sub->x() * kTwips, sub->y() * kTwips, at.x(), at.y(), plot->width()};
}

template <class F>
std::function<void()> onSpectrum(F f) {
    return [f] {
        if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) f(*s);
    };
}

} // namespace

void installReferenceCommands(MainWindow& w) {
    refs::RefViewCalls& v = refs::refViews();
    v = refs::RefViewCalls{};
    v.FromSettings = onSpectrum([](spectrum::frmFFT_A& s) { s.FromSettings(); });
    v.Draw_ref = onSpectrum([](spectrum::frmFFT_A& s) { s.Draw_ref(); });
    v.Draw_refspan_nu = onSpectrum([](spectrum::frmFFT_A& s) { s.Draw_refspan_nu(); });
    v.Draw_s = onSpectrum([](spectrum::frmFFT_A& s) { s.Draw_s(); });
    // The O-scope and Phase windows draw through the hooks they answer.
    v.Time_Draw = [] { callHook(hooks().Time_Draw); };
    v.Fasa_Draw_s = [] { callHook(hooks().Fasa_Draw_s); };
    v.plotPlace = plotPlace;
    hooks().ReferenseAktivate = [] { refs::ReferenseAktivate(); };

    // The toggles of the Edit > Reference menu.
    w.onCommand(Menu::mnuRef, [&w] {
        if (!w.menuChecked(Menu::mnuRef)) {
            refs::ShowRefSpectrum(&w);
            w.setMenuChecked(Menu::mnuRef, true);
            return;
        }
        auto& sp = cs().sp;
        sp.Ref2On = sp.Ref1On = sp.RefOn = kFalse;
        if (cs().ws.SpOpen != kFalse)
            if (spectrum::frmFFT_A* s = spectrum::spectrumWindow()) {
                s->DrawGrid();
                s->Draw_s();
            }
        w.setMenuChecked(Menu::mnuRef, false);
    });
    w.onCommand(Menu::mnuRefO, [&w] {
        if (!w.menuChecked(Menu::mnuRefO)) {
            refs::ShowRefOscope(&w);
            w.setMenuChecked(Menu::mnuRefO, true);
            return;
        }
        auto& ws = cs().ws;
        ws.Osc1On = ws.Osc2On = ws.OscRefOn = kFalse;
        const refs::RefViewCalls& calls = refs::refViews();
        if (calls.Time_GridLines) calls.Time_GridLines();
        if (calls.Time_Draw) calls.Time_Draw();
        w.setMenuChecked(Menu::mnuRefO, false);
    });
    w.onCommand(Menu::mnuRefPh, [&w] {
        if (!w.menuChecked(Menu::mnuRefPh)) {
            refs::ShowRefPhase(&w);
            w.setMenuChecked(Menu::mnuRefPh, true);
            return;
        }
        auto& ws = cs().ws;
        ws.Ph2On = ws.Ph1On = ws.PhRefOn = kFalse;
        const refs::RefViewCalls& calls = refs::refViews();
        if (calls.Fasa_DrawGrid) calls.Fasa_DrawGrid();
        if (calls.Fasa_Draw_s) calls.Fasa_Draw_s();
        w.setMenuChecked(Menu::mnuRefPh, false);
    });

    // The toolbar's Reference buttons open the dialogs and leave the check marks alone; the
    // Spectrum's refuses while the band filter is on.
    w.onCommand(Button::Reference, [&w] {
        if (cs().sp.BoxFilterOn != kFalse) {
            platform::MsgBox("Illegal operation with aktive filters.", import::kMsgTitle,
                             platform::MsgIcon::Information);
            return;
        }
        refs::ShowRefSpectrum(&w);
    });
    w.onCommand(Button::Reference_O, [&w] { refs::ShowRefOscope(&w); });
    w.onCommand(Button::Ref_P, [&w] { refs::ShowRefPhase(&w); });

    w.keepAnswer(notices().ReferencesShown.answer([&w](View view, bool anyShown) {
        w.setMenuChecked(menuOf(view), anyShown);
    }));
    w.keepAnswer(notices().BandFilterOff.answer([&w] {
        w.setMenuChecked(Menu::mnuBCF, false);
        w.raiseTb(Button::FFTFilter);
    }));
}

} // namespace tq
