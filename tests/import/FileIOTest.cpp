#include <gtest/gtest.h>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "import/FileIO.h"
#include "support/TempFolder.h"

using namespace tq;

// A re-import writes the work file again under the same name while the engine holds it open:
// the next trace read comes from the new file.
TEST(WorkFileWriter, ANewWorkFileReachesTheReader) {
    test::TempFolder folder;
    cs().ds.CurTempFile = folder.file("temp.sp");
    auto write = [&](float value, int samples) {
        import::WorkFileWriter out;
        ASSERT_TRUE(out.create(cs().ds.CurTempFile));
        for (int i = 0; i < samples; ++i) out.writeFloats(&value, 1);
        ASSERT_TRUE(out.close());
    };
    float v[4];
    write(1.0f, 8);
    ASSERT_EQ(workFile().readTrace(1, v, 4), 4);
    EXPECT_EQ(v[0], 1.0f);
    write(2.0f, 6);
    EXPECT_EQ(workFile().readTrace(1, v, 4), 2);
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[2], 0.0f);
    workFile().close();
}
