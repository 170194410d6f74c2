#include <gtest/gtest.h>

#include <filesystem>

#include "core/CommonSettings.h"
#include "core/WindowHooks.h"
#include "import/FileInfo.h"
#include "import/ImportCommand.h"
#include "import/ReadSEG2.h"
#include "import/ReadSEGY.h"
#include "import/ReaderToolkit.h"
#include "SeismicFixture.h"

using namespace tq;
using namespace tq::import;

namespace {

// File > Import run headless on a seismic file chosen under a given filter entry.
struct SeismicImport {
    test::TempFolder folder;
    test::UiScope ui;
    int spectra = 0;

    SeismicImport() {
        hooks().FyllSpData = [this] { ++spectra; return true; };
        cs().st.Fil = FileKind::Dzt;   // filter: ..., seismic SEG-Y 3, Radsys 4, seismic SEG-2 5, ERA 6, ...
    }
    void import(const test::Bytes& file, const std::string& name, int filterIndex) {
        const std::string path = folder.file(name);
        file.save(path);
        ui.ui->chooseFile(path, filterIndex);
        mnuOpen_Click();
    }
    bool loaded() const { return !cs().ds.TempFile.empty(); }
};

// One .sgy file that both variants can read: seismic fields in the binary header, Radsys
// fields in the first trace header.
test::Bytes bothVariants() {
    test::Bytes f = test::segy(true, 3, 6, 250, 3, 2);
    f.u16(3714, 6, true);
    f.u16(3716, 50000, true);
    return f;
}

} // namespace

// The filter entry under which the file was chosen picks the variant; File Info shows what
// the reader found.
TEST(SeismicImport, FilterEntryPicksTheVariant) {
    struct Case { bool sg2; int entry; Flag era; double rate; const char* rateLine; };
    for (auto c : {Case{false, 3, kFalse, 4000, "Sample Rate(Hz) : 4.00 kHz"},
                   Case{false, 4, kFalse, 2e7, "Sample Rate(Hz) : 20.00 MHz"},
                   Case{true, 5, kFalse, 4e-5, "Sample Rate(Hz) : 0.00 Hz"},
                   Case{true, 6, kTrue, 4e7, "Sample Rate(Hz) : 40.00 MHz"}}) {
        SCOPED_TRACE(c.entry);
        SeismicImport r;
        test::Seg2 g;
        g.interval = "SAMPLE_INTERVAL 25000";   // seconds, or picoseconds for ERA
        r.import(c.sg2 ? g.make() : bothVariants(), c.sg2 ? "LINE.SG2" : "line.sgy", c.entry);
        ASSERT_TRUE(r.loaded()) << (r.ui.ui->messages.empty() ? "" : r.ui.ui->messages[0].text);
        EXPECT_EQ(r.spectra, 1);
        EXPECT_EQ(cs().ds.IsSgy, c.sg2 ? kFalse : kTrue);
        EXPECT_EQ(cs().ds.IsSg2, c.sg2 ? kTrue : kFalse);
        if (c.sg2) {
            EXPECT_EQ(cs().ds.IsEraSeg2, c.era);
        }
        EXPECT_EQ(cs().ds.FFTSize, 8);
        EXPECT_EQ(cs().ds.CurTempFile, r.folder.file("temp.sp"));
        EXPECT_DOUBLE_EQ(cs().ds.SampleRate, c.rate);
        const auto info = ComposeFileInfo();
        EXPECT_EQ(info.lines, (std::vector<std::string>{"Number of samples in Data Block : 6", c.rateLine,
                                                         "Number of traces : 3"}));
    }
}

TEST(SeismicImport, RefusedFilesLeaveNoDataSet) {
    struct Case { test::Bytes file; const char* name; const char* message; };
    test::Bytes damaged = bothVariants();
    damaged.b[3225] = 0x80;
    test::Seg2 unsupported;
    unsupported.code = 3;
    for (auto& c : {Case{damaged, "a.sgy", "File corrupted!"},
                    Case{unsupported.make(), "b.sg2", "Data format not supported by Tolmarquesta!"}}) {
        SCOPED_TRACE(c.name);
        SeismicImport r;
        r.import(c.file, c.name, 3);
        EXPECT_FALSE(r.loaded());
        EXPECT_EQ(r.spectra, 0);
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        EXPECT_EQ(r.ui.ui->messages[0].text, c.message);
    }
}

// A source that fails to read part-way through the trace loop (here it shrinks while the loop
// yields) ends on the failure road: no data set, the description as it was, no work file.
TEST(SeismicTraces, ReadFailureInsideTheLoopLeavesNoDataSet) {
    struct Case { const char* what; std::function<test::Bytes()> make; void (*reader)(); };
    const std::vector<Case> cases = {
        {"SEG-Y", [] { return test::segy(true, 5, 1000, 250, 400, 4); }, ReadSEGY},
        {"SEG-2", [] { test::Seg2 g; g.T = 6; g.S = 60000; g.code = 4; g.w = 4; return g.make(); }, ReadSEG2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ReaderRun r;
        cs().ds.Sp_Samples = 777;
        cs().ds.NoTraces = 9;
        ImportProgress::yieldEveryTrace = true;
        r.ui.ui->onDoEvents = [&](int n) { if (n == 3) std::filesystem::resize_file(r.source, 3600); };
        r.run(c.make(), c.reader);
        ImportProgress::yieldEveryTrace = false;
        EXPECT_FALSE(r.loaded());
        EXPECT_EQ(r.message(), "File corrupted!");
        EXPECT_EQ(r.cleanSets, 1);
        EXPECT_EQ(cs().ds.Sp_Samples, 777);
        EXPECT_EQ(cs().ds.NoTraces, 9);
        EXPECT_FALSE(std::filesystem::exists(r.work));
        EXPECT_FALSE(platform::progressWindow().isLoaded());
    }
}
