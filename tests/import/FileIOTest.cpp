#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// The files this process holds open that have been deleted or replaced since.
static int heldReplacedFiles(const std::string& path) {
    int held = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && target == path + " (deleted)") ++held;
    }
    return held;
}

// The shared reader lets go of the work file when a new one is written: the replaced file is
// freed as it is replaced (with its pages in the cache), not when the next trace is read.
TEST(WorkFileWriter, TheReplacedWorkFileIsNotHeldOpen) {
    test::TempFolder folder;
    cs().ds.CurTempFile = folder.file("temp.sp");
    const std::string path = std::filesystem::canonical(folder.path()).string() + "/temp.sp";
    const float one = 1.0f;
    for (int round = 0; round < 2; ++round) {
        import::WorkFileWriter out;
        ASSERT_TRUE(out.create(cs().ds.CurTempFile));
        for (int i = 0; i < 8; ++i) out.writeFloats(&one, 1);
        ASSERT_TRUE(out.close());
        EXPECT_EQ(heldReplacedFiles(path), 0) << "round " << round;
        float v[4];
        ASSERT_EQ(workFile().readTrace(0, v, 4), 4);   // the reader holds the new file
    }
    workFile().close();
}
