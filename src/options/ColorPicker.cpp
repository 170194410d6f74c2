/*
 * Builds the request for the modal swatch picker (caption, size, panel, the seven swatches placed
 * by the table below, Cancel and OK) and hands it to the shared picker with the two picker fields
 * of the shared settings, where the choice is kept.
 */
#include "options/ColorPicker.h"

#include "core/CommonSettings.h"
#include "platform/Ui.h"
#include "views/common/OverPlot.h"

namespace tq::options {

std::string PickColor(QWidget* main, const std::string& caption) {
    platform::ColorPickRequest req;
    req.title = caption;
    req.width = 2550;
    req.height = 1710;
    req.panel = {120, 120, 2295, 975};
    // Red, green, blue, left, top (twips).
    const int swatches[7][5] = {{0, 0, 0, 360, 240},       {255, 255, 255, 840, 240}, {255, 255, 0, 1320, 240},
                                {255, 0, 0, 1800, 240},    {192, 192, 192, 600, 720}, {0, 0, 255, 1080, 720},
                                {0, 255, 0, 1560, 720}};
    for (const auto& s : swatches) req.swatches.push_back(platform::Swatch(s[0], s[1], s[2], s[3], s[4]));
    req.cancel = {120, 1200, 975, 375};
    req.ok = {1440, 1200, 975, 375};
    auto& w = cs().ws;
    return views::PickSwatch(req, main, w.PickerColor, w.ChosenColor);
}

} // namespace tq::options
