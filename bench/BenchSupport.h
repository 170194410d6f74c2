#pragma once
// What the import and writer benchmarks share: a user interface that shows nothing, and one
// temporary folder per run for the generated files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Ui.h"

namespace tq::bench {

// No windows in a benchmark: yields do nothing and a message is printed to stderr.
class QuietUi : public platform::Ui {
public:
    platform::MsgAnswer messageBox(const std::string& text, const std::string&, platform::MsgIcon,
                                   platform::MsgButtons) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return platform::MsgAnswer::Ok;
    }
    platform::FileDialogResult fileDialog(const platform::FileDialogRequest&) override { return {}; }
    void doEvents() override {}
};

// The run's folder, made by the first call under the system's temporary folder.
inline const std::string& benchFolder(const char* prefix) {
    static const std::string folder = [prefix] {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return folder;
}

} // namespace tq::bench
