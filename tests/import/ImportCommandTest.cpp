/*
 * Runs File > Import (mnuOpen_Click) without windows and checks what it leaves behind. ImportRun
 * swaps the window hooks for recorders, writes GSSI test files into a temporary folder and queues
 * them in the scripted dialog. Each test then reads the data set in cs(), the caption, status
 * panels, toolbar, maximized views, spectrum calls, work file and messages. The paths covered are
 * a good load, refusal, a cancelled dialog, Stop in the progress window, a nested Import while the
 * reader yields, the averaging limit, the startup arrangement of views and a failed spectrum. The
 * kind-table tests are repeated here, with the filter checked only for its first eight entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/CommonSettings.h"
#include "core/WindowHooks.h"
#include "import/DataSetState.h"
#include "import/ImportCommand.h"
#include "import/ReaderToolkit.h"
#include "platform/ProgressWindow.h"
#include "support/DztFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;

TEST(ImportKinds, KindComesFromTheEndOfTheName) {
    struct Case { const char* title; FileKind kind; };
    const Case cases[] = {
        {"data.wav", FileKind::Wav},  {"DATA.WAV", FileKind::Wav}, {"recordwav", FileKind::Wav},
        {"scope.sht", FileKind::Sht}, {"line.DzT", FileKind::Dzt}, {"a.rd3", FileKind::Rd3},
        {"s.sgy", FileKind::Sgy},     {"s.SG2", FileKind::Sg2},    {"line1.dt1", FileKind::Dt1},
        {"line1.dt", FileKind::Dt},   {"dt", FileKind::Dt},        {"x.csv", FileKind::Csv},
        {"x.dat", FileKind::Dat},     {"x.tmq", FileKind::None},   {"x", FileKind::None},
        {"", FileKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfFileTitle(c.title), c.kind) << c.title;
}

TEST(ImportKinds, OneFlagIsSetAndTheOthersCleared) {
    test::TempFolder f;
    auto& d = cs().ds;
    d.IsWav = d.IsCsv = kTrue;
    SetKindFlags(FileKind::Dzt);
    const Flag flags[] = {d.IsWav, d.IsSht, d.IsDzt, d.IsRd3, d.IsSgy, d.IsSg2, d.IsDt1, d.IsDt, d.IsCsv, d.IsDat};
    int set = 0;
    for (Flag x : flags) set += x == kTrue;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(d.IsDzt, kTrue);
}

// Here only the first eight entries are required, and Fil values with no kind are not tried.
TEST(ImportKinds, FilterOrderFollowsFil) {
    struct Case { int fil; const char* first; int radsys; int era; };
    const Case cases[] = {
        {3, "GSSI Files(*.dzt)", 4, 6},           {4, "Mal\u00e5 files(*.rd3)", 4, 6},
        {5, "Seismic files(*.sgy)", 4, 6},        {6, "Radsys files(*.sgy)", 1, 6},
        {7, "Seismic files SEG-2(*sg2)", 6, 2},   {8, "SensorsSoftware DT1(*dt1)", 5, 7},
        {9, "Zon Files(*.dt)", 5, 7},             {12, "SPRScan ERA SEG-2(*sg2)", 6, 1},
        {1, "WAVE Files(*.wav)", 5, 7},           {11, "Dat Files (*.dat)", 5, 7},
    };
    for (const auto& c : cases) {
        const ImportFilter f = ImportFilterFor(static_cast<FileKind>(c.fil));
        const auto entries = platform::splitFilter(f.filter);
        // The Radsys and ERA positions checked below must lie within these eight entries, which
        // hold the radar and seismic kinds.
        ASSERT_GE(entries.size(), 8u);
        EXPECT_EQ(entries[0].description, c.first) << c.fil;
        EXPECT_EQ(f.radsysEntry, c.radsys) << c.fil;
        EXPECT_EQ(f.eraEntry, c.era) << c.fil;
        EXPECT_EQ(entries[c.radsys - 1].description, "Radsys files(*.sgy)");
        EXPECT_EQ(entries[c.era - 1].description, "SPRScan ERA SEG-2(*sg2)");
    }
    EXPECT_EQ(ImportFilterFor(FileKind::Dzt).filter,
              "GSSI Files(*.dzt)|*.dzt|Mal\u00e5 files(*.rd3)|*.rd3|Seismic files(*.sgy)|*.sgy|"
              "Radsys files(*.sgy)|*.sgy|Seismic files SEG-2(*sg2)|*.sg2|SPRScan ERA SEG-2(*sg2)|*.sg2|"
              "SensorsSoftware DT1(*dt1)|*.dt1|Zon Files(*.dt)|*.dt|");
}

// The text shows N/2: 1024 gives 512, and an odd 501 gives 250.5 instead of truncating to 250.
TEST(ImportKinds, FFTBinsTextShowsAFractionForOddN) {
    EXPECT_EQ(FFTBinsText(1024), "FFT Bins: 512");
    EXPECT_EQ(FFTBinsText(501), "FFT Bins: 250.5");
}

namespace {

// The import command run headless, with the window hooks recorded.
struct ImportRun {
    // The folder holds the test files and temp.sp, and ui scripts the dialogs and records their
    // requests and messages.
    test::TempFolder folder;
    test::UiScope ui;
    std::string caption;
    // Each status panel number maps to the last text set on it; tbVisible likewise keeps the last
    // visibility of each toolbar button.
    std::map<int, std::string> panels;
    std::map<int, bool> tbVisible;
    // Every MaximizeView call is recorded in order, so an empty vector means no view was
    // maximized.
    std::vector<int> maximized;
    int spectra = 0;
    // FyllSpData returns this value, so a test sets it to false to make the spectrum step fail.
    bool spectrumOk = true;

    // The hooks capture this, and each new ImportRun replaces them with its own recorders, so
    // every test builds its own run.
    ImportRun() {
        auto& h = hooks();
        h.SetCaption = [this](const std::string& c) { caption = c; };
        h.SetStatusPanel = [this](int p, const std::string& t) { panels[p] = t; };
        h.SetTBVisible = [this](int b, bool v) { tbVisible[b] = v; };
        h.MaximizeView = [this](int v) { maximized.push_back(v); };
        h.FyllSpData = [this] { ++spectra; return spectrumOk; };
    }
    // The content is always a GSSI image built from spec; only the name passed in decides the
    // kind, so "notes.txt" is refused despite holding GSSI bytes.
    std::string file(const std::string& name, const test::DztSpec& spec = {}) {
        const std::string p = folder.file(name);
        test::writeFile(p, test::makeDzt(spec));
        return p;
    }
    // The chosen path and filter index are queued first; mnuOpen_Click then opens the dialog,
    // which consumes that queued choice.
    void import(const std::string& path, int filterIndex = 1) {
        ui.ui->chooseFile(path, filterIndex);
        mnuOpen_Click();
    }
    // A data set counts as open exactly while TempFile is non-empty.
    bool loaded() const { return !cs().ds.TempFile.empty(); }
    std::string temp() const { return folder.file("temp.sp"); }
};

} // namespace

TEST(ImportCommand, GssiFileBecomesTheDataSet) {
    ImportRun r;
    test::DztSpec s;
    s.scans = 20;
    const std::string p = r.file("Line 7.DZT", s);
    // NewDS 4 and IsOwnFile kTrue are set beforehand so the checks show the import resetting them
    // to 1 and kFalse.
    cs().st.NewDS = 4;
    cs().ds.IsOwnFile = kTrue;
    r.import(p);

    ASSERT_TRUE(r.loaded());
    ASSERT_EQ(r.ui.ui->dialogRequests.size(), 1u);
    EXPECT_EQ(r.ui.ui->dialogRequests[0].title, "Import data files");
    // The dialog's filter is the one built from the stored Fil setting.
    EXPECT_EQ(r.ui.ui->dialogRequests[0].filter, ImportFilterFor(cs().st.Fil).filter);
    const auto& d = cs().ds;
    EXPECT_EQ(d.IsDzt, kTrue);
    EXPECT_EQ(d.IsOwnFile, kFalse);
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(d.SourcePath, p);
    EXPECT_EQ(d.ImportPath, p);
    EXPECT_EQ(d.FileName, p);
    EXPECT_EQ(d.FileTitle, "Line 7.DZT");
    EXPECT_EQ(d.TempFile, r.temp());
    EXPECT_EQ(d.CurTempFile, r.temp());
    EXPECT_EQ(d.FFTSize, 512);
    EXPECT_EQ(cs().st.ShowVertical, 2);
    EXPECT_EQ(r.caption, "Tolmarquesta\u00ae VELD   Line 7.DZT");
    // Panel 3 shows half of FFTSize: 512 / 2 = 256.
    EXPECT_EQ(r.panels[3], "FFT Bins: 256");
    EXPECT_EQ(r.spectra, 1);
    // TimeData holds FFTSize + 1 = 513 values.
    EXPECT_EQ(cs().sp.TimeData.size(), 513u);
    EXPECT_TRUE(r.tbVisible[1] && r.tbVisible[2] && r.tbVisible[3]);
    EXPECT_EQ(r.maximized, std::vector<int>{2});
    // The work file holds every trace as 4-byte floats: 20 scans × 512 samples × 4 = 40960 bytes.
    EXPECT_EQ(std::filesystem::file_size(r.temp()), 20u * 512u * 4u);
    EXPECT_TRUE(r.ui.ui->messages.empty());
}

TEST(ImportCommand, RefusedFilesLeaveNoDataSet) {
    // showVertical: a GSSI file sets the O-scope's unit to Bits even when its reader fails; a
    // name of no kind runs none of the kinds' steps.
    struct Case { const char* what; const char* name; bool damage; const char* msg; int showVertical; };
    const Case cases[] = {
        {"damaged GSSI", "bad.dzt", true, "File corrupted!", 2},
        {"unknown ending", "notes.txt", false, "File type not supported by Tolmarquesta!", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRun r;
        test::DztSpec s;
        // Zero samples a scan makes the GSSI reader refuse the file.
        if (c.damage) s.samples = 0;
        // A good file is loaded first so the test can show that a refused import also closes the
        // data set shown before it.
        const std::string good = r.file("good.dzt");
        r.import(good);
        ASSERT_TRUE(r.loaded());
        const int spectraBefore = r.spectra;
        // IsDzt cleared and ShowVertical set to 1 make the values seen afterwards come from the
        // second import.
        cs().ds.IsDzt = kFalse;
        cs().st.ShowVertical = 1;
        r.import(r.file(c.name, s));
        EXPECT_EQ(cs().st.ShowVertical, c.showVertical);
        EXPECT_FALSE(r.loaded());
        EXPECT_EQ(r.spectra, spectraBefore);
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        EXPECT_EQ(r.ui.ui->messages[0].text, c.msg);
        // After the refusal the caption is the bare program name, panel 1 holds its default text,
        // buttons 1 to 3 stay visible and button 4 is hidden.
        EXPECT_EQ(r.caption, "Tolmarquesta\u00ae VELD");
        EXPECT_EQ(r.panels[1], "Brindlewood AB");
        EXPECT_TRUE(r.tbVisible[1] && r.tbVisible[2] && r.tbVisible[3]);
        EXPECT_FALSE(r.tbVisible[4]);
        EXPECT_FALSE(std::filesystem::exists(r.temp()));   // the old work file went before the reader
        EXPECT_FALSE(platform::progressWindow().isLoaded());
    }
}

// With no file queued the dialog returns cancelled; the loaded set is then closed with no message
// shown.
TEST(ImportCommand, CancelledDialogClosesTheDataSet) {
    ImportRun r;
    r.import(r.file("a.dzt"));
    ASSERT_TRUE(r.loaded());
    mnuOpen_Click();   // no file queued: the dialog is cancelled
    EXPECT_FALSE(r.loaded());
    EXPECT_TRUE(r.ui.ui->messages.empty());
    EXPECT_EQ(r.caption, "Tolmarquesta\u00ae VELD");
}

TEST(ImportCommand, StopInTheProgressWindowLeavesNoDataSet) {
    ImportRun r;
    // The flag makes the reader yield after each trace, and Stop is pressed on the third DoEvents
    // call; it is static, so it is cleared again for the tests that follow.
    ImportProgress::yieldEveryTrace = true;
    r.ui.ui->onDoEvents = [](int n) {
        if (n == 3) static_cast<platform::SilentProgressWindow&>(platform::progressWindow()).pressStop();
    };
    r.import(r.file("a.dzt"));
    ImportProgress::yieldEveryTrace = false;
    EXPECT_FALSE(r.loaded());
    EXPECT_EQ(r.spectra, 0);
    EXPECT_FALSE(platform::progressWindow().isLoaded());
}

// Two choices are queued; on the first yield, Import is pressed again. A dialog count still of 1
// shows the nested press opened no dialog, and the outer import finishes with its 100 traces.
TEST(ImportCommand, NoSecondImportWhileAReaderYields) {
    ImportRun r;
    const std::string p = r.file("a.dzt");
    r.ui.ui->chooseFile(p);
    r.ui.ui->chooseFile(p);
    int nestedDialogs = -1;
    r.ui.ui->onDoEvents = [&](int n) {
        if (n != 1) return;
        mnuOpen_Click();   // File > Import pressed while the reader yields
        nestedDialogs = static_cast<int>(r.ui.ui->dialogRequests.size());
    };
    mnuOpen_Click();
    EXPECT_EQ(nestedDialogs, 1);
    EXPECT_TRUE(r.loaded());
    EXPECT_EQ(cs().ds.NoTraces, 100);
}

// Asking to average 10 traces on a 4-trace file leaves AverVal at the trace count, 4.
TEST(ImportCommand, AverageGroupIsLimitedToTheTraceCount) {
    ImportRun r;
    cs().st.ModeFFT = FftMode::Average;
    cs().st.AverVal = 10;
    test::DztSpec s;
    s.scans = 4;
    r.import(r.file("a.dzt", s));
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(cs().st.AverVal, 4);
}

// One startup flag alone maximizes one view: StSp or none gives view 2, StOs 1, StPh 3, and StWat
// 5 with BscanShow 1 or 4 with 0. Two or more flags tile the views horizontally and maximize none.
TEST(ImportCommand, StartupFlagsChooseTheArrangement) {
    struct Case { int sp, os, ph, wat, bscanShow; std::vector<int> maximized; bool tiled; };
    const Case cases[] = {
        {1, 0, 0, 0, 0, {2}, false}, {0, 0, 0, 0, 0, {2}, false}, {0, 1, 0, 0, 0, {1}, false},
        {0, 0, 1, 0, 0, {3}, false}, {0, 0, 0, 1, 1, {5}, false}, {0, 0, 0, 1, 0, {4}, false},
        {1, 1, 1, 1, 0, {}, true},   {1, 1, 0, 0, 0, {}, true},
    };
    for (const auto& c : cases) {
        ImportRun r;
        bool tiled = false;
        hooks().TileHorizontal = [&] { tiled = true; };
        auto& st = cs().st;
        st.StSp = static_cast<int16_t>(c.sp);
        st.StOs = static_cast<int16_t>(c.os);
        st.StPh = static_cast<int16_t>(c.ph);
        st.StWat = static_cast<int16_t>(c.wat);
        st.BscanShow = static_cast<WaterfallKind>(c.bscanShow);
        // The O-scope opens on the new data set's full scale, with or without the Spectrum.
        cs().ds.VertRange = 7;
        float oscopeRange = -1;
        // The O-scope hook records VertRange at the moment the O-scope opens, which shows it
        // already holds the full scale by then.
        hooks().OpenOscope = [&] { oscopeRange = cs().ds.VertRange; };
        r.import(r.file("a.dzt"));
        ASSERT_TRUE(r.loaded());
        EXPECT_EQ(r.maximized, c.maximized) << c.sp << c.os << c.ph << c.wat;
        EXPECT_EQ(tiled, c.tiled);
        EXPECT_EQ(cs().ds.VertRange, cs().ds.FullScale);
        if (c.os) {
            EXPECT_EQ(oscopeRange, cs().ds.FullScale);
        }
    }
}

// When FyllSpData returns false, the import leaves no data set and no work file, and the caption
// returns to the program name.
TEST(ImportCommand, SpectrumFailureTakesTheFailureRoad) {
    ImportRun r;
    r.spectrumOk = false;
    r.import(r.file("a.dzt"));
    EXPECT_FALSE(r.loaded());
    EXPECT_EQ(r.caption, "Tolmarquesta\u00ae VELD");
    EXPECT_FALSE(std::filesystem::exists(r.temp()));   // no work file left from the failed load
}
