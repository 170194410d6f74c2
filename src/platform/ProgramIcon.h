#pragma once
// The program's icon, which the main window, every view window and every dialog carry.
#include <QIcon>

namespace tq::platform {

// The icon in all its drawn sizes (16 to 256 pixels).
const QIcon& programIcon();

} // namespace tq::platform
