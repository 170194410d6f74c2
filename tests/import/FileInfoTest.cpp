/*
 * Checks the File Info texts: the unit and decimals RateText picks, the lines ComposeFileInfo
 * gives for each data kind flag, and a size text that must count past 2 GiB. Each case fills the
 * shared data set in cs() and compares the fields of the composed FileInfoTexts.
 */
#include <gtest/gtest.h>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/FileInfo.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;

// Below 1000 the rate stays in Hz, 1000 and 44100 read in kHz, and from 1e6 up it is MHz with no
// larger unit, so 1e10 reads 10000.00 MHz.
TEST(FileInfo, RateTextPicksItsUnit) {
    struct Case { double rate; const char* text; };
    const Case cases[] = {
        {44100, "44.10 kHz"}, {999.5, "999.50 Hz"}, {999.996, "1000.00 Hz"}, {1000, "1.00 kHz"},
        {1e6, "1.00 MHz"},    {1e10, "10000.00 MHz"}, {0, "0.00 Hz"},
    };
    // 999.996 shows the unit is picked before rounding: it stays in Hz and rounds to 1000.00 Hz.
    for (const auto& c : cases) EXPECT_EQ(RateText(c.rate), c.text) << c.rate;
}

TEST(FileInfo, EachKindShowsItsPage) {
    using Lines = std::vector<std::string>;
    // Each case sets one kind flag and the fields its page reads; what names the case when an
    // expectation fails.
    struct Case { const char* what; std::function<void(DataSet&)> set; Lines lines; };
    const Case cases[] = {
        {"GSSI",
         [](DataSet& d) { d.IsDzt = kTrue; d.Sp_Samples = 512; d.BitsPerWord = 16; d.ScansPerSec = 64;
                          // The GSSI rate of 1.024e10 is shown as 10240.00 MHz.
                          d.DztRange = 50.5f; d.SampleRate = 1.024e10; d.FileTraces = 100; },
         {"Samples/scan : 512", "Bits per data word : 16", "Scans/second : 64", "Range(ns) : 50.5",
          "Sample Rate : 10240.00 MHz", "Amount of scans : 100"}},
        {"WAVE stereo",
         [](DataSet& d) { d.IsWav = kTrue; d.Sp_Samples = 1024; d.BitsPerWord = 16; d.SampleRate = 44100;
                          d.FileTraces = 43; d.NoChannels = 2; },
         {"Samples/trace : 1024", "Bits per data word : 16", "Sample Rate : 44.10 kHz",
          "Amount of scans : 43", "Stereo File"}},
        {"sheet",
         [](DataSet& d) { d.IsSht = kTrue; d.Sp_Samples = 2048; d.TekVoltPerDiv = 0.2f; d.TekChannel = 2;
                          d.SampleRate = 500; d.FileTraces = 1; },
         {"Samples/trace : 2048", "Volt/div :0.2", "Channel : 2", "Sample Rate : 500.00 Hz",
          "Amount of scans : 1"}},
        {"sheet padded",
         [](DataSet& d) { d.IsSht = kTrue; d.Sp_Samples = 4096; d.SamplesRead = 2500; d.TekVoltPerDiv = 0.2f;
                          // A SamplesRead of 2500 under Sp_Samples 4096 adds "(padded to 4096)" to
                          // the first line.
                          d.TekChannel = 1; d.SampleRate = 500000; d.FileTraces = 1; },
         {"Samples/trace : 2500 (padded to 4096)", "Volt/div :0.2", "Channel : 1", "Sample Rate : 500.00 kHz",
          "Amount of scans : 1"}},
        {"WAVE of one short trace",
         [](DataSet& d) { d.IsWav = kTrue; d.Sp_Samples = 128; d.SamplesRead = 64; d.BitsPerWord = 8; d.SampleRate = 8000;
                          d.FileTraces = 1; d.NoChannels = 1; },
         {"Samples/trace : 64 (padded to 128)", "Bits per data word : 8", "Sample Rate : 8.00 kHz",
          "Amount of scans : 1", "Mono File"}},
        {"MALA",
         [](DataSet& d) { d.IsRd3 = kTrue; d.FileSamples = 500; d.TotalTimeWindow = 51.2f; d.SampleRate = 1e9;
                          // The radar kinds read FileSamples rather than Sp_Samples.
                          d.FileTraces = 7; },
         {"Samples/trace : 500", "Total Time Window (ns): 51.20", "Sample Rate : 1000.00 MHz",
          "Number of traces : 7"}},
        {"Sensors & Software",
         [](DataSet& d) { d.IsDt1 = kTrue; d.FileSamples = 300; d.TotalTimeWindow = 100; d.SampleRate = 3e9;
                          d.FileTraces = 9; },
         {"Points/trace : 300", "Total Time Window (ns): 100.00", "Sample Rate : 3000.00 MHz",
          "Number of traces : 9"}},
        {"SEG-2",
         [](DataSet& d) { d.IsSg2 = kTrue; d.FileSamples = 4000; d.SampleRate = 8000; d.FileTraces = 24; },
         {"Number of samples in Data Block : 4000", "Sample Rate : 8.00 kHz", "Number of traces : 24"}},
        {"Zond",
         [](DataSet& d) { d.IsDt = kTrue; d.FileSamples = 512; d.TotalTimeWindow = 5.12e-8f; d.SampleRate = 1e10;
                          // The window here is given in seconds: 5.12e-8 s is shown as 51.20 ns.
                          d.FileTraces = 3; },
         {"Samples/sweep : 512", "Total Time Window (ns): 51.20", "Sample Rate : 10000.00 MHz",
          "Number of traces : 3"}},
        {"own file",
         [](DataSet& d) { d.IsOwnFile = kTrue; d.Sp_Samples = 256; d.SampleRate = 100; d.FileTraces = 2; },
         {"Samples/trace : 256", "Sample Rate : 100.00 Hz", "Amount of scans : 2"}},
        {"CSV", [](DataSet& d) { d.IsCsv = kTrue; d.SampleRate = 100; }, {}},
    };
    // The name, path and size lines are the same for every kind, taken from FileTitle, FileName
    // and DataFileLen.
    for (const auto& c : cases) {
        test::TempFolder f;
        auto& d = cs().ds;
        d.FileTitle = "a.x";
        d.FileName = "/data/a.x";
        // 102400 is shown as a plain byte count, with no unit scaling.
        d.DataFileLen = 102400;
        c.set(d);
        const FileInfoTexts t = ComposeFileInfo();
        EXPECT_EQ(t.lines, c.lines) << c.what;
        EXPECT_EQ(t.fileName, "a.x");
        EXPECT_EQ(t.path, "/data/a.x");
        EXPECT_EQ(t.size, "102400 bytes");
    }
}

// Sizes beyond 2 GiB are counted whole.
TEST(FileInfo, SizeIsCountedIn64Bits) {
    // 2147483647 is the largest 32-bit signed value; the next two need 64 bits and must still
    // print whole.
    for (int64_t bytes : {int64_t{2147483647}, int64_t{2147483648}, int64_t{5000000000}}) {
        test::TempFolder f;
        cs().ds.IsDzt = kTrue;
        cs().ds.DataFileLen = bytes;
        EXPECT_EQ(ComposeFileInfo().size, NumText(bytes) + " bytes");
    }
}
