// The Options dialog driven through its controls on a data set in a work file, without a main
// window: each page filled, applied and cancelled, the refusals, the close box, the colour
// buttons with the scripted colour picker, and SP.ini written by OK.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <map>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "options/ColorPicker.h"
#include "options/OptionsDialog.h"
#include "support/ListPick.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"

namespace tq::options {
namespace {

const auto pick = test::pickItem;

// Text typed into a list that takes typing.
void type(QComboBox* c, const QString& text) { c->setEditText(text); }

class OptionsDialogTest : public ::testing::Test {
protected:
    OptionsDialogTest() {
        OptionCalls& o = optionCalls();
        o = OptionCalls{};
        o.StatusBarSet = [this] { calls.push_back("StatusBarSet"); };
        o.ChNewDS = [this](const Settings& chosen, DownSampling method) {
            calls.push_back("ChNewDS");
            reImportWith = chosen;
            reImportMethod = method;
        };
        o.CurveChecks = [this](CurveStyle) { calls.push_back("CurveChecks"); };
        auto& n = notices();
        // The views reloaded: the step of kind Reload.
        answers.push_back(n.SpectrumComputed.answer([this](const StepReport& r) {
            if (r.kind == StepKind::Reload) calls.push_back("reload");
        }));
        answers.push_back(n.TransformLengthApplied.answer([this](int32_t samples) { transformLength = samples; }));
        answers.push_back(n.WindowFunctionNamed.answer([this](const std::string& name) { windowName = name; }));
        answers.push_back(n.DisplayModeApplied.answer([this](const std::string& mode) { modeName = mode; }));
    }
    ~OptionsDialogTest() override { optionCalls() = OptionCalls{}; }

    // A loaded data set of `traces` traces of n samples at 1 kHz.
    void load(int traces, int n = 1024) {
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), traces, n, 1000.0, test::sineAtBins(n)));
        cs().ds.TempFileLen = traces * n * 4;
    }
    bool called(const std::string& name) const { return std::ranges::find(calls, name) != calls.end(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& s : ui.ui->messages) m.push_back(s.text);
        return m;
    }

    test::TempFolder folder;
    test::UiScope ui;
    std::vector<std::string> calls;
    // What the re-import was asked to read with.
    Settings reImportWith;
    DownSampling reImportMethod = DownSampling::Mean;
    // What Apply reported for the status bar.
    int32_t transformLength = 0;
    std::string windowName, modeName;
    std::vector<Answer> answers;
};

// ---- Opening ---------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, OpensOnThePageOfTheWindowInFront) {
    const std::pair<View, const char*> cases[] = {
        {View::None, "General"},   {View::Oscope, "Oscilloscope"},  {View::Spectrum, "Spectrum"},
        {View::Phase, "Phase"},    {View::FreqWaterfall, "Waterfall"}, {View::TimeWaterfall, "General"},
    };
    for (const auto& [view, page] : cases) {
        cs().ws.ActiveView = view;
        dlgSettings d(nullptr);
        EXPECT_EQ(d.cmbShow->currentText(), page);
        QFrame* const frames[3] = {d.fmGen, d.fmFFT, d.fmTime};
        QFrame* shown = frames[std::string(page) == "General" ? 0 : std::string(page) == "Spectrum" ? 1 : 2];
        for (QFrame* f : frames) EXPECT_EQ(f->isVisibleTo(&d), f == shown) << page;
        EXPECT_EQ(d.cmbShow->count(), 5);
    }
}

TEST_F(OptionsDialogTest, EnterPressesApplyUnlessTheFocusIsOnAnotherButton) {
    load(4);
    // Where the focus stands (null: where the dialog puts it when it opens, the page selector)
    // and the button that Enter, on the main keyboard and on the keypad, then presses.
    struct Case {
        View front;
        std::function<QWidget*(dlgSettings&)> focus;
        const char* pressed;
    };
    const Case cases[] = {
        {View::None, nullptr, "Apply"},
        {View::None, [](dlgSettings& d) { return d.fmGen->cmbFFT; }, "Apply"},
        {View::None, [](dlgSettings& d) { return d.fmGen->chStartUp[1]; }, "Apply"},
        {View::Spectrum, [](dlgSettings& d) { return d.fmFFT->cmbOffset_Log; }, "Apply"},
        {View::Spectrum, [](dlgSettings& d) { return d.fmFFT->optdBFS; }, "Apply"},
        {View::Oscope, [](dlgSettings& d) { return d.fmTime->txtRefTime; }, "Apply"},
        {View::Oscope, [](dlgSettings& d) { return d.Command3; }, "OK"},
        {View::Oscope, [](dlgSettings& d) { return d.Command1; }, "Cancel"},
    };
    for (const Case& c : cases)
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
            cs().ws.ActiveView = c.front;
            dlgSettings d(nullptr);
            d.show();
            d.activateWindow();
            QCoreApplication::processEvents();
            QWidget* at = c.focus ? c.focus(d) : d.cmbShow;
            const QString name = at->accessibleName().isEmpty() ? at->property("text").toString() : at->accessibleName();
            SCOPED_TRACE(name.toStdString() + (key == Qt::Key_Enter ? ", keypad" : ""));
            if (c.focus) at->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), at);
            std::vector<std::string> pressed;
            for (QPushButton* b : {d.Command1, d.Command2, d.Command3})
                QObject::connect(b, &QPushButton::pressed, &d, [&pressed, b] { pressed.push_back(b->text().toStdString()); });
            QKeyEvent enter(QEvent::KeyPress, key, modifiers);
            QCoreApplication::sendEvent(at, &enter);
            EXPECT_EQ(pressed, std::vector<std::string>{c.pressed});
            d.close();
        }
}

TEST_F(OptionsDialogTest, FillsTheGeneralPageFromTheSettings) {
    // Without a data set: Apply, the display mode and the labels disabled, padding enabled.
    auto& c = cs();
    c.st.Fil = FileKind::EraSg2;
    c.st.Sp_Samples = 128;
    c.ds.Sp_Samples = 64;   // the length of a data set closed before: not the one chosen
    {
        dlgSettings d(nullptr);
        EXPECT_EQ(d.fmGen->cmbFile->currentText(), "SPRScan ERA SEG-2(*sg2)");
        EXPECT_EQ(d.fmGen->cmbFFT->currentText(), "128");
        EXPECT_EQ(d.fmGen->cmbBins->currentText(), "64");   // below the list's first item
        EXPECT_FALSE(d.Command2->isEnabled());
        EXPECT_FALSE(d.fmFFT->cmbViewMode->isEnabled());
        EXPECT_FALSE(d.fmGen->lblSamplRate->isEnabled());
        EXPECT_TRUE(d.fmGen->cmbPadding->isEnabled());
        // The picks go into the dialog's copy: nothing in force changes before Apply.
        pick(d.fmGen->cmbFile, "WAVE Files(*.wav)");
        EXPECT_EQ(c.st.Fil, FileKind::EraSg2);
        pick(d.fmGen->cmbFFT, "2048");
        EXPECT_EQ(d.fmGen->cmbBins->currentText(), "1024");
        EXPECT_EQ(c.st.Sp_Samples, 128);
        EXPECT_EQ(c.ds.Sp_Samples, 64);
        d.Cancel();
    }
    EXPECT_EQ(c.st.Sp_Samples, 128);
    EXPECT_EQ(c.ds.Sp_Samples, 64);
    EXPECT_EQ(c.st.Fil, FileKind::EraSg2);
    {
        // OK without a data set: the length chosen for the reads to come, the file type.
        dlgSettings d(nullptr);
        pick(d.fmGen->cmbFile, "WAVE Files(*.wav)");
        pick(d.fmGen->cmbFFT, "2048");
        d.OK();
    }
    EXPECT_EQ(c.st.Fil, FileKind::Wav);
    EXPECT_EQ(c.st.Sp_Samples, 2048);
    EXPECT_EQ(c.ds.Sp_Samples, 2048);

    // With a data set at 1 kHz: the labels, padding fixed, down-sampling by kind.
    load(4);
    const float binWidth = c.sp.BinWidth, maxFreq = c.sp.MaxFreq;
    dlgSettings d(nullptr);
    EXPECT_EQ(d.fmGen->lblSamplRate->text(), "1.00 kHz");
    EXPECT_EQ(d.fmGen->lblMaxFr->text(), "500.00 Hz");
    EXPECT_EQ(d.fmGen->lblFFT_Res->text(), "1.95 Hz");   // twice the bin width
    EXPECT_FALSE(d.fmGen->cmbPadding->isEnabled());
    EXPECT_EQ(d.fmGen->lblSamplRate->accessibleName(), "Sampling Rate");
    // The labels show what the step picked gives; the grid in force stays until Apply.
    pick(d.fmGen->cmbDS_Step, "2");
    EXPECT_EQ(d.fmGen->lblMaxFr->text(), "250.00 Hz");
    EXPECT_EQ(d.fmGen->lblFFT_Res->text(), "0.98 Hz");
    EXPECT_EQ(c.st.NewDS, 1);
    EXPECT_EQ(c.sp.MaxFreq, maxFreq);
    d.Cancel();
    EXPECT_EQ(c.st.NewDS, 1);
    EXPECT_EQ(c.sp.MaxFreq, maxFreq);
    EXPECT_EQ(c.sp.BinWidth, binWidth);
}

TEST_F(OptionsDialogTest, DownSamplingIsOfferedForTheKindsTheReimportDownSamples) {
    struct Case { Flag DataSet::*flag; bool own; bool enabled; };
    const Case cases[] = {{&DataSet::IsWav, false, true}, {&DataSet::IsSht, false, true},
                          {&DataSet::IsCsv, false, true}, {&DataSet::IsDat, false, true},
                          {&DataSet::IsDzt, false, false}, {&DataSet::IsSgy, false, false},
                          {&DataSet::IsDt, false, false}, {nullptr, true, false}};
    for (const Case& k : cases) {
        resetCommonSettings();
        load(2, 256);
        if (k.flag) cs().ds.*k.flag = kTrue;
        cs().ds.IsOwnFile = k.own ? kTrue : kFalse;
        dlgSettings d(nullptr);
        EXPECT_EQ(d.fmGen->cmbDS_Step->isEnabled(), k.enabled);
        EXPECT_EQ(d.fmGen->cmbDS_Mode->isEnabled(), k.enabled);
        d.Cancel();
    }
}

// ---- General page ------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, NewLengthCutsTheWorkFileAnewEvenWithTheSpectrumWindowClosed) {
    load(100);
    auto& c = cs();
    ASSERT_EQ(c.ws.SpOpen, kFalse);
    dlgSettings d(nullptr);
    pick(d.fmGen->cmbFFT, "2048");
    d.Apply();
    EXPECT_EQ(c.ds.NoTraces, 50);
    EXPECT_EQ(c.ds.FFTSize, 2048);
    EXPECT_EQ(c.ct.ScrollMax, 49);
    EXPECT_EQ(c.ct.StepBytes, 2048 * 4);
    EXPECT_TRUE(called("reload"));
    EXPECT_EQ(transformLength, 2048);
    EXPECT_EQ(c.st.Sp_Samples, 2048);   // the length the next WAVE is cut into

    // Cancel puts the opening length and its stepping back.
    d.Cancel();
    EXPECT_EQ(c.ds.Sp_Samples, 1024);
    EXPECT_EQ(c.st.Sp_Samples, 1024);
    EXPECT_EQ(c.ds.NoTraces, 100);
    EXPECT_EQ(c.ct.ScrollMax, 99);
    EXPECT_EQ(c.ct.StepBytes, 1024 * 4);
}

TEST_F(OptionsDialogTest, LengthLongerThanTheDataSetIsRefused) {
    load(3);   // 3 traces of 1024
    auto& c = cs();
    dlgSettings d(nullptr);
    pick(d.fmGen->cmbFFT, "4096");
    d.Apply();
    EXPECT_EQ(messages(), std::vector<std::string>{"FFT length longer than the data set!"});
    EXPECT_EQ(c.ds.Sp_Samples, 1024);
    EXPECT_EQ(c.st.Sp_Samples, 1024);
    EXPECT_EQ(c.ds.NoTraces, 3);
    EXPECT_EQ(c.ct.ScrollMax, 2);
    EXPECT_EQ(d.fmGen->cmbFFT->currentText(), "1024");
}

TEST_F(OptionsDialogTest, DownSamplingChangeClosesSavesAndImportsAgain) {
    load(4);
    auto& c = cs();
    c.ds.IsWav = kTrue;
    dlgSettings d(nullptr);
    pick(d.fmGen->cmbDS_Mode, "Decimate");
    pick(d.fmGen->cmbFile, "Comma Separated Value (*.CSV)");
    d.OK();
    EXPECT_TRUE(d.closedForReImport());
    EXPECT_TRUE(called("ChNewDS"));
    EXPECT_FALSE(called("reload"));
    // The re-import reads with the dialog's copy; what is in force changes only with the data
    // set it reads (here none: the main window's part is not run).
    EXPECT_EQ(reImportMethod, DownSampling::Pick);
    EXPECT_EQ(reImportWith.Fil, FileKind::Csv);
    EXPECT_EQ(c.ds.DS_Mode, DownSampling::Mean);
    EXPECT_EQ(c.st.Fil, FileKind::Dzt);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ReadIniKey("Gen", "Sp_Samples", folder.file("SP.ini")), "1024");
}

TEST_F(OptionsDialogTest, ASettingsFileThatCannotBeWrittenIsSaidOnceAndTheSettingsStay) {
    // SP.ini is a folder: OK, and the re-import's save with OK's after it, each say it once.
    std::filesystem::create_directory(folder.file("SP.ini"));
    for (bool reImport : {false, true}) {
        SCOPED_TRACE(reImport ? "re-import" : "OK");
        load(4);
        cs().ds.IsWav = kTrue;
        ui.ui->messages.clear();
        dlgSettings d(nullptr);
        pick(d.fmGen->cmbFile, "Comma Separated Value (*.CSV)");
        if (reImport) pick(d.fmGen->cmbDS_Mode, "Decimate");
        d.OK();
        EXPECT_FALSE(d.isVisible());
        ASSERT_EQ(ui.ui->messages.size(), 1u);
        EXPECT_EQ(ui.ui->messages[0].text, "The settings could not be saved!\n" + folder.file("SP.ini") +
                                               "\nA folder has that name.\nThe settings in use stay until the "
                                               "program ends; the next start will not have them.");
        EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Critical);
        EXPECT_EQ(reImport ? reImportWith.Fil : cs().st.Fil, FileKind::Csv);
        EXPECT_EQ(called("ChNewDS"), reImport);
        EXPECT_FALSE(SettingsSaved());
    }
}

// ---- Spectrum page -----------------------------------------------------------------------------

class SpectrumPageTest : public OptionsDialogTest {
protected:
    SpectrumPageTest() {
        load(7);
        cs().ws.SpOpen = kTrue;   // the page's apply step runs (no window to draw)
        cs().ws.ActiveView = View::Spectrum;
    }
};

TEST_F(SpectrumPageTest, RangeAndOffsetTakeOnlyNumbers) {
    struct Case { const char* range; int32_t PlotRange; const char* shown; std::vector<std::string> msgs; };
    const Case cases[] = {
        {"-120", 150, "150", {kRangeRefused}},
        {"-5", 150, "150", {kRangeRefused}},
        {"abc", 150, "150", {kRangeRefused}},
        {"", 150, "150", {kRangeRefused}},
        {"0", 150, "150", {kRangeRefused}},
        {"100000", 150, "150", {kRangeRefused}},
        {"1000", 1000, "1000", {}},
        {"1001", 150, "150", {kRangeRefused}},
    };
    for (const Case& k : cases) {
        cs().st.PlotRange = 150;
        ui.ui->messages.clear();
        dlgSettings d(nullptr);
        type(d.fmFFT->cmbPlotRange, k.range);
        type(d.fmFFT->cmbOffset_Log, "x");
        d.Apply();
        EXPECT_EQ(cs().st.PlotRange, k.PlotRange) << k.range;
        EXPECT_EQ(d.fmFFT->cmbPlotRange->currentText(), k.shown) << k.range;
        EXPECT_EQ(cs().st.Offset_Log, 0) << k.range;
        // An Offset that is no number is refused after the Range, and keeps the one in force.
        std::vector<std::string> msgs = k.msgs;
        msgs.push_back(kLogOffsetRefused);
        EXPECT_EQ(messages(), msgs) << k.range;
        EXPECT_EQ(d.fmFFT->cmbOffset_Log->currentText(), "0") << k.range;
        d.Cancel();
        EXPECT_EQ(cs().st.PlotRange, 150) << k.range;
    }
}

TEST_F(SpectrumPageTest, TheLimitsOfOffsetAndRangeOpenAsTheyAreAndApplyTakesThem) {
    // A stored value outside the limits is read as its default at start (core/SettingsKeys.h);
    // the dialog opens on the limits themselves without a word, and an Apply takes each of them
    // without a refusal.
    struct Case {
        int32_t Offset_Log;
        float Offset_Lin;
        int32_t PlotRange;
        bool linear;
    };
    const Case cases[] = {
        {200, 100, 1000, false},
        {-200, 100, 1, false},
        {0, 10000, 150, true},
        {0, 0.1f, 150, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Offset_Log);
        SCOPED_TRACE(k.Offset_Lin);
        auto& s = cs().st;
        s.Offset_Log = k.Offset_Log;
        s.Offset_Lin = k.Offset_Lin;
        s.PlotRange = k.PlotRange;
        s.YLinear = k.linear ? kTrue : kFalse;
        s.ShowdBFS = kTrue;
        ui.ui->messages.clear();
        dlgSettings d(nullptr);
        EXPECT_TRUE(messages().empty());
        d.Apply();
        EXPECT_TRUE(messages().empty()) << (messages().empty() ? "" : messages()[0]);
        EXPECT_EQ(s.Offset_Log, k.Offset_Log);
        EXPECT_FLOAT_EQ(s.Offset_Lin, k.Offset_Lin);
        EXPECT_EQ(s.PlotRange, k.PlotRange);
        d.Cancel();
    }
    cs().st.YLinear = kFalse;
    cs().st.PlotRange = 150;
}

TEST_F(SpectrumPageTest, DbcKeepsTheOffsetAndLinearAxisUsesItsOwnList) {
    auto& s = cs().st;
    s.ShowdBFS = kFalse;
    s.Offset_Log = -10;
    dlgSettings d(nullptr);
    EXPECT_EQ(d.fmFFT->cmbOffset_Log->currentText(), "0");
    EXPECT_FALSE(d.fmFFT->cmbOffset_Log->isEnabled());
    d.Apply();
    EXPECT_EQ(s.Offset_Log, -10);

    pick(d.fmFFT->YSc, "Linear");
    EXPECT_EQ(s.YLinear, kFalse);   // until Apply
    EXPECT_FALSE(d.fmFFT->optdBc->isEnabled());
    EXPECT_FALSE(d.fmFFT->cmbPlotRange->isEnabled());
    EXPECT_EQ(d.fmFFT->cmbOffset_Log->itemText(0), "50");
    EXPECT_EQ(d.fmFFT->cmbOffset_Log->currentText(), "100");
    type(d.fmFFT->cmbOffset_Log, "75.5");
    d.Apply();
    EXPECT_EQ(s.YLinear, kTrue);
    EXPECT_EQ(s.Offset_Lin, 75.5f);
    // Cancel puts back the axis of the opening too, after an Apply; the offset goes back.
    d.Cancel();
    EXPECT_EQ(s.YLinear, kFalse);
    EXPECT_EQ(s.Offset_Lin, 100.0f);
}

TEST_F(SpectrumPageTest, AverageModeStepsByWholeGroupsAndCancelRestoresTheStepping) {
    struct Case { int traces; const char* block; int16_t scrollMax; };
    for (const Case& k : {Case{7, "2", 2}, Case{5, "2", 1}, Case{20, "6", 2}}) {
        resetCommonSettings();
        load(k.traces);
        auto& c = cs();
        c.ws.SpOpen = kTrue;
        c.st.AverVal = 10;
        const CurrentTrace before = c.ct;
        dlgSettings d(nullptr);
        pick(d.fmFFT->cmbAvBlock, k.block);
        pick(d.fmFFT->cmbViewMode, "Average");
        EXPECT_TRUE(d.fmFFT->cmbAvBlock->isEnabled());
        EXPECT_EQ(c.st.ModeFFT, FftMode::SingleTrace);   // until Apply
        EXPECT_EQ(c.ct.ScrollMax, before.ScrollMax);
        d.Apply();
        EXPECT_EQ(c.st.ModeFFT, FftMode::Average);
        EXPECT_EQ(c.ct.ScrollMax, k.scrollMax) << k.traces;
        // Every position is a whole group inside the data set.
        EXPECT_LE((c.ct.ScrollMax + 1) * c.ct.TraceStep, k.traces);
        d.Cancel();
        EXPECT_EQ(c.st.ModeFFT, FftMode::SingleTrace);
        EXPECT_EQ(c.st.AverVal, 10);
        EXPECT_EQ(c.ct.ScrollMax, before.ScrollMax);
        EXPECT_EQ(c.ct.TraceStep, before.TraceStep);
        EXPECT_EQ(c.ct.StepBytes, before.StepBytes);
    }
}

TEST_F(SpectrumPageTest, AverageBlockLargerThanTheDataSetIsRefused) {
    auto& c = cs();
    dlgSettings d(nullptr);
    pick(d.fmFFT->cmbViewMode, "Average");
    pick(d.fmFFT->cmbAvBlock, "8");   // 7 traces
    pick(d.fmGen->cmbFFT, "2048");
    d.OK();
    // The length picked with it is not taken either.
    EXPECT_EQ(c.ds.Sp_Samples, 1024);
    EXPECT_EQ(c.ds.NoTraces, 7);
    // The group is compared with the traces of the length picked with it: 3 of 2048 samples.
    ASSERT_EQ(messages(),
              std::vector<std::string>{"Change Average value!\nThe averaging block is at most the number of traces: 3."});
    EXPECT_EQ(ui.ui->messages[0].title, "Tolmarquesta\u00ae");
    EXPECT_EQ(ui.ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_FALSE(called("reload"));
    // Nothing of the copy is taken, so nothing is saved and OK does not close: the block can be
    // put right (or the dialog cancelled), and the next OK takes it.
    EXPECT_EQ(c.st.ModeFFT, FftMode::SingleTrace);
    EXPECT_EQ(c.st.AverVal, 10);
    EXPECT_FALSE(std::filesystem::exists(folder.file("SP.ini")));
    EXPECT_FALSE(d.closedForReImport());
    d.show();
    pick(d.fmFFT->cmbAvBlock, "2");
    d.OK();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(c.ds.Sp_Samples, 2048);
    EXPECT_EQ(c.st.ModeFFT, FftMode::Average);
    EXPECT_EQ(ReadIniKey("FFT", "AverVal", folder.file("SP.ini")), "2");
}

TEST_F(SpectrumPageTest, ApplyAndCancelOfEachSetting) {
    // Each row: a change on the page, whether Apply reloads the views, and what is left after
    // Cancel: nothing, every setting goes back.
    struct Case {
        const char* name;
        std::function<void(dlgSettings&)> change;
        std::function<bool()> changed;
        bool reload;
        bool keptByCancel;
    };
    auto s = [] { return cs().st; };
    const Case cases[] = {
        {"window", [](dlgSettings& d) { pick(d.fmFFT->cmbWindow, "Hamming"); },
         [&] { return s().FFT_Window == WindowFunction::Hamming; }, true, false},
        {"display mode", [](dlgSettings& d) { pick(d.fmFFT->cmbViewMode, "Stacked"); },
         [&] { return s().ModeFFT == FftMode::Stacked; }, true, false},
        {"grid", [](dlgSettings& d) { d.fmFFT->CH->setChecked(false); },
         [&] { return s().FFT_ShowGrid == 0; }, false, false},
        {"bars", [](dlgSettings& d) { d.fmFFT->Option2->setChecked(true); },
         [&] { return s().AS_Bar == CurveStyle::Bar; }, false, false},
        {"x axis", [](dlgSettings& d) { pick(d.fmFFT->XSc, "Logarithmic"); },
         [&] { return s().DrSet == FreqAxis::Log; }, false, false},
        {"dBc", [](dlgSettings& d) { d.fmFFT->optdBc->setChecked(true); },
         [&] { return s().ShowdBFS == kFalse; }, true, false},
        {"THD unit", [](dlgSettings& d) { pick(d.fmFFT->cmbTHD, "%"); }, [&] { return s().THDdB == 0; }, false, false},
        {"bandwidth level", [](dlgSettings& d) { pick(d.fmFFT->cmbBred, "10"); },
         [&] { return s().Bred == 10; }, false, false},
    };
    for (const Case& k : cases) {
        resetCommonSettings();
        load(7);
        cs().ws.SpOpen = kTrue;
        cs().st.FFT_Window = WindowFunction::Hann;
        calls.clear();
        dlgSettings d(nullptr);
        k.change(d);
        EXPECT_FALSE(k.changed()) << k.name;   // the dialog's copy only, until Apply
        d.Apply();
        EXPECT_TRUE(k.changed()) << k.name;
        EXPECT_EQ(called("reload"), k.reload) << k.name;
        EXPECT_TRUE(called("CurveChecks")) << k.name;
        d.Cancel();
        EXPECT_EQ(k.changed(), k.keptByCancel) << k.name;
        // Cancel without an Apply: nothing was in force, nothing is reloaded.
        calls.clear();
        dlgSettings again(nullptr);
        k.change(again);
        again.Cancel();
        EXPECT_FALSE(k.changed()) << k.name;
        EXPECT_FALSE(called("reload")) << k.name;
    }
}

TEST_F(SpectrumPageTest, WindowNameAndGainInTheStatusBar) {
    dlgSettings d(nullptr);
    pick(d.fmFFT->cmbWindow, "Hann");
    d.Apply();
    EXPECT_EQ(windowName, "Hann");
    EXPECT_EQ(cs().sp.WinGain, 0.5f);
    pick(d.fmFFT->cmbWindow, "Flat Top");
    d.Apply();
    EXPECT_EQ(windowName, "Flat top");
    EXPECT_EQ(cs().sp.WinGain, 0.2810639f);
}

TEST_F(SpectrumPageTest, PeakHoldStartsFromZeros) {
    auto& c = cs();
    c.sp.PeakHold.assign(3, 7.0f);
    dlgSettings d(nullptr);
    pick(d.fmFFT->cmbViewMode, "Peak-hold");
    d.Apply();
    // Held from the trace computed after the Apply, nothing of before.
    ASSERT_EQ(c.sp.PeakHold.size(), 513u);
    EXPECT_EQ(std::ranges::count(c.sp.PeakHold, 7.0f), 0);
    EXPECT_TRUE(called("reload"));
    EXPECT_EQ(modeName, "Peak-hold");
}

// ---- Oscilloscope, Phase and Waterfall page ---------------------------------------------------

class TimePageTest : public OptionsDialogTest {
protected:
    TimePageTest() {
        load(4);
        auto& c = cs();
        c.ds.FullScale = 32767;
        c.ds.VertRange = 32767;
        c.ws.OsOpen = kTrue;   // the group's apply step runs (no window to draw)
    }
};

TEST_F(TimePageTest, VerticalScaleInBitsAndVolts) {
    auto& c = cs();
    // A data set shown in the unit and Reference of the settings (a WAVE file).
    c.st.ShowVertical = c.ds.ShowVertical = VerticalUnit::Volt;
    c.st.Reference = c.ds.Reference = 1;
    dlgSettings d(nullptr);
    pick(d.fmTime->cmbShowVertical, "Bits");
    EXPECT_EQ(d.fmTime->txtRefTime->text(), "8191");
    EXPECT_FALSE(d.fmTime->txtReference->isEnabled());
    d.Apply();
    EXPECT_EQ(c.ds.VertRange, 4.0f * 8191);
    EXPECT_EQ(c.ws.BitsRange, 4 * 8191);
    EXPECT_EQ(c.st.RefDel, 8191.0f);
    EXPECT_EQ(c.ds.ShowVertical, VerticalUnit::Bits);
    EXPECT_EQ(c.st.ShowVertical, VerticalUnit::Bits);
    EXPECT_EQ(c.st.Reference, 1.0f);   // in bits the Reference plays no part

    // Volt offers a Reference of 5 V, taken with the unit.
    pick(d.fmTime->cmbShowVertical, "Volt");
    EXPECT_EQ(d.fmTime->txtReference->text(), "5");
    EXPECT_EQ(d.fmTime->txtRefTime->text(), "0.625");
    d.fmTime->txtRefTime->setText("0.5");
    d.Apply();
    EXPECT_EQ(c.st.Reference, 5.0f);
    EXPECT_EQ(c.ds.Reference, 5.0f);
    EXPECT_EQ(c.ws.VoltRange, 4.0f);
    EXPECT_EQ(c.ds.VertRange, 32767.0f * 4.0f / 5.0f);

    // A negative Reference is refused as typed, with what is taken; its sign is not dropped.
    d.fmTime->txtReference->setText("-10");
    EXPECT_EQ(d.fmTime->txtRefTime->text(), "-1.25");
    d.fmTime->txtRefTime->setText("0.5");
    d.Apply();
    EXPECT_EQ(d.fmTime->txtReference->text(), "-10");
    EXPECT_EQ(c.st.Reference, 5.0f);
    EXPECT_EQ(messages(), std::vector<std::string>{kReferenceRefused});
    ui.ui->messages.clear();
    d.fmTime->txtReference->setText("10");
    d.fmTime->txtRefTime->setText("0.5");
    d.Apply();
    EXPECT_EQ(c.st.Reference, 10.0f);
    EXPECT_TRUE(messages().empty());

    // Cancel puts the unit, the Reference and the scale of the opening back.
    d.Cancel();
    EXPECT_EQ(c.st.ShowVertical, VerticalUnit::Volt);
    EXPECT_EQ(c.st.Reference, 1.0f);
    EXPECT_EQ(c.ds.ShowVertical, VerticalUnit::Volt);
    EXPECT_EQ(c.ds.Reference, 1.0f);
}

// A data set in a unit of its own (radar traces in bits, a sample list with its Reference): the
// Options show and apply it for the data set, and the settings keep the unit and Reference the
// user chose until the user changes them.
TEST_F(TimePageTest, TheUnitOfADataSetIsNoSettingUntilTheUserChangesIt) {
    auto& c = cs();
    c.st.ShowVertical = VerticalUnit::Volt;
    c.st.Reference = 2;
    c.ds.ShowVertical = VerticalUnit::Bits;
    c.ds.Reference = 6.25f;
    {
        dlgSettings d(nullptr);
        EXPECT_EQ(d.fmTime->cmbShowVertical->currentText(), "Bits");
        d.OK();
    }
    EXPECT_EQ(c.st.ShowVertical, VerticalUnit::Volt);
    EXPECT_EQ(ReadIniKey("TimeWindow", "ShowVertical", folder.file("SP.ini")), "1");
    EXPECT_EQ(ReadIniKey("TimeWindow", "Reference", folder.file("SP.ini")), "2");
    dlgSettings d(nullptr);
    pick(d.fmTime->cmbShowVertical, "Volt");
    d.fmTime->txtReference->setText("3");
    d.OK();
    EXPECT_EQ(c.ds.ShowVertical, VerticalUnit::Volt);
    EXPECT_EQ(c.ds.Reference, 3.0f);
    EXPECT_EQ(ReadIniKey("TimeWindow", "Reference", folder.file("SP.ini")), "3");
}

TEST_F(TimePageTest, WrongReferenceAndDivisionValuesAreRefused) {
    struct Case { const char* reference; const char* div; std::string message; };
    // Each says what it takes; a word is refused as 0 is, not skipped quietly, and a negative
    // value as typed.
    // Volts per division on a Reference of 5 V: at most 1E+33 (FullScale 32767).
    const std::string kDiv = "Wrong Div value!\nThe Div is a number of volts per division above 0, at most 1E+33.";
    EXPECT_EQ(kReferenceRefused, "Wrong Reference Value!\nThe Reference is a number of volts above 0, at most 3E+38.");
    const Case cases[] = {{"0", "1", kReferenceRefused},    {"volts", "1", kReferenceRefused},
                          {"-5", "1", kReferenceRefused},   {"1e40", "1", kReferenceRefused},
                          {"", "1", kReferenceRefused},     {"5", "", kDiv},
                          {"5", "0", kDiv},                 {"5", "-0.5", kDiv},
                          {"5", "word", kDiv},              {"5", "2word", kDiv},
                          {"5", "1e34", kDiv}};
    for (const Case& k : cases) {
        auto& c = cs();
        c.st.ShowVertical = c.ds.ShowVertical = VerticalUnit::Volt;
        c.st.Reference = c.ds.Reference = 5;
        c.st.RefDel = 0.625f;
        c.ws.VoltRange = 5;
        c.ds.VertRange = 32767;
        ui.ui->messages.clear();
        dlgSettings d(nullptr);
        d.fmTime->txtReference->setText(k.reference);
        d.fmTime->txtRefTime->setText(k.div);
        d.Apply();
        EXPECT_EQ(messages(), std::vector<std::string>{k.message}) << k.reference << "/" << k.div;
        EXPECT_EQ(c.st.RefDel, 0.625f);
        EXPECT_EQ(c.ws.VoltRange, 5.0f);
        EXPECT_EQ(c.ds.VertRange, 32767.0f);
        d.Cancel();
    }
}

TEST_F(TimePageTest, SheetAndCsvDataFixTheUnitAtVolt) {
    for (Flag DataSet::*flag : {&DataSet::IsSht, &DataSet::IsCsv}) {
        cs().ds.IsSht = cs().ds.IsCsv = kFalse;
        cs().ds.*flag = kTrue;
        cs().st.ShowVertical = VerticalUnit::Bits;
        cs().st.Reference = 2;
        dlgSettings d(nullptr);
        EXPECT_FALSE(d.fmTime->cmbShowVertical->isEnabled());
        EXPECT_EQ(d.fmTime->cmbShowVertical->currentText(), "Volt");
        // The volts are the data set's: OK stores the unit and Reference the user chose.
        d.OK();
        EXPECT_EQ(cs().st.ShowVertical, VerticalUnit::Bits);
        EXPECT_EQ(ReadIniKey("TimeWindow", "ShowVertical", folder.file("SP.ini")), "2");
        EXPECT_EQ(ReadIniKey("TimeWindow", "Reference", folder.file("SP.ini")), "2");
    }
}

TEST_F(TimePageTest, ColoursAndGridsRevertOnlyForOpenWindows) {
    auto& c = cs();
    c.st.Time_BackColor = "0";
    c.st.F_BackColor = "0";
    c.ws.PhOpen = kTrue;
    {
        dlgSettings d(nullptr);
        ui.ui->pickColor("16777215");
        d.Color[4]->click();
        EXPECT_EQ(c.st.Time_BackColor, "0");   // until Apply
        EXPECT_EQ(ui.ui->colorRequests.back().title, "Background Color");
        ui.ui->pickColor("255");
        d.Color[7]->click();
        d.fmTime->chFasa->setChecked(false);
        d.Apply();
        EXPECT_EQ(c.st.Time_BackColor, "16777215");
        EXPECT_EQ(c.st.F_BackColor, "255");
        EXPECT_EQ(c.st.F_ShowGrid, 0);
        d.Cancel();
    }
    EXPECT_EQ(c.st.Time_BackColor, "0");
    EXPECT_EQ(c.st.F_BackColor, "0");
    EXPECT_EQ(c.st.F_ShowGrid, 1);

    // With the windows closed the colours go back too.
    c.ws.OsOpen = c.ws.PhOpen = kFalse;
    const std::string line = c.st.Time_LineColor;
    dlgSettings d(nullptr);
    ui.ui->pickColor("65535");
    d.Color[3]->click();
    d.Apply();
    EXPECT_EQ(c.st.Time_LineColor, "65535");
    d.Cancel();
    EXPECT_EQ(c.st.Time_LineColor, line);
}

TEST_F(TimePageTest, WaterfallKindAndWindowedAreTakenByApply) {
    auto& c = cs();
    dlgSettings d(nullptr);
    d.fmTime->optTime->setChecked(true);
    pick(d.fmTime->Combo1, "Windowed");
    EXPECT_EQ(c.st.BscanShow, WaterfallKind::Frequency);
    EXPECT_EQ(c.st.TimeWindowed, 0);
    d.Apply();
    EXPECT_EQ(c.st.BscanShow, WaterfallKind::Time);
    EXPECT_EQ(c.st.TimeWindowed, 1);
    EXPECT_TRUE(d.needReload());
    d.Cancel();
    EXPECT_EQ(c.st.BscanShow, WaterfallKind::Frequency);   // the kind of the opening
    EXPECT_EQ(c.st.TimeWindowed, 0);
}

// ---- Pages alone ------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, EachPageKeepsTheCopyItWasFilledWithAndPutsItBack) {
    // Each page made alone with the dialog's state: a change through its control goes into the
    // dialog's copy only; the commit and the page's apply step put it in force, and its revert
    // step puts the settings it was filled with back, asking for a reload where the views need
    // one.
    struct Case {
        const char* name;
        std::function<QFrame*(DialogState&)> make;   // made and filled
        std::function<void(QFrame*)> change, apply, undo;
        std::function<bool()> changed;
        bool reload;
        bool undoReload = false;   // the revert step asks for a reload where the apply step redrew
    };
    auto general = [](DialogState& st) {
        auto* p = new GeneralPage(st, nullptr);
        p->EnableForDataSet();
        p->FillGeneral();
        return p;
    };
    auto spectrum = [](DialogState& st) {
        auto* p = new SpectrumPage(st, nullptr);
        p->FillFFT();
        return p;
    };
    auto time = [](DialogState& st) {
        auto* p = new TimePage(st, nullptr);
        p->FillTime();
        p->fillPhaseAndKind();
        return p;
    };
    auto G = [](QFrame* f) { return static_cast<GeneralPage*>(f); };
    auto S = [](QFrame* f) { return static_cast<SpectrumPage*>(f); };
    auto T = [](QFrame* f) { return static_cast<TimePage*>(f); };
    DialogState state;
    // The commit of the dialog's copy.
    const auto commit = [&state] { cs().st = state.draft; };
    const Case cases[] = {
        {"FFT length", general, [&](QFrame* f) { pick(G(f)->cmbFFT, "2048"); },
         [&](QFrame* f) {
             EXPECT_EQ(G(f)->checkGeneral(), GeneralPage::Applied::Done);
             commit();
             G(f)->ApplyGeneral();
         },
         [&](QFrame* f) { G(f)->UndoGeneral(); }, [] { return cs().ds.Sp_Samples == 2048; }, true},
        {"window", spectrum, [&](QFrame* f) { pick(S(f)->cmbWindow, "Hamming"); },
         [&](QFrame* f) {
             commit();
             S(f)->ApplyFFT();
         },
         [&](QFrame* f) { S(f)->UndoFFT(); }, [] { return cs().st.FFT_Window == WindowFunction::Hamming; }, true},
        {"spectrum grid", spectrum, [&](QFrame* f) { S(f)->CH->setChecked(false); },
         [&](QFrame* f) {
             commit();
             S(f)->ApplyFFT();
         },
         [&](QFrame* f) { S(f)->UndoFFT(); }, [] { return cs().st.FFT_ShowGrid == 0; }, false, true},
        {"windowed", time, [&](QFrame* f) { pick(T(f)->Combo1, "Not Windowed"); },
         [&](QFrame* f) {
             commit();
             T(f)->ApplyTime();
             T(f)->timeWindowedStep();
         },
         [&](QFrame* f) { T(f)->UndoTime(); }, [] { return cs().st.TimeWindowed == 0; }, false},
        {"phase grid", time, [&](QFrame* f) { T(f)->chFasa->setChecked(false); },
         [&](QFrame* f) {
             commit();
             T(f)->phaseStep();
         },
         [&](QFrame* f) { T(f)->undoPhase(); }, [] { return cs().st.F_ShowGrid == 0; }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        resetCommonSettings();
        load(100);
        cs().st.TimeWindowed = 1;
        state = DialogState{};
        state.draft = cs().st;
        std::unique_ptr<QFrame> page(k.make(state));
        EXPECT_FALSE(k.changed());
        k.change(page.get());
        EXPECT_FALSE(k.changed());
        k.apply(page.get());
        EXPECT_TRUE(k.changed());
        EXPECT_EQ(state.NeedReload, k.reload);
        state.NeedReload = false;
        k.undo(page.get());
        EXPECT_FALSE(k.changed());
        EXPECT_EQ(state.NeedReload, k.reload || k.undoReload);
    }
    // The length's stepping came back with it.
    EXPECT_EQ(cs().ds.NoTraces, 100);
}

// ---- Colour picker, close box, OK --------------------------------------------------------------

TEST_F(OptionsDialogTest, ColourPickerRemembersItsSwatchForTheRun) {
    auto& w = cs().ws;
    // OK before any swatch was ever clicked, and Cancel, give nothing.
    EXPECT_EQ(PickColor(nullptr, "Line Color"), "");
    ui.ui->colorResults.push_back({true, ""});
    EXPECT_EQ(PickColor(nullptr, "Line Color"), "");
    ui.ui->pickColor("255");
    EXPECT_EQ(PickColor(nullptr, "Grid Color"), "255");
    // The next opening starts from red, and OK without a click gives it again.
    ui.ui->colorResults.push_back({true, "255"});
    EXPECT_EQ(PickColor(nullptr, "Grid Color"), "255");
    EXPECT_EQ(ui.ui->colorRequests.back().remembered, "255");
    ui.ui->pickColor("16711680", false);
    EXPECT_EQ(PickColor(nullptr, "Grid Color"), "");
    EXPECT_EQ(w.ChosenColor, "");

    const auto& r = ui.ui->colorRequests.front();
    EXPECT_EQ(r.title, "Line Color");
    ASSERT_EQ(r.swatches.size(), 7u);
    const int64_t colours[7] = {0, 16777215, 65535, 255, 12632256, 16711680, 65280};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(r.swatches[i].color, colours[i]) << i;
}

TEST_F(OptionsDialogTest, CloseBoxIsCancelAndWritesNothing) {
    load(100);
    auto& c = cs();
    c.ws.SpOpen = kTrue;
    dlgSettings d(nullptr);
    d.show();
    pick(d.fmGen->cmbFFT, "2048");
    pick(d.fmFFT->cmbWindow, "Uniform");
    d.close();
    EXPECT_EQ(c.ds.Sp_Samples, 1024);
    EXPECT_EQ(c.ds.NoTraces, 100);
    EXPECT_EQ(c.st.FFT_Window, WindowFunction::Uniform);   // load() made it Uniform
    EXPECT_FALSE(std::filesystem::exists(folder.file("SP.ini")));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(OptionsDialogTest, OkWritesTheSettingsThatReadIniReadsBack) {
    load(8);
    auto& c = cs();
    c.ws.SpOpen = kTrue;
    c.ws.OsOpen = kTrue;
    dlgSettings d(nullptr);
    pick(d.fmGen->cmbFile, "Comma Separated Value (*.CSV)");
    pick(d.fmFFT->cmbWindow, "Blackman-Harris");
    pick(d.fmFFT->cmbViewMode, "Stacked");
    pick(d.fmFFT->XSc, "Logarithmic");
    type(d.fmFFT->cmbPlotRange, "200");
    d.fmFFT->Option2->setChecked(true);
    pick(d.fmFFT->cmbTHD, "%");
    ui.ui->pickColor("65535");
    d.Color[0]->click();
    pick(d.fmTime->cmbShowVertical, "Bits");
    d.fmTime->CH_t->setChecked(false);
    d.fmTime->optTime->setChecked(true);
    d.fmGen->chStartUp[0]->setChecked(false);
    d.fmGen->chStartUp[2]->setChecked(true);
    d.OK();
    EXPECT_FALSE(d.isVisible());

    const Settings saved = c.st;
    resetCommonSettings();
    ReadINI();
    const Settings& r = cs().st;
    EXPECT_EQ(r.Fil, FileKind::Csv);
    EXPECT_EQ(r.FFT_Window, WindowFunction::BlackmanHarris);
    EXPECT_EQ(r.ModeFFT, FftMode::Stacked);
    EXPECT_EQ(r.DrSet, FreqAxis::Log);
    EXPECT_EQ(r.PlotRange, 200);
    EXPECT_EQ(r.AS_Bar, CurveStyle::Bar);
    EXPECT_EQ(r.THDdB, 0);
    EXPECT_EQ(r.FFT_LineColor, "65535");
    EXPECT_EQ(r.ShowVertical, VerticalUnit::Bits);
    EXPECT_EQ(r.ShowGrid, 0);
    EXPECT_EQ(r.RefDel, saved.RefDel);
    EXPECT_EQ(r.BscanShow, WaterfallKind::Time);
    EXPECT_EQ(r.StSp, 0);
    EXPECT_EQ(r.StPh, 1);
    EXPECT_EQ(r.YLinear, saved.YLinear);
    EXPECT_EQ(r.ShowdBFS, saved.ShowdBFS);
}

TEST_F(OptionsDialogTest, EveryControlCarriesItsCaption) {
    load(2, 256);
    dlgSettings d(nullptr);
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isEnabled() && !qobject_cast<QComboBox*>(w)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_FALSE(b->text().isEmpty() && b->accessibleName().isEmpty()) << b->objectName().toStdString();
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(w->parentWidget())) continue;   // a list's own line
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    d.Cancel();
}

TEST_F(OptionsDialogTest, EveryListIsNamedByTheCaptionBesideIt) {
    // A screen reader names a list by the label it is the buddy of; without one it reads only
    // the list's value. Every list of every page has its caption as that label.
    load(2, 256);
    dlgSettings d(nullptr);
    int lists = 0;
    for (QComboBox* c : d.findChildren<QComboBox*>()) {
        SCOPED_TRACE(c->objectName().toStdString());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(a, nullptr);
        // Its caption, and the title of a group it stands in.
        QStringList labels;
        for (const auto& r : a->relations(QAccessible::Label)) labels << r.first->text(QAccessible::Name);
        EXPECT_TRUE(labels.contains(c->accessibleName())) << labels.join(", ").toStdString();
        EXPECT_NE(c->accessibleName(), c->currentText());
        // What a screen reader reads: the caption as the name, the text shown as the value; a
        // list that takes typed text (Offset, Range) names its edit field by the caption too.
        EXPECT_EQ(a->text(QAccessible::Name), c->accessibleName());
        EXPECT_EQ(a->text(QAccessible::Value), c->currentText());
        if (QLineEdit* edit = c->lineEdit()) {
            QAccessibleInterface* e = QAccessible::queryAccessibleInterface(edit);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->text(QAccessible::Name), c->accessibleName());
        }
        ++lists;
    }
    EXPECT_GE(lists, 18);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d.fmFFT->cmbOffset_Log)->text(QAccessible::Name), "Offset");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d.fmFFT->cmbPlotRange)->text(QAccessible::Name), "Range");
    // The Average item says what the mean of the traces keeps and what it cancels.
    QComboBox* mode = d.fmFFT->cmbViewMode;
    const int average = mode->findText("Average");
    ASSERT_GE(average, 0);
    EXPECT_EQ(mode->itemData(average, Qt::ToolTipRole).toString().toStdString(), kAverageTip);
    d.Cancel();
}

} // namespace
} // namespace tq::options
