// The data-file commands of the main window: each radar kind through File > Import, File >
// Open Tolmarquesta File, File > Export to .. (from the menu and the toolbar), and data sets
// that come back through both openings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/CommonSettings.h"
#include "import/ExportProgress.h"
#include "import/FileInfo.h"
#include "import/OwnFile.h"
#include "import/RadarFixtures.h"
#include "mainwin/ExportCommand.h"
#include "mainwin/ExportProgressWindow.h"
#include "platform/ProgressWindow.h"
#include "support/MainWindowSession.h"

using namespace tq;
using namespace tq::import;
using namespace tq::test;

namespace {

// Builds a radar file with its header inside it: 99 bytes of 0x01, a 4-byte field, zero padding up
// to offset 112, S as a 16-bit value at 112, zero padding up to 134, a text field, 4 more bytes,
// then T traces of S 16-bit samples; zondBytes(512, 6) is the line3.dt case.
std::string zondBytes(int S, int T) {
    std::string b(99, '\x01');
    b += std::string("\x20\x48\x15\x04", 4);
    b.resize(112, '\0');
    put16(b, 112, S);
    b.resize(134, '\0');
    b += "a.b.51.2000E-09  ";
    b += std::string("\x52\x00\x00\x00", 4);
    return b + int16Traces(T, S, 0, 4);
}

// Import tests expect one float more than samples times traces here (6 * 512 + 1), while a set
// from loadedSet holds exactly N * T.
std::vector<float> work(const MainWindowSession& s) { return readFloats(s.folder.file("temp.sp")); }

// A loaded data set of T traces of N floats, sample(t, i) giving sample i of trace t.
void loadedSet(const MainWindowSession& s, int N, int T, const std::function<float(int, int)>& sample) {
    // Writes the shared data set directly instead of running a reader, so export tests need no
    // source file.
    auto& ds = cs().ds;
    ds.Sp_Samples = N;
    ds.NoTraces = T;
    ds.SampleRate = 1e6;
    ds.FullScale = 32767;
    ds.BitsPerWord = 16;
    // Samples go trace by trace, sample i of trace t at index t * N + i, stored as raw 4-byte
    // floats.
    std::vector<float> w;
    for (int t = 0; t < T; ++t)
        for (int i = 0; i < N; ++i) w.push_back(sample(t, i));
    // TempFile and CurTempFile name the same file, so either one the export reads finds the
    // samples.
    ds.TempFile = ds.CurTempFile =
        s.put("temp.sp", std::string(reinterpret_cast<const char*>(w.data()), w.size() * 4));
}

} // namespace

TEST(DataFileCommands, ExportAndOpenFromTheMenuAndTheToolbar) {
    MainWindowSession s(false);
    // The export command reports through the window returned by exportWindow, which must be the
    // ExportProgressWindow.
    EXPECT_NE(dynamic_cast<ExportProgressWindow*>(&import::exportWindow()), nullptr);
    auto& ds = cs().ds;
    loadedSet(s, 4, 2, [](int, int) { return 0.0f; });

    s.exportTo(s.folder.file("a.tmq"));
    // 59 header bytes plus 4 samples times 2 traces times 4 bytes per float gives 91.
    EXPECT_EQ(std::filesystem::file_size(s.folder.file("a.tmq")), 59u + 32);
    s.ui.ui->chooseFile(s.folder.file("b.dzt"));
    s.w->clickTb(Button::Export);
    // 1028 header bytes plus 4 times 2 samples of 2 bytes each gives 1044.
    EXPECT_EQ(std::filesystem::file_size(s.folder.file("b.dzt")), 1028u + 16);
    // After the write the progress window must be unloaded again.
    EXPECT_FALSE(import::exportWindow().isLoaded());

    // The toolbar's Open button opens it again.
    s.ui.ui->chooseFile(s.folder.file("a.tmq"));
    // Open reads a.tmq back into the same work file name, temp.sp, that the loaded set used.
    s.w->clickTb(Button::Open);
    EXPECT_EQ(ds.IsOwnFile, kTrue);
    EXPECT_EQ(ds.TempFile, s.folder.file("temp.sp"));
    EXPECT_EQ(ds.FileTitle, "a.tmq");
    EXPECT_TRUE(s.w->menuEnabled(Menu::mnuExport));
    EXPECT_TRUE(s.ui.ui->messages.empty());
}

TEST(ExportCommand, TheNameChoosesTheWriter) {
    // The ending of the name chooses the writer; a bare name takes the type chosen in the
    // dialog; any other ending is refused with a message naming the types.
    struct Case { std::string name; int filterIndex; const char* written; const char* file; };
    // The ending is matched without regard to case, and it outranks the filter index: b.Tmq with
    // index 2 still writes tmq. A bare name takes tmq for index 1 and dzt for index 2.
    const Case cases[] = {{"a.dzt", 1, "dzt", "a.dzt"},       {"b.Tmq", 2, "tmq", "b.Tmq"},
                          {"c.DZT", 2, "dzt", "c.DZT"},       {"noext", 1, "tmq", "noext.tmq"},
                          {"noext", 2, "dzt", "noext.dzt"},   {"d.txt", 1, nullptr, "d.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.filterIndex));
        // A fresh session for each case, so dialog requests and messages count from zero.
        MainWindowSession s(false);
        loadedSet(s, 8, 2, [](int, int i) { return static_cast<float>(i); });
        s.exportTo(s.folder.file(c.name), c.filterIndex);
        ASSERT_EQ(s.ui.ui->dialogRequests.size(), 1u);
        const auto& r = s.ui.ui->dialogRequests[0];
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.title, "Export file");
        EXPECT_EQ(r.filter, "Tolmarquesta File(*.tmq)|*.tmq|GSSI compatible file(*.dzt)|*.dzt|");
        EXPECT_EQ(r.filter, kExportFilter);
        EXPECT_TRUE(r.overwritePrompt);
        EXPECT_TRUE(r.pathMustExist);
        EXPECT_EQ(r.fileName, "");
        // For a bare name this reads the name with the added ending, where the writer put the
        // file.
        const std::string b = readBytes(s.folder.file(c.file));
        if (!c.written) {
            EXPECT_FALSE(std::filesystem::exists(s.folder.file(c.name)));
            ASSERT_EQ(s.ui.ui->messages.size(), 1u);
            EXPECT_EQ(s.ui.ui->messages[0].text, kExportTypesText);
            continue;
        }
        EXPECT_TRUE(s.ui.ui->messages.empty());
        // With 8 samples and 2 traces, dzt gives 1028 + 32 = 1060 bytes and tmq gives 59 + 64 =
        // 123.
        if (std::string(c.written) == "dzt") EXPECT_EQ(b.size(), 1028u + 2 * 8 * 2);
        else EXPECT_EQ(b.size(), 59u + 4 * 8 * 2);
    }
    {
        // A bare name whose ending-added file exists is asked about; No writes nothing.
        MainWindowSession s(false);
        loadedSet(s, 8, 2, [](int, int i) { return static_cast<float>(i); });
        // kept.tmq already holds "mine", so the ending-added name collides with it.
        std::ofstream(s.folder.file("kept.tmq")) << "mine";
        // Queues the answer to the Yes/No question about overwriting.
        s.ui.ui->answers.push_back(platform::MsgAnswer::No);
        s.exportTo(s.folder.file("kept"), 1);
        ASSERT_EQ(s.ui.ui->messages.size(), 1u);
        EXPECT_EQ(s.ui.ui->messages[0].buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(readBytes(s.folder.file("kept.tmq")), "mine");
    }
    // No file is queued for this session, so its Save dialog returns as cancelled.
    MainWindowSession cancelled(false);
    loadedSet(cancelled, 8, 2, [](int, int) { return 0.0f; });
    cancelled.w->runCommand(Menu::mnuExport);   // the dialog is cancelled
    EXPECT_EQ(cancelled.ui.ui->dialogRequests.size(), 1u);
    // The folder holds only temp.sp, written by loadedSet, so the cancelled export created no
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cancelled.folder.path()), {}), 1);
}

TEST(DataFileCommands, RadarKindsImportWithTheirCompanionHeaders) {
    // Each case gives a data file, a header file beside it (or none), the bytes of both, the kind
    // flag the reader must set, and the lines File Info must show.
    struct Case {
        const char* data;
        const char* companion;
        std::string header;
        std::string bytes;
        Flag DataSet::*flag;
        std::vector<std::string> info;
    };
    const Case cases[] = {
        {"LINE1.Rd3", "line1.RAD", "SAMPLES:512\r\r\nTIMEWINDOW:51.200000\r\r\n", int16Traces(6, 512),
         &DataSet::IsRd3,
         {"Samples/trace : 512", "Total Time Window (ns): 51.20", "Sample Rate : 10000.00 MHz", "Number of traces : 6"}},
        {"line2.DT1", "line2.hd",
         "1234\r\nNUMBER OF TRACES   = 6\r\nNUMBER OF PTS/TRC  = 512\r\nTOTAL TIME WINDOW  = 51.2\r\n",
         int16Traces(6, 512, 128), &DataSet::IsDt1,
         {"Points/trace : 512", "Total Time Window (ns): 51.20", "Sample Rate : 10000.00 MHz", "Number of traces : 6"}},
        {"line3.dt", "", "", zondBytes(512, 6), &DataSet::IsDt,
         {"Samples/sweep : 512", "Total Time Window (ns): 51.20", "Sample Rate : 10000.00 MHz", "Number of traces : 6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        test::MainWindowSession r(false);
        // The .dt case carries its header inside the data bytes, so no file is written beside it.
        if (*c.companion) r.put(c.companion, c.header);
        r.import(r.put(c.data, c.bytes));
        ASSERT_TRUE(r.loaded());
        EXPECT_TRUE(r.ui.ui->messages.empty());
        // The member pointer picks the kind flag this case expects.
        EXPECT_EQ(cs().ds.*c.flag, kTrue);
        EXPECT_EQ(cs().ds.NoTraces, 6);
        EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
        EXPECT_EQ(work(r).size(), 6u * 512 + 1);
        // Sample 7 of trace 5 sits at 5 * 512 + 7 in the work file.
        EXPECT_EQ(work(r)[5 * 512 + 7], sampleValue(5, 7));
        EXPECT_EQ(ComposeFileInfo().lines, c.info);
    }
}

TEST(DataFileCommands, OpenTolmarquestaFileFinishesLikeAnImport) {
    test::MainWindowSession r(false);
    // 256 samples, 4 traces, 2.5e9 Hz, which File Info shows as 2500.00 MHz, and a vertical range
    // of 32767.
    OwnFileHeader h{256, 4, 16, 2.5e9, 32767.0f};
    std::string data;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i) {
            float v = static_cast<float>(sampleValue(t, i));
            data.append(reinterpret_cast<const char*>(&v), 4);
        }
    const std::string path = r.put("Survey.TMQ", OwnFileHeaderBytes(h) + data);
    // Leftovers from an earlier set: an Rd3 flag, a NewDS of 3 and peak-hold mode. The open must
    // clear the flag and reset NewDS to 1.
    cs().ds.IsRd3 = kTrue;
    cs().st.NewDS = 3;
    cs().st.ModeFFT = FftMode::PeakHold;
    r.openOwn(path);

    ASSERT_TRUE(r.loaded());
    ASSERT_EQ(r.ui.ui->dialogRequests.size(), 1u);
    EXPECT_EQ(r.ui.ui->dialogRequests[0].title, "Open Tolmarquesta File");
    EXPECT_EQ(r.ui.ui->dialogRequests[0].filter, "Tolmarquesta File(*.tmq)|*.tmq|");
    const auto& d = cs().ds;
    EXPECT_EQ(d.IsOwnFile, kTrue);
    EXPECT_EQ(d.IsRd3, kFalse);
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(d.FileTitle, "Survey.TMQ");
    EXPECT_EQ(d.FileName, path);
    EXPECT_EQ(d.CurTempFile, r.folder.file("temp.sp"));
    EXPECT_EQ(d.FFTSize, 256);
    EXPECT_EQ(d.VertRange, 32767.0f);
    // The peak hold gets 256 / 2 + 1 = 129 bins, and TimeData gets 256 + 1 entries.
    EXPECT_EQ(cs().sp.PeakHold.size(), 129u);
    EXPECT_EQ(cs().sp.TimeData.size(), 257u);
    // A maximised view window adds its own caption behind the main window's.
    EXPECT_EQ(r.caption().rfind("Tolmarquesta\u00ae VELD   Survey.TMQ", 0), 0u) << r.caption();
    // 256 samples give 128 bins.
    EXPECT_EQ(r.panel(StatusPanel::FftBins), "FFT Bins: 128");
    EXPECT_TRUE(r.w->menuEnabled(Menu::mnuExport) && r.w->menuEnabled(Menu::mnuFInf) &&
                r.w->menuEnabled(Menu::mnuOlOp));
    // The open shows every button; the Spectrum window in front then keeps its own.
    EXPECT_TRUE(r.w->tbVisible(Button::Open) && r.w->tbVisible(Button::Text));
    EXPECT_FALSE(r.w->tbVisible(Button::T_W));
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
    // The floats of the .tmq body are copied into the work file byte for byte.
    EXPECT_EQ(readBytes(d.CurTempFile), data);
    EXPECT_EQ(ComposeFileInfo().lines,
              (std::vector<std::string>{"Samples/trace : 256", "Sample Rate : 2500.00 MHz", "Amount of scans : 4"}));
    EXPECT_TRUE(r.ui.ui->messages.empty());
    // The progress window used by the open must be unloaded when it ends.
    EXPECT_FALSE(platform::progressWindow().isLoaded());
}

// (A cancelled dialog keeps the data set: DataSetCommandsTest.)
TEST(DataFileCommands, OpenOfADamagedFileKeepsTheDataSetOnShow) {
    test::MainWindowSession r(false);
    OwnFileHeader h{256, 4, 16, 1e6, 1.0f};
    // A good data set is on show first, so the test can check that it survives the failed open.
    r.import(r.put("a.dt", zondBytes(256, 2)));
    ASSERT_TRUE(r.loaded());
    const std::string caption = r.caption();
    // A header with N set to 0 makes the .tmq refused as corrupted.
    h.N = 0;
    r.openOwn(r.put("bad.tmq", OwnFileHeaderBytes(h) + std::string(64, '\0')));
    EXPECT_TRUE(r.loaded());
    EXPECT_EQ(cs().ds.FileTitle, "a.dt");
    EXPECT_EQ(r.caption(), caption);
    ASSERT_EQ(r.ui.ui->messages.size(), 1u);
    EXPECT_EQ(r.ui.ui->messages[0].text, "File corrupted!");
}

TEST(DataFileCommands, ExportedFilesComeBackThroughBothOpenings) {
    test::MainWindowSession r(false);
    // The header file for line1.rd3, 512 samples in 51.2 ns.
    r.put("line1.rad", "SAMPLES:512\r\nTIMEWINDOW:51.2\r\n");
    r.import(r.put("line1.rd3", int16Traces(5, 512)));
    ASSERT_TRUE(r.loaded());
    // This holds 5 * 512 + 1 floats, counting the trailing extra one.
    const std::vector<float> imported = work(r);
    const double rate = cs().ds.SampleRate;

    r.exportTo(r.folder.file("copy.tmq"));
    r.exportTo(r.folder.file("copy.dzt"));

    // The .tmq reopens through Open Tolmarquesta File with the same rate and samples, minus the
    // trailing extra float.
    r.openOwn(r.folder.file("copy.tmq"));
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(cs().ds.SampleRate, rate);
    EXPECT_EQ(work(r), std::vector<float>(imported.begin(), imported.end() - 1));

    // The .dzt comes back through File > Import, which sets IsDzt and the GSSI layout.
    r.import(r.folder.file("copy.dzt"));
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(cs().ds.IsDzt, kTrue);
    EXPECT_EQ(cs().ds.Sp_Samples, 512);
    EXPECT_EQ(cs().ds.NoTraces, 5);
    // The rate is compared at float precision, as the value read back from the GSSI header may be
    // rounded.
    EXPECT_FLOAT_EQ(static_cast<float>(cs().ds.SampleRate), static_cast<float>(rate));
    const std::vector<float> back = work(r);
    ASSERT_EQ(back.size(), 5u * 512);
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < 512; ++i)   // the GSSI layout's one-word shift leaves the last sample 0
            ASSERT_EQ(back[t * 512 + i], i < 511 ? imported[t * 512 + i] : 0.0f) << t << " " << i;
    EXPECT_TRUE(r.ui.ui->messages.empty());
}
