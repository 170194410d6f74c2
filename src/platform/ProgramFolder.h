#pragma once
#include <string>

namespace tq::platform {

// The program folder: where SP.ini, the work files and the folders ico, pal, pal/TmB and ref
// live. At run time it is the executable's folder; tests point it at a temporary folder.
const std::string& programFolder();
void setProgramFolder(const std::string& folder);

// programFolder() joined with a relative name ("temp.sp", "ico/lumivo.gif").
std::string inProgramFolder(const std::string& name);

} // namespace tq::platform
