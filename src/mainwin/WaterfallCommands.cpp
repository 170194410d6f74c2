#include "mainwin/WaterfallCommands.h"

#include "mainwin/MainWindow.h"
#include "views/waterfall/Waterfalls.h"
#include "views/waterfall/PaletteDialog.h"

namespace tq {

void installWaterfallCommands(MainWindow& w) {
    w.onCommand(Menu::mnuBscan, [] { waterfall::ShowWaterfall(); });
    // View > Palette (and the toolbar's Palette button): the chooser while a waterfall is open.
    w.onCommand(Menu::mnuPalettet, [&w] {
        if (waterfall::WaterfallWindow* view = waterfall::openWaterfall()) waterfall::ShowPaletteChooser(&w, view);
    });
}

} // namespace tq
