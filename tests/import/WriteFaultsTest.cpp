// Every file the program writes, failing part-way: what the user sees and what is left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>

#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "import/ExportDzt.h"
#include "import/ExportProgress.h"
#include "import/DataSetState.h"
#include "import/OwnFile.h"
#include "import/ReaderFixtures.h"
#include "platform/ProgressWindow.h"
#include "support/DztFixture.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;
namespace fs = std::filesystem;

namespace {

enum class Failure { DiskFull, ReadOnlyFolder };

struct Session {
    test::TempFolder folder;
    test::UiScope ui;

    std::string put(const std::string& name, const std::string& bytes) {
        const std::string p = folder.file(name);
        test::writeText(p, bytes);
        return p;
    }
    // A loaded data set of 100 traces of 64 floats.
    void loadedSet() {
        auto& ds = cs().ds;
        ds.Sp_Samples = 64;
        ds.NoTraces = 100;
        ds.SampleRate = 1e6;
        ds.FullScale = 100.0f;
        std::string work;
        for (int i = 0; i < 64 * 100; ++i) {
            const float v = static_cast<float>(i % 201 - 100);
            work.append(reinterpret_cast<const char*>(&v), 4);
        }
        ds.TempFile = ds.CurTempFile = put("temp.sp", work);
    }
    // The reading part of File > Import and File > Open Tolmarquesta File for a file of the
    // program folder.
    void import(const std::string& name) { ImportDataFile(folder.file(name), name, 1); }
    void openOwn(const std::string& name) { OpenOwnDataFile(folder.file(name), name); }
    // Every file in the program folder with its contents.
    std::map<std::string, std::string> disk() const {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(folder.path())) {
            std::ifstream in(e.path(), std::ios::binary);
            m[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return m;
    }
};

std::string dztSource() {
    const auto b = test::makeDzt({});
    return std::string(b.begin(), b.end());
}

std::string wavSource() {
    test::WavSpec s;
    for (int i = 0; i < 8192; ++i) test::appendLE16(s.data, static_cast<uint16_t>(i * 7));
    const auto b = test::wavBytes(s);
    return std::string(b.begin(), b.end());
}

std::string csvSource() {
    std::string s = "Time,Volt\n";
    for (int i = 0; i < 600; ++i) s += std::to_string(i) + "e-3," + std::to_string(i % 9) + "\n";
    return s;
}

std::string ownSource() {
    OwnFileHeader h{.N = 64, .T = 100, .bitsPerWord = 16, .sampleRate = 1e6, .fullScale = 100.0f};
    return OwnFileHeaderBytes(h) + std::string(4 * 64 * 100, '\x11');
}

std::string shippedSettings() {
    std::ifstream in(std::string(TQ_SOURCE_DIR) + "/resources/programfolder/SP.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(WriteFaults, NothingThatExistedIsLostAndTheUserIsTold) {
    struct Row {
        const char* file;
        Failure failure;
        std::function<void(Session&)> before;   // files already there, the state the command needs
        std::function<void(Session&)> command;
        const char* message;                    // "" where the failure is not reported
    };
    const Row rows[] = {
        // The work file of an import: the source stays, no work file is left, nothing is loaded.
        {"work file (GSSI import)", Failure::DiskFull, [](Session& s) { s.put("line.dzt", dztSource()); },
         [](Session& s) { s.import("line.dzt"); }, "File corrupted!"},
        {"work file (WAVE import)", Failure::DiskFull, [](Session& s) { s.put("tone.wav", wavSource()); },
         [](Session& s) { s.import("tone.wav"); }, "Cannot write file!"},
        {"work file (CSV import)", Failure::DiskFull, [](Session& s) { s.put("scope.csv", csvSource()); },
         [](Session& s) { s.import("scope.csv"); }, "Cannot write file!"},
        {"work file (own file open)", Failure::DiskFull, [](Session& s) { s.put("set.tmq", ownSource()); },
         [](Session& s) { s.openOwn("set.tmq"); }, "Cannot write file!"},
        {"work file (GSSI import)", Failure::ReadOnlyFolder, [](Session& s) { s.put("line.dzt", dztSource()); },
         [](Session& s) { s.import("line.dzt"); }, "File corrupted!"},
        {"work file (own file open)", Failure::ReadOnlyFolder, [](Session& s) { s.put("set.tmq", ownSource()); },
         [](Session& s) { s.openOwn("set.tmq"); }, "Cannot write file!"},
        // The own file and the export written over an older file of that name: the old one stays whole.
        {"own file over an older one", Failure::DiskFull,
         [](Session& s) { s.loadedSet(); s.put("old.tmq", "older own file"); },
         [](Session& s) { WriteDataFile(s.folder.file("old.tmq")); }, "Cannot write file!"},
        {"export over an older one", Failure::DiskFull,
         [](Session& s) { s.loadedSet(); s.put("old.dzt", "older export"); },
         [](Session& s) { WriteDztFile(s.folder.file("old.dzt")); }, "Cannot write file!"},
        {"export over an older one", Failure::ReadOnlyFolder,
         [](Session& s) { s.loadedSet(); s.put("old.dzt", "older export"); },
         [](Session& s) { WriteDztFile(s.folder.file("old.dzt")); }, "Cannot write file!"},
        // The settings file: its failures are not reported, and it stays as it was.
        {"SP.ini (Options saved)", Failure::DiskFull, [](Session& s) { s.put("SP.ini", shippedSettings()); },
         [](Session&) { cs().st.Fil = FileKind::Sg2; SaveOptions(); }, ""},
        {"SP.ini (reference colours)", Failure::DiskFull, [](Session& s) { s.put("SP.ini", shippedSettings()); },
         [](Session&) { cs().st.Line1Color = "255"; SaveReferColors_toINI(); }, ""},
        {"SP.ini (Options saved)", Failure::ReadOnlyFolder, [](Session& s) { s.put("SP.ini", shippedSettings()); },
         [](Session&) { cs().st.Fil = FileKind::Sg2; SaveOptions(); }, ""},
    };
    for (const Row& r : rows) {
        const bool readOnly = r.failure == Failure::ReadOnlyFolder;
        if (readOnly && ::geteuid() == 0) continue;   // permissions do not bind the superuser
        SCOPED_TRACE(std::string(r.file) + (readOnly ? ", read-only folder" : ", disk full"));
        Session s;
        r.before(s);
        const auto was = s.disk();
        const bool wasLoaded = !cs().ds.TempFile.empty();
        {
            // A disk that is full after 300 bytes of any file: every write here fails part-way.
            std::optional<test::FileSizeLimit> full;
            if (readOnly) fs::permissions(s.folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
            else full.emplace(300);
            r.command(s);
            fs::permissions(s.folder.path(), fs::perms::owner_all);
        }
        EXPECT_EQ(s.disk(), was);
        EXPECT_EQ(cs().ds.TempFile.empty(), !wasLoaded);   // a failed load leaves no data set
        if (*r.message) {
            ASSERT_EQ(s.ui.ui->messages.size(), 1u);
            EXPECT_EQ(s.ui.ui->messages[0].text, r.message);
            EXPECT_EQ(s.ui.ui->messages[0].icon, platform::MsgIcon::Critical);
        } else {
            EXPECT_TRUE(s.ui.ui->messages.empty());
        }
        EXPECT_FALSE(platform::progressWindow().isLoaded());
        EXPECT_FALSE(exportWindow().isLoaded());
        EXPECT_EQ(cs().ws.ReaderBusy, kFalse);
    }
}
