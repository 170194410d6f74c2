#pragma once
// Where the desktop's system-information tool is installed.
#include <string>
#include <vector>

namespace tq::platform {

// The system folders searched for the tool (the user's PATH is not searched).
const std::vector<std::string>& systemProgramFolders();

// The full path of the first system-information tool found in the folders (the desktop's own
// tools, in a fixed order of preference); "" when none is installed.
std::string FindSysInfoTool(const std::vector<std::string>& folders = systemProgramFolders());

} // namespace tq::platform
