#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "support/TempFolder.h"

using namespace tq;

namespace {

// Sample i holds i; `extra` bytes of a cut sample follow. The file is announced as a writer
// announces it.
std::vector<float> writeRamp(const std::string& path, int64_t samples, int extra = 0) {
    std::vector<float> v(static_cast<size_t>(samples));
    for (int64_t i = 0; i < samples; ++i) v[size_t(i)] = float(i);
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    const unsigned char cut[3] = {1, 2, 3};
    std::fwrite(cut, 1, size_t(extra), f);
    std::fclose(f);
    WorkFileChanged();
    return v;
}

class WorkFileTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    void SetUp() override {
        workFile().close();
        cs().ds.CurTempFile = folder.file("temp.sp");
    }
    void TearDown() override { workFile().close(); }
};

} // namespace

// Three traces of four samples and two bytes of a cut sample.
TEST_F(WorkFileTest, TracesPositionsAndTheEndOfTheFile) {
    writeRamp(cs().ds.CurTempFile, 12, 2);
    EXPECT_EQ(workFile().length(), 50);
    struct Case {
        const char* what;
        int kind;            // 0 readAt(pos), 1 readTrace(t), 2 readTraces(t, count)
        int64_t at, count;
        int64_t present;
        std::vector<float> want;
    };
    const std::vector<Case> cases = {
        {"trace 0 at position 1", 0, 1, 1, 4, {0, 1, 2, 3}},
        {"the last trace", 1, 2, 1, 4, {8, 9, 10, 11}},
        {"half past the end, the cut sample 0", 0, 1 + 40, 1, 2, {10, 11, 0, 0}},
        {"only the cut sample", 1, 3, 1, 0, {0, 0, 0, 0}},
        {"position 0", 0, 0, 1, 0, {0, 0, 0, 0}},
        {"a negative position", 0, -7, 1, 0, {0, 0, 0, 0}},
        {"far past the end", 1, int64_t(1) << 61, 1, 0, {0, 0, 0, 0}},
        {"a negative trace", 1, -1, 1, 0, {0, 0, 0, 0}},
        {"two traces in one go", 2, 1, 2, 8, {4, 5, 6, 7, 8, 9, 10, 11}},
        {"a range past the end", 2, 2, 2, 4, {8, 9, 10, 11, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        std::vector<float> got(k.want.size(), -1.0f);
        int64_t present = 0;
        if (k.kind == 0) present = workFile().readAt(k.at, got.data(), 4);
        else if (k.kind == 1) present = workFile().readTrace(k.at, got.data(), 4);
        else present = workFile().readTraces(k.at, k.count, 4, got.data());
        EXPECT_EQ(present, k.present) << k.what;
        EXPECT_EQ(got, k.want) << k.what;
    }
}

// Reads of every size at random places of a file of several read-ahead blocks, forwards and
// backwards, give the file's samples, and zeros past its end.
TEST_F(WorkFileTest, ReadsAcrossBlocksMatchTheFile) {
    const int64_t samples = 700'001; // 2.8 MB, not a whole number of blocks
    const std::vector<float> file = writeRamp(cs().ds.CurTempFile, samples);
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> at(0, samples + 100);
    const int64_t sizes[] = {1, 512, 4096, 65536, 262'144, 300'000, 700'001};
    for (int i = 0; i < 70; ++i) {
        const int64_t first = i == 0 ? 262'143 : at(rng); // the first read straddles a block edge
        const int64_t n = sizes[size_t(i) % std::size(sizes)];
        std::vector<float> got(size_t(n), -1.0f);
        const int64_t present = workFile().readSamples(4 * first, got.data(), n);
        const int64_t have = std::clamp<int64_t>(samples - first, 0, n);
        std::vector<float> want(size_t(n), 0.0f);
        std::copy_n(file.begin() + std::min(first, samples), have, want.begin());
        ASSERT_EQ(present, have) << first << " " << n;
        ASSERT_TRUE(got == want) << first << " " << n;
    }
}

// A trace read in place is the file's samples wherever the whole trace lies inside the file at a
// whole sample, forwards, backwards and far apart; a trace cut by the end or at a position
// between samples is not offered in place, and readAt gives it then.
TEST_F(WorkFileTest, TracesReadInPlaceAreTheFilesSamples) {
    const int64_t samples = 700'001;
    const std::vector<float> file = writeRamp(cs().ds.CurTempFile, samples);
    struct Case {
        int64_t first;   // sample; -1 for a byte position between samples
        int32_t n;
        bool inPlace;
    };
    const Case cases[] = {{0, 512, true},          {262'000, 512, true},   {262'100, 4096, true},
                          {10, 4096, true},        {699'489, 512, true},   {699'490, 512, false},
                          {-1, 512, false},        {0, 262'144, true},     {700'001, 1, false},
                          {500'000, 65'536, true}, {3, 1, true}};
    for (const Case& k : cases) {
        const int64_t pos = k.first < 0 ? 3 : 1 + 4 * k.first;
        const float* v = workFile().viewAt(pos, k.n);
        EXPECT_EQ(v != nullptr, k.inPlace) << k.first << " " << k.n;
        if (!v) continue;
        EXPECT_TRUE(std::equal(v, v + k.n, file.begin() + k.first)) << k.first << " " << k.n;
    }
    std::vector<float> sink(4);
    workFile().readAt(1, sink.data(), 4);
    const float* v = workFile().viewAt(1 + 4 * 600'000, 4);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[3], 600'003.0f);
    workFile().close();
    EXPECT_EQ(workFile().viewAt(0, 4), nullptr);
    EXPECT_EQ(WorkFileReader(WorkFileReader::ReadAhead::Off).viewAt(1, 4), nullptr);
}

TEST_F(WorkFileTest, ANewWorkFileIsReadAfterItsAnnouncement) {
    const std::string path = cs().ds.CurTempFile;
    writeRamp(path, 8);
    float v[4];
    ASSERT_EQ(workFile().readTrace(1, v, 4), 4);
    EXPECT_EQ(v[0], 4.0f);

    // Written again in place, shorter: the reader takes the new file and its new end.
    FILE* f = std::fopen(path.c_str(), "wb");
    const float shorter[5] = {40, 50, 60, 70, 80};
    std::fwrite(shorter, sizeof(float), 5, f);
    std::fclose(f);
    WorkFileChanged();
    EXPECT_EQ(workFile().readTrace(1, v, 4), 1);
    EXPECT_EQ(v[0], 80.0f);
    EXPECT_EQ(v[1], 0.0f);

    // Another work file named (a stereo data set reads the left channel's).
    cs().ds.CurTempFile = folder.file("temp_l.sp");
    writeRamp(cs().ds.CurTempFile, 4);
    EXPECT_EQ(workFile().readTrace(0, v, 4), 4);
    EXPECT_EQ(v[3], 3.0f);

    KillTempFile(cs().ds.CurTempFile);
    EXPECT_EQ(workFile().readTrace(0, v, 4), -1);
    EXPECT_EQ(workFile().length(), -1);
}

TEST_F(WorkFileTest, NoFileToReadFailsWithZeros) {
    std::filesystem::create_directory(folder.file("dir.sp"));
    for (const std::string& path : {std::string(), folder.file("missing.sp"), folder.file("dir.sp")}) {
        cs().ds.CurTempFile = path;
        float v[3] = {5, 5, 5};
        EXPECT_EQ(workFile().readAt(1, v, 3), -1) << path;
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_EQ(v[2], 0.0f);
        EXPECT_EQ(workFile().length(), -1);
    }
}
