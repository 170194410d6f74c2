// What the windows make of the samples of a data set, through the real windows and the scripted
// Options dialog: samples in volts (a CSV table) read in volts before and after the Options, an
// OK with nothing changed leaves the O-scope's scale as it was, the channel picked for a
// stereo WAVE file is the one every view reads, and samples that are not numbers never reach
// a readout.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <fstream>

#include "core/NumText.h"
#include "import/FileIO.h"
#include "import/ReaderFixtures.h"
#include "options/GeneralPage.h"
#include "options/TimePage.h"
#include "support/MainWindowSession.h"
#include "support/OptionsDialogScript.h"
#include "views/oscope/OscopeWindow.h"

using namespace tq;

namespace {

std::vector<std::string> labels(const oscope::frmTime* os) {
    std::vector<std::string> t;
    for (int i = 0; i <= 8; ++i) t.push_back(os->lblY(i)->text().toStdString());
    return t;
}

// Options opened and closed by OK with nothing touched.
void optionsOk(test::MainWindowSession& s) {
    ASSERT_TRUE(test::runOptions(*s.w, [](options::dlgSettings& d) { d.Command3->click(); }));
}

// Trace 0 of a work file.
std::vector<float> firstTrace(const std::string& path, int32_t n) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> t(static_cast<size_t>(n));
    in.read(reinterpret_cast<char*>(t.data()), static_cast<std::streamsize>(4 * t.size()));
    return t;
}

} // namespace

TEST(SamplesShown, CsvVoltsReadInVoltsBeforeAndAfterTheOptions) {
    test::MainWindowSession s;
    cs().st.StOs = 1;
    // A 2 V sine, 60 samples a period, 10 us apart.
    std::string text = "Time,Volt\n";
    for (int i = 0; i < 600; ++i) text += NumText(i * 1e-5) + "," + NumText(2 * std::sin(2 * M_PI * i / 60)) + "\n";
    s.import(s.put("sine.csv", text));
    oscope::frmTime* os = oscope::oscopeWindow();
    ASSERT_TRUE(os);
    s.w->runCommand(Menu::mnuMxA);

    const std::vector<std::string> volts = {"10.00", "7.50", "5.00", "2.50", "0.00",
                                            "-2.50", "-5.00", "-7.50", "-10.00"};
    auto expectVolts = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(labels(os), volts);
        EXPECT_EQ(os->txtText(), "2.5 Volt /Div");
        EXPECT_EQ(os->lblText(), "Volt");
        EXPECT_EQ(os->An(0)->text().toStdString(), "Max.Amp: 2 Volt");
        EXPECT_EQ(cs().ds.VertRange, 10.0f);
    };
    expectVolts("after the import");
    optionsOk(s);
    expectVolts("after Options OK");

    // The Options show the volts a division, and a new division scales the volts drawn.
    QString shown;
    ASSERT_TRUE(test::runOptions(*s.w, [&](options::dlgSettings& d) {
        shown = d.fmTime->txtRefTime->text();
        EXPECT_FALSE(d.fmTime->txtReference->isEnabled());
        d.fmTime->txtRefTime->setText("0.5");
        d.Command3->click();
    }));
    EXPECT_EQ(shown, "2.5");
    EXPECT_EQ(labels(os)[0], "2.00");
    EXPECT_EQ(labels(os)[1], "1.50");
    EXPECT_EQ(os->txtText(), "0.5 Volt /Div");
    EXPECT_EQ(cs().ds.VertRange, 2.0f);
    EXPECT_EQ(os->An(0)->text().toStdString(), "Max.Amp: 2 Volt");
}

// A waveform sheet opens at the volts per division it was recorded with, each sheet at its own,
// and the next data set of another kind at its own full scale again.
TEST(SamplesShown, ASheetOpensAtItsOwnVoltsPerDivision) {
    test::MainWindowSession s;
    cs().st.StOs = 1;
    struct Case {
        const char* fields;
        std::vector<std::string> labels;
        const char* caption;
        const char* shownDiv;
    };
    const Case cases[] = {
        {"Ch2,Volts,0.2,0.0005,2500,", {"0.80", "0.60", "0.40", "0.20", "0.00", "-0.20", "-0.40", "-0.60", "-0.80"},
         "0.2 Volt /Div", "0.2"},
        {"Ch1,Volts,5,0.0005,2500,", {"20.00", "15.00", "10.00", "5.00", "0.00", "-5.00", "-10.00", "-15.00", "-20.00"},
         "5 Volt /Div", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        test::SheetSpec sheet;
        sheet.fields = c.fields;
        const auto bytes = test::sheetBytes(sheet);
        s.import(s.put("scope.SHT", std::string(bytes.begin(), bytes.end())));
        oscope::frmTime* os = oscope::oscopeWindow();
        ASSERT_TRUE(os);
        EXPECT_EQ(labels(os), c.labels);
        EXPECT_EQ(os->txtText(), c.caption);
        QString shown;
        ASSERT_TRUE(test::runOptions(*s.w, [&](options::dlgSettings& d) {
            shown = d.fmTime->txtRefTime->text();
            d.Cancel();
        }));
        EXPECT_EQ(shown, c.shownDiv);
    }
    test::WavSpec wav;
    for (int i = 0; i < 4096; ++i) test::appendLE16(wav.data, static_cast<uint16_t>(static_cast<int16_t>(i % 600 - 300)));
    const auto bytes = test::wavBytes(wav);
    s.import(s.put("tone.wav", std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(cs().ds.VertRange, cs().ds.FullScale);
}

TEST(SamplesShown, OptionsOkWithNothingChangedKeepsTheBitsScale) {
    test::MainWindowSession s;
    cs().st.StOs = 1;
    test::WavSpec wav;
    for (int i = 0; i < 4096; ++i) test::appendLE16(wav.data, static_cast<uint16_t>(static_cast<int16_t>(i % 600 - 300)));
    const auto bytes = test::wavBytes(wav);
    s.import(s.put("tone.wav", std::string(bytes.begin(), bytes.end())));
    oscope::frmTime* os = oscope::oscopeWindow();
    ASSERT_TRUE(os);
    ASSERT_EQ(UnitShown(cs().ds), VerticalUnit::Bits);
    const std::vector<std::string> before = labels(os);
    EXPECT_EQ(before[0], "32767");
    EXPECT_EQ(before[1], "24575");
    EXPECT_EQ(before[2], "16383");
    optionsOk(s);
    EXPECT_EQ(labels(os), before);
    EXPECT_EQ(cs().ds.VertRange, 32767.0f);
    // Cancel too.
    ASSERT_TRUE(test::runOptions(*s.w, [](options::dlgSettings& d) { d.Command1->click(); }));
    EXPECT_EQ(labels(os), before);
    EXPECT_EQ(cs().ds.VertRange, 32767.0f);
}

TEST(SamplesShown, TheChannelPickedIsTheOneEveryViewReads) {
    test::MainWindowSession s;   // the Spectrum window alone: the status bar names the channel
    // Left: a ramp up; right: a ramp down of another period.
    test::WavSpec wav;
    wav.channels = 2;
    for (int i = 0; i < 4096; ++i) {
        test::appendLE16(wav.data, static_cast<uint16_t>(i % 300));
        test::appendLE16(wav.data, static_cast<uint16_t>(static_cast<int16_t>(-(i % 170))));
    }
    const auto bytes = test::wavBytes(wav);
    s.import(s.put("duet.wav", std::string(bytes.begin(), bytes.end())));
    auto& d = cs().ds;
    ASSERT_EQ(d.CurTempFile, d.TempFileL);
    EXPECT_EQ(s.panel(StatusPanel::Waveform), "Stereo/left ch.");
    const int32_t n = d.Sp_Samples;
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
    EXPECT_EQ(cs().sp.TimeData[5], 5.0f);

    // Picked, the channel waits for Apply; Apply switches every view to it.
    ASSERT_TRUE(test::runOptions(*s.w, [&](options::dlgSettings& dlg) {
        ASSERT_TRUE(dlg.fmGen->cmbCh->isEnabled());
        test::pickItem(dlg.fmGen->cmbCh, "Right Channel");
        EXPECT_EQ(d.CurTempFile, d.TempFileL);
        dlg.Command2->click();
        EXPECT_EQ(d.CurTempFile, d.TempFileR);
        dlg.Command3->click();
    }));
    EXPECT_EQ(d.CurTempFile, d.TempFileR);
    EXPECT_EQ(s.panel(StatusPanel::Waveform), "Stereo/right ch.");
    EXPECT_TRUE(test::MainWindowSession::spectrumOfTraceZero());
    EXPECT_EQ(cs().sp.TimeData[5], -5.0f);
    EXPECT_EQ(firstTrace(d.TempFileR, n)[169], -169.0f);
    // A view opened now shows that channel too.
    s.w->runCommand(Menu::mnuTime);
    oscope::frmTime* os = oscope::oscopeWindow();
    ASSERT_TRUE(os);
    s.w->runCommand(Menu::mnuMa);
    EXPECT_EQ(os->An(1)->text().toStdString(), "Min.Amp: -169 Bits");

    // Picked back and cancelled: the right channel stays.
    ASSERT_TRUE(test::runOptions(*s.w, [](options::dlgSettings& dlg) {
        test::pickItem(dlg.fmGen->cmbCh, "Left Channel");
        dlg.Command1->click();
    }));
    EXPECT_EQ(d.CurTempFile, d.TempFileR);
    EXPECT_EQ(cs().st.WavChannel, 2);

    // A new import of the file shows the channel picked.
    s.import(s.put("duet2.wav", std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(d.CurTempFile, d.TempFileR);
    EXPECT_EQ(s.panel(StatusPanel::Waveform), "Stereo/right ch.");
    EXPECT_EQ(cs().sp.TimeData[5], -5.0f);
}

TEST(SamplesShown, NonFiniteSamplesNeverReachAReadout) {
    test::MainWindowSession s;
    cs().st.StOs = 1;
    // A waveform sheet whose every 50th sample is NaN and every 77th infinite or -3e38 V.
    std::vector<unsigned char> b = test::sheetBytes({});
    const size_t first = b.size() - 4 * 2500;
    int bad = 0;
    for (int i = 0; i < 2500; ++i) {
        if (i % 50 != 0 && i % 77 != 0) continue;
        unsigned char w[4];
        import::putLEf(w, i % 50 == 0 ? std::nanf("") : i % 2 ? INFINITY : -3e38f);
        std::copy(w, w + 4, b.begin() + static_cast<std::ptrdiff_t>(first + 4 * static_cast<size_t>(i)));
        ++bad;
    }
    s.import(s.put("scope.SHT", std::string(b.begin(), b.end())));
    ASSERT_TRUE(s.loaded());
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_EQ(s.messages()[0], std::to_string(bad) + " samples of this file are not a number (NaN), infinite or beyond ±1E+30 and read as 0.");
    s.w->runCommand(Menu::mnuMxA);
    oscope::frmTime* os = oscope::oscopeWindow();
    ASSERT_TRUE(os);
    std::vector<std::string> shown = {s.panel(StatusPanel::Peak), os->An(0)->text().toStdString(), os->txtText()};
    for (const std::string& l : labels(os)) shown.push_back(l);
    for (const std::string& t : shown) {
        EXPECT_EQ(t.find("NaN"), std::string::npos) << t;
        EXPECT_EQ(t.find("nan"), std::string::npos) << t;
        EXPECT_EQ(t.find("Inf"), std::string::npos) << t;
        EXPECT_EQ(t.find("inf"), std::string::npos) << t;
    }
    EXPECT_TRUE(s.panel(StatusPanel::Peak).starts_with("Peak: ")) << s.panel(StatusPanel::Peak);
}

