// The WAVE, waveform-sheet, sample-list and CSV kinds through File > Import, the re-import with
// the saved down-sampling step, and the File Info texts they leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "core/NumText.h"
#include "import/DataSetState.h"
#include "import/FileInfo.h"
#include "import/ImportCommand.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "ReaderFixtures.h"

using namespace tq;
using namespace tq::import;

namespace {

// One import kind and what it should leave behind: the source it writes, the work file, counts
// after the import and after the re-import with step 2, the File Info lines, and the first stored
// sample each time.
struct Kind {
    const char* name;
    const char* file;
    // Receives the run's folder as well as the data path, so a kind can write companion files next
    // to its data, as the sample list does with its header.
    std::function<void(const test::TempFolder&, const std::string&)> write;
    const char* panel9;                 // "" when the kind leaves it alone
    // Name of the work file expected in the run's folder; the stereo kind expects temp_l.sp, the
    // others temp.sp.
    const char* workFile;
    int32_t traces, samples;            // after the import
    int32_t tracesDS, samplesDS;        // after the re-import with step 2
    std::vector<std::string> info;
    float first, firstDS;               // sample 0 of trace 0, without and with down-sampling
};

// Builds a 16-bit WAVE of 4096 frames per channel whose words count 0..299 over and over,
// interleaved when channels is 2.
std::vector<unsigned char> monoWav(int channels) {
    test::WavSpec s;
    s.channels = channels;
    for (int i = 0; i < 4096 * channels; ++i) test::appendLE16(s.data, static_cast<uint16_t>(i % 300));
    return test::wavBytes(s);
}

// A header row, then 600 rows of time and voltage; the voltages cycle through 1..9, so the first
// is 1 and the mean of the first pair is 1.5.
std::string csvText() {
    std::string s = "Time,Volt\n";
    for (int i = 0; i < 600; ++i) s += NumText(i / 1000.0) + "," + NumText(i % 9 + 1.0) + "\n";
    return s;
}

std::string datList() {
    std::string s;
    for (int i = 0; i < 500; ++i) s += NumText(i % 9 + 1.0) + "\n";
    return s;
}

const std::vector<Kind>& kinds() {
    // A mono WAVE of 4096 words gives 4 traces of 1024; step 2 halves it to 2048 values, so 2
    // traces, with first value (0 + 1) / 2 = 0.5. The stereo left channel takes the even words 0,
    // 2, ..., so its first pair mean is 1.0. The 500-line list and the 600-row table are expected
    // at 512 and 1024 samples, then at 256 and 512 after step 2.
    static const std::vector<Kind> k = {
        {"mono WAVE", "tone.wav", [](auto&, auto& p) { test::writeBytes(p, monoWav(1)); }, "Mono", "temp.sp",
         4, 1024, 2, 1024,
         {"Samples/trace : 1024", "Bits per data word : 16", "Sample Rate(Hz) : 44.10 kHz", "Amount of scans : 4", "Mono File"},
         0.0f, 0.5f},
        {"stereo WAVE", "TONE.WAV", [](auto&, auto& p) { test::writeBytes(p, monoWav(2)); }, "Stereo/left ch.", "temp_l.sp",
         4, 1024, 2, 1024,
         {"Samples/trace : 1024", "Bits per data word : 16", "Sample Rate(Hz) : 44.10 kHz", "Amount of scans : 4", "Stereo File"},
         0.0f, 1.0f},
        {"waveform sheet", "scope.SHT", [](auto&, auto& p) { test::writeBytes(p, test::sheetBytes({})); }, "", "temp.sp",
         1, 4096, 1, 4096,
         {"Samples/trace : 4096", "Volt/div :0.2", "Amount of chanels : 2", "Sample Rate(Hz) : 500.00 kHz", "Amount of scans : 1"},
         test::sampleValue(0), static_cast<float>((static_cast<double>(test::sampleValue(0)) + test::sampleValue(1)) / 2)},
        {"sample list", "Run1.dat",
         [](auto& tf, auto& p) { test::writeText(p, datList()); test::writeText(tf.file("Run1.HDR"), "500\n0.001\n"); },
         "", "temp.sp", 1, 512, 1, 256, {}, 1.0f, 1.5f},
        {"CSV table", "scope.csv", [](auto&, auto& p) { test::writeText(p, csvText()); }, "", "temp.sp",
         1, 1024, 1, 512, {}, 1.0f, 1.5f},
    };
    return k;
}

// One isolated run: a fresh folder, a scripted UI, the registry pointed into the folder, and the
// status panels and spectrum computations recorded.
struct ImportRun {
    test::TempFolder folder;
    test::UiScope ui;
    std::map<int, std::string> panels;
    int spectra = 0;
    ImportRun() {
        platform::setRegistryFile(folder.file("registry.ini"));
        hooks().SetStatusPanel = [this](int p, const std::string& t) { panels[p] = t; };
        // Counts each spectrum computation and reports success, so an import that reached the
        // spectrum can be told from one that stopped before it.
        hooks().FyllSpData = [this] { ++spectra; return true; };
    }
    // Runs before the members are destroyed, so the registry is pointed away before the folder
    // itself goes.
    ~ImportRun() { platform::setRegistryFile(""); }
};

} // namespace

// Each kind goes through the file dialog and File > Open, then through the saved down-sampling
// step, each in its own ImportRun.
TEST(AudioTextImport, EachKindLoadsReimportsWithDownSamplingAndShowsItsFileInfo) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.name);
        ImportRun r;
        const std::string path = r.folder.file(k.file);
        k.write(r.folder, path);
        r.ui.ui->chooseFile(path);
        mnuOpen_Click();

        auto& d = cs().ds;
        ASSERT_FALSE(d.TempFile.empty());
        EXPECT_TRUE(r.ui.ui->messages.empty());
        EXPECT_EQ(r.spectra, 1);
        EXPECT_EQ(d.CurTempFile, r.folder.file(k.workFile));
        EXPECT_EQ(d.NoTraces, k.traces);
        EXPECT_EQ(d.Sp_Samples, k.samples);
        // The FFT size follows the samples per trace after the import.
        EXPECT_EQ(d.FFTSize, k.samples);
        // Panel 9 is compared only for kinds that set it.
        if (*k.panel9) {
            EXPECT_EQ(r.panels[9], k.panel9);
        }
        auto w = test::readFloats(d.CurTempFile);
        // The work file holds at least traces × samples floats, so w[0] is sample 0 of trace 0.
        ASSERT_GE(w.size(), static_cast<size_t>(k.samples) * k.traces);
        EXPECT_EQ(w[0], k.first);
        auto info = ComposeFileInfo();
        EXPECT_EQ(info.lines, k.info);
        EXPECT_EQ(info.fileName, k.file);
        // The size text is built from the file's real length, so kinds that write different
        // amounts need no fixed number.
        EXPECT_EQ(info.size, NumText(static_cast<int64_t>(std::filesystem::file_size(path))) + " bytes");

        // Options saved a down-sampling step of 2 (mean of each pair).
        test::writeText(platform::inProgramFolder("SP.ini"), "[Gen]\nNewDS=2\nSp_Samples=1024\nPadding_Int=1\n");
        // Re-imports the same source with the options just saved; the spectrum count rises to 2
        // when this succeeds.
        ChNewDS();
        ASSERT_FALSE(d.TempFile.empty());
        EXPECT_EQ(r.spectra, 2);
        EXPECT_EQ(d.NoTraces, k.tracesDS);
        EXPECT_EQ(d.Sp_Samples, k.samplesDS);
        w = test::readFloats(d.CurTempFile);
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0], k.firstDS);
    }
}

// Each kind, cut short or malformed, must end with its error message, no data set and no spectrum
// computed.
TEST(AudioTextImport, DamagedFilesOfEachKindLeaveNoDataSet) {
    struct Case { const char* file; std::string text; const char* message; };
    const Case cases[] = {
        {"cut.wav", std::string("RIFF\x10\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22), "File corrupted!"},
        {"cut.sht", std::string(3000, 'x'), "File corrupted!"},
        {"cut.dat", "1\n2\n", "Header Not Found!"},
        {"cut.csv", "a,b\n1,2\n", "File corrupted!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ImportRun r;
        const std::string path = r.folder.file(c.file);
        test::writeText(path, c.text);
        r.ui.ui->chooseFile(path);
        mnuOpen_Click();
        EXPECT_TRUE(cs().ds.TempFile.empty());
        EXPECT_EQ(r.spectra, 0);
        // The count is checked first so the index below cannot run past the end.
        ASSERT_EQ(r.ui.ui->messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(r.ui.ui->messages[0].text, c.message);
        }
    }
}

// The re-import of a WAVE data set whose file is no longer RIFF warns in its own words (the
// import says "File corrupted!") and ends with no data set.
TEST(AudioTextImport, WaveReimportOfAFileNoLongerRiffLeavesNoDataSet) {
    ImportRun r;
    const std::string path = r.folder.file("tone.wav");
    test::writeBytes(path, monoWav(1));
    r.ui.ui->chooseFile(path);
    mnuOpen_Click();
    ASSERT_FALSE(cs().ds.TempFile.empty());

    // Overwrites the source in place, so the re-import reads non-RIFF bytes from the path kept by
    // the import.
    test::writeText(path, std::string(4096, 'x'));
    test::writeText(platform::inProgramFolder("SP.ini"), "[Gen]\nNewDS=2\nSp_Samples=1024\nPadding_Int=1\n");
    ChNewDS();
    EXPECT_TRUE(cs().ds.TempFile.empty());
    // The count stays at 1 from the first import: no spectrum is computed for the failed
    // re-import.
    EXPECT_EQ(r.spectra, 1);
    ASSERT_EQ(r.ui.ui->messages.size(), 1u);
    EXPECT_EQ(r.ui.ui->messages[0].text, "Corrupted file!");
    EXPECT_EQ(r.ui.ui->messages[0].icon, platform::MsgIcon::Critical);
}
