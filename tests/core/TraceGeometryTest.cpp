#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "support/TempFolder.h"

using namespace tq;
namespace fs = std::filesystem;

TEST(BigFile, StepsAndLastPosition) {
    struct Case { int32_t traces; int16_t mode, aver; int16_t scrollMax, step; };
    const Case cases[] = {
        {0, 1, 10, -1, 1},
        {2, 1, 10, 1, 1},
        {32767, 1, 10, 32766, 1},
        {32768, 1, 10, 4095, 8},
        {32769, 1, 10, 3640, 9},
        {40000, 1, 10, 3999, 10},
        {70000, 1, 10, 6999, 10},
        {327680, 1, 10, 32767, 10},
        // No divisor from 2 to 10, or one that leaves too many positions: the smallest step
        // that fits the positions into 16 bits.
        {327690, 1, 10, 29789, 11},
        {65542, 1, 10, 21847, 3},
        {32771, 1, 10, 16385, 2},        // a prime
        {1000003, 1, 10, 32258, 31},     // a prime
        {2147483647, 1, 10, 32767, 32767},
        // Average mode: whole groups, rounded halves to even.
        {100, 4, 10, 9, 10},
        {99, 4, 10, 9, 10},              // 98/10 - 1 = 8.8
        {20, 4, 2, 8, 2},                // 19/2 - 1 = 8.5
        // Fewer traces than a group: one position, 0, whose group is the traces there are.
        {5, 4, 10, 0, 10},
        {1, 4, 10, 0, 10},
        {2, 4, 10, 0, 10},
        {9, 4, 10, 0, 10},
        {0, 4, 10, -1, 10},
        {40000, 4, 10, 399, 10},
        {327690, 4, 20, 1488, 20},
        {50, 4, 0, 48, 1},               // a group size below 1 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.traces << " traces, mode " << c.mode << ", AverVal " << c.aver);
        resetCommonSettings();
        cs().ds.NoTraces = c.traces;
        cs().ds.Sp_Samples = 65536;
        cs().st.ModeFFT = static_cast<FftMode>(c.mode);
        cs().st.AverVal = c.aver;
        cs().ct.CurTrace = 17;
        BigFile();
        const CurrentTrace& ct = cs().ct;
        EXPECT_EQ(ct.ScrollMax, c.scrollMax);
        EXPECT_EQ(ct.TraceStep, c.step);
        EXPECT_EQ(ct.CurTrace, 0);
        EXPECT_EQ(ct.StepBytes, int64_t{c.step} * 65536 * 4);
        // Every position starts at an existing trace.
        if (c.traces > 0) { EXPECT_LT(int64_t{ct.ScrollMax} * ct.TraceStep, c.traces); }
    }
}

TEST(BigFile, OneTraceKeepsTheStep) {
    resetCommonSettings();
    cs().ds.NoTraces = 1;
    cs().ds.Sp_Samples = 512;
    cs().ct.ScrollMax = 99;
    cs().ct.TraceStep = 3;
    BigFile();
    EXPECT_EQ(cs().ct.ScrollMax, 0);
    EXPECT_EQ(cs().ct.TraceStep, 3);
    EXPECT_EQ(cs().ct.StepBytes, 3 * 512 * 4);
}

// A position shows its trace p * TraceStep (in Average mode the first trace of its group); the
// byte positions are 64-bit, so a work file beyond 2 GiB steps as any other.
TEST(TraceOffset, PositionsAndTracesInTheWorkFile) {
    resetCommonSettings();
    auto& c = cs();
    c.ds.NoTraces = 100;
    c.ds.Sp_Samples = 1024;
    c.st.ModeFFT = FftMode::Average;
    c.st.AverVal = 4;
    BigFile();
    c.ct.TraceBase = 1;
    EXPECT_EQ(TraceOffset(0), 1);
    EXPECT_EQ(TraceOffset(3), 1 + 3 * 1024 * 4);
    EXPECT_EQ(PositionOffset(3), 1 + 12 * 1024 * 4);   // the group of traces 12 .. 15
    EXPECT_EQ(PositionOffset(3), c.ct.TraceBase + 3 * c.ct.StepBytes);
    c.ds.Sp_Samples = 65536;
    EXPECT_EQ(TraceOffset(32767), 1 + int64_t{32767} * 65536 * 4);
}

// A move by hand: going back suspends Peak-hold (Single Trace, the held maxima emptied),
// going forward while suspended resumes it; ScrollBack follows the direction only while the
// waterfall of the kind BscanShow names is open.
TEST(HandMoveRules, PeakHoldAndDirection) {
    struct Case {
        const char* what;
        FftMode mode;
        Flag paused;
        int32_t from, to;
        bool waterfall;
        FftMode modeAfter;
        Flag pausedAfter, scrollBackAfter;
        bool heldEmptied;
    };
    const Case cases[] = {
        {"back in Peak-hold", FftMode::PeakHold, kFalse, 5, 4, false, FftMode::SingleTrace, kTrue, 7, true},
        {"back while suspended", FftMode::SingleTrace, kTrue, 5, 2, false, FftMode::SingleTrace, kTrue, 7, false},
        {"forward while suspended", FftMode::SingleTrace, kTrue, 2, 3, false, FftMode::PeakHold, kTrue, 7, false},
        {"forward in Peak-hold", FftMode::PeakHold, kFalse, 2, 3, false, FftMode::PeakHold, kFalse, 7, false},
        {"back in Stacked", FftMode::Stacked, kFalse, 5, 4, false, FftMode::Stacked, kFalse, 7, false},
        {"back, waterfall open", FftMode::SingleTrace, kFalse, 5, 4, true, FftMode::SingleTrace, kFalse, kTrue, false},
        {"forward, waterfall open", FftMode::SingleTrace, kFalse, 4, 6, true, FftMode::SingleTrace, kFalse, kFalse, false},
        {"no move, waterfall open", FftMode::SingleTrace, kFalse, 4, 4, true, FftMode::SingleTrace, kFalse, 7, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        resetCommonSettings();
        auto& c = cs();
        c.st.ModeFFT = k.mode;
        c.ws.PeakHoldPaused = k.paused;
        c.sp.HoldBins = 4;
        c.sp.PeakHold.assign(5, 3.0f);
        c.sp.ScrollBack = 7;   // neither true nor false: left alone when no rule sets it
        c.st.BscanShow = WaterfallKind::Time;
        c.ws.BscanTimeOpen = k.waterfall ? kTrue : kFalse;
        c.ws.BscanOpen = kTrue;   // open, but not the kind BscanShow names
        HandMoveRules(k.from, k.to);
        EXPECT_EQ(c.st.ModeFFT, k.modeAfter);
        EXPECT_EQ(c.ws.PeakHoldPaused, k.pausedAfter);
        EXPECT_EQ(c.sp.ScrollBack, k.scrollBackAfter);
        EXPECT_EQ(c.sp.PeakHold, std::vector<float>(5, k.heldEmptied ? 0.0f : 3.0f));
    }
}

TEST(KillTempFile, DeletesWritableFilesOnly) {
    test::TempFolder folder;
    const std::string names[] = {"temp.sp", "temp_l.sp", "temp_r.sp", "test.bmp", "span.sp", "other.sp"};
    for (const auto& n : names) std::ofstream(folder.file(n)) << "data";
    fs::permissions(folder.file("temp_r.sp"), fs::perms::owner_read);
    KillWorkFiles();
    for (const auto& n : names)
        EXPECT_EQ(fs::exists(folder.file(n)), n == "temp_r.sp" || n == "other.sp") << n;

    // A missing file leaves nothing behind; a folder is no file to delete.
    KillTempFile(folder.file("missing.sp"));
    EXPECT_FALSE(fs::exists(folder.file("missing.sp")));
    fs::create_directory(folder.file("dir.sp"));
    KillTempFile(folder.file("dir.sp"));
    EXPECT_TRUE(fs::is_directory(folder.file("dir.sp")));
}
