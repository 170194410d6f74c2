#pragma once
// The title of the program's message boxes and of its main window without a data set.

namespace tq::platform {

inline constexpr const char* kMsgTitle = "Tolmarquesta\u00ae VELD";

} // namespace tq::platform
