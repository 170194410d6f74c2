// Each kind of data file through File > Import: the WAVE, waveform-sheet, sample-list and CSV
// kinds with the re-import at the saved down-sampling step, the seismic kinds whose variant the
// filter entry picks, and the File Info texts they leave.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "core/NumText.h"
#include "core/Settings.h"
#include "import/FileInfo.h"
#include "import/ReadSEG2.h"
#include "import/ReadSEGY.h"
#include "import/ReaderFixtures.h"
#include "import/SeismicFixture.h"
#include "support/DztFixture.h"
#include "platform/ProgramFolder.h"
#include "mainwin/DataSetCommands.h"
#include "support/MainWindowSession.h"
#include "support/ReadFloats.h"
#include "support/OptionsDialogScript.h"
#include "views/oscope/OscopeWindow.h"
#include "views/spectrum/SpectrumReadoutPanel.h"
#include "views/spectrum/SpectrumWindow.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"

using namespace tq;
using namespace tq::import;

namespace {

struct Kind {
    const char* name;
    const char* file;
    std::function<void(const test::TempFolder&, const std::string&)> write;
    const char* panel9;                 // "" when the kind leaves it alone
    const char* workFile;
    int32_t traces, samples;            // after the import
    int32_t tracesDS, samplesDS;        // after the re-import with step 2
    std::vector<std::string> info;
    float first, firstDS;               // sample 0 of trace 0, without and with down-sampling
};

std::vector<unsigned char> monoWav(int channels) {
    test::WavSpec s;
    s.channels = channels;
    for (int i = 0; i < 4096 * channels; ++i) test::appendLE16(s.data, static_cast<uint16_t>(i % 300));
    return test::wavBytes(s);
}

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
    static const std::vector<Kind> k = {
        {"mono WAVE", "tone.wav", [](auto&, auto& p) { test::writeBytes(p, monoWav(1)); }, "Mono", "temp.sp",
         4, 1024, 2, 1024,
         {"Samples/trace : 1024", "Bits per data word : 16", "Sample Rate : 44.10 kHz", "Amount of scans : 4", "Mono File"},
         0.0f, 0.5f},
        {"stereo WAVE", "TONE.WAV", [](auto&, auto& p) { test::writeBytes(p, monoWav(2)); }, "Stereo/left ch.", "temp_l.sp",
         4, 1024, 2, 1024,
         {"Samples/trace : 1024", "Bits per data word : 16", "Sample Rate : 44.10 kHz", "Amount of scans : 4", "Stereo File"},
         0.0f, 1.0f},
        {"waveform sheet", "scope.SHT", [](auto&, auto& p) { test::writeBytes(p, test::sheetBytes({})); }, "", "temp.sp",
         1, 4096, 1, 4096,
         {"Samples/trace : 2500 (padded to 4096)", "Volt/div :0.2", "Channel : 2", "Sample Rate : 500.00 kHz", "Amount of scans : 1"},
         test::sampleValue(0), static_cast<float>((static_cast<double>(test::sampleValue(0)) + test::sampleValue(1)) / 2)},
        {"sample list", "Run1.dat",
         [](auto& tf, auto& p) { test::writeText(p, datList()); test::writeText(tf.file("Run1.HDR"), "500\n0.001\n"); },
         "", "temp.sp", 1, 512, 1, 256, {}, 1.0f, 1.5f},
        {"CSV table", "scope.csv", [](auto&, auto& p) { test::writeText(p, csvText()); }, "", "temp.sp",
         1, 1024, 1, 512, {}, 1.0f, 1.5f},
    };
    return k;
}


// One .sgy file that both variants can read: seismic fields in the binary header, Radsys
// fields in the first trace header.
test::Bytes bothVariants() {
    test::Bytes f = test::segy(true, 3, 6, 250, 3, 2);
    f.u16(3714, 6, true);
    f.u16(3716, 50000, true);
    return f;
}

// Writes the kind's file into the program folder and imports it; its path.
std::string importKind(test::MainWindowSession& r, const Kind& k) {
    const std::string path = r.folder.file(k.file);
    k.write(r.folder, path);
    r.import(path);
    return path;
}

// The data set read again at down-sampling step 2.
void expectDownSampled(const Kind& k) {
    const auto& d = cs().ds;
    ASSERT_FALSE(d.TempFile.empty());
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
    EXPECT_EQ(d.NoTraces, k.tracesDS);
    EXPECT_EQ(d.Sp_Samples, k.samplesDS);
    const auto w = test::readFloats(d.CurTempFile);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0], k.firstDS);
}

} // namespace

TEST(AudioTextImport, EachKindLoadsReimportsWithDownSamplingAndShowsItsFileInfo) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.name);
        test::MainWindowSession r(false);
        const std::string path = importKind(r, k);

        auto& d = cs().ds;
        ASSERT_FALSE(d.TempFile.empty());
        EXPECT_TRUE(r.ui.ui->messages.empty());
        EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
        EXPECT_EQ(d.CurTempFile, r.folder.file(k.workFile));
        EXPECT_EQ(d.NoTraces, k.traces);
        EXPECT_EQ(d.Sp_Samples, k.samples);
        EXPECT_EQ(d.FFTSize, k.samples);
        if (*k.panel9) {
            EXPECT_EQ(r.panel(StatusPanel::Waveform), k.panel9);
        }
        auto w = test::readFloats(d.CurTempFile);
        ASSERT_GE(w.size(), static_cast<size_t>(k.samples) * k.traces);
        EXPECT_EQ(w[0], k.first);
        auto info = ComposeFileInfo();
        EXPECT_EQ(info.lines, k.info);
        EXPECT_EQ(info.fileName, k.file);
        EXPECT_EQ(info.size, NumText(static_cast<int64_t>(std::filesystem::file_size(path))) + " bytes");

        // Options saved a down-sampling step of 2 (mean of each pair).
        test::writeText(platform::inProgramFolder("SP.ini"), "[Gen]\nNewDS=2\nSp_Samples=1024\nPadding_Int=1\n");
        ChNewDS(*r.w);
        expectDownSampled(k);
        // A re-import keeps the file chosen, so the next one reads the same file (a sample list
        // its header beside it) and File Info names it.
        EXPECT_EQ(d.FileName, path);
        ChNewDS(*r.w);
        expectDownSampled(k);
        EXPECT_EQ(d.FileName, path);
        EXPECT_TRUE(r.ui.ui->messages.empty());
    }
}

// The same re-import as the user asks for it: a down-sampling step of 2 picked in the
// Options dialog and applied closes the dialog, saves it and reads the file again.
TEST(AudioTextImport, DownSamplingChosenInTheOptionsDialogReimportsEachKind) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.name);
        test::MainWindowSession r(false);
        const std::string path = importKind(r, k);
        auto& d = cs().ds;
        ASSERT_FALSE(d.TempFile.empty());

        bool closed = false;
        EXPECT_TRUE(test::runOptions(*r.w, [&](options::dlgSettings& dlg) {
            EXPECT_TRUE(dlg.fmGen->cmbDS_Step->isEnabled());
            test::pickItem(dlg.fmGen->cmbDS_Step, "2");
            dlg.Apply();
            closed = !dlg.isVisible() && dlg.closedForReImport();
        }));
        EXPECT_TRUE(closed);
        EXPECT_EQ(ReadIniKey("Gen", "NewDS", platform::inProgramFolder("SP.ini")), "2");
        EXPECT_TRUE(r.ui.ui->messages.empty());
        EXPECT_EQ(cs().ws.SpOpen, kTrue);
        expectDownSampled(k);
    }
}

TEST(AudioTextImport, DamagedFilesOfEachKindLeaveNoDataSet) {
    struct Case { const char* file; std::string text; const char* message; };
    const Case cases[] = {
        {"cut.wav", std::string("RIFF\x10\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22), "File corrupted!"},
        {"cut.sht", std::string(3000, 'x'), "File corrupted!"},
        {"cut.dat", "1\n2\n", "Header Not Found!\n"},
        {"cut.csv", "a,b\n1,2\n", "This table is not in a layout Tolmarquesta reads: fewer than three rows.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::MainWindowSession r(false);
        test::MainWindowSession::markSpectrum();
        const std::string path = r.folder.file(c.file);
        test::writeText(path, c.text);
        r.import(path);
        EXPECT_TRUE(cs().ds.TempFile.empty());
        EXPECT_TRUE(test::MainWindowSession::spectrumMarked());
        ASSERT_EQ(r.ui.ui->messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(r.ui.ui->messages[0].text.rfind(c.message, 0), 0u) << r.ui.ui->messages[0].text;
        }
    }
}

// The re-import of a WAVE data set whose file is no longer the WAVE file read (replaced by another
// kind of file, or cut short) says "File corrupted!" and why, as every road does, and leaves the
// data set on show.
TEST(AudioTextImport, WaveReimportOfAFileNoLongerItsWaveSaysWhyAndKeepsTheDataSetOnShow) {
    const std::string notWave = "File corrupted!\nThis file does not begin with the RIFF and WAVE marks of a WAVE file.";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"no longer RIFF", [](const std::string& p) { test::writeText(p, std::string(4096, 'x')); }, notWave},
        {"replaced by a CSV table", [](const std::string& p) { test::writeText(p, csvText()); }, notWave},
        {"replaced by a GSSI line", [](const std::string& p) { test::writeFile(p, test::makeDzt({})); }, notWave},
        {"cut to 30 bytes", [](const std::string& p) { std::filesystem::resize_file(p, 30); },
         "File corrupted!\nThis file is shorter than its header says: its header counts 8236 bytes, the file ends after "
         "30 bytes, inside its format chunk."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MainWindowSession r(false);
        const std::string path = r.folder.file("tone.wav");
        test::writeBytes(path, monoWav(1));
        r.import(path);
        ASSERT_FALSE(cs().ds.TempFile.empty());
        test::MainWindowSession::markSpectrum();
        const DataSet shown = cs().ds;
        const std::string work = test::readFile(shown.TempFile);

        c.spoil(path);
        test::writeText(platform::inProgramFolder("SP.ini"), "[Gen]\nNewDS=2\nSp_Samples=1024\nPadding_Int=1\n");
        ChNewDS(*r.w);
        // The data set on show stays whole, at its own step and trace length.
        EXPECT_EQ(cs().ds.TempFile, shown.TempFile);
        EXPECT_EQ(test::readFile(shown.TempFile), work);
        EXPECT_EQ(cs().st.NewDS, 1);
        EXPECT_EQ(cs().ds.Sp_Samples, shown.Sp_Samples);
        EXPECT_TRUE(test::MainWindowSession::spectrumMarked());
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        EXPECT_EQ(r.ui.ui->messages[0].text, c.message);
        EXPECT_EQ(r.ui.ui->messages[0].icon, platform::MsgIcon::Critical);
    }
}

// A WAVE recording cut short of its data chunk gives the traces it holds and says so once a read
// has put it on show, on File > Import and again (with what that read took) on the re-import at a
// new step; File Info says it as long as it is on show.
TEST(AudioTextImport, AWaveCutShortSaysSoOnEveryRead) {
    test::MainWindowSession r(false);
    test::WavSpec wav;
    for (int i = 0; i < 2500; ++i) test::appendLE16(wav.data, static_cast<uint16_t>(i % 300));
    wav.dataSizeField = 65536;
    const std::string path = r.folder.file("cut.wav");
    test::writeBytes(path, test::wavBytes(wav));
    const std::string shorter = "This file is shorter than its header says: its data chunk counts 65536 bytes of "
                                "samples, the file holds 5000 of them. ";
    r.import(path);
    ASSERT_FALSE(cs().ds.TempFile.empty());
    EXPECT_EQ(cs().ds.NoTraces, 2);
    const std::string read = shorter + "Read: 2 traces of 1024 samples.";
    EXPECT_EQ(r.ui.ui->messages.size(), 1u);
    EXPECT_EQ(r.messages(), std::vector<std::string>{read});
    auto lines = ComposeFileInfo().lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), read), lines.end());

    r.ui.ui->messages.clear();
    test::writeText(platform::inProgramFolder("SP.ini"), "[Gen]\nNewDS=2\nSp_Samples=1024\nPadding_Int=1\n");
    ChNewDS(*r.w);
    EXPECT_EQ(cs().ds.NoTraces, 1);
    EXPECT_EQ(r.messages(), std::vector<std::string>{shorter + "Read: 1 trace of 1024 samples."});
}

// A WAVE tone imported after a radar file of 256 samples a trace is cut into the 512 samples chosen
// in the Options: a sine at bin 16 with harmonics 40 and 45 dB below it. Every measurement reads its textbook value (the
// quantisation noise of 16 bits is far below them) or "N/A", in whichever window the settings
// name; never a number far off.
TEST(AudioTextImport, WaveToneAfterARadarFileMeasuresItsTextbookValues) {
    test::MainWindowSession s(false);
    cs().st.Sp_Samples = 512;
    test::DztSpec radar;
    radar.samples = 256;
    s.importDzt(radar);
    ASSERT_EQ(cs().ds.Sp_Samples, 256);
    test::WavSpec wav;
    const double A = 16000, a2 = A * 0.01, a3 = A * std::pow(10.0, -45 / 20.0);
    for (int i = 0; i < 16 * 512; ++i) {
        const double x = 2 * M_PI * 16 * i / 512.0;
        const double v = A * std::sin(x + 0.4) + a2 * std::sin(2 * x + 1.0) + a3 * std::sin(3 * x + 2.0);
        test::appendLE16(wav.data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    const std::string path = s.folder.file("tone.wav");
    test::writeBytes(path, test::wavBytes(wav));
    s.import(path);
    ASSERT_EQ(cs().ds.Sp_Samples, 512);
    ASSERT_EQ(cs().sp.PeakBin, 16);
    for (Menu m : {Menu::mnuSnr, Menu::mnuThd, Menu::mnuSnd, Menu::mnuEnob, Menu::mnuThdN}) s.w->runCommand(m);
    const double thd = 10 * std::log10((a2 * a2 + a3 * a3) / (A * A));   // -38.81 dB
    const struct {
        int label;
        const char* prefix;
        double value, tolerance;
    } readouts[] = {
        {1, "THD: ", thd, 0.5},
        {5, "THD+N: ", thd, 0.5},
        {2, "SINAD: ", -thd, 0.5},
        {4, "ENOB: ", (-thd - 1.76) / 6.02, 0.1},
    };
    for (int code : {7, 4, 10}) {   // Hann, Blackman-Harris, Uniform (16 whole cycles)
        SCOPED_TRACE(code);
        cs().st.FFT_Window = static_cast<WindowFunction>(code);
        cs().sp.WinGain = WindowGain(WindowFunction(code));
        ASSERT_TRUE(Recompute(StepKind::None));
        for (const auto& r : readouts) {
            const std::string text = spectrum::spectrumWindow()->readoutPanel().An(r.label)->text().toStdString();
            ASSERT_EQ(text.rfind(r.prefix, 0), 0u) << text;
            if (text == std::string(r.prefix) + "N/A  ") continue;
            EXPECT_NEAR(Val(text.substr(std::string(r.prefix).size())), r.value, r.tolerance) << text;
        }
        // The harmonics stand well clear of the noise: THD has its value.
        EXPECT_NE(spectrum::spectrumWindow()->readoutPanel().An(1)->text().toStdString(), "THD: N/A  ");
    }
}

// The filter entry under which the file was chosen picks the variant; File Info shows what
// the reader found.
TEST(SeismicImport, FilterEntryPicksTheVariant) {
    struct Case { bool sg2; int entry; Flag era; double rate; const char* rateLine; };
    for (auto c : {Case{false, 3, kFalse, 4000, "Sample Rate : 4.00 kHz"},
                   Case{false, 4, kFalse, 2e7, "Sample Rate : 20.00 MHz"},
                   Case{true, 5, kFalse, 4e-5, "Sample Rate : 0.00 Hz"},
                   Case{true, 6, kTrue, 4e7, "Sample Rate : 40.00 MHz"}}) {
        SCOPED_TRACE(c.entry);
        test::MainWindowSession r(false);
        cs().st.Fil = FileKind::Dzt;   // filter: ..., seismic SEG-Y 3, Radsys 4, seismic SEG-2 5, ERA 6, ...
        test::MainWindowSession::markSpectrum();
        test::Seg2 g;
        g.interval = "SAMPLE_INTERVAL 25000";   // seconds, or picoseconds for ERA
        const std::string name = c.sg2 ? "LINE.SG2" : "line.sgy";
        (c.sg2 ? g.make() : bothVariants()).save(r.folder.file(name));
        r.import(r.folder.file(name), c.entry);
        ASSERT_TRUE(r.loaded()) << (r.ui.ui->messages.empty() ? "" : r.ui.ui->messages[0].text);
        EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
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
                    Case{unsupported.make(), "b.sg2",
                         "Data format not supported by Tolmarquesta!\nThis SEG-2 file holds samples of data format "
                         "code 3 (20-bit packed floating point); SEG-2 files of data format code 1 (2-byte integers), "
                         "2 (4-byte integers), 4 (4-byte IEEE floating point) or 5 (8-byte IEEE floating point) "
                         "are read."}}) {
        SCOPED_TRACE(c.name);
        test::MainWindowSession r(false);
        cs().st.Fil = FileKind::Dzt;   // filter: ..., seismic SEG-Y 3, Radsys 4, seismic SEG-2 5, ERA 6, ...
        test::MainWindowSession::markSpectrum();
        c.file.save(r.folder.file(c.name));
        r.import(r.folder.file(c.name), 3);
        EXPECT_FALSE(r.loaded());
        EXPECT_TRUE(test::MainWindowSession::spectrumMarked());
        ASSERT_EQ(r.ui.ui->messages.size(), 1u);
        EXPECT_EQ(r.ui.ui->messages[0].text, c.message);
    }
}

// A CSV table is shown in volts; a WAVE read after it shows what the same WAVE read first shows
// (its unit, Reference and the O-scope's axis), in the unit the settings hold (bits, or volts
// at a Reference of 5), and so does one read after a waveform sheet, which brings a Reference
// of its own: no read shows in what the one before left. OK in the Options with the sheet or
// table on show stores the unit and Reference of the settings, not the data set's, so the WAVE
// read after a new start shows the same too.
TEST(AudioTextImport, AWaveShowsTheSameWhateverWasReadBefore) {
    struct Shown {
        VerticalUnit unit;
        float Reference;
        std::string unitText;
        std::vector<std::string> labels;
    };
    const auto wavAfter = [](VerticalUnit unit, const Kind* before) {
        test::MainWindowSession r(false);
        auto& st = cs().st;
        st.StSp = st.StOs = 1;
        st.ShowVertical = unit;
        st.Reference = 5;
        if (before) {
            importKind(r, *before);
            EXPECT_EQ(oscope::oscopeWindow()->lblText(), "Volt");
            EXPECT_TRUE(test::runOptions(*r.w, [](options::dlgSettings& d) { d.OK(); }));
            const std::string ini = platform::inProgramFolder("SP.ini");
            EXPECT_EQ(ReadIniKey("TimeWindow", "ShowVertical", ini), unit == VerticalUnit::Bits ? "2" : "1");
            EXPECT_EQ(ReadIniKey("TimeWindow", "Reference", ini), "5");
            ReadINI();   // as the next start reads it
        }
        importKind(r, kinds()[0]);
        EXPECT_TRUE(cs().ds.IsWav);
        Shown s{cs().st.ShowVertical, cs().st.Reference, oscope::oscopeWindow()->lblText(), {}};
        for (int i = 0; i < 9; ++i) s.labels.push_back(oscope::oscopeWindow()->lblY(i)->text().toStdString());
        return s;
    };
    for (VerticalUnit unit : {VerticalUnit::Bits, VerticalUnit::Volt}) {
        SCOPED_TRACE(unit == VerticalUnit::Bits ? "bits" : "volts");
        const Shown alone = wavAfter(unit, nullptr);
        EXPECT_EQ(alone.unit, unit);
        EXPECT_EQ(alone.unitText, unit == VerticalUnit::Bits ? "Bits" : "Volt");
        for (const Kind& k : kinds()) {
            if (std::string(k.name) != "CSV table" && std::string(k.name) != "waveform sheet") continue;
            SCOPED_TRACE(k.name);
            const Shown after = wavAfter(unit, &k);
            EXPECT_EQ(after.unit, alone.unit);
            EXPECT_EQ(after.Reference, alone.Reference);
            EXPECT_EQ(after.unitText, alone.unitText);
            EXPECT_EQ(after.labels, alone.labels);
        }
    }
}
