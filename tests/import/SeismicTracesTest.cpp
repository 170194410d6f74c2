#include <gtest/gtest.h>

#include <filesystem>

#include "core/CommonSettings.h"
#include "import/ReadSEG2.h"
#include "import/ReadSEGY.h"
#include "import/ReaderToolkit.h"
#include "SeismicFixture.h"

using namespace tq;
using namespace tq::import;

// A source that fails to read part-way through the trace loop (here it shrinks while the loop
// yields) ends on the failure road: no data set, the description as it was, no work file.
TEST(SeismicTraces, ReadFailureInsideTheLoopLeavesNoDataSet) {
    struct Case { const char* what; std::function<test::Bytes()> make; LoadResult (*reader)(Reading&); };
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
