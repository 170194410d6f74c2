#include "mainwin/OptionsCommands.h"

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "mainwin/DataSetCommands.h"
#include "mainwin/MainWindow.h"
#include "mainwin/ViewCommands.h"
#include "options/ColorPicker.h"
#include "options/OptionsDialog.h"
#include "views/waterfall/Waterfalls.h"

namespace tq {

void installOptionsCommands(MainWindow& w) {
    options::OptionCalls& c = options::optionCalls();
    c = options::OptionCalls{};
    c.StatusBarSet = [&w] { w.StatusBarSet(); };
    // The Apply that asks for a re-import ends with it; as every Apply, with the status texts
    // of the window in front (those of a data set that stays on show among them).
    c.ChNewDS = [&w](const Settings& chosen, DownSampling method) {
        ChNewDS(w, import::ReImportRequestOf(chosen, method));
        w.StatusBarSet();
    };
    c.CurveChecks = [&w](CurveStyle style) {
        w.setMenuChecked(Menu::mnuCurvLine, style == CurveStyle::Line);
        w.setMenuChecked(Menu::mnuCurvBar, style == CurveStyle::Bar);
    };
    // After the Options' reload, as after the main window's own (ReloadForms): a Spectrum
    // window whose layout was not done opens and lays out, and the shown spectrum references
    // take their values.
    w.keepAnswer(notices().OptionsReloaded.answer([] { reloadRest(); }));
    // A waterfall kind applied or cancelled: the open waterfall of the other kind gives way.
    w.keepAnswer(notices().WaterfallKindApplied.answer([](WaterfallKind from) { waterfall::SwapWaterfall(from); }));
    w.onCommand(Dialog::dlgSettings, [&w] { options::ShowOptions(&w); });
    // The colour commands of the View menu and the toolbars pick with the same picker.
    setColorPicker([](const std::string& caption) { return options::PickColor(mainWindowOrNull(), caption); });
}

} // namespace tq
