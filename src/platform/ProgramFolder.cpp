#include "platform/ProgramFolder.h"

namespace tq::platform {

namespace {
std::string& folder() {
    static std::string f = ".";
    return f;
}
} // namespace

const std::string& programFolder() { return folder(); }

void setProgramFolder(const std::string& f) {
    folder() = f;
    while (folder().size() > 1 && folder().back() == '/') folder().pop_back();
}

std::string inProgramFolder(const std::string& name) {
    std::string n = name;
    while (!n.empty() && (n.front() == '/' || n.front() == '\\')) n.erase(n.begin());
    return folder() + "/" + n;
}

} // namespace tq::platform
