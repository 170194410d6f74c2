#include "mainwin/WaterfallCommands.h"

#include "mainwin/MainWindow.h"
#include "views/waterfall/Waterfalls.h"

namespace tq {

void installWaterfallCommands(MainWindow& w) {
    waterfall::installWaterfallHooks();
    w.onCommand(Menu::mnuBscan, [] { waterfall::ShowWaterfall(); });
}

} // namespace tq
