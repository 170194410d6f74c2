// A read builds its data set beside the one on show and only a whole, valid one replaces it,
// through the data part of File > Import, File > Open Tolmarquesta File and the re-import: files
// that are no data (a fifo, a device), unreadable or gone are refused with a message; a re-import
// whose source is gone, or that cannot write its work file, or that is killed, leaves the data set
// on show whole. And what a read tells of its data set: the samples of each trace read from the
// file ahead of the zero padding, a full scale that no value read as 0 enters, a full scale that
// no file can have.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/NumText.h"
#include "core/Settings.h"
#include "import/DataSetState.h"
#include "import/OwnFile.h"
#include "import/ReadWAV.h"
#include "import/ReaderToolkit.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "support/ChildProcess.h"
#include "support/DztFixture.h"
#include "support/ReadFloats.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "RadarFixtures.h"
#include "ReaderFixtures.h"
#include "SeismicFixture.h"

using namespace tq;
using namespace tq::import;

namespace {

struct ReadBesideShown : ::testing::Test {
    test::TempFolder tf;
    test::UiScope ui;
    ReadBesideShown() { platform::setRegistryFile(tf.file("registry.ini")); }
    ~ReadBesideShown() override {
        platform::setRegistryFile("");
        ImportProgress::yieldEveryTrace = false;
    }

    LoadResult importFile(const std::string& name) { return ImportDataFile(tf.file(name), name, 1); }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& s : ui.ui->messages) m.push_back(s.text);
        return m;
    }
    // A GSSI line of 10 scans on show: its work file's bytes.
    std::string gssiOnShow() {
        test::DztSpec spec;
        spec.scans = 10;
        test::writeFile(tf.file("line.dzt"), test::makeDzt(spec));
        EXPECT_EQ(importFile("line.dzt"), LoadResult::Loaded);
        return test::readFile(tf.file("temp.sp"));
    }
};

std::string csvOf(int samples) {
    std::string s = "Time,Volt\n";
    for (int i = 0; i < samples + 1; ++i) s += NumText(i / 1000.0) + "," + NumText(std::sin(i * 0.1)) + "\n";
    return s;
}

std::string datList(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += NumText((i % 50) * 0.25 - 6.0) + "\r\n";
    return s;
}

std::vector<unsigned char> wavOf(int frames) {
    test::WavSpec w;
    for (int i = 0; i < frames; ++i) test::appendLE16(w.data, static_cast<uint16_t>(i * 100));
    return test::wavBytes(w);
}

} // namespace

// Every reader whose traces can end in zero padding says how many samples of each trace came
// from the file; a trace read whole, or one cut to its length, says 0.
TEST_F(ReadBesideShown, SamplesReadCountsWhatCameFromTheFileAheadOfThePadding) {
    struct Case {
        const char* what;
        std::function<void()> write;   // the files, in the program folder
        const char* name;              // the data file chosen
        bool pad;
        int16_t step;                  // the down-sampling step in force (re-import only)
        int32_t N, read;
    };
    const Case cases[] = {
        {"sheet padded", [&] { test::writeBytes(tf.file("s.SHT"), test::sheetBytes({})); }, "s.SHT", true, 1, 4096, 2500},
        {"sheet cut", [&] { test::writeBytes(tf.file("s.SHT"), test::sheetBytes({})); }, "s.SHT", false, 1, 2048, 0},
        {"CSV padded", [&] { test::writeText(tf.file("t.csv"), csvOf(300)); }, "t.csv", true, 1, 512, 300},
        {"CSV cut", [&] { test::writeText(tf.file("t.csv"), csvOf(300)); }, "t.csv", false, 1, 256, 0},
        {"DAT padded", [&] { test::writeText(tf.file("r.hdr"), "700\r\n0.001\r\n"); test::writeText(tf.file("r.dat"), datList(700)); },
         "r.dat", true, 1, 1024, 700},
        {"DAT padded, step 3", [&] { test::writeText(tf.file("r.hdr"), "700\r\n0.001\r\n"); test::writeText(tf.file("r.dat"), datList(700)); },
         "r.dat", true, 3, 256, 233},
        {"DAT cut", [&] { test::writeText(tf.file("r.hdr"), "700\r\n0.001\r\n"); test::writeText(tf.file("r.dat"), datList(700)); },
         "r.dat", false, 1, 512, 0},
        {"MALA padded", [&] { test::writeBytes(tf.file("m.rd3"), test::int16Traces(4, 300)); test::writeBytes(tf.file("m.rad"), "SAMPLES:300\r\nTIMEWINDOW:60\r\n"); },
         "m.rd3", true, 1, 512, 300},
        {"MALA cut", [&] { test::writeBytes(tf.file("m.rd3"), test::int16Traces(4, 300)); test::writeBytes(tf.file("m.rad"), "SAMPLES:300\r\nTIMEWINDOW:60\r\n"); },
         "m.rd3", false, 1, 256, 0},
        {"SEG-Y padded", [&] { test::segy(true, 5, 6, 250, 3, 4).save(tf.file("g.sgy")); }, "g.sgy", true, 1, 8, 6},
        {"WAVE of one short trace", [&] { test::writeBytes(tf.file("w.wav"), wavOf(100)); }, "w.wav", true, 1, 128, 100},
        {"WAVE of whole traces", [&] { test::writeBytes(tf.file("w.wav"), wavOf(4096)); }, "w.wav", true, 1, 1024, 0},
        {"GSSI", [&] { test::writeFile(tf.file("l.dzt"), test::makeDzt({})); }, "l.dzt", true, 1, 512, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ui->messages.clear();
        c.write();
        cs().ds.PadZero = c.pad ? kTrue : kFalse;
        cs().ds.Sp_Samples = 1024;
        if (c.step == 1) {
            ASSERT_EQ(importFile(c.name), LoadResult::Loaded) << (messages().empty() ? "" : messages()[0]);
        } else {
            // A step other than 1 is read by the re-import, with the settings saved.
            ASSERT_EQ(importFile(c.name), LoadResult::Loaded);
            cs().st.NewDS = c.step;
            cs().ws.SettingsUnsaved = true;   // the re-import keeps the settings in use
            ASSERT_EQ(ReImportDataFile(), LoadResult::Loaded);
            cs().ws.SettingsUnsaved = false;
        }
        EXPECT_EQ(cs().ds.Sp_Samples, c.N);
        EXPECT_EQ(cs().ds.SamplesRead, c.read);
        EXPECT_EQ(ReadSamplesOf(cs().ds, c.N), c.read == 0 ? c.N : c.read);
    }

    // The own data file has no such count: its traces are read whole.
    cs().ds.PadZero = kTrue;
    test::writeText(tf.file("t.csv"), csvOf(300));
    ASSERT_EQ(importFile("t.csv"), LoadResult::Loaded);
    cs().ds.CurTempFile = cs().ds.TempFile;
    ASSERT_TRUE(WriteDataFile(tf.file("t.tmq")));
    ASSERT_EQ(OpenOwnDataFile(tf.file("t.tmq"), "t.tmq"), LoadResult::Loaded);
    EXPECT_EQ(cs().ds.SamplesRead, 0);
}

// A sample list's value beyond any measured one is read as 0 and plays no part in the full
// scale; the full scale is that of the values read.
TEST_F(ReadBesideShown, AValueReadAsZeroPlaysNoPartInTheFullScale) {
    test::writeText(tf.file("r.hdr"), "4\r\n0.001\r\n");
    test::writeText(tf.file("r.dat"), "1\r\n2.5\r\n1E+31\r\n-3\r\n");
    cs().ds.PadZero = kTrue;
    ASSERT_EQ(importFile("r.dat"), LoadResult::Loaded);
    EXPECT_EQ(test::readFloats(tf.file("temp.sp")), (std::vector<float>{1, 2.5f, 0, -3, 0}));
    EXPECT_EQ(cs().ds.FullScale, 3.0f);
    EXPECT_EQ(cs().ds.Reference, 3.0f);
    EXPECT_EQ(cs().ds.NonFiniteSamples, 1);
}

// A full scale that makes every level absurd is a damaged header; the smallest normal single
// and a stored 0 (read as 1) are not.
TEST_F(ReadBesideShown, AFullScaleNoFileCanHaveIsADamagedHeader) {
    auto own = [&](float fullScale) {
        OwnFileHeader h;
        h.N = 8;
        h.T = 1;
        h.bitsPerWord = 16;
        h.sampleRate = 1000.0;
        h.fullScale = fullScale;
        std::string b = OwnFileHeaderBytes(h);
        for (int i = 0; i < 8; ++i) b.append(4, '\0');
        test::writeText(tf.file("o.tmq"), b);
        return OpenOwnDataFile(tf.file("o.tmq"), "o.tmq");
    };
    for (float bad : {1e-42f, 1e-39f, -1.0f, 1e31f, INFINITY, NAN}) {
        ui.ui->messages.clear();
        EXPECT_EQ(own(bad), LoadResult::Refused) << bad;
        EXPECT_EQ(messages(), std::vector<std::string>{"File corrupted!"}) << bad;
    }
    for (float good : {1.2e-38f, 1e-6f, 0.0f, 32767.0f, 1e30f}) {
        ui.ui->messages.clear();
        EXPECT_EQ(own(good), LoadResult::Loaded) << good;
        EXPECT_EQ(cs().ds.FullScale, good == 0.0f ? 1.0f : good);
    }
    EXPECT_FALSE(PossibleFullScale(std::numeric_limits<float>::denorm_min()));
    EXPECT_TRUE(PossibleFullScale(std::numeric_limits<float>::min()));
}

// A WAVE shorter than the shortest FFT length the Options offer: one padded trace of 128 when it
// holds at least half of it, refused with a message that says so otherwise; no read leaves a
// shorter trace length, and the data set on show stays.
TEST_F(ReadBesideShown, AWaveTooShortForTheShortestFftLengthIsRefusedAndSaysSo) {
    const std::string work = gssiOnShow();
    test::writeBytes(tf.file("tiny.wav"), wavOf(5));
    EXPECT_EQ(importFile("tiny.wav"), LoadResult::Refused);
    EXPECT_EQ(messages(), std::vector<std::string>{kWavTooShort});
    EXPECT_EQ(cs().ds.Sp_Samples, 512);
    EXPECT_EQ(cs().ds.IsDzt, kTrue);
    EXPECT_EQ(test::readFile(tf.file("temp.sp")), work);

    for (int frames : {65, 64}) {   // half of 128 loads
        test::writeBytes(tf.file("short.wav"), wavOf(frames));
        ASSERT_EQ(importFile("short.wav"), LoadResult::Loaded) << frames;
        EXPECT_EQ(cs().ds.Sp_Samples, 128);
        EXPECT_EQ(cs().ds.SamplesRead, frames);
        EXPECT_EQ(cs().ds.NoTraces, 1);
    }
    test::writeBytes(tf.file("short.wav"), wavOf(63));
    ui.ui->messages.clear();
    EXPECT_EQ(importFile("short.wav"), LoadResult::Refused);
    EXPECT_EQ(messages(), std::vector<std::string>{kWavTooShort});
    EXPECT_EQ(cs().ds.SamplesRead, 64);
}

// Files that are no data, or that cannot be read, are refused with a message that names them,
// before any reader opens them (a fifo would block the read); the data set on show stays.
TEST_F(ReadBesideShown, FilesThatAreNoDataOrUnreadableAreRefusedWithAMessage) {
    const std::string work = gssiOnShow();
    const std::string fifo = tf.file("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", tf.file("zero.csv"));
    struct Case { const char* name; std::string message; };
    const std::vector<Case> cases = {
        {"pipe.csv", "This is not a file that can be read:\n" + fifo},
        {"zero.csv", "This is not a file that can be read:\n" + tf.file("zero.csv")},
        {"gone.dzt", "The file cannot be found:\n" + tf.file("gone.dzt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ui->messages.clear();
        EXPECT_EQ(importFile(c.name), LoadResult::Refused);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(cs().ds.FileTitle, "line.dzt");
        EXPECT_EQ(test::readFile(tf.file("temp.sp")), work);
    }

    // A file without read permission, read where permissions bind (also under the superuser).
    test::writeFile(tf.file("locked.dzt"), test::makeDzt({}));
    ::chmod(tf.file("locked.dzt").c_str(), 0);
    ui.ui->messages.clear();
    const test::ChildEnd end = test::RunInChild([&] {
        if (!test::PermissionsBind()) return std::string("no permissions");
        const LoadResult got = importFile("locked.dzt");
        return std::string(got == LoadResult::Refused ? "refused" : "read") + "|" +
               (messages().empty() ? "" : messages()[0]) + "|" +
               (test::readFile(tf.file("temp.sp")) == work ? "whole" : "changed");
    });
    ASSERT_TRUE(end.exited);
    if (end.report == "no permissions") GTEST_SKIP() << "permissions do not bind here";
    EXPECT_EQ(end.report, "refused|The file cannot be read (no permission):\n" + tf.file("locked.dzt") + "|whole");
}

// A re-import whose source is gone or damaged, or whose work file the program folder cannot
// take, leaves the data set on show whole: its work file, description and step.
TEST_F(ReadBesideShown, AReImportThatCannotReadLeavesTheDataSetOnShowWhole) {
    struct Case {
        const char* what;
        std::function<bool()> spoil;   // false: the case cannot be made here
        std::string message;
    };
    const Case cases[] = {
        {"source gone", [&] { return std::filesystem::remove(tf.file("line.dzt")); },
         "The file cannot be found:\n" + tf.file("line.dzt")},
        {"source damaged", [&] {
             test::DztSpec none;
             none.samples = 0;
             test::writeFile(tf.file("line.dzt"), test::makeDzt(none));
             return true;
         },
         "File corrupted!\nIts header gives 0 samples a scan."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string work = gssiOnShow();
        const DataSet shown = cs().ds;
        ui.ui->messages.clear();
        if (!c.spoil()) continue;
        // The re-import the Options ask for at a new step: the step goes with the request only.
        Settings picked = cs().st;
        picked.NewDS = 3;
        NewDataSet again = ReadDataFileAgain(ReImportRequestOf(picked, cs().ds.DS_Mode));
        EXPECT_NE(CommitDataSet(again), LoadResult::Loaded);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(test::readFile(tf.file("temp.sp")), work);
        EXPECT_EQ(cs().ds.TempFile, shown.TempFile);
        EXPECT_EQ(cs().ds.NoTraces, shown.NoTraces);
        EXPECT_EQ(cs().ds.Sp_Samples, shown.Sp_Samples);
        EXPECT_EQ(cs().st.NewDS, 1);   // the step the data set on show was read with
        // Nothing but the work file and the sources in the folder: no part of a new work file
        // (once the old work files that earlier imports replaced are removed).
        platform::WaitForRemovals();
        for (const auto& e : std::filesystem::directory_iterator(tf.path()))
            EXPECT_FALSE(platform::IsLeftoverTemporary(e.path().filename().string())) << e.path();
    }

    // A program folder that takes no new work file, where permissions bind (also under the
    // superuser).
    const std::string work = gssiOnShow();
    ::chmod(tf.path().c_str(), 0555);
    const test::ChildEnd end = test::RunInChild([&] {
        if (!test::PermissionsBind()) return std::string("no permissions");
        ui.ui->messages.clear();
        cs().ws.SettingsUnsaved = true;
        const LoadResult got = ReImportDataFile();
        return std::string(got == LoadResult::WriteFailed ? "not written" : "other") + "|" +
               (messages().empty() ? "" : messages()[0]) + "|" +
               (test::readFile(tf.file("temp.sp")) == work && cs().ds.NoTraces == 10 ? "whole" : "changed");
    });
    ::chmod(tf.path().c_str(), 0755);
    ASSERT_TRUE(end.exited);
    if (end.report == "no permissions") GTEST_SKIP() << "permissions do not bind here";
    EXPECT_EQ(end.report, "not written|" + platform::CannotWriteText(tf.file("temp.sp"), EACCES) + "|whole");
}

// A re-import killed in the middle of its read: the work file on show is whole, byte for byte,
// and no part of the new one is left.
TEST_F(ReadBesideShown, AKillDuringAReImportLeavesTheOldDataSetWhole) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "files without a name" : "named temporary files");
        const std::string work = gssiOnShow();
        {
            test::KillableChild child([&](const std::function<void()>& ready) {
                platform::UseUnnamedFiles(unnamed);
                ImportProgress::yieldEveryTrace = true;
                ui.ui->onDoEvents = [&](int n) { if (n == 4) ready(); };
                ReImportDataFile();
            });
            ASSERT_TRUE(child.atReady());
            child.kill();
        }
        EXPECT_EQ(test::readFile(tf.file("temp.sp")), work);
        // A named temporary file of the killed read is what the start-up's clean-up removes.
        platform::RemoveLeftoverTemporaries(tf.path().string());
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tf.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"line.dzt", "temp.sp"}));
    }
}

// A WAVE is cut into the length chosen in the Options, whatever the read before it left on show:
// a short WAVE padded to 128, a radar file of 64 samples a trace, a SEG-2 file whose 70,000
// samples a trace are refused (padded, longer than the longest FFT length) or cut to 65536.
TEST_F(ReadBesideShown, AWaveIsCutIntoTheLengthChosenWhateverTheReadBeforeLeft) {
    struct Case {
        const char* what;
        std::function<LoadResult()> before;
        LoadResult got;
        int32_t lengthOnShow;   // the trace length the read before left on show
        std::string message;
    };
    auto seg2Of = [&](uint32_t samples, bool pad) {
        cs().ds.PadZero = pad ? kTrue : kFalse;
        test::Seg2 g;
        g.T = 1;
        g.S = samples;
        g.make().save(tf.file("long.sg2"));
        const LoadResult got = importFile("long.sg2");
        cs().ds.PadZero = kTrue;
        return got;
    };
    const Case cases[] = {
        {"a short WAVE", [&] { test::writeBytes(tf.file("s.wav"), wavOf(100)); return importFile("s.wav"); },
         LoadResult::Loaded, 128, ""},
        {"a radar file of 64 samples a trace", [&] {
             test::DztSpec spec;
             spec.samples = 64;
             test::writeFile(tf.file("r.dzt"), test::makeDzt(spec));
             return importFile("r.dzt");
         },
         LoadResult::Loaded, 64, ""},
        {"a SEG-2 trace of 70,000 samples, padded", [&] { return seg2Of(70000, true); }, LoadResult::Refused, 128,
         "Too many samples/trace!\nA trace of this file holds 70000 samples; the longest FFT length is 65536 "
         "samples. With Power of two set to Truncate (Options, General) its first 65536 samples are read."},
        {"a SEG-2 trace of 70,000 samples, cut", [&] { return seg2Of(70000, false); }, LoadResult::Loaded, 65536, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ui->messages.clear();
        cs().st.Sp_Samples = 1024;
        // Something of another length on show first, for the refused read to leave as it is.
        test::writeBytes(tf.file("first.wav"), wavOf(100));
        ASSERT_EQ(importFile("first.wav"), LoadResult::Loaded);
        ui.ui->messages.clear();
        EXPECT_EQ(c.before(), c.got);
        EXPECT_EQ(messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(cs().ds.Sp_Samples, c.lengthOnShow);

        // Two seconds of a 1 kHz tone at 8 kHz: 16 traces of the 1024 samples chosen.
        test::WavSpec tone;
        tone.rate = 8000;
        for (int i = 0; i < 16000; ++i)
            test::appendLE16(tone.data, static_cast<uint16_t>(static_cast<int16_t>(10000 * std::sin(2 * M_PI * i / 8.0))));
        test::writeBytes(tf.file("tone.wav"), test::wavBytes(tone));
        ASSERT_EQ(importFile("tone.wav"), LoadResult::Loaded);
        EXPECT_EQ(cs().ds.Sp_Samples, 1024);
        EXPECT_EQ(cs().ds.NoTraces, 16);
        EXPECT_EQ(cs().st.Sp_Samples, 1024);   // no read changes the length chosen
    }
}

// Each refusal names its cause and what is read: a re-import whose source became a folder, a
// companion header that is missing or cannot be read, a sample-list header whose interval gives
// no rate, a WAVE re-import of a damaged file, a table in a layout not read; the data set on
// show stays. SEG-2 files are read under their long ending and under .dat when their content is
// SEG-2.
TEST_F(ReadBesideShown, EachRefusalNamesItsCauseAndWhatIsRead) {
    const std::string csvLayout =
        ".\nA .csv table is read as one header row, then rows of a time and a value (t,v) or of several such pairs "
        "(t,v,t,v,...), each time and value a plain decimal number (a point before the decimals) and the times "
        "rising. Tables with more header rows, settings beside the samples or a value column first are not read.";
    auto reImportOf = [&](const char* name, std::function<void()> spoil) {
        return [this, name, spoil] {
            test::writeBytes(tf.file(name), wavOf(4096));
            EXPECT_EQ(importFile(name), LoadResult::Loaded);
            ui.ui->messages.clear();
            spoil();
            cs().ws.SettingsUnsaved = true;
            const LoadResult got = ReImportDataFile();
            cs().ws.SettingsUnsaved = false;
            return got;
        };
    };
    auto datWith = [&](const std::string& header) {
        return [this, header] {
            test::writeText(tf.file("r.dat"), datList(100));
            test::writeText(tf.file("r.hdr"), header);
            return importFile("r.dat");
        };
    };
    struct Case {
        const char* what;
        std::function<LoadResult()> read;
        std::string message;
    };
    const Case cases[] = {
        {"re-import of a source that became a folder", reImportOf("w.wav", [&] {
             std::filesystem::remove(tf.file("w.wav"));
             std::filesystem::create_directory(tf.file("w.wav"));
         }),
         "This is a folder, not a data file:\n" + tf.file("w.wav")},
        {"WAVE re-import of a file without its RIFF mark", reImportOf("v.wav", [&] { test::writeText(tf.file("v.wav"), "not a wave"); }),
         "File corrupted!\nThis file ends after 10 bytes, before the RIFF and WAVE marks a WAVE file begins with."},
        {"WAVE re-import of a source replaced by a CSV table",
         reImportOf("c.wav", [&] { test::writeText(tf.file("c.wav"), csvOf(300)); }),
         "File corrupted!\nThis file does not begin with the RIFF and WAVE marks of a WAVE file."},
        {"WAVE re-import of a source replaced by a GSSI line",
         reImportOf("g.wav", [&] { test::writeFile(tf.file("g.wav"), test::makeDzt({})); }),
         "File corrupted!\nThis file does not begin with the RIFF and WAVE marks of a WAVE file."},
        {"WAVE re-import of a source cut to 30 bytes", reImportOf("s.wav", [&] { std::filesystem::resize_file(tf.file("s.wav"), 30); }),
         "File corrupted!\nThis file is shorter than its header says: its header counts 8236 bytes, the file ends after "
         "30 bytes, inside its format chunk."},
        {"sample list without its header", [&] {
             test::writeText(tf.file("n.dat"), datList(100));
             return importFile("n.dat");
         },
         "Header Not Found!\nThe header file must lie beside the data file, under the same name:\n" + tf.file("n.hdr")},
        {"sample-list header that is a folder", [&] {
             test::writeText(tf.file("d.dat"), datList(100));
             std::filesystem::create_directory(tf.file("d.hdr"));
             return importFile("d.dat");
         },
         "The header cannot be read: it is a folder:\n" + tf.file("d.hdr")},
        {"sample-list interval 0", datWith("100\r\n0\r\n"),
         "Header Not Usable!\nLine 2 of the header (\"0\") must give the time between samples in seconds, a number "
         "above 0 such as 0.001:\n" + tf.file("r.hdr")},
        {"sample-list interval NaN", datWith("100\r\nNaN\r\n"),
         "Header Not Usable!\nLine 2 of the header (\"NaN\") must give the time between samples in seconds, a number "
         "above 0 such as 0.001:\n" + tf.file("r.hdr")},
        {"sample list shorter than its header", datWith("500\r\n0.001\r\n"),
         "File corrupted!\nThis file is shorter than its header says: its header counts 500 samples, the list ends "
         "after 100 lines."},
        {"sample list of a value that is not a number", [&] {
             test::writeText(tf.file("t.dat"), "1\r\n2\r\nTime,Volt\r\n4\r\n");
             test::writeText(tf.file("t.hdr"), "4\r\n0.001\r\n");
             return importFile("t.dat");
         },
         "File corrupted!\nLine 3 of the list (\"Time,Volt\") is not a number."},
        {"sample-list count not a number", datWith("many\r\n0.001\r\n"),
         "Header Not Usable!\nLine 1 of the header (\"many\") must give the number of samples, a whole number of at "
         "least 1:\n" + tf.file("r.hdr")},
        {"MALA file without its header", [&] {
             test::writeBytes(tf.file("m.rd3"), test::int16Traces(4, 300));
             return importFile("m.rd3");
         },
         "Header Not Found!\nThe header file must lie beside the data file, under the same name:\n" + tf.file("m.rad")},
        {"scope export with settings beside the samples", [&] {
             std::string t = "Record Length,2500,,-0.001,0.02\nSample Interval,4e-07,,-0.0009996,0.04\n"
                             "Trigger Point,0,,-0.0009992,0.02\nSource,CH1,,-0.0009988,0.04\n";
             for (int i = 0; i < 20; ++i) t += ",,," + NumText(-0.0009984 + i * 4e-7) + ",0.02\n";
             test::writeText(tf.file("scope.csv"), t);
             return importFile("scope.csv");
         },
         "This table is not in a layout Tolmarquesta reads: a value that is not a number" + csvLayout},
        {"table of values without times", [&] {
             test::writeText(tf.file("v.csv"), "Volt\n0.1\n0.2\n0.3\n0.4\n0.5\n0.6\n0.7\n");
             return importFile("v.csv");
         },
         "This table is not in a layout Tolmarquesta reads: rows without a value" + csvLayout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string work = gssiOnShow();
        ui.ui->messages.clear();
        const bool reImport = std::string(c.what).find("re-import") != std::string::npos;
        EXPECT_NE(c.read(), LoadResult::Loaded);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        // The data set on show stays: the GSSI line, or the WAVE whose re-import was refused.
        EXPECT_EQ(cs().ds.IsWav, reImport ? kTrue : kFalse);
        if (!reImport) {
            EXPECT_EQ(test::readFile(tf.file("temp.sp")), work);
        }
    }

    // SEG-2 under its long ending, and under .dat when the content says so.
    for (const char* name : {"s.seg2", "s.SEG2", "s.dat"}) {
        SCOPED_TRACE(name);
        ui.ui->messages.clear();
        test::Seg2 g;
        g.make().save(tf.file(name));
        EXPECT_EQ(importFile(name), LoadResult::Loaded);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(cs().ds.IsSg2, kTrue);
        EXPECT_EQ(cs().ds.IsDat, kFalse);
    }
}

// A stereo data set takes both work files or neither: when the right one cannot take its name
// after the left one did, the data set on show keeps both of its files, byte for byte.
TEST_F(ReadBesideShown, AStereoCommitThatFailsHalfWayLeavesTheDataSetOnShowWhole) {
    std::filesystem::create_directory(tf.file("right"));
    auto stereoRead = [&](int frames, int step) {
        test::WavSpec w;
        w.channels = 2;
        for (int i = 0; i < 2 * frames; ++i) test::appendLE16(w.data, static_cast<uint16_t>(i * step));
        test::writeBytes(tf.file("st.wav"), test::wavBytes(w));
        ReadInput in;
        in.path = in.fileName = in.importPath = tf.file("st.wav");
        in.fileTitle = "st.wav";
        in.options = ReadOptionsNow();
        in.workFiles[0] = tf.file("temp.sp");
        in.workFiles[1] = tf.file("temp_l.sp");
        in.workFiles[2] = tf.file("right/temp_r.sp");
        return Read(ReadWAV, in);
    };
    NewDataSet first = stereoRead(4096, 3);
    ASSERT_EQ(first.result, LoadResult::Loaded);
    ASSERT_EQ(CommitDataSet(first), LoadResult::Loaded);
    const std::string left = test::readFile(tf.file("temp_l.sp"));
    const std::string right = test::readFile(tf.file("right/temp_r.sp"));
    const DataSet shown = cs().ds;
    ASSERT_EQ(shown.NoTraces, 4);

    NewDataSet second = stereoRead(2048, 7);
    ASSERT_EQ(second.result, LoadResult::Loaded);
    // The right file's folder goes away before the commit (and comes back after it).
    std::filesystem::rename(tf.file("right"), tf.file("right-away"));
    ui.ui->messages.clear();
    EXPECT_EQ(CommitDataSet(second), LoadResult::WriteFailed);
    std::filesystem::rename(tf.file("right-away"), tf.file("right"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Cannot write file!\n" + tf.file("right/temp_r.sp"), 0), 0u);
    EXPECT_EQ(test::readFile(tf.file("temp_l.sp")), left);
    EXPECT_EQ(test::readFile(tf.file("right/temp_r.sp")), right);
    EXPECT_EQ(cs().ds.TempFile, shown.TempFile);
    EXPECT_EQ(cs().ds.NoTraces, 4);
    EXPECT_EQ(cs().ds.NoChannels, 2);
    platform::WaitForRemovals();
    for (const auto& e : std::filesystem::directory_iterator(tf.path()))
        EXPECT_FALSE(platform::IsLeftoverTemporary(e.path().filename().string())) << e.path();
}

// The re-import reads the settings SP.ini holds into a value of its own: a re-import that gives
// no data set leaves every setting in use as it was (the O-scope still windowed, the length,
// the padding, the window function, the start-up windows), and one that gives a data set puts
// the file's settings in use with it.
TEST_F(ReadBesideShown, TheReImportPutsTheSettingsItReadWithInUseOnlyWithItsDataSet) {
    for (bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "source gone" : "source read");
        test::writeBytes(tf.file("tone.wav"), wavOf(8192));
        auto& c = cs();
        c.st.Sp_Samples = 1024;
        ASSERT_EQ(importFile("tone.wav"), LoadResult::Loaded);
        c.st.TimeWindowed = 1;
        const Settings before = c.st;
        const Flag padBefore = c.ds.PadZero;
        test::writeText(tf.file("SP.ini"), "[Gen]\nSp_Samples=512\nNewDS=2\nPadding_Int=0\nStOs=1\n"
                                           "[TimeWindow]\nTimeWindowed=1\n[FFT]\nFFT_Window=3\n");
        if (gone) std::filesystem::remove(tf.file("tone.wav"));
        ui.ui->messages.clear();
        const LoadResult got = ReImportDataFile();
        if (gone) {
            EXPECT_EQ(got, LoadResult::Refused);
            EXPECT_EQ(c.st.TimeWindowed, 1);
            EXPECT_EQ(c.st.Sp_Samples, 1024);
            EXPECT_EQ(c.st.Padding_Int, before.Padding_Int);
            EXPECT_EQ(c.st.FFT_Window, before.FFT_Window);
            EXPECT_EQ(c.st.StOs, before.StOs);
            EXPECT_EQ(c.st.NewDS, 1);
            EXPECT_EQ(c.ds.PadZero, padBefore);
            EXPECT_EQ(c.ds.Sp_Samples, 1024);
            EXPECT_EQ(c.ds.NoTraces, 8);
        } else {
            EXPECT_EQ(got, LoadResult::Loaded);
            EXPECT_EQ(c.st.TimeWindowed, 0);
            EXPECT_EQ(c.st.Sp_Samples, 512);
            EXPECT_EQ(c.st.Padding_Int, 0);
            EXPECT_EQ(c.st.FFT_Window, WindowFunction(3));
            EXPECT_EQ(c.st.StOs, 1);
            EXPECT_EQ(c.st.NewDS, 2);
            EXPECT_EQ(c.ds.ReadDS, 2);
            EXPECT_EQ(c.ds.PadZero, kFalse);
            EXPECT_EQ(c.ds.Sp_Samples, 512);
            EXPECT_EQ(c.ds.NoTraces, 8);
        }
        std::filesystem::remove(tf.file("SP.ini"));
    }
}
