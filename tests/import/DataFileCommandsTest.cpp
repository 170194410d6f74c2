/*
 * Drives the file commands without a window: File > Open for radar kinds with their companion
 * headers, the own-format open, and export followed by reading the exports back in. CommandRun
 * queues a file on the scripted UI before each command. It records the caption, status panels,
 * menu states, toolbar visibility and spectrum computations through the window hooks. Each test
 * then checks the shared data set in cs(), the work file temp.sp in the run's folder and the File
 * Info lines. The failure cases check that a cancelled or damaged open leaves no data set and puts
 * the window back to its bare state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/CommonSettings.h"
#include "core/WindowHooks.h"
#include "import/ExportCommand.h"
#include "import/FileInfo.h"
#include "import/ImportCommand.h"
#include "import/OwnFile.h"
#include "import/RadarFixtures.h"
#include "platform/ProgressWindow.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;
using namespace tq::test;

namespace {

// The file commands run headless, with the window hooks recorded.
struct CommandRun {
    TempFolder folder;
    UiScope ui;
    std::string caption;
    std::map<int, std::string> panels;
    std::map<std::string, bool> menus;
    std::map<int, bool> tb;
    int spectra = 0;
    // Each hook only records what it is given, and the spectrum hook reports success, so a
    // command's effect on the window can be read from these members.
    CommandRun() {
        auto& h = hooks();
        h.SetCaption = [this](const std::string& c) { caption = c; };
        h.SetStatusPanel = [this](int p, const std::string& t) { panels[p] = t; };
        h.SetMenuEnabled = [this](const std::string& m, bool on) { menus[m] = on; };
        h.SetTBVisible = [this](int b, bool v) { tb[b] = v; };
        h.FyllSpData = [this] { ++spectra; return true; };
    }
    // Writes the bytes under the run's folder and returns the full path, so the result can be
    // passed straight to importFile or openOwn.
    std::string put(const std::string& name, const std::string& bytes) {
        writeBytes(folder.file(name), bytes);
        return folder.file(name);
    }
    // The file is queued before the menu command because the command takes its path from the
    // dialog that the scripted UI answers.
    void importFile(const std::string& path) {
        ui.ui->chooseFile(path);
        mnuOpen_Click();
    }
    void openOwn(const std::string& path) {
        ui.ui->chooseFile(path);
        mnuOimp_Click();
    }
    void exportTo(const std::string& path) {
        ui.ui->chooseFile(path);
        ExportFile();
    }
    // A data set counts as loaded while its TempFile path is set.
    bool loaded() const { return !cs().ds.TempFile.empty(); }
    std::vector<float> work() const { return readFloats(folder.file("temp.sp")); }
};

// Builds a .dt file for the tests: fixed preamble bytes, S placed at byte 112 by put16, a fixed
// text field from byte 134, then T traces of S 16-bit samples from int16Traces.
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

} // namespace

TEST(DataFileCommands, RadarKindsImportWithTheirCompanionHeaders) {
    struct Case {
        const char* data;
        const char* companion;
        std::string header;
        std::string bytes;
        // Pointer to the kind flag each case expects to be set, so one loop can check a different
        // flag per case.
        Flag DataSet::*flag;
        std::vector<std::string> info;
    };
    const Case cases[] = {
        {"LINE1.Rd3", "line1.RAD", "SAMPLES:512\r\r\nTIMEWINDOW:51.200000\r\r\n", int16Traces(6, 512),
         &DataSet::IsRd3,
         {"Samples/trace : 512", "Total Time Window (ns): 51.20", "Sample Rate(Hz) : 10000.00 MHz", "Number of traces : 6"}},
        {"line2.DT1", "line2.hd",
         "1234\r\nNUMBER OF TRACES   = 6\r\nNUMBER OF PTS/TRC  = 512\r\nTOTAL TIME WINDOW  = 51.2\r\n",
         int16Traces(6, 512, 128), &DataSet::IsDt1,
         {"Points/trace : 512", "Total Time Window (ns): 51.20", "Sample Rate(Hz) : 10000.00 MHz", "Number of traces : 6"}},
        {"line3.dt", "", "", zondBytes(512, 6), &DataSet::IsDt,
         {"Samples/sweep : 512", "Total Time Window (s): 0.00", "Sample Rate(Hz) : 10000.00 MHz", "Number of traces : 6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        CommandRun r;
        // The .dt case has no companion, so only the other cases write a header next to their
        // data.
        if (*c.companion) r.put(c.companion, c.header);
        r.importFile(r.put(c.data, c.bytes));
        ASSERT_TRUE(r.loaded());
        EXPECT_TRUE(r.ui.ui->messages.empty());
        EXPECT_EQ(cs().ds.*c.flag, kTrue);
        EXPECT_EQ(cs().ds.NoTraces, 6);
        EXPECT_EQ(r.spectra, 1);
        // Six traces of 512 floats, plus one more float at the end of the work file.
        EXPECT_EQ(r.work().size(), 6u * 512 + 1);
        // Traces lie one after another, so trace 5, sample 7 sits at index 5 × 512 + 7 = 2567.
        EXPECT_EQ(r.work()[5 * 512 + 7], sampleValue(5, 7));
        EXPECT_EQ(ComposeFileInfo().lines, c.info);
    }
}

TEST(DataFileCommands, OpenTolmarquestaFileFinishesLikeAnImport) {
    CommandRun r;
    OwnFileHeader h{256, 4, 16, 2.5e9, 32767.0f};
    std::string data;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i) {
            float v = static_cast<float>(sampleValue(t, i));
            data.append(reinterpret_cast<const char*>(&v), 4);
        }
    const std::string path = r.put("Survey.TMQ", OwnFileHeaderBytes(h) + data);
    // A radar kind flag, a step of 3 and peak-hold mode are set first, to show that opening the
    // own file clears the flag and puts the step back to 1.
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
    // From 256 samples: the peak hold has 256 / 2 + 1 = 129 bins, TimeData holds 257 floats, and
    // panel 3 shows 128 FFT bins.
    EXPECT_EQ(cs().sp.PeakHold.size(), 129u);
    EXPECT_EQ(cs().sp.TimeData.size(), 257u);
    EXPECT_EQ(r.caption, "Tolmarquesta\u00ae VELD   Survey.TMQ");
    EXPECT_EQ(r.panels[3], "FFT Bins: 128");
    EXPECT_TRUE(r.menus["mnuExport"] && r.menus["mnuFInf"] && r.menus["mnuOlOp"]);
    EXPECT_TRUE(r.tb[2] && r.tb[105]);
    EXPECT_EQ(r.spectra, 1);
    // The work file holds the floats exactly as they follow the header, with nothing added.
    EXPECT_EQ(readBytes(d.CurTempFile), data);
    EXPECT_EQ(ComposeFileInfo().lines,
              (std::vector<std::string>{"Samples/trace : 256", "Sample Rate(Hz) : 2500.00 MHz", "Amount of scans : 4"}));
    EXPECT_TRUE(r.ui.ui->messages.empty());
    EXPECT_FALSE(platform::progressWindow().isLoaded());
}

TEST(DataFileCommands, OpenEndsWithNoDataSetWhenCancelledOrDamaged) {
    // Runs once with a cancelled dialog and once with a damaged file, each after a successful
    // import, so the test shows the open taking down a data set that was loaded.
    for (bool damaged : {false, true}) {
        CommandRun r;
        OwnFileHeader h{256, 4, 16, 1e6, 1.0f};
        r.importFile(r.put("a.dt", zondBytes(256, 2)));
        ASSERT_TRUE(r.loaded());
        if (damaged) {
            // With N at 0 the header is expected to be refused with "File corrupted!".
            h.N = 0;
            r.openOwn(r.put("bad.tmq", OwnFileHeaderBytes(h) + std::string(64, '\0')));
        } else {
            mnuOimp_Click();   // no file queued: the dialog is cancelled
        }
        EXPECT_FALSE(r.loaded());
        // In both cases the caption returns to the bare program name and toolbar buttons 1 to 3
        // are shown.
        EXPECT_EQ(r.caption, "Tolmarquesta\u00ae VELD");
        EXPECT_TRUE(r.tb[1] && r.tb[2] && r.tb[3]);
        ASSERT_EQ(r.ui.ui->messages.size(), damaged ? 1u : 0u);
        if (damaged) { EXPECT_EQ(r.ui.ui->messages[0].text, "File corrupted!"); }
    }
}

TEST(DataFileCommands, ExportedFilesComeBackThroughBothOpenings) {
    CommandRun r;
    r.put("line1.rad", "SAMPLES:512\r\nTIMEWINDOW:51.2\r\n");
    r.importFile(r.put("line1.rd3", int16Traces(5, 512)));
    ASSERT_TRUE(r.loaded());
    // Kept for comparison with the exports; the own-format copy must equal it without its last
    // float.
    const std::vector<float> imported = r.work();
    const double rate = cs().ds.SampleRate;

    // Both exports come from the same loaded data set, one in the own format and one in the GSSI
    // layout.
    r.exportTo(r.folder.file("copy.tmq"));
    r.exportTo(r.folder.file("copy.dzt"));

    r.openOwn(r.folder.file("copy.tmq"));
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(cs().ds.SampleRate, rate);
    EXPECT_EQ(r.work(), std::vector<float>(imported.begin(), imported.end() - 1));

    // The GSSI copy goes through the ordinary import and must come back as GSSI with the same 5
    // traces of 512.
    r.importFile(r.folder.file("copy.dzt"));
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(cs().ds.IsDzt, kTrue);
    EXPECT_EQ(cs().ds.Sp_Samples, 512);
    EXPECT_EQ(cs().ds.NoTraces, 5);
    // The rate is compared in float precision rather than exactly.
    EXPECT_FLOAT_EQ(static_cast<float>(cs().ds.SampleRate), static_cast<float>(rate));
    const std::vector<float> back = r.work();
    ASSERT_EQ(back.size(), 5u * 512);
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < 512; ++i)   // the GSSI layout's one-word shift leaves the last sample 0
            ASSERT_EQ(back[t * 512 + i], i < 511 ? imported[t * 512 + i] : 0.0f) << t << " " << i;
    EXPECT_TRUE(r.ui.ui->messages.empty());
}
