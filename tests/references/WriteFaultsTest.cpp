// Every file the program writes, failing part-way: what the user sees and what is left on disk.
// The table lives with the references, the lowest layer that sees every writer (the readers'
// work files, the own file and the export, the settings, the references, the waterfalls'
// palette bitmaps).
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
#include "import/RadarFixtures.h"
#include "import/ReaderFixtures.h"
#include "import/SeismicFixture.h"
#include "platform/ProgressWindow.h"
#include "references/RefStore.h"
#include "support/DztFixture.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "views/waterfall/PaletteBitmaps.h"

using namespace tq;
using namespace tq::import;
using tq::refs::RefKind;
using tq::waterfall::GreyRamp;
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
    // Every file below the program folder with its contents.
    std::map<std::string, std::string> disk() const {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::recursive_directory_iterator(folder.path())) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            m[fs::relative(e.path(), folder.path()).string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return m;
    }
    // The current trace of a data set of 1024 samples, as the reference dialogs' Set takes it.
    void currentTrace() {
        auto& c = cs();
        c.ds.Sp_Samples = c.ds.FFTSize = 1024;
        c.ds.FullScale = 100.0f;
        c.sp.MaxFreq = 22050.0f;
        c.sp.BinWidth = 43.06640625f;
        c.sp.PhaseCount = 512;
        c.sp.SpMag.assign(2049, 1.5f);
        c.sp.SpPhase.assign(1025, 45.0f);
        c.sp.TimeData.assign(1025, -0.5f);
        fs::create_directories(folder.path() / "ref");
    }
    // A sound reference file of the kind, larger than the disk allows.
    std::string reference(RefKind kind) {
        currentTrace();
        auto& c = cs();
        const std::vector<uint8_t> b =
            kind == RefKind::Spectrum ? refs::PnsBytes({.maxFreq = 22050.0f, .fullScale = 100, .binWidth = 43.06640625f,
                                                        .bins = 512, .window = 1}, c.sp.SpMag, 1024)
            : kind == RefKind::Oscope ? refs::PnoBytes({.samples = 1024, .fullScale = 100.0f, .timeSpan = 0.02},
                                                       c.sp.TimeData, 1024)
                                      : refs::PnpBytes({}, {.maxFreq = 22050.0f, .count = 512, .binWidth = 43.06640625f},
                                                       c.sp.SpPhase, 1024);
        return std::string(b.begin(), b.end());
    }
    // An 8-bit bitmap of the waterfalls, larger than the disk allows.
    std::string bitmap() const {
        const auto b = waterfall::Bitmap8(GreyRamp(), 64, 8, std::vector<uint8_t>(512, 9));
        return std::string(b.begin(), b.end());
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

std::string segySource() {
    test::Bytes f = test::segy(true, 5, 64, 250, 8, 4);
    return std::string(f.b.begin(), f.b.end());
}

std::string seg2Source() {
    test::Seg2 g;
    g.S = 64;
    g.T = 8;
    const test::Bytes f = g.make();
    return std::string(f.b.begin(), f.b.end());
}

std::string sheetSource() {
    const auto b = test::sheetBytes({});
    return std::string(b.begin(), b.end());
}

std::string datSource() {
    std::string s;
    for (int i = 0; i < 512; ++i) s += std::to_string(i % 50) + "\r\n";
    return s;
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
        platform::MsgIcon icon = platform::MsgIcon::Critical;
    };
    const auto writeRowBitmap = [](Session& s) {
        EXPECT_FALSE(waterfall::WriteRowBitmap(s.folder.file("BMPtemp.bmp"), GreyRamp(), 64, 8,
                                               std::vector<uint8_t>(512, 3)));
    };
    const Row rows[] = {
        // The work file of an import: the source stays, no work file is left, nothing is loaded.
        {"work file (GSSI import)", Failure::DiskFull, [](Session& s) { s.put("line.dzt", dztSource()); },
         [](Session& s) { s.import("line.dzt"); }, "File corrupted!"},
        {"work file (WAVE import)", Failure::DiskFull, [](Session& s) { s.put("tone.wav", wavSource()); },
         [](Session& s) { s.import("tone.wav"); }, "Cannot write file!"},
        {"work file (CSV import)", Failure::DiskFull, [](Session& s) { s.put("scope.csv", csvSource()); },
         [](Session& s) { s.import("scope.csv"); }, "Cannot write file!"},
        {"work file (SEG-Y import)", Failure::DiskFull, [](Session& s) { s.put("shot.sgy", segySource()); },
         [](Session& s) { s.import("shot.sgy"); }, "File corrupted!"},
        {"work file (SEG-2 import)", Failure::DiskFull, [](Session& s) { s.put("shot.sg2", seg2Source()); },
         [](Session& s) { s.import("shot.sg2"); }, "File corrupted!"},
        {"work file (MALA import)", Failure::DiskFull,
         [](Session& s) { s.put("line.rd3", test::int16Traces(6, 300)); s.put("line.rad", "SAMPLES:300\r\nTIMEWINDOW:60\r\n"); },
         [](Session& s) { s.import("line.rd3"); }, "File corrupted!"},
        {"work file (Sensors & Software import)", Failure::DiskFull,
         [](Session& s) {
             s.put("line.dt1", test::int16Traces(4, 100, 128));
             s.put("line.hd", "1234\r\nData Collected with GPR\r\nNUMBER OF TRACES   = 4\r\n"
                              "NUMBER OF PTS/TRC  = 100\r\nTOTAL TIME WINDOW  = 50\r\n");
         },
         [](Session& s) { s.import("line.dt1"); }, "File corrupted!"},
        {"work file (Zond import)", Failure::DiskFull, [](Session& s) { s.put("line.dt", test::zondFile(64, 8)); },
         [](Session& s) { s.import("line.dt"); }, "File corrupted!"},
        {"work file (waveform sheet import)", Failure::DiskFull, [](Session& s) { s.put("scope.SHT", sheetSource()); },
         [](Session& s) { s.import("scope.SHT"); }, "Cannot write file!"},
        {"work file (DAT import)", Failure::DiskFull,
         [](Session& s) { s.put("run.dat", datSource()); s.put("run.hdr", "512\r\n0.001\r\n"); },
         [](Session& s) { s.import("run.dat"); }, "Header Not Found!", platform::MsgIcon::None},   // the list's one message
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
        {"own file over an older one", Failure::ReadOnlyFolder,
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
        // The references: the working file set from the current trace or loaded from the user's
        // file, and the user's copy saved over an older one. Each stays as it was.
        {"spectrum reference (Set)", Failure::DiskFull,
         [](Session& s) { s.currentTrace(); s.put("ref/ref1.pns", "older reference"); },
         [](Session&) { refs::WriteSpecRef(1); }, "Cannot write file!"},
        {"O-scope reference (Set)", Failure::DiskFull,
         [](Session& s) { s.currentTrace(); s.put("ref/ref2.pno", "older reference"); },
         [](Session&) { refs::WriteOscRef(2); }, "Cannot write file!"},
        {"phase reference (Set)", Failure::DiskFull,
         [](Session& s) { s.currentTrace(); s.put("ref/ref1.pnp", "older reference"); },
         [](Session&) { refs::WritePhRef(1); }, "Cannot write file!"},
        {"spectrum reference (Load)", Failure::DiskFull,
         [](Session& s) { s.put("user.pns", s.reference(RefKind::Spectrum)); s.put("ref/ref1.pns", "older reference"); },
         [](Session& s) { refs::RefFile f; refs::LoadCopy(RefKind::Spectrum, 1, s.folder.file("user.pns"), f); },
         "Cannot write file!"},
        {"phase reference (Save) over an older copy", Failure::DiskFull,
         [](Session& s) { s.put("ref/ref1.pnp", s.reference(RefKind::Phase)); s.put("mine.pnp", "older copy"); },
         [](Session& s) { refs::SaveCopy(RefKind::Phase, 1, s.folder.file("mine.pnp")); }, "Cannot write file!"},
        {"O-scope reference (Set)", Failure::ReadOnlyFolder,
         [](Session& s) { s.currentTrace(); s.put("ref/ref1.pno", "older reference"); },
         [](Session&) { refs::WriteOscRef(1); }, "Cannot write file!"},
        // The waterfalls' palette bitmaps: the writers say false and keep the old file; what the
        // user is told is the waterfall window's to decide.
        {"row bitmap", Failure::DiskFull, [](Session& s) { s.put("BMPtemp.bmp", "older bitmap"); },
         writeRowBitmap, ""},
        {"row bitmap recoloured", Failure::DiskFull, [](Session& s) { s.put("BMPtemp.bmp", s.bitmap()); },
         [](Session& s) { EXPECT_FALSE(waterfall::RecolourBitmap(s.folder.file("BMPtemp.bmp"), GreyRamp())); }, ""},
        {"legend", Failure::DiskFull,
         [](Session& s) { fs::create_directories(s.folder.path() / "pal/TmB"); s.put("pal/TmB/pal.bmp", "older legend"); },
         [](Session& s) { EXPECT_FALSE(waterfall::RecolourLegend(s.folder.file("pal/TmB/pal.bmp"), GreyRamp())); }, ""},
        {"preview copied over a cache bitmap", Failure::DiskFull,
         [](Session& s) {
             fs::create_directories(s.folder.path() / "pal/TmB");
             s.put("pal/TmB/temp.bmp", s.bitmap());
             s.put("pal/TmB/3.bmp", "older cache");
         },
         [](Session& s) {
             EXPECT_FALSE(waterfall::CopyFileReplacing(s.folder.file("pal/TmB/temp.bmp"), s.folder.file("pal/TmB/3.bmp")));
         }, ""},
        {"row bitmap", Failure::ReadOnlyFolder, [](Session& s) { s.put("BMPtemp.bmp", "older bitmap"); },
         writeRowBitmap, ""},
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
            const auto folders = [&](fs::perms p) {
                for (const auto& e : fs::recursive_directory_iterator(s.folder.path()))
                    if (e.is_directory()) fs::permissions(e.path(), p);
                fs::permissions(s.folder.path(), p);
            };
            if (readOnly) folders(fs::perms::owner_read | fs::perms::owner_exec);
            else full.emplace(300);
            r.command(s);
            folders(fs::perms::owner_all);
        }
        EXPECT_EQ(s.disk(), was);
        EXPECT_EQ(cs().ds.TempFile.empty(), !wasLoaded);   // a failed load leaves no data set
        if (*r.message) {
            ASSERT_EQ(s.ui.ui->messages.size(), 1u);
            EXPECT_EQ(s.ui.ui->messages[0].text, r.message);
            EXPECT_EQ(s.ui.ui->messages[0].icon, r.icon);
        } else {
            EXPECT_TRUE(s.ui.ui->messages.empty());
        }
        EXPECT_FALSE(platform::progressWindow().isLoaded());
        EXPECT_FALSE(exportWindow().isLoaded());
        EXPECT_EQ(cs().ws.ReaderBusy, kFalse);
    }
}
