/*
 * Tests the helpers that import readers share and the file I/O beneath them: power-of-two fitting,
 * down-sampling, hex text, the full-scale choice, the failure and refusal roads, the progress
 * window, the buffered source reader and the work-file writer. The failure and progress tests work
 * through global state (cs(), notices(), the installed progress window and
 * ImportProgress::yieldEveryTrace), so each one sets what it needs and puts it back at the end.
 * ForgetWorkFileFailure is called after any test that leaves a work-file failure behind, so that
 * the next test starts without it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "import/FileIO.h"
#include "import/ReaderToolkit.h"
#include "import/LastRead.h"
#include "import/ReaderFixtures.h"
#include "platform/ProgressWindow.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;

// Padding rounds up to a power of two and no padding rounds down, within 2..65536. So 300 gives
// 512 or 256, and 1e9 unpadded is held at 65536, but 65537 padded and 1 unpadded fall outside the
// range and give no size.
TEST(ReaderToolkit, Pow2Fit) {
    struct Case { double x; bool pad; std::optional<int32_t> n; };
    for (auto c : {Case{300, true, 512}, Case{300, false, 256}, Case{512, true, 512},
                   Case{512, false, 512}, Case{1, true, 2}, Case{65536, true, 65536},
                   Case{65537, true, std::nullopt}, Case{3, false, 2}, Case{1, false, std::nullopt},
                   Case{1e9, false, 65536}, Case{256.5, false, 256}, Case{256.5, true, 512}})
        EXPECT_EQ(Pow2Fit(c.x, c.pad), c.n) << c.x << " pad " << c.pad;
}

TEST(ReaderToolkit, DownSamplingKeepsCompleteGroupsOnly) {
    // Ten values in groups of three make three whole groups, and the tenth value, 9, is dropped.
    // The means are 1, 4 and 7, and the picks are each group's first value: 0, 3 and 6.
    std::vector<float> r = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const DownSampling mean = DownSampling::Mean, pick = DownSampling::Pick;
    EXPECT_EQ(DownSample(r.data(), r.size(), 3, mean), (std::vector<float>{1, 4, 7}));
    EXPECT_EQ(DownSample(r.data(), r.size(), 3, pick), (std::vector<float>{0, 3, 6}));
    EXPECT_EQ(DownSample(r.data(), r.size(), 3, mean, true), (std::vector<float>{1, 4, 7}));
    // Two values cannot fill one group of three, so nothing comes back.
    EXPECT_TRUE(DownSample(r.data(), 2, 3, mean).empty());
    EXPECT_EQ(DownSample(r.data(), r.size(), 3, static_cast<DownSampling>(7)), r);   // unknown mode: untouched
    // A factor of 1 returns the data unchanged.
    EXPECT_EQ(DownSample(r.data(), r.size(), 1, mean), r);
    // Single-precision accumulation differs from the double mean where rounding shows.
    std::vector<float> big = {16777216.0f, 1.0f, 1.0f, 0.0f};
    // In float, 16777216 + 1 stays 16777216 because the spacing there is 2. The single-precision
    // sum loses both ones and gives 4194304, while the double mean is 4194304.5, which a float can
    // hold.
    EXPECT_EQ(DownSampleMean(big.data(), 4, 4)[0], static_cast<float>((16777216.0 + 2) / 4));
    EXPECT_EQ(DownSampleMeanSingle(big.data(), 4, 4)[0], 16777216.0f / 4);
    // Values read from text stay doubles through the mean.
    std::vector<double> text = {0.1, 0.2, 0.4};
    // Three values with a factor of 2 make one group; 0.4 is dropped.
    EXPECT_EQ(DownSample(text.data(), 3, 2, mean), (std::vector<double>{(0.1 + 0.2) / 2}));
    EXPECT_EQ(DownSample(text.data(), 3, 2, pick), (std::vector<double>{0.1}));
}

TEST(ReaderToolkit, ByteTextHelpers) {
    // Each byte becomes two upper-case digits, with a leading zero below 16.
    for (auto [b, t] : std::vector<std::pair<int, const char*>>{{0, "00"}, {9, "09"}, {10, "0A"}, {171, "AB"}, {255, "FF"}})
        EXPECT_EQ(ByteToHex(static_cast<uint8_t>(b)), t);
    EXPECT_EQ(HexToNum("00FF"), 255.0f);
    EXPECT_EQ(HexToNum("FFFF"), 65535.0f);
    // A "&h" prefix and lower-case digits are accepted.
    EXPECT_EQ(HexToNum("&hff"), 255.0f);
    // Only the low 32 bits stay: 0x123456789 keeps 0x23456789, which is 591751049, and that rounds
    // to the nearest float, 591751040.
    EXPECT_EQ(HexToNum("123456789"), 591751040.0f);
    // 4294967295 has no exact float and rounds up to 4294967296.
    EXPECT_EQ(HexToNum("FFFFFFFF"), 4294967296.0f);
    EXPECT_EQ(HexToNum("12G4"), std::nullopt);
    const uint8_t le[] = {0x34, 0x12}, be[] = {0x12, 0x34}, neg[] = {0x00, 0x80};
    // The flag picks the byte order: 34 12 read little-endian and 12 34 read big-endian both give
    // 0x1234.
    EXPECT_EQ(HexField(le, 2, true), 4660.0f);
    EXPECT_EQ(HexField(be, 2, false), 4660.0f);
    // The field reads unsigned, so 00 80 gives 32768 and not a negative value.
    EXPECT_EQ(HexField(neg, 2, true), 32768.0f);
    EXPECT_TRUE(ByteHexTest(0x55, "55"));
    EXPECT_TRUE(ByteHexTest(0x3A, "3a"));
    // The text is compared with the byte's hex form without a leading zero, and case does not
    // matter, so "05" fails where "5" matches.
    EXPECT_FALSE(ByteHexTest(0x05, "05"));
    EXPECT_TRUE(ByteHexTest(0x05, "5"));
}

TEST(ReaderToolkit, FullScaleRule) {
    struct Case { float mx, mn, fs; };
    // The result is the larger magnitude cut to a whole number: 32999.9 gives 32999 and 0.9 gives
    // 0. The cases 33000.5 and a minimum of -40000 give 32767 instead, while -32768 gives 32768.
    for (auto c : {Case{1000, -32768, 32768}, Case{500, -500, 500}, Case{32999.9f, 0, 32999},
                   Case{33000.5f, 0, 32767}, Case{0.9f, -0.5f, 0}, Case{10, -40000, 32767}})
        EXPECT_EQ(FullScaleRule(c.mx, c.mn), c.fs) << c.mx << " " << c.mn;
    FullScaleTracker t;
    float v[] = {0.25f, -0.5f};
    t.add(v, 2);
    // The tracker holds max 0.25 and min -0.5, and the rule cuts these to 0.
    EXPECT_EQ(FullScaleRule(t.max, t.min), 0.0f);
    EXPECT_EQ(t.fullScale(), 1.0f);   // what a data set gets: never 0
    for (float fs : {0.5f, 20.0f, 32768.0f}) EXPECT_EQ(UsableFullScale(fs), fs);
    EXPECT_EQ(UsableFullScale(0.0f), 1.0f);
}

TEST(ReaderToolkit, FailureRoadsGiveTheirMessageAndLeaveNoDataSet) {
    test::TempFolder tf;
    test::UiScope ui;
    int cleaned = 0;   // the refusals the main window was told of (it resets and shows Open)
    // The answer counts each refusal notice for as long as `refused` is alive.
    Answer refused = notices().DataSetRefused.answer([&] { ++cleaned; });
    cs().ds.SourcePath = tf.file("data.in");
    test::writeBytes(cs().ds.SourcePath, {1, 2, 3, 4});
    cs().ds.TempFile = tf.file("temp.sp");
    // fail shows the critical "File corrupted!" message, empties TempFile and sends the refusal
    // notice.
    EXPECT_EQ(test::runReader([](Reading& r) { return r.fail(); }), LoadResult::Refused);
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].text, "File corrupted!");
    EXPECT_EQ(ui.ui->messages[0].title, "Tolmarquesta\u00ae VELD");
    EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(cs().ds.TempFile.empty());
    EXPECT_EQ(cleaned, 1);
    // fail emptied TempFile, so it is set again for the next road.
    cs().ds.TempFile = tf.file("temp.sp");
    // refuse shows its own text with the information icon.
    EXPECT_EQ(test::runReader([](Reading& r) { return r.refuse("Data format not supported by Tolmarquesta!"); }),
              LoadResult::Refused);
    EXPECT_EQ(ui.ui->messages[1].icon, platform::MsgIcon::Information);
    // failQuiet shows nothing but still sends the notice, which brings the count to 3.
    EXPECT_EQ(test::runReader([](Reading& r) { return r.failQuiet(); }), LoadResult::Refused);
    EXPECT_EQ(ui.ui->messages.size(), 2u);
    EXPECT_EQ(cleaned, 3);

    // After a work file could not be written, the roads say that and give WriteFailed.
    LoadResult (*roads[])(Reading&) = {
        [](Reading& r) { r.workFile(WorkChannel::Mono); return r.fail(); },
        [](Reading& r) { r.workFile(WorkChannel::Mono); return r.failQuiet(); },
        [](Reading& r) { r.workFile(WorkChannel::Mono); return r.failWrite(); },
    };
    for (auto road : roads) {
        ui.ui->messages.clear();
        // No work file can be made in a folder that does not exist. After that, every road, the
        // quiet one too, gives WriteFailed and one message that names the path.
        cs().ds.TempFile = tf.file("no/such/temp.sp");
        EXPECT_EQ(test::runReader(road), LoadResult::WriteFailed);
        ASSERT_EQ(ui.ui->messages.size(), 1u);
        EXPECT_EQ(ui.ui->messages[0].text.rfind("Cannot write file!\n" + tf.file("no/such/temp.sp"), 0), 0u);
    }
    // Each of the three roads also sent the refusal notice: 3 + 3.
    EXPECT_EQ(cleaned, 6);
    // The work-file failure stays remembered after the read; clearing it keeps it from the tests
    // that follow.
    ForgetWorkFileFailure();
}

TEST(ReaderToolkit, ProgressStopsBeforeTheNextTraceAndAlwaysCloses) {
    test::TempFolder tf;
    test::UiScope ui;
    // From here the installed slot owns the window, and w only observes it. w is used only until
    // the earlier window is put back.
    auto* w = new platform::SilentProgressWindow;
    auto prev = platform::setProgressWindow(std::unique_ptr<platform::ProgressWindow>(w));
    // With this switch on, each nextTrace lets events run, so a stop pressed inside onDoEvents
    // reaches the loop.
    ImportProgress::yieldEveryTrace = true;
    // The stop is pressed when onDoEvents gets 3. The count of 2 shows that nextTrace refused
    // trace 2.
    ui.ui->onDoEvents = [&](int n) { if (n == 3) w->pressStop(); };
    int written = 0;
    StopRequest stop, other;
    {
        // The object opens the window with a maximum of 10 and marks the reader busy; leaving the
        // block closes both again.
        ImportProgress p(stop, 10);
        EXPECT_TRUE(w->isLoaded());
        EXPECT_EQ(w->max, 10);
        EXPECT_EQ(w->caption, "Import file");
        EXPECT_EQ(cs().ws.ReaderBusy, kTrue);
        for (int t = 0; t < 10; ++t) {
            if (!p.nextTrace(t)) break;
            ++written;
        }
    }
    EXPECT_EQ(written, 2);
    // Stop reaches the read whose window it is, and no other.
    EXPECT_TRUE(stop.requested);
    EXPECT_FALSE(other.requested);
    // After the block, the window is unloaded, its stop handler is cleared and ReaderBusy is back
    // to kFalse.
    EXPECT_FALSE(w->isLoaded());
    EXPECT_FALSE(w->onStop);
    EXPECT_EQ(cs().ws.ReaderBusy, kFalse);
    // The switch and the window are restored so that other tests see the defaults.
    ImportProgress::yieldEveryTrace = false;
    platform::setProgressWindow(std::move(prev));
}

TEST(FileIO, ReadsAreCheckedAgainstTheFileLength) {
    test::TempFolder tf;
    std::string path = tf.file("src.bin");
    {
        std::ofstream o(path, std::ios::binary);
        // Each byte holds the low 8 bits of its own offset, so every read can be checked against
        // its position.
        for (int i = 0; i < 3000000; ++i) o.put(static_cast<char>(i & 0xFF));
    }
    SourceFile f;
    ASSERT_TRUE(f.open(path));
    EXPECT_EQ(f.size(), 3000000);
    unsigned char b[4];
    // 2999996 + 4 ends exactly at the length and passes. One byte later overruns by one and fails,
    // and so does a negative offset.
    ASSERT_TRUE(f.readAt(2999996, b, 4));
    EXPECT_EQ(b[3], static_cast<unsigned char>(2999999 & 0xFF));
    EXPECT_FALSE(f.readAt(2999997, b, 4));
    EXPECT_FALSE(f.readAt(-1, b, 1));
    std::vector<unsigned char> big(2500000);
    ASSERT_TRUE(f.readAt(100, big.data(), big.size()));   // bigger than the buffer
    EXPECT_EQ(big[0], 100);
    // read goes on from the seek position, and tell moves on by the 4 bytes read.
    ASSERT_TRUE(f.seek(1048570));
    ASSERT_TRUE(f.read(b, 4));                           // crosses a buffer edge
    EXPECT_EQ(b[0], static_cast<unsigned char>(1048570 & 0xFF));
    EXPECT_EQ(b[3], static_cast<unsigned char>(1048573 & 0xFF));
    EXPECT_EQ(f.tell(), 1048574);
    EXPECT_FALSE(SourceFile().open(tf.file("missing")));
}

TEST(FileIO, AReplacingWriterReplacesItsFileOnlyWhenClosedWhole) {
    struct Case {
        const char* what;
        void (*finish)(WorkFileWriter&);
        bool replaced;
    };
    // Only close() replaces the old file. Both discard() and destroying the writer unclosed keep
    // the old file.
    const Case cases[] = {
        {"closed", [](WorkFileWriter& w) { EXPECT_TRUE(w.close()); }, true},
        {"discarded", [](WorkFileWriter& w) { w.discard(); }, false},
        {"dropped unfinished (a failure part-way)", [](WorkFileWriter&) {}, false},
    };
    for (const auto& c : cases) {
        test::TempFolder tf;
        const std::string path = tf.file("out.tmq");
        // The 3-byte old file is easy to tell from the 1200000 bytes the writer produces: 300000
        // floats of 4 bytes.
        std::ofstream(path, std::ios::binary) << "old";
        {
            WorkFileWriter w;
            ASSERT_TRUE(w.createReplacing(path));
            const std::vector<float> v(300000, 2.5f);
            ASSERT_TRUE(w.writeFloats(v.data(), v.size()));
            EXPECT_EQ(fileLength(path), 3) << c.what;   // the old file until the end
            c.finish(w);
        }
        EXPECT_EQ(fileLength(path), c.replaced ? 1200000 : 3) << c.what;
        // Exactly one entry in the folder means no part-written or temporary file stays beside the
        // target.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tf.path()), {}), 1) << c.what;
    }
}

TEST(FileIO, WorkFileWriterWritesLittleEndianFloatsAndReportsFailure) {
    test::TempFolder tf;
    std::string path = tf.file("temp.sp");
    WorkFileWriter w;
    ASSERT_TRUE(w.create(path));
    std::vector<float> v(300000, 1.5f);
    v[0] = -2.0f;
    ASSERT_TRUE(w.writeFloats(v.data(), v.size()));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(fileLength(path), 1200000);
    SourceFile f;
    ASSERT_TRUE(f.open(path));
    unsigned char b[4];
    ASSERT_TRUE(f.readAt(0, b, 4));
    // The first float reads back as -2.0 through the little-endian decoder.
    EXPECT_EQ(getLEf(b), -2.0f);
    WorkFileWriter bad;
    EXPECT_FALSE(bad.create(tf.file("no/such/folder/temp.sp")));
    // A writer whose create failed refuses writes too.
    EXPECT_FALSE(bad.writeFloats(v.data(), 1));
    {
        // A disk that takes 1000 bytes: the writes fail when the blocks go out, and the old
        // work file stays.
        test::FileSizeLimit limit(1000);
        WorkFileWriter full;
        ASSERT_TRUE(full.create(path));
        // The result is not checked, because the writes may be held in blocks. close reports the
        // failure when the blocks go out, with errno EFBIG.
        full.writeFloats(v.data(), v.size());
        EXPECT_FALSE(full.close());
        EXPECT_EQ(full.error(), EFBIG);
    }
    EXPECT_EQ(fileLength(path), 1200000);
    ForgetWorkFileFailure();   // as a new load does: the next test starts without it
}
