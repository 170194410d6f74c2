#pragma once
// A temporary program folder for one test: created fresh, made the program folder, removed
// afterwards. The shared state and the notices start fresh too.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "platform/ProgramFolder.h"

namespace tq::test {

class TempFolder {
public:
    TempFolder() {
        static int n = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("tq_test_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        prevFolder_ = platform::programFolder();
        platform::setProgramFolder(path_.string());
        resetCommonSettings();
        resetNotices();
    }
    ~TempFolder() {
        platform::setProgramFolder(prevFolder_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::string prevFolder_;
};

} // namespace tq::test
