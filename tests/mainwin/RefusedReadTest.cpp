// A read that does not give a whole, valid data set changes nothing on show: File > Import,
// File > Open Tolmarquesta File and the re-import at a newly picked down-sampling step of a file
// refused for an impossible rate or full scale, a damaged header, a truncated file, a fifo, a
// device, an unreadable or missing file, or stopped (a stereo WAVE too), leave the windows, the
// work file's bytes, the position and every window's trace bar on it, the status bar, the step,
// the FFT length and the kind on show as they were, and a message says why (Stop: none).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QScrollBar>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "engine/Engine.h"
#include "import/OwnFile.h"
#include "import/ReadWAV.h"
#include "import/ReaderToolkit.h"
#include "mainwin/ImportRoad.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgressWindow.h"
#include "mainwin/DataSetCommands.h"
#include "support/MainWindowSession.h"
#include "support/OptionsDialogScript.h"
#include "support/ReadFloats.h"
#include "views/spectrum/BandFilterDialog.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumWindow.h"
#include "import/RadarFixtures.h"
#include "import/ReaderFixtures.h"

using namespace tq;

namespace {

constexpr int kScans = 8;   // positions 0 .. 7

// A GSSI line whose scan s is a sine of 10 + s cycles (the peak bin names the trace computed),
// on show in every view at trace `at`.
void gssiAt(test::MainWindowSession& s, int at) {
    auto& st = cs().st;
    st.StSp = st.StOs = st.StPh = st.StWat = 1;
    test::DztSpec spec;
    spec.scans = kScans;
    spec.sample = [](int scan, int i) {
        return static_cast<uint16_t>(32768 + 12000 * std::sin(2 * M_PI * (10 + scan) * i / 512.0));
    };
    s.import(s.dzt("line.dzt", spec));
    ASSERT_TRUE(s.loaded());
    ASSERT_TRUE(spectrum::spectrumWindow() && oscope::oscopeWindow() && phase::phaseWindow());
    for (int p = 1; p <= at; ++p) spectrum::spectrumWindow()->HS()->setValue(p);
    ASSERT_EQ(cs().ct.CurTrace, at);
    s.ui.ui->messages.clear();   // the waterfall's word on its missing palette
}

void gssiAtTraceSeven(test::MainWindowSession& s) { gssiAt(s, 7); }

// The trace bar of every window with one.
std::vector<int> barValues() {
    return {spectrum::spectrumWindow()->HS()->value(), oscope::oscopeWindow()->HS()->value(),
            phase::phaseWindow()->HS()->value()};
}

std::vector<std::string> statusPanels(const test::MainWindowSession& s) {
    std::vector<std::string> p;
    for (int i = 1; i <= MainWindow::kStatusPanels; ++i) p.push_back(s.panel(static_cast<StatusPanel>(i)));
    return p;
}

// The re-import as the Options dialog asks for it once a new down-sampling step was picked: the
// source read again with the dialog's copy of the settings, nothing of it in force before.
void reImportAtStepTwo(test::MainWindowSession& s) {
    Settings picked = cs().st;
    picked.NewDS = 2;
    ChNewDS(*s.w, import::ReImportRequestOf(picked, cs().ds.DS_Mode));
}

// What is on show, as far as a read could spoil it.
struct OnShow {
    std::string work;
    DataSet ds;
    CurrentTrace ct;
    int16_t NewDS;
    std::string caption;
    std::vector<std::string> panels;
    static OnShow now(const test::MainWindowSession& s) {
        return {test::readFile(cs().ds.TempFile), cs().ds, cs().ct, cs().st.NewDS, s.caption(), statusPanels(s)};
    }
};

void expectUnchanged(const OnShow& was, const test::MainWindowSession& s) {
    const auto& d = cs().ds;
    EXPECT_EQ(test::readFile(was.ds.TempFile), was.work);
    EXPECT_EQ(d.TempFile, was.ds.TempFile);
    EXPECT_EQ(d.CurTempFile, was.ds.CurTempFile);
    EXPECT_EQ(d.FileTitle, was.ds.FileTitle);
    EXPECT_EQ(d.NoTraces, was.ds.NoTraces);
    EXPECT_EQ(d.Sp_Samples, was.ds.Sp_Samples);
    EXPECT_EQ(d.FFTSize, was.ds.FFTSize);
    EXPECT_EQ(d.SampleRate, was.ds.SampleRate);
    EXPECT_EQ(d.FullScale, was.ds.FullScale);
    EXPECT_EQ(d.IsDzt, kTrue);
    EXPECT_EQ(d.IsWav | d.IsSht | d.IsRd3 | d.IsSgy | d.IsSg2 | d.IsDt1 | d.IsDt | d.IsCsv | d.IsDat | d.IsOwnFile, 0);
    EXPECT_EQ(cs().ct.CurTrace, 7);
    EXPECT_EQ(cs().ct.TracePos, was.ct.TracePos);
    EXPECT_EQ(cs().ct.TraceBase, was.ct.TraceBase);
    EXPECT_EQ(cs().ct.TraceStep, was.ct.TraceStep);
    EXPECT_EQ(cs().ct.StepBytes, was.ct.StepBytes);
    EXPECT_EQ(cs().st.NewDS, was.NewDS);
    EXPECT_EQ(s.caption(), was.caption);
    EXPECT_EQ(statusPanels(s), was.panels);
    ASSERT_TRUE(spectrum::spectrumWindow() && oscope::oscopeWindow() && phase::phaseWindow());
    EXPECT_EQ(barValues(), (std::vector<int>{7, 7, 7}));
}

std::string wavTiny() {
    test::WavSpec w;
    for (int i = 0; i < 5; ++i) test::appendLE16(w.data, static_cast<uint16_t>(i * 1000));
    const auto b = test::wavBytes(w);
    return std::string(b.begin(), b.end());
}

// A stereo recording of four traces of 1024 frames: in trace t the left channel is a sine of
// 10 + t cycles, the right one of 40 + t, so the peak bin names the channel and the trace.
std::string stereoTones(test::MainWindowSession& s) {
    test::WavSpec wav;
    wav.channels = 2;
    for (int i = 0; i < 4 * 1024; ++i) {
        const int t = i / 1024;
        for (int cycles : {10 + t, 40 + t})
            test::appendLE16(wav.data, static_cast<uint16_t>(static_cast<int16_t>(
                                           std::lround(12000 * std::sin(2 * M_PI * cycles * (i % 1024) / 1024.0)))));
    }
    const auto bytes = test::wavBytes(wav);
    return s.put("duet.wav", std::string(bytes.begin(), bytes.end()));
}

std::string ownWithFullScale(float fullScale) {
    import::OwnFileHeader h;
    h.N = 256;
    h.T = 2;
    h.bitsPerWord = 16;
    h.sampleRate = 44100.0;
    h.fullScale = fullScale;
    std::string b = import::OwnFileHeaderBytes(h);
    for (int i = 0; i < 512; ++i) {
        const float v = static_cast<float>(i % 17);
        b.append(reinterpret_cast<const char*>(&v), 4);
    }
    return b;
}

} // namespace

TEST(RefusedRead, LeavesEverythingOnShowAndSaysWhy) {
    enum class Road { Import, Open, ReImport };
    struct Case {
        const char* what;
        Road road;
        // Makes the file (or spoils the source) in the session's folder; the path to choose.
        std::function<std::string(test::MainWindowSession&)> make;
        std::function<std::string(test::MainWindowSession&)> message;   // "" for none
    };
    const auto corrupted = [](test::MainWindowSession&) { return std::string("File corrupted!"); };
    const auto saying = [](std::string m) { return [m](test::MainWindowSession&) { return m; }; };
    const auto gssi = [](float range, int scans, int16_t samples) {
        return [=](test::MainWindowSession& s) {
            test::DztSpec d;
            d.range = range;
            d.scans = scans;
            d.samples = samples;
            return s.dzt("other.dzt", d);
        };
    };
    const Case cases[] = {
        {"GSSI range 1e-30 ns", Road::Import, gssi(1e-30f, 4, 512), corrupted},
        {"sheet at 1e-30 s/div", Road::Import,
         [](test::MainWindowSession& s) {
             test::SheetSpec sh;
             sh.fields = "Ch2,Volts,0.2,1e-30,2500,";
             const auto b = test::sheetBytes(sh);
             return s.put("scope.SHT", std::string(b.begin(), b.end()));
         },
         corrupted},
        {"MALA TIMEWINDOW 1e-30", Road::Import,
         [](test::MainWindowSession& s) {
             s.put("m.rad", "SAMPLES:300\r\nTIMEWINDOW:1E-30\r\n");
             return s.put("m.rd3", test::int16Traces(4, 300));
         },
         corrupted},
        {"Sensors & Software TOTAL TIME WINDOW 1e-30", Road::Import,
         [](test::MainWindowSession& s) {
             s.put("l.hd", "NUMBER OF TRACES   = 4\r\nNUMBER OF PTS/TRC  = 250\r\nTOTAL TIME WINDOW  = 1E-30\r\n");
             return s.put("l.dt1", test::int16Traces(4, 250, 128));
         },
         corrupted},
        {"CSV times 1e-30 apart", Road::Import,
         [](test::MainWindowSession& s) {
             std::string t = "Time,Volt\n";
             for (int i = 0; i < 300; ++i) t += NumText(i * 1e-30) + "," + NumText(std::sin(i * 0.1)) + "\n";
             return s.put("t.csv", t);
         },
         corrupted},
        {"DAT interval 1e-30", Road::Import,
         [](test::MainWindowSession& s) {
             s.put("r.hdr", "4\r\n1E-30\r\n");
             return s.put("r.dat", "1\r\n2\r\n3\r\n4\r\n");
         },
         corrupted},
        {"own file of full scale 1e-42", Road::Open,
         [](test::MainWindowSession& s) { return s.put("o.tmq", ownWithFullScale(1e-42f)); }, corrupted},
        {"GSSI header of no samples", Road::Import, gssi(50.0f, 4, 0),
         saying("File corrupted!\nIts header gives 0 samples a scan.")},
        {"GSSI cut after its header", Road::Import, gssi(50.0f, 0, 512),
         saying("File corrupted!\nIt holds less than half a scan of 1024 bytes after its 1024-byte header: it ends after "
                "1024 bytes.")},
        {"GSSI of 32-bit samples", Road::Import,
         [](test::MainWindowSession& s) {
             test::DztSpec d;
             d.bits = 32;
             return s.dzt("wide.dzt", d);
         },
         saying("Data format not supported by Tolmarquesta!\nThis GSSI file holds 32-bit samples; GSSI files of 8-bit "
                "or 16-bit samples are read.")},
        {"float WAVE", Road::Import,
         [](test::MainWindowSession& s) {
             test::WavSpec w;
             w.bits = 32;
             w.encoding = 3;
             for (int i = 0; i < 4096; ++i) test::appendLEf(w.data, 0.25f);
             const auto b = test::wavBytes(w);
             return s.put("float.wav", std::string(b.begin(), b.end()));
         },
         saying("Data format not supported by Tolmarquesta!\nThis WAVE file holds 32-bit floating-point samples; WAVE "
                "files of 8-bit or 16-bit integer samples are read.")},
        {"WAVE of 5 frames", Road::Import, [](test::MainWindowSession& s) { return s.put("tiny.wav", wavTiny()); },
         [](test::MainWindowSession&) { return import::kWavTooShort; }},
        {"fifo named .csv", Road::Import,
         [](test::MainWindowSession& s) {
             const std::string p = s.folder.file("pipe.csv");
             ::mkfifo(p.c_str(), 0600);
             return p;
         },
         [](test::MainWindowSession& s) { return "This is not a file that can be read:\n" + s.folder.file("pipe.csv"); }},
        {"/dev/zero named .csv", Road::Import,
         [](test::MainWindowSession& s) {
             std::filesystem::create_symlink("/dev/zero", s.folder.file("zero.csv"));
             return s.folder.file("zero.csv");
         },
         [](test::MainWindowSession& s) { return "This is not a file that can be read:\n" + s.folder.file("zero.csv"); }},
        {"unreadable .dzt", Road::Import,
         [](test::MainWindowSession& s) {
             const std::string p = s.dzt("locked.dzt");
             ::chmod(p.c_str(), 0);
             return ::access(p.c_str(), R_OK) == 0 ? std::string() : p;   // root reads anyway
         },
         [](test::MainWindowSession& s) {
             return "The file cannot be read (no permission):\n" + s.folder.file("locked.dzt");
         }},
        {"Stop", Road::Import,
         [](test::MainWindowSession& s) {
             s.ui.ui->doEventsCount = 0;
             s.ui.ui->onDoEvents = [](int n) { if (n == 3) platform::progressWindow().onStop(); };
             return s.dzt("good.dzt");
         },
         [](test::MainWindowSession&) { return std::string(); }},
        {"Stop during a stereo WAVE", Road::Import,
         [](test::MainWindowSession& s) {
             import::ImportProgress::yieldEveryTrace = true;
             s.ui.ui->doEventsCount = 0;
             s.ui.ui->onDoEvents = [](int n) { if (n == 2) platform::progressWindow().onStop(); };
             return stereoTones(s);
         },
         [](test::MainWindowSession&) { return std::string(); }},
        {"re-import without its source", Road::ReImport,
         [](test::MainWindowSession& s) {
             std::filesystem::remove(s.folder.file("line.dzt"));
             return std::string("-");
         },
         [](test::MainWindowSession& s) { return "The file cannot be found:\n" + s.folder.file("line.dzt"); }},
        {"re-import of a damaged source", Road::ReImport,
         [](test::MainWindowSession& s) {
             test::DztSpec none;
             none.samples = 0;
             s.dzt("line.dzt", none);
             return std::string("-");
         },
         saying("File corrupted!\nIts header gives 0 samples a scan.")},
        {"re-import of a source replaced by a CSV table", Road::ReImport,
         [](test::MainWindowSession& s) {
             std::string t = "Time,Volt\n";
             for (int i = 0; i < 300; ++i) t += NumText(i * 1e-3) + "," + NumText(std::sin(i * 0.1)) + "\n";
             s.put("line.dzt", t);
             return std::string("-");
         },
         saying("File corrupted!\nIts header gives 27759 bits a sample, which no GSSI file has.")},
        {"re-import of a source cut to 30 bytes", Road::ReImport,
         [](test::MainWindowSession& s) {
             std::filesystem::resize_file(s.folder.file("line.dzt"), 30);
             return std::string("-");
         },
         saying("File corrupted!\nThis file ends after 30 bytes, inside the 1024-byte header of a GSSI file.")},
        {"re-import stopped", Road::ReImport,
         [](test::MainWindowSession& s) {
             s.ui.ui->doEventsCount = 0;
             s.ui.ui->onDoEvents = [](int n) { if (n == 3) platform::progressWindow().onStop(); };
             return std::string("-");
         },
         [](test::MainWindowSession&) { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MainWindowSession s(false);
        gssiAtTraceSeven(s);
        const OnShow was = OnShow::now(s);
        s.ui.ui->messages.clear();
        const std::string path = c.make(s);
        if (path.empty()) continue;
        switch (c.road) {
        case Road::Import: s.import(path); break;
        case Road::Open: s.openOwn(path); break;
        case Road::ReImport: reImportAtStepTwo(s); break;
        }
        s.ui.ui->onDoEvents = nullptr;
        import::ImportProgress::yieldEveryTrace = false;
        const std::string message = c.message(s);
        EXPECT_EQ(s.messages(), message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        expectUnchanged(was, s);
        EXPECT_FALSE(platform::progressWindow().isLoaded());
        EXPECT_EQ(cs().ws.ReaderBusy, kFalse);
    }
}

// A GSSI line stepped to its trace 7, a refused import, then the band filter: the spectrum the
// filter computes is trace 7's, as both bars say.
TEST(RefusedRead, TheTraceOnShowIsTheTraceComputedAfterARefusal) {
    test::MainWindowSession s(false);
    gssiAtTraceSeven(s);
    test::DztSpec bad;
    bad.range = 1e-30f;
    s.import(s.dzt("bad.dzt", bad));
    ASSERT_EQ(s.messages(), std::vector<std::string>{"File corrupted!"});

    spectrum::dlgBoxFilter d(nullptr, spectrum::spectrumWindow());
    d.Combo1->setCurrentIndex(2);   // MHz
    d.Combo2->setCurrentIndex(2);
    d.txtHP->setText("100");
    d.txtLP->setText("1000");
    d.Apply();
    ASSERT_EQ(cs().sp.BoxFilterOn, kTrue);
    EXPECT_EQ(cs().ct.CurTrace, 7);
    EXPECT_EQ(spectrum::spectrumWindow()->HS()->value(), 7);
    const double bin = cs().sp.BinWidth;
    EXPECT_NEAR(cs().sp.PeakFreq, 17 * bin, bin / 2);   // trace 7: 17 cycles a scan
}

// After a re-import at a new step that gave no data set, the next step by the keyboard goes on
// from the trace on show, in every window, on the frequency grid of the step in force.
TEST(RefusedRead, TheNextStepAfterAFailedReImportGoesOnFromTheTraceOnShow) {
    test::MainWindowSession s(false);
    gssiAt(s, 5);
    const float bin = cs().sp.BinWidth;
    std::filesystem::remove(s.folder.file("line.dzt"));
    reImportAtStepTwo(s);
    EXPECT_EQ(cs().sp.BinWidth, bin);   // the frequency grid of the step in force
    ASSERT_EQ(s.messages(), std::vector<std::string>{"The file cannot be found:\n" + s.folder.file("line.dzt")});
    EXPECT_EQ(barValues(), (std::vector<int>{5, 5, 5}));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(spectrum::spectrumWindow()->HS(), &right);
    EXPECT_EQ(cs().ct.CurTrace, 6);
    EXPECT_EQ(cs().sp.PeakBin, 16);
    EXPECT_EQ(barValues(), (std::vector<int>{6, 6, 6}));
}

// A new length, step and method applied together, and the re-import finds no source: nothing
// of the Apply was taken before the read, so nothing is to be put back. The data set on show
// keeps its length, step and position in every view, the settings in force stay, and the
// Options opened again show what the data set on show was read with.
TEST(RefusedRead, AFailedReImportAtANewLengthLeavesTheLengthStepAndMethodOnShow) {
    test::MainWindowSession s(false);
    auto& st = cs().st;
    st.StSp = st.StOs = st.StPh = st.StWat = 1;
    test::WavSpec wav;
    for (int i = 0; i < 4096; ++i) test::appendLE16(wav.data, static_cast<uint16_t>((i * 37) % 2000));
    const auto bytes = test::wavBytes(wav);
    const std::string path = s.put("tone.wav", std::string(bytes.begin(), bytes.end()));
    s.import(path);
    ASSERT_EQ(cs().ds.Sp_Samples, 1024);
    ASSERT_EQ(cs().ds.NoTraces, 4);
    spectrum::spectrumWindow()->HS()->setValue(2);
    ASSERT_EQ(cs().ct.CurTrace, 2);
    const float bin = cs().sp.BinWidth;
    s.ui.ui->messages.clear();

    std::filesystem::remove(path);
    EXPECT_TRUE(test::runOptions(*s.w, [](options::dlgSettings& d) {
        test::pickItem(d.fmGen->cmbFFT, "512");
        test::pickItem(d.fmGen->cmbDS_Step, "2");
        test::pickItem(d.fmGen->cmbDS_Mode, "Decimate");
        d.Apply();
    }));
    EXPECT_EQ(s.messages(), std::vector<std::string>{"The file cannot be found:\n" + path});
    const auto& d = cs().ds;
    EXPECT_EQ(cs().st.NewDS, 1);
    EXPECT_EQ(cs().st.Sp_Samples, 1024);
    EXPECT_EQ(d.ReadDS, 1);
    EXPECT_EQ(d.DS_Mode, DownSampling::Mean);
    EXPECT_EQ(d.Sp_Samples, 1024);
    EXPECT_EQ(d.FFTSize, 1024);
    EXPECT_EQ(d.NoTraces, 4);
    EXPECT_EQ(cs().sp.BinWidth, bin);
    EXPECT_EQ(cs().ct.CurTrace, 2);
    EXPECT_EQ(barValues(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(spectrum::spectrumWindow()->HS()->maximum(), 3);
    EXPECT_EQ(ReadIniKey("Gen", "NewDS", platform::inProgramFolder("SP.ini")), "1");
    EXPECT_TRUE(test::runOptions(*s.w, [](options::dlgSettings& d) {
        EXPECT_EQ(d.fmGen->cmbFFT->currentText(), "1024");
        EXPECT_EQ(d.fmGen->cmbDS_Step->currentText(), "1");
        EXPECT_EQ(d.fmGen->cmbDS_Mode->currentText(), "Average");
        d.Cancel();
    }));
}

// A stereo data set on show at trace 1 of its left channel, the Spectrum and one other view
// open, one of them in front. The Options pick the right channel and step 2 together and apply,
// and the re-import gives no data set (its source gone, or Stop pressed during the stereo copy):
// everything stays as it was shown. The left channel's spectrum under "Stereo/left ch.", the
// step and channel in force those of the data set on show, the status panels as the window in
// front showed them (the mode panel in its own words, whichever view is in front), the position
// in every bar; the next Right shows the left channel's trace 2.
TEST(RefusedRead, AStereoReImportThatSwitchesTheChannelAndFailsLeavesEverythingOnShow) {
    enum class End { SourceGone, Stopped };
    struct Front {
        View view;
        const char* name;
        const char* mode;   // the mode panel as the view in front leaves it
    };
    const Front fronts[] = {{View::Spectrum, "Spectrum", "Single Trace mode"},
                            {View::Oscope, "O-scope", "Not Windowed"},
                            {View::Phase, "Phase", "Single Trace mode"},
                            {View::FreqWaterfall, "frequency waterfall", "Single Trace mode"},
                            {View::TimeWaterfall, "time waterfall", "Not Windowed"}};
    for (End end : {End::SourceGone, End::Stopped}) {
        for (const Front& f : fronts) {
            const View front = f.view;
            SCOPED_TRACE(std::string(end == End::Stopped ? "stopped, " : "source gone, ") + f.name + " in front");
            test::MainWindowSession s;
            QApplication::setActiveWindow(s.w.get());
            auto& st = cs().st;
            st.StSp = 1;
            st.StOs = front == View::Oscope ? 1 : 0;
            st.StPh = front == View::Phase ? 1 : 0;
            st.StWat = front == View::FreqWaterfall || front == View::TimeWaterfall ? 1 : 0;
            st.BscanShow = front == View::TimeWaterfall ? WaterfallKind::Time : WaterfallKind::Frequency;
            const std::string path = stereoTones(s);
            s.import(path);
            ASSERT_EQ(cs().ds.NoTraces, 4);
            spectrum::spectrumWindow()->HS()->setValue(1);
            ASSERT_EQ(cs().sp.PeakBin, 11);
            QMdiSubWindow* frame = viewWindow(front);
            ASSERT_NE(frame, nullptr);
            s.w->mdiArea()->setActiveSubWindow(frame);
            ASSERT_EQ(cs().ws.ActiveView, front);
            ASSERT_EQ(s.panel(StatusPanel::Mode), f.mode);
            // The O-scope and the time waterfall name the flip in the channel's place.
            if (front != View::Oscope && front != View::TimeWaterfall) {
                ASSERT_EQ(s.panel(StatusPanel::Waveform), "Stereo/left ch.");
            }
            const OnShow was = OnShow::now(s);
            const std::string left = test::readFile(cs().ds.TempFileL), right = test::readFile(cs().ds.TempFileR);
            s.ui.ui->messages.clear();

            if (end == End::SourceGone) {
                std::filesystem::remove(path);
            } else {
                import::ImportProgress::yieldEveryTrace = true;
                s.ui.ui->doEventsCount = 0;
                s.ui.ui->onDoEvents = [](int n) { if (n == 2) platform::progressWindow().onStop(); };
            }
            EXPECT_TRUE(test::runOptions(*s.w, [](options::dlgSettings& d) {
                test::pickItem(d.fmGen->cmbCh, "Right Channel");
                test::pickItem(d.fmGen->cmbDS_Step, "2");
                d.Apply();
            }));
            import::ImportProgress::yieldEveryTrace = false;
            s.ui.ui->onDoEvents = nullptr;

            EXPECT_EQ(s.messages(), end == End::Stopped ? std::vector<std::string>{}
                                                        : std::vector<std::string>{"The file cannot be found:\n" + path});
            const auto& d = cs().ds;
            EXPECT_EQ(d.CurTempFile, d.TempFileL);
            EXPECT_EQ(test::readFile(d.TempFileL), left);
            EXPECT_EQ(test::readFile(d.TempFileR), right);
            EXPECT_EQ(d.Sp_Samples, was.ds.Sp_Samples);
            EXPECT_EQ(d.NoTraces, was.ds.NoTraces);
            EXPECT_EQ(cs().st.NewDS, 1);
            EXPECT_EQ(cs().st.WavChannel, 1);
            EXPECT_EQ(statusPanels(s), was.panels);
            EXPECT_EQ(s.panel(StatusPanel::Mode), f.mode);
            EXPECT_EQ(s.caption(), was.caption);
            EXPECT_EQ(cs().ws.ActiveView, front);
            EXPECT_EQ(cs().ct.CurTrace, 1);
            EXPECT_EQ(spectrum::spectrumWindow()->HS()->value(), 1);
            if (front == View::Oscope) {
                ASSERT_NE(oscope::oscopeWindow(), nullptr);
                EXPECT_EQ(oscope::oscopeWindow()->HS()->value(), 1);
            }
            EXPECT_EQ(cs().sp.PeakBin, 11);
            EXPECT_FALSE(platform::progressWindow().isLoaded());
            EXPECT_EQ(cs().ws.ReaderBusy, kFalse);

            QKeyEvent next(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QCoreApplication::sendEvent(spectrum::spectrumWindow()->HS(), &next);
            EXPECT_EQ(cs().ct.CurTrace, 2);
            EXPECT_EQ(cs().sp.PeakBin, 12);
        }
    }
}

// The same Apply when the source is there: the data set read at step 2 comes on show in the
// channel picked, and the status bar names it.
TEST(RefusedRead, AStereoReImportThatSwitchesTheChannelShowsThePickedChannelOnceRead) {
    test::MainWindowSession s(false);
    cs().st.StSp = 1;
    s.import(stereoTones(s));
    ASSERT_EQ(cs().ds.NoTraces, 4);
    ASSERT_EQ(cs().sp.PeakBin, 10);
    EXPECT_TRUE(test::runOptions(*s.w, [](options::dlgSettings& d) {
        test::pickItem(d.fmGen->cmbCh, "Right Channel");
        test::pickItem(d.fmGen->cmbDS_Step, "2");
        d.Apply();
    }));
    EXPECT_EQ(s.messages(), std::vector<std::string>{});
    const auto& d = cs().ds;
    EXPECT_EQ(d.CurTempFile, d.TempFileR);
    EXPECT_EQ(d.NoTraces, 2);
    EXPECT_EQ(d.ReadDS, 2);
    EXPECT_EQ(cs().st.NewDS, 2);
    EXPECT_EQ(cs().st.WavChannel, 2);
    EXPECT_EQ(s.panel(StatusPanel::Waveform), "Stereo/right ch.");
    // Trace 0 at step 2 holds the right channel's 40 and 41 cycles of 1024 frames each, as 80
    // and 82 cycles in 1024 samples.
    EXPECT_GE(cs().sp.PeakBin, 80);
    EXPECT_LE(cs().sp.PeakBin, 82);
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
}
