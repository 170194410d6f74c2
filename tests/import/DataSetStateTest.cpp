/*
 * Checks how the shared data set is emptied, closed, read again and redrawn through CleanSet,
 * CloseDataSet, ChNewDS and ReloadForms. Each test sets fields on cs() and installs window hooks,
 * runs one call, then reads back the state and the recorded hook calls. ChNewDS is tried on a GSSI
 * set loaded through File > Open by Loaded, on an own-format set built by hand, on a source that
 * has become unreadable, and with Stop pressed partway through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Only the spectrum and oscope views count: with no view, or only the time waterfall, open, the
// data set is emptied and panel 5 with it.
TEST(CleanSet, EmptiesTheDataSetOnlyWhenNoCountedViewIsOpen) {
    struct Case { const char* open; bool keeps; };
    const Case cases[] = {{"none", false}, {"spectrum", true}, {"oscope", true}, {"time waterfall", false}};
    for (const auto& c : cases) {
        test::TempFolder f;
        std::map<int, std::string> panels;
        std::string caption = "x";
        hooks().SetStatusPanel = [&](int p, const std::string& t) { panels[p] = t; };
        hooks().SetCaption = [&](const std::string& t) { caption = t; };
        auto& w = cs().ws;
        const std::string open = c.open;
        w.SpOpen = open == "spectrum" ? kTrue : kFalse;
        w.OsOpen = open == "oscope" ? kTrue : kFalse;
        w.BscanTimeOpen = open == "time waterfall" ? kTrue : kFalse;
        cs().ds.TempFile = "/x/temp.sp";
        panels[5] = "Peak";
        CleanSet();
        EXPECT_EQ(!cs().ds.TempFile.empty(), c.keeps) << c.open;
        EXPECT_EQ(panels[5].empty(), !c.keeps) << c.open;
        // The caption goes back to the bare title in every case, whether the data set is kept or
        // not.
        EXPECT_EQ(caption, "Tolmarquesta\u00ae VELD");
    }
}

TEST(CloseDataSet, ClosesEveryOpenViewAndSwitchesAddOnsOff) {
    test::TempFolder f;
    std::vector<std::string> closed;
    auto& h = hooks();
    h.UnloadSpectrum = [&] { closed.push_back("spectrum"); };
    h.UnloadOscope = [&] { closed.push_back("oscope"); };
    h.UnloadPhase = [&] { closed.push_back("phase"); };
    h.UnloadBscan = [&] { closed.push_back("bscan"); };
    h.UnloadBscanTime = [&] { closed.push_back("bscan time"); };
    auto& c = cs();
    c.ws.SpOpen = c.ws.OsOpen = c.ws.BscanOpen = c.ws.BscanTimeOpen = kTrue;
    c.st.BscanShow = WaterfallKind::Time;
    c.sp.GainOn = c.sp.WhiteOn = c.sp.BoxFilterOn = c.sp.AutotuneOn = kTrue;
    c.ws.LevelOn = c.sp.RefOn = c.sp.Ref1On = c.ws.OscRefOn = kTrue;
    c.ds.TempFile = "/x/temp.sp";
    c.ds.IsDzt = kTrue;
    CloseDataSet();
    // BscanOpen is set too, yet with BscanShow on Time only the time waterfall's unload is
    // expected, and no phase unload.
    EXPECT_EQ(closed, (std::vector<std::string>{"spectrum", "oscope", "bscan time"}));
    EXPECT_TRUE(c.ds.TempFile.empty());
    EXPECT_EQ(c.ds.IsDzt, kTrue);   // the kind flags stay
    for (Flag x : {c.sp.GainOn, c.sp.WhiteOn, c.sp.BoxFilterOn, c.sp.AutotuneOn, c.ws.LevelOn, c.sp.RefOn,
                   c.sp.Ref1On, c.ws.OscRefOn})
        EXPECT_EQ(x, kFalse);
    // Closing sets Ref1NewLevel, while every add-on flag checked above is switched off.
    EXPECT_EQ(c.ws.Ref1NewLevel, kTrue);
}

namespace {

// Builds a loaded GSSI data set: writes a 10-scan file into the folder, queues it and runs File >
// Open, counting spectrum computations from the start.
struct Loaded {
    test::TempFolder folder;
    test::UiScope ui;
    int spectra = 0;
    Loaded() {
        hooks().FyllSpData = [this] { ++spectra; return true; };
        test::DztSpec s;
        s.scans = 10;
        const std::string p = folder.file("a.dzt");
        test::writeFile(p, test::makeDzt(s));
        ui.ui->chooseFile(p);
        mnuOpen_Click();
    }
};

} // namespace

TEST(ChNewDS, GssiIsReadAgainWithoutDownSampling) {
    Loaded l;
    ASSERT_FALSE(cs().ds.TempFile.empty());
    // A step of 4 and trace 5 are set before the re-import, to show that GSSI goes back to step 1
    // and trace 0.
    cs().st.NewDS = 4;
    cs().ct.CurTrace = 5;
    ChNewDS();
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(cs().ds.NoTraces, 10);
    EXPECT_EQ(cs().ct.CurTrace, 0);
    EXPECT_FALSE(cs().ds.TempFile.empty());
    // 10 traces × 512 floats × 4 bytes = 20480 bytes, so no down-sampling was applied.
    EXPECT_EQ(std::filesystem::file_size(l.folder.file("temp.sp")), 10u * 512u * 4u);
    EXPECT_EQ(l.spectra, 2);
}

TEST(ChNewDS, ReaderFailureTakesTheImportFailureRoad) {
    Loaded l;
    test::DztSpec bad;
    bad.samples = 0;
    // Replaces the source, at the path the import kept, with a file of zero samples, so ChNewDS
    // meets a reader failure.
    test::writeFile(cs().ds.ImportPath, test::makeDzt(bad));
    ChNewDS();
    EXPECT_TRUE(cs().ds.TempFile.empty());
    // Still 1 from the import: the failed re-import computes no spectrum.
    EXPECT_EQ(l.spectra, 1);
    ASSERT_EQ(l.ui.ui->messages.size(), 1u);
    EXPECT_EQ(l.ui.ui->messages[0].text, "File corrupted!");
}

TEST(ChNewDS, OwnFormatDataSetKeepsItsWorkFile) {
    test::TempFolder f;
    test::UiScope ui;
    auto& d = cs().ds;
    const std::string temp = f.file("temp.sp");
    test::writeFile(temp, std::vector<uint8_t>(3 * 64 * 4, 0));
    d.IsOwnFile = kTrue;
    d.Sp_Samples = 64;
    d.NoTraces = 3;
    d.TempFile = d.CurTempFile = temp;
    d.FileTitle = "own.tmq";
    std::string caption;
    hooks().SetCaption = [&](const std::string& c) { caption = c; };
    // The saved options ask for 1024 samples and step 4; the own-format set is expected to ignore
    // both.
    std::ofstream(f.file("SP.ini")) << "[Gen]\nSp_Samples=1024\nNewDS=4\n";
    ChNewDS();
    // 3 traces × 64 floats × 4 bytes = 768 bytes, unchanged.
    EXPECT_EQ(std::filesystem::file_size(temp), 3u * 64u * 4u);
    EXPECT_EQ(d.Sp_Samples, 64);
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(d.TempFile, temp);
    EXPECT_EQ(d.FFTSize, 64);
    EXPECT_EQ(caption, "Tolmarquesta\u00ae VELD   own.tmq");
}

// ReloadForms recomputes the trace, empties the peak hold and refreshes the open views; the
// current trace is brought back into the Spectrum scroll range; a failed computation ends it
// before any view is touched.
TEST(ReloadForms, RefreshesTheOpenViewsWithinTheScrollRange) {
    // computes is what the spectrum hook returns; scrollMax is the top of the Spectrum scroll
    // range.
    struct Case { bool computes; int curTrace; int scrollMax; int wantTrace; std::vector<std::string> calls; };
    // In the first case trace 9, above a top of 5, comes back as 5; in the second, 3 stays; in the
    // third, the failed computation leaves trace 9 and records no call.
    const Case cases[] = {
        {true, 9, 5, 5, {"scroll 5", "clear", "update", "refs", "time", "phase", "phase scroll 5"}},
        {true, 3, 5, 3, {"scroll 3", "clear", "update", "refs", "time", "phase", "phase scroll 3"}},
        {false, 9, 5, 9, {}},
    };
    for (const auto& c : cases) {
        test::TempFolder f;
        std::vector<std::string> calls;
        auto& h = hooks();
        h.FyllSpData = [&] { return c.computes; };
        h.SpectrumScrollMax = [&] { return c.scrollMax; };
        h.SetSpectrumScroll = [&](int v) { calls.push_back("scroll " + std::to_string(v)); };
        h.ClearSpectrumPlot = [&] { calls.push_back("clear"); };
        h.UpdateFFT_A = [&] { calls.push_back("update"); };
        h.ReferenseAktivate = [&] { calls.push_back("refs"); };
        h.UpdateTime = [&] { calls.push_back("time"); };
        h.UpdateFasa = [&] { calls.push_back("phase"); };
        h.SetPhaseScroll = [&](int v) { calls.push_back("phase scroll " + std::to_string(v)); };
        auto& s = cs();
        s.ws.SpOpen = s.ws.OsOpen = s.ws.PhOpen = kTrue;
        s.sp.RefOn = kTrue;
        s.ds.Sp_Samples = 64;
        s.ct.CurTrace = c.curTrace;
        s.sp.HoldBins = 32;
        s.sp.PeakHold.assign(33, 7.0f);
        ReloadForms();
        SCOPED_TRACE(c.curTrace);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(s.ct.CurTrace, c.wantTrace);
        // TimeData is sized Sp_Samples + 1 = 65, even when the computation fails.
        EXPECT_EQ(s.sp.TimeData.size(), 65u);
        // The peak hold of HoldBins + 1 = 33 floats is zeroed only after a successful computation.
        const float held = c.computes ? 0.0f : 7.0f;
        ASSERT_EQ(s.sp.PeakHold.size(), 33u);
        EXPECT_EQ(s.sp.PeakHold[10], held);
    }
}

TEST(ChNewDS, StopDuringTheReImportLeavesNoDataSet) {
    Loaded l;
    ASSERT_FALSE(cs().ds.TempFile.empty());
    // Makes the import yield to the UI after each trace, so onDoEvents runs and can press Stop on
    // its third call; the static flag is put back right after.
    ImportProgress::yieldEveryTrace = true;
    l.ui.ui->onDoEvents = [](int n) {
        if (n == 3) static_cast<platform::SilentProgressWindow&>(platform::progressWindow()).pressStop();
    };
    ChNewDS();
    ImportProgress::yieldEveryTrace = false;
    EXPECT_TRUE(cs().ds.TempFile.empty());
    EXPECT_EQ(l.spectra, 1);   // no spectrum computed after the Stop
    EXPECT_FALSE(platform::progressWindow().isLoaded());
    EXPECT_TRUE(l.ui.ui->messages.empty());
}
