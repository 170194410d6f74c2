// Every file the program writes, failing part-way or killed part-way: what the user sees and what
// is left on disk. The tables live with the references, the lowest layer that sees every writer
// (the readers' work files, the own file and the export, the settings, the references, the
// pictures, the palettes and the waterfalls' bitmaps). Each fault is made in a child process, as
// it would strike the program: a file-size limit, a folder that is not writable even for the
// superuser, a kill -9.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>

#include "core/CommonSettings.h"
#include "platform/AtomicFile.h"
#include "platform/PictureFile.h"
#include "platform/Printers.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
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
#include "support/ChildProcess.h"
#include "support/DztFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "views/waterfall/PaletteBitmaps.h"

using namespace tq;
using namespace tq::import;
using tq::refs::RefKind;
using tq::import::GreyRamp;
namespace fs = std::filesystem;

namespace {

enum class Fault { SizeLimit, ReadOnlyFolder, TargetIsFolder };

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
    // program folder: a work file that cannot be written leaves the data set on show as it was.
    // True when the file was loaded.
    bool import(const std::string& name) { return ImportDataFile(folder.file(name), name, 1) == LoadResult::Loaded; }
    bool openOwn(const std::string& name) { return OpenOwnDataFile(folder.file(name), name) == LoadResult::Loaded; }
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
            kind == RefKind::Spectrum ? import::PnsBytes({.maxFreq = 22050.0f, .fullScale = 100, .binWidth = 43.06640625f,
                                                        .bins = 512, .window = 1}, c.sp.SpMag, 1024)
            : kind == RefKind::Oscope ? import::PnoBytes({.samples = 1024, .fullScale = 100.0f, .timeSpan = 0.02},
                                                       c.sp.TimeData, 1024)
                                      : import::PnpBytes({}, {.maxFreq = 22050.0f, .count = 512, .binWidth = 43.06640625f},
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


// What a writer's caller shows for a failure that the writer returns rather than says.
void say(const std::string& text) { platform::MsgBox(text, "caller", platform::MsgIcon::Critical); }

// The state a child hands back: the writer's own verdict, the data set, the busy signs and the
// messages shown, one to a line ('\n' and '\\' escaped).
std::string escaped(const std::string& s) {
    std::string e;
    for (char c : s) e += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return e;
}

struct Outcome {
    bool wrote = true, loaded = false, windowLoaded = true, busy = true;
    std::vector<std::string> messages;
};

std::string report(bool wrote, const Session& s) {
    std::string r = std::string(wrote ? "1" : "0") + (cs().ds.TempFile.empty() ? "0" : "1") +
                    (platform::progressWindow().isLoaded() || exportWindow().isLoaded() ? "1" : "0") +
                    (cs().ws.ReaderBusy == kTrue ? "1" : "0") + "\n";
    for (const auto& m : s.ui.ui->messages) r += escaped(m.text) + "\n";
    return r;
}

Outcome outcome(const std::string& r) {
    Outcome o;
    if (r.size() < 5) return o;
    o.wrote = r[0] == '1';
    o.loaded = r[1] == '1';
    o.windowLoaded = r[2] == '1';
    o.busy = r[3] == '1';
    std::string line;
    for (size_t i = 5; i < r.size(); ++i) {
        if (r[i] == '\n') {
            o.messages.push_back(line);
            line.clear();
        } else if (r[i] == '\\' && i + 1 < r.size()) {
            line += r[++i] == 'n' ? '\n' : r[i];
        } else {
            line += r[i];
        }
    }
    return o;
}

void setFolders(const fs::path& root, fs::perms p) {
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_directory()) fs::permissions(e.path(), p);
    fs::permissions(root, p);
}

enum class Told { Write, Settings, Nothing };

struct Writer {
    const char* what;
    const char* target;                       // the file written, below the program folder
    std::function<void(Session&)> before;     // files already there, the state the command needs
    std::function<bool(Session&)> command;    // true when the writer says it wrote
    Told told = Told::Write;
    bool overLoadedSet = false;               // a data set is loaded: a folder at the target would end it
};

std::vector<Writer> writers() {
    const auto imported = [](const char* name) { return [name](Session& s) { return s.import(name); }; };
    const auto settings = [](SettingsWrite (*save)()) {
        return [save](Session&) {
            const SettingsWrite w = save();
            if (!w.ok()) say(SettingsNotSavedText(w));
            return w.ok();
        };
    };
    const auto shipped = [](Session& s) { s.put("SP.ini", shippedSettings()); };
    return {
        // The work file of an import: the source stays, no work file is left, nothing is
        // loaded, and the work file (not the source) is named.
        {"GSSI import", "temp.sp", [](Session& s) { s.put("line.dzt", dztSource()); }, imported("line.dzt")},
        {"WAVE import", "temp.sp", [](Session& s) { s.put("tone.wav", wavSource()); }, imported("tone.wav")},
        {"CSV import", "temp.sp", [](Session& s) { s.put("scope.csv", csvSource()); }, imported("scope.csv")},
        {"SEG-Y import", "temp.sp", [](Session& s) { s.put("shot.sgy", segySource()); }, imported("shot.sgy")},
        {"SEG-2 import", "temp.sp", [](Session& s) { s.put("shot.sg2", seg2Source()); }, imported("shot.sg2")},
        {"MALA import", "temp.sp",
         [](Session& s) { s.put("line.rd3", test::int16Traces(6, 300)); s.put("line.rad", "SAMPLES:300\r\nTIMEWINDOW:60\r\n"); },
         imported("line.rd3")},
        {"Sensors & Software import", "temp.sp",
         [](Session& s) {
             s.put("line.dt1", test::int16Traces(4, 100, 128));
             s.put("line.hd", "1234\r\nData Collected with GPR\r\nNUMBER OF TRACES   = 4\r\n"
                              "NUMBER OF PTS/TRC  = 100\r\nTOTAL TIME WINDOW  = 50\r\n");
         },
         imported("line.dt1")},
        {"Zond import", "temp.sp", [](Session& s) { s.put("line.dt", test::zondFile(64, 8)); }, imported("line.dt")},
        {"waveform sheet import", "temp.sp", [](Session& s) { s.put("scope.SHT", sheetSource()); }, imported("scope.SHT")},
        {"DAT import", "temp.sp",
         [](Session& s) { s.put("run.dat", datSource()); s.put("run.hdr", "512\r\n0.001\r\n"); }, imported("run.dat")},
        {"own file open", "temp.sp", [](Session& s) { s.put("set.tmq", ownSource()); },
         [](Session& s) { return s.openOwn("set.tmq"); }},
        // Over a loaded data set, which stays loaded with its work file.
        {"GSSI import over a loaded data set", "temp.sp",
         [](Session& s) { s.loadedSet(); s.put("line.dzt", dztSource()); }, imported("line.dzt"), Told::Write, true},
        {"own file open over a loaded data set", "temp.sp",
         [](Session& s) { s.loadedSet(); s.put("set.tmq", ownSource()); },
         [](Session& s) { return s.openOwn("set.tmq"); }, Told::Write, true},
        // The own file and the export written over an older file of that name.
        {"own file over an older one", "old.tmq", [](Session& s) { s.loadedSet(); s.put("old.tmq", "older own file"); },
         [](Session& s) { return WriteDataFile(s.folder.file("old.tmq")); }},
        {"export over an older one", "old.dzt", [](Session& s) { s.loadedSet(); s.put("old.dzt", "older export"); },
         [](Session& s) { return WriteDztFile(s.folder.file("old.dzt")); }},
        // The settings file: the settings in use stay, the file stays as it was.
        {"SP.ini (Options saved)", "SP.ini", shipped,
         [settings](Session& s) { cs().st.Fil = FileKind::Sg2; return settings(SaveOptions)(s); }, Told::Settings},
        {"SP.ini (reference colours)", "SP.ini", shipped,
         [settings](Session& s) { cs().st.Line1Color = "255"; return settings(SaveReferColors_toINI)(s); },
         Told::Settings},
        // The references: the working file set from the current trace or loaded from the user's
        // file, and the user's copy saved over an older one.
        {"spectrum reference (Set)", "ref/ref1.pns",
         [](Session& s) { s.currentTrace(); s.put("ref/ref1.pns", "older reference"); },
         [](Session&) { return refs::WriteSpecRef(1); }},
        {"O-scope reference (Set)", "ref/ref2.pno",
         [](Session& s) { s.currentTrace(); s.put("ref/ref2.pno", "older reference"); },
         [](Session&) { return refs::WriteOscRef(2); }},
        {"phase reference (Set)", "ref/ref1.pnp",
         [](Session& s) { s.currentTrace(); s.put("ref/ref1.pnp", "older reference"); },
         [](Session&) { return refs::WritePhRef(1); }},
        {"spectrum reference (Load)", "ref/ref1.pns",
         [](Session& s) { s.put("user.pns", s.reference(RefKind::Spectrum)); s.put("ref/ref1.pns", "older reference"); },
         [](Session& s) { refs::RefFile f; return refs::LoadCopy(RefKind::Spectrum, 1, s.folder.file("user.pns"), f); }},
        {"phase reference (Save) over an older copy", "mine.pnp",
         [](Session& s) { s.put("ref/ref1.pnp", s.reference(RefKind::Phase)); s.put("mine.pnp", "older copy"); },
         [](Session& s) { return refs::SaveCopy(RefKind::Phase, 1, s.folder.file("mine.pnp")); }},
        // A picture and a printed page: the reason the writer gives is what its command shows.
        {"picture", "plot.jpg", [](Session& s) { s.put("plot.jpg", "older picture"); },
         [](Session& s) {
             QImage img(200, 100, QImage::Format_RGB32);
             img.fill(Qt::darkGreen);
             std::string why;
             const bool ok = platform::WritePicture(s.folder.file("plot.jpg"), img, platform::PictureFormat::Jpeg, &why);
             if (!ok) say(why);
             return ok;
         }},
        {"PDF print", "page.pdf", [](Session& s) { s.put("page.pdf", "older page"); },
         [](Session& s) {
             std::string why;
             const bool ok = platform::PrintToPdfFile(s.folder.file("page.pdf"), {},
                                                      [](QPainter& p, const QRectF& r, double) { p.drawRect(r); }, &why);
             if (!ok) say(why);
             return ok;
         }},
        // A palette loaded into the palette folder.
        {"palette", "pal/user.pal",
         [](Session& s) {
             fs::create_directories(s.folder.path() / "pal");
             s.put("user.pal", s.bitmap());
             s.put("pal/user.pal", "older palette");
         },
         [](Session& s) {
             int error = 0;
             const std::string to = s.folder.file("pal/user.pal");
             const bool ok = waterfall::CopyFileReplacing(s.folder.file("user.pal"), to, &error);
             if (!ok) say(platform::CannotWriteText(to, error));
             return ok;
         }},
        // The waterfalls' bitmaps: the writers say false and keep the old file; what the user is
        // told is the waterfall window's to decide (it shows the picture made in memory).
        {"row bitmap", "BMPtemp.bmp", [](Session& s) { s.put("BMPtemp.bmp", "older bitmap"); },
         [](Session& s) {
             return waterfall::WriteRowBitmap(s.folder.file("BMPtemp.bmp"), GreyRamp(), 64, 8, std::vector<uint8_t>(512, 3));
         },
         Told::Nothing},
        {"legend", "pal/TmB/pal.bmp",
         [](Session& s) { fs::create_directories(s.folder.path() / "pal/TmB"); s.put("pal/TmB/pal.bmp", "older legend"); },
         [](Session& s) { return waterfall::RecolourLegend(s.folder.file("pal/TmB/pal.bmp"), GreyRamp()); }, Told::Nothing},
    };
}

} // namespace

TEST(WriteFaults, NothingThatExistedIsLostAndTheUserIsTold) {
    struct FaultCase {
        Fault fault;
        const char* name;
        int cause;   // the system's error number the message names
    };
    const FaultCase faults[] = {{Fault::SizeLimit, "a file-size limit of 300 bytes", EFBIG},
                                {Fault::ReadOnlyFolder, "a read-only folder", EACCES},
                                {Fault::TargetIsFolder, "a folder of the target's name", EISDIR}};
    for (const Writer& w : writers()) {
        for (const FaultCase& f : faults) {
            if (f.fault == Fault::TargetIsFolder && w.overLoadedSet) continue;
            SCOPED_TRACE(std::string(w.what) + ", " + f.name);
            Session s;
            w.before(s);
            const std::string target = s.folder.file(w.target);
            if (f.fault == Fault::TargetIsFolder) {
                fs::remove(target);
                fs::create_directories(target);
            }
            const auto was = s.disk();
            const bool wasLoaded = !cs().ds.TempFile.empty();

            const test::ChildEnd end = test::RunInChild([&] {
                platform::IgnoreFileSizeSignal();   // as the program does at start
                if (f.fault == Fault::SizeLimit && !test::LimitFileSize(300)) return std::string("no limit");
                if (f.fault == Fault::ReadOnlyFolder) {
                    if (!test::PermissionsBind()) return std::string("no permissions");
                    setFolders(s.folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
                }
                return report(w.command(s), s);
            });
            setFolders(s.folder.path(), fs::perms::owner_all);

            ASSERT_TRUE(end.exited) << "ended by signal " << end.signal;
            const Outcome o = outcome(end.report);
            ASSERT_GE(end.report.size(), 5u) << end.report;
            EXPECT_FALSE(o.wrote);
            EXPECT_EQ(s.disk(), was);                          // nothing lost, nothing left
            EXPECT_EQ(o.loaded, wasLoaded);                    // a failed load keeps what was loaded
            EXPECT_FALSE(o.windowLoaded);
            EXPECT_FALSE(o.busy);
            switch (w.told) {
            case Told::Write:
                EXPECT_EQ(o.messages, std::vector<std::string>{platform::CannotWriteText(target, f.cause)});
                break;
            case Told::Settings:
                EXPECT_EQ(o.messages, std::vector<std::string>{SettingsNotSavedText({target, f.cause})});
                break;
            case Told::Nothing: EXPECT_TRUE(o.messages.empty()); break;
            }
        }
    }
}

// kill -9 in the middle of a write: each file is the old one or the new one, nothing else is
// left; with named temporary files (a file system without files without a name) the start-up
// removes what the kill left.
TEST(WriteFaults, AKillInTheMiddleLeavesOnlyWholeFiles) {
    struct Pausing : platform::SilentProgressWindow {
        std::function<void()> atHalf;
        void setValue(int v) override {
            SilentProgressWindow::setValue(v);
            if (v == max / 2 && atHalf) atHalf();
        }
    };
    struct Row {
        const char* what;
        std::function<void(Session&)> before;
        std::function<void(Session&)> command;
        bool exporting;   // the export window shows the progress, else the import window
    };
    const Row rows[] = {
        {"own file export over an older one", [](Session& s) { s.loadedSet(); s.put("old.tmq", "older own file"); },
         [](Session& s) { WriteDataFile(s.folder.file("old.tmq")); }, true},
        {"GSSI export over an older one", [](Session& s) { s.loadedSet(); s.put("old.dzt", "older export"); },
         [](Session& s) { WriteDztFile(s.folder.file("old.dzt")); }, true},
        {"GSSI import over a loaded data set", [](Session& s) { s.loadedSet(); s.put("line.dzt", dztSource()); },
         [](Session& s) { s.import("line.dzt"); }, false},
        {"own file open over a loaded data set", [](Session& s) { s.loadedSet(); s.put("set.tmq", ownSource()); },
         [](Session& s) { s.openOwn("set.tmq"); }, false},
    };
    for (const Row& r : rows) {
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(r.what) + (unnamed ? "" : ", named temporary files"));
            Session s;
            r.before(s);
            const auto was = s.disk();
            {
                test::KillableChild child([&](const std::function<void()>& ready) {
                    platform::UseUnnamedFiles(unnamed);
                    ImportProgress::yieldEveryTrace = true;
                    auto window = std::make_unique<Pausing>();
                    window->atHalf = ready;
                    if (r.exporting) setExportWindow(std::move(window));
                    else platform::setProgressWindow(std::move(window));
                    r.command(s);
                });
                ASSERT_TRUE(child.atReady());
                child.kill();
            }
            if (!unnamed) {
                EXPECT_NE(s.disk(), was);   // the kill left a part of the new file, under its temporary name
                platform::RemoveLeftoverTemporaries(s.folder.path().string());
            }
            EXPECT_EQ(s.disk(), was);
        }
    }
}

// A settings save killed at any moment: after the next start's clean-up SP.ini holds one whole
// save or the other, and nothing else is there.
TEST(WriteFaults, AKilledSettingsSaveLeavesAWholeFile) {
    Session s;
    std::map<std::string, std::string> saves;   // SP.ini after a save with Fil SEG-2 and with CSV
    for (FileKind k : {FileKind::Sg2, FileKind::Csv}) {
        cs().st.Fil = k;
        ASSERT_TRUE(SaveOptions().ok());
        saves[std::string(k == FileKind::Sg2 ? "a" : "b")] = s.disk().at("SP.ini");
    }
    for (bool unnamed : {true, false}) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(std::to_string(round) + (unnamed ? "" : ", named temporary files"));
            {
                test::KillableChild child([&](const std::function<void()>& ready) {
                    platform::UseUnnamedFiles(unnamed);
                    bool first = true;
                    for (int i = 0;; ++i) {
                        cs().st.Fil = i % 2 ? FileKind::Csv : FileKind::Sg2;
                        SaveOptions();
                        if (first) {
                            first = false;
                            std::thread(ready).detach();   // the test kills while the saves go on
                        }
                    }
                });
                ASSERT_TRUE(child.atReady());
                std::this_thread::sleep_for(std::chrono::microseconds(150 * round));
                child.kill();
            }
            // A kill between naming the finished file and renaming it over SP.ini leaves it under
            // its temporary name, whichever the road: the start-up removes it.
            platform::RemoveLeftoverTemporaries(s.folder.path().string());
            const auto now = s.disk();
            ASSERT_EQ(now.size(), 1u);
            EXPECT_TRUE(now.at("SP.ini") == saves["a"] || now.at("SP.ini") == saves["b"]);
        }
    }
}
