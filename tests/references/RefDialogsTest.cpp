// The three reference dialogs driven by their buttons, with scripted file, colour and message
// dialogs: set, load, save, delete, colour, show and hide for each slot, and damaged files that
// leave everything as it was.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "references/RefDialogs.h"
#include "import/RefFiles.h"
#include "references/RefStore.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace tq::refs {
namespace {

std::vector<float> ramp(size_t n, float step) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = step * float(i);
    return v;
}

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::vector<uint8_t> b;
    ReadFileBytes(path, b, 1 << 24);
    return b;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class RefDialogsTest : public ::testing::Test {
protected:
    RefDialogsTest() {
        std::filesystem::create_directories(folder.path() / "ref");
        resetNotices();
        answers.push_back(notices().ReferencesShown.answer([this](View view, bool on) { shown.push_back({view, on}); }));
        answers.push_back(notices().BandFilterOff.answer([this] { ++bandFilterOff; }));

        // A spectrum of 8 samples: 4 bins of 125 Hz.
        auto& c = cs();
        c.ds.Sp_Samples = c.ds.FFTSize = N;
        c.ds.FullScale = 2.0f;
        c.sp.BinWidth = 125.0f;
        c.sp.MaxFreq = 500.0f;
        c.sp.PhaseCount = N / 2;
        c.sp.SpMag = ramp(2 * N + 1, 0.5f);
        c.sp.SpPhase = {0.0f, 10.0f, -20.0f, 30.0f, -40.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        c.sp.TimeData = ramp(N + 1, 0.25f);
        c.sp.PeakdB = -3.0;
        c.st.FFT_Window = WindowFunction::Blackman;
        c.ws.TimeSpan = 8e-3;
    }
    ~RefDialogsTest() override {
        for (QWidget* d : std::initializer_list<QWidget*>{refSpectrumDialog(), refOscopeDialog(), refPhaseDialog()})
            if (d) d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetNotices();
    }

    std::string work(RefKind k, int s) const { return WorkingFile(k, s); }
    const test::ShownMessage& lastMessage() const { return ui.ui->messages.back(); }
    std::vector<uint8_t> pns(float maxFreq, int16_t window, int32_t bins = N / 2) const {
        return import::PnsBytes(import::PnsHeader{maxFreq, 2, 125.0f, bins, window, 0.0}, ramp(2 * N + 1, 1.0f), N);
    }

    static constexpr int32_t N = 8;
    test::TempFolder folder;
    test::UiScope ui;
    std::vector<std::pair<View, bool>> shown;
    int bandFilterOff = 0;
    std::vector<Answer> answers;
};

// ---- Spectrum -----------------------------------------------------------------------------

TEST_F(RefDialogsTest, SpectrumSetOnSlot2WritesOnlyItsWorkingFileAndShowsIt) {
    writeBytes(work(RefKind::Spectrum, 1), {1, 2, 3});
    dlgRef* d = ShowRefSpectrum(nullptr);
    EXPECT_EQ(d->windowTitle(), "Reference");
    d->optLine[1]->click();
    d->cmdSet->click();

    EXPECT_EQ(bytesOf(work(RefKind::Spectrum, 1)), (std::vector<uint8_t>{1, 2, 3}));
    const auto& c = cs();
    EXPECT_EQ(bytesOf(work(RefKind::Spectrum, 2)),
              import::PnsBytes(import::PnsHeader{500.0f, 2, 125.0f, 4, 1, -3.0}, c.sp.SpMag, N));
    const SpecSlot r = specSlot(2);
    EXPECT_EQ(r.Bins, 4);
    EXPECT_EQ(r.Df, 125.0f);
    EXPECT_EQ(r.FullScale, 2);
    EXPECT_EQ(r.Data, ramp(5, 0.5f));
    EXPECT_EQ(r.Val.size(), 5u);
    EXPECT_TRUE(r.On && r.Valid && r.Loaded && c.sp.RefOn && c.ws.MarkersFixed);
    EXPECT_EQ(specSlot(1).On, kFalse);
    EXPECT_TRUE(d->Check2->isChecked());
    EXPECT_EQ(c.sp.RefNo, 2);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), std::make_pair(View::Spectrum, true));
    EXPECT_TRUE(ui.ui->messages.empty());
}

TEST_F(RefDialogsTest, SpectrumLoadRefusesADamagedFileAndChangesNothing) {
    dlgRef* d = ShowRefSpectrum(nullptr);
    d->cmdSet->click();
    const std::vector<uint8_t> working = bytesOf(work(RefKind::Spectrum, 1));
    const std::vector<float> data = specSlot(1).Data;
    cs().st.FFT_Window = WindowFunction::BlackmanExact;

    std::vector<uint8_t> cut = pns(400.0f, 7);
    cut.resize(90);   // bins + 1 values no longer fit
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged = {
        {"truncated", cut}, {"window 0", pns(400.0f, 0)}, {"bins beyond the file", pns(400.0f, 7, 40)}};
    for (const auto& [what, bytes] : damaged) {
        const std::string path = folder.file("chosen.pns");
        writeBytes(path, bytes);
        ui.ui->chooseFile(path);
        d->cmdLoad->click();
        EXPECT_EQ(lastMessage().text, "File corrupted!") << what;
        EXPECT_EQ(lastMessage().icon, platform::MsgIcon::Critical) << what;
        EXPECT_EQ(bytesOf(work(RefKind::Spectrum, 1)), working) << what;
        EXPECT_EQ(cs().st.FFT_Window, WindowFunction::BlackmanExact) << what;
        EXPECT_EQ(specSlot(1).Data, data) << what;
        EXPECT_TRUE(d->isVisible()) << what;
    }
    ui.ui->chooseFile(folder.file("missing.pns"));
    d->cmdLoad->click();
    EXPECT_EQ(lastMessage().text, "File corrupted!");
}

TEST_F(RefDialogsTest, SpectrumLoadTakesTheWindowCodeEvenWhenTheFileIsOutOfRange) {
    dlgRef* d = ShowRefSpectrum(nullptr);
    const std::string path = folder.file("chosen.pns");
    // Up to the current bin width only: out of range.
    writeBytes(path, pns(125.0f, 7));
    ui.ui->chooseFile(path);
    d->cmdLoad->click();
    EXPECT_EQ(lastMessage().text, "Out of range!");
    EXPECT_EQ(cs().st.FFT_Window, WindowFunction::Hann);
    EXPECT_FALSE(d->Check1->isChecked());
    EXPECT_EQ(specSlot(1).Valid, kFalse);

    // In range, and without the magic: taken and shown.
    std::vector<uint8_t> b = pns(250.0f, 9);
    b[0] = 'X';
    writeBytes(path, b);
    ui.ui->chooseFile(path);
    d->cmdLoad->click();
    EXPECT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(bytesOf(work(RefKind::Spectrum, 1)), b);
    EXPECT_EQ(cs().st.FFT_Window, WindowFunction::Triangular);
    EXPECT_TRUE(d->Check1->isChecked());
    const SpecSlot r = specSlot(1);
    EXPECT_TRUE(r.On && r.Valid && cs().sp.RefOn);
    EXPECT_EQ(r.MaxFreq, 250.0f);
    EXPECT_EQ(r.Data, ramp(5, 1.0f));
    EXPECT_EQ(shown.back(), std::make_pair(View::Spectrum, true));
}

TEST_F(RefDialogsTest, SpectrumSaveCopiesTheWorkingFileAndAFailedWriteLeavesNoFile) {
    dlgRef* d = ShowRefSpectrum(nullptr);
    d->optLine[1]->click();
    const std::string path = folder.file("mine.pns");
    ui.ui->chooseFile(path);
    d->cmdSave->click();
    ASSERT_FALSE(ui.ui->dialogRequests.empty());
    EXPECT_TRUE(ui.ui->dialogRequests.back().save);
    EXPECT_EQ(ui.ui->dialogRequests.back().filter, "Tolmarquesta Files(*.pns)|*.pns|");
    EXPECT_EQ(ui.ui->dialogRequests.back().title, "Save Tolmarquesta Reference data files");
    EXPECT_EQ(bytesOf(path), bytesOf(work(RefKind::Spectrum, 2)));

    // Into a folder that does not exist: said, and nothing written.
    ui.ui->chooseFile(folder.file("gone/mine.pns"));
    d->cmdSave->click();
    EXPECT_EQ(lastMessage().text, "Cannot write file!\n" + folder.file("gone/mine.pns") + "\nIts folder does not exist.");
    EXPECT_FALSE(std::filesystem::exists(folder.file("gone")));

    // Without the ref folder Set itself fails: the slot stays as it was.
    std::filesystem::remove_all(folder.path() / "ref");
    d->optLine[0]->click();
    d->cmdSet->click();
    EXPECT_EQ(lastMessage().text, "Cannot write file!\n" + work(RefKind::Spectrum, 1) + "\nIts folder does not exist.");
    EXPECT_EQ(specSlot(1).Valid, kFalse);
    EXPECT_FALSE(d->Check1->isChecked());
}

TEST_F(RefDialogsTest, SpectrumDeleteInfoColorAndOk) {
    dlgRef* d = ShowRefSpectrum(nullptr);
    d->cmdSet->click();
    ASSERT_TRUE(std::filesystem::exists(work(RefKind::Spectrum, 1)));

    d->cmdInfo[1]->click();
    EXPECT_EQ(lastMessage().text, "Bins: 0 MaxFreq.: 0");
    d->cmdInfo[0]->click();
    EXPECT_EQ(lastMessage().text, "Bins: 4 MaxFreq.: 500");

    // Colour: nothing chosen changes nothing; a chosen swatch colours the slot and is saved.
    d->cmdColor->click();
    ASSERT_EQ(ui.ui->colorRequests.size(), 1u);
    EXPECT_EQ(ui.ui->colorRequests[0].title, "Reference Color");
    EXPECT_EQ(ui.ui->colorRequests[0].swatches.size(), 6u);
    EXPECT_EQ(ui.ui->colorRequests[0].swatches[0].color, 13434624);   // 0, 255, 204
    EXPECT_FALSE(std::filesystem::exists(folder.file("SP.ini")));
    ui.ui->pickColor("255");
    d->cmdColor->click();
    EXPECT_EQ(cs().st.Line1Color, "255");
    EXPECT_EQ(d->Label1->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(ReadIniKey("FFT", "Line1Color", folder.file("SP.ini")), "255");
    // The picker remembers the swatch for its next opening.
    d->cmdColor->click();
    EXPECT_EQ(ui.ui->colorRequests.back().remembered, "255");

    d->cmdDelete->click();
    EXPECT_EQ(specSlot(1).On, kFalse);
    EXPECT_FALSE(d->Check1->isChecked());
    EXPECT_FALSE(std::filesystem::exists(work(RefKind::Spectrum, 1)));
    d->cmdDelete->click();   // the working file is already gone

    // Its data stay: checking the box and OK shows it again.
    d->Check1->click();
    EXPECT_EQ(specSlot(1).On, kTrue);
    d->OKButton->click();
    EXPECT_EQ(specSlot(1).On, kTrue);
    EXPECT_EQ(specSlot(2).NewLevel, kTrue);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(RefDialogsTest, SpectrumOkWithNoBoxCheckedSwitchesTheReferencesOff) {
    cs().sp.RefOn = kTrue;
    dlgRef* d = ShowRefSpectrum(nullptr);
    ui.ui->dialogResults.push_back({});   // Load cancelled: only the Apply step runs
    d->cmdLoad->click();
    EXPECT_EQ(cs().sp.RefOn, kFalse);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(shown.back(), std::make_pair(View::Spectrum, false));
}

TEST_F(RefDialogsTest, OpeningTheSpectrumDialogSwitchesTheBandFilterOff) {
    auto& c = cs();
    c.sp.BoxFilterOn = kTrue;
    c.ws.OsOpen = kTrue;
    dlgRef* d = ShowRefSpectrum(nullptr);
    EXPECT_EQ(c.sp.BoxFilterOn, kFalse);
    EXPECT_EQ(bandFilterOff, 1);
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShowRefSpectrum(nullptr);
    EXPECT_EQ(bandFilterOff, 1);
}

TEST_F(RefDialogsTest, DialogsOpenOverTheirViewsPlot) {
    // The right edge 100 twips right of the plot's, the top 100 twips below the plot's top
    // lowered by FormTopOffset; never left of the main window's corner.
    const TwipsPoint p = OverPlot(PlotPlace{1500, 300, 60, 20, 700}, 2715, 1200);
    EXPECT_EQ(p.left, 1500 + 15 * 760 - 2715 + 100);
    EXPECT_EQ(p.top, 300 + 1200 + 15 * 20 + 100);
    EXPECT_EQ(OverPlot(PlotPlace{0, 0, 0, 0, 10}, 2715, 1200).left, 20);
}

// ---- O-scope ------------------------------------------------------------------------------

TEST_F(RefDialogsTest, OscopeSetWritesTheTraceAndReopeningReadsBothWorkingFiles) {
    TimeRef* d = ShowRefOscope(nullptr);
    d->cmdSet->click();
    d->optLine[1]->click();
    cs().sp.TimeData = ramp(N + 1, -1.0f);
    d->cmdSet->click();
    const auto& w = cs().ws;
    EXPECT_EQ(bytesOf(work(RefKind::Oscope, 1)), import::PnoBytes(import::PnoHeader{N, 2.0f, 8e-3}, ramp(N + 1, 0.25f), N));
    std::vector<float> want = ramp(N + 1, -1.0f);
    want[N] = 0.0f;
    EXPECT_EQ(w.Osc2Data, want);
    EXPECT_EQ(w.Osc2Samples, N);
    EXPECT_EQ(w.Osc2TimeSpan, 8e-3);
    EXPECT_TRUE(w.Osc1On && w.Osc2On && w.OscRefOn && w.Osc1Valid && w.Osc2Valid);
    EXPECT_TRUE(d->Check1->isChecked() && d->Check2->isChecked());

    // Delete hides slot 1 but keeps its working file; a new opening reads both files again.
    d->optLine[0]->click();
    d->cmdDelete->click();
    EXPECT_EQ(w.Osc1On, kFalse);
    EXPECT_TRUE(std::filesystem::exists(work(RefKind::Oscope, 1)));
    d->Command1->click();
    EXPECT_EQ(shown.back(), std::make_pair(View::Oscope, true));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    cs().ws.Osc1Valid = cs().ws.Osc2Valid = kFalse;
    cs().ws.Osc1Data.clear();
    d = ShowRefOscope(nullptr);
    EXPECT_TRUE(w.Osc1Valid && w.Osc2Valid);
    EXPECT_EQ(w.Osc1Data, ramp(N + 1, 0.25f));   // all N + 1 values the file holds
    EXPECT_TRUE(d->optLine[1]->isChecked());      // the shown slot 2 was checked last
    d->Check1->click();
    d->OKButton->click();
    EXPECT_TRUE(w.Osc1On && w.Osc2On);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(RefDialogsTest, OscopeLoadTakesA32BitCountAndOkWaitsForData) {
    TimeRef* d = ShowRefOscope(nullptr);
    // A checked slot without data: OK refuses and the dialog stays.
    d->Check2->click();
    d->OKButton->click();
    EXPECT_EQ(lastMessage().text, "Reference file does not exist or is invalid");
    EXPECT_EQ(lastMessage().icon, platform::MsgIcon::Information);
    EXPECT_TRUE(d->isVisible());

    const std::string path = folder.file("long.pno");
    const std::vector<uint8_t> b = import::PnoBytes(import::PnoHeader{40000, 32768.0f, 0.5}, ramp(40001, 0.5f), 40000);
    writeBytes(path, b);
    d->optLine[1]->click();
    ui.ui->chooseFile(path);
    d->cmdLoad->click();
    const auto& w = cs().ws;
    EXPECT_EQ(w.Osc2Samples, 40000);
    EXPECT_EQ(w.Osc2Data.size(), 40001u);
    EXPECT_EQ(w.Osc2Valid, kTrue);
    EXPECT_EQ(bytesOf(work(RefKind::Oscope, 2)), b);
    EXPECT_EQ(ui.ui->dialogRequests.back().filter, "Tolmarquesta Files(*.pno)|*.pno|");
    d->OKButton->click();
    EXPECT_EQ(w.Osc2On, kTrue);
    EXPECT_FALSE(d->isVisible());

    // A damaged file changes nothing.
    d = ShowRefOscope(nullptr);
    std::vector<uint8_t> cut = b;
    cut.resize(1000);
    writeBytes(path, cut);
    d->optLine[1]->click();
    ui.ui->chooseFile(path);
    d->cmdLoad->click();
    EXPECT_EQ(lastMessage().text, "File corrupted!");
    EXPECT_EQ(bytesOf(work(RefKind::Oscope, 2)), b);
    EXPECT_EQ(w.Osc2Samples, 40000);
}

// ---- Phase --------------------------------------------------------------------------------

TEST_F(RefDialogsTest, PhaseSetKeepsTheTailOfALongerWorkingFile) {
    const std::vector<uint8_t> old(300, 0xCD);
    writeBytes(work(RefKind::Phase, 2), old);
    PhasaRef* d = ShowRefPhase(nullptr);
    d->optLine[1]->click();
    d->cmdSet->click();
    EXPECT_EQ(bytesOf(work(RefKind::Phase, 2)), import::PnpBytes(old, import::PnpHeader{500.0f, 4, 125.0f}, cs().sp.SpPhase, N));
    EXPECT_FALSE(std::filesystem::exists(work(RefKind::Phase, 1)));
    const auto& w = cs().ws;
    EXPECT_EQ(w.Ph2Count, 4);
    EXPECT_EQ(w.Ph2Data, (std::vector<float>{0.0f, 10.0f, -20.0f, 30.0f, 0.0f}));
    EXPECT_TRUE(w.Ph2On && w.Ph2Valid && w.PhRefOn);
    d->Command1->click();
    EXPECT_EQ(shown.back(), std::make_pair(View::Phase, true));
}

TEST_F(RefDialogsTest, PhaseLoadOutOfRangeAndASlotWhoseFileIsGone) {
    PhasaRef* d = ShowRefPhase(nullptr);
    const std::string path = folder.file("chosen.pnp");
    // A bin width equal to the current maximum frequency is out of range.
    writeBytes(path, import::PnpBytes({}, import::PnpHeader{1000.0f, 4, 500.0f}, ramp(N + 1, 1.0f), N));
    ui.ui->chooseFile(path);
    d->cmdLoad->click();
    EXPECT_EQ(lastMessage().text, "Out of range!");
    EXPECT_EQ(lastMessage().icon, platform::MsgIcon::Critical);
    const auto& w = cs().ws;
    EXPECT_TRUE(!w.Ph1On && !w.Ph1Valid && !d->Check1->isChecked());

    writeBytes(path, import::PnpBytes({}, import::PnpHeader{1000.0f, 4, 250.0f}, ramp(N + 1, 1.0f), N));
    ui.ui->chooseFile(path);
    d->cmdLoad->click();
    EXPECT_TRUE(w.Ph1On && w.Ph1Valid && w.PhRefOn && d->Check1->isChecked());
    EXPECT_EQ(w.Ph1Df, 250.0f);
    d->OKButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Both shown, but slot 2 has no working file: hidden without a word when the dialog opens,
    // and OK with its box checked refuses in a plain box.
    cs().ws.Ph2On = kTrue;
    const size_t before = ui.ui->messages.size();
    d = ShowRefPhase(nullptr);
    EXPECT_EQ(ui.ui->messages.size(), before);
    EXPECT_TRUE(w.Ph1On && w.Ph1Valid && !w.Ph2On && w.PhRefOn);
    EXPECT_TRUE(d->Check2->isChecked());
    d->OKButton->click();
    EXPECT_EQ(lastMessage().text, "Reference file does not exist or is invalid");
    EXPECT_EQ(lastMessage().icon, platform::MsgIcon::None);
    EXPECT_EQ(lastMessage().title, "Tolmarquesta");
    EXPECT_TRUE(d->isVisible());
}

// The reference dialogs delete themselves when closed, but never under a handler of their own:
// with Set's "cannot write" message up, OK or Cancel pressed through the accessibility action
// closes the dialog, and the message box's own loop then runs the deferred deletions. The
// dialog (and the message box it owns) lives on until Set has returned.
TEST_F(RefDialogsTest, ADialogClosedWhileItsOwnMessageIsUpIsDeletedAfterTheHandler) {
    struct Case {
        const char* name;
        RefKind kind;
        std::function<RefDialog*()> show;
        bool ok;
    };
    const Case cases[] = {
        {"spectrum OK", RefKind::Spectrum, [] { return ShowRefSpectrum(nullptr); }, true},
        {"spectrum Cancel", RefKind::Spectrum, [] { return ShowRefSpectrum(nullptr); }, false},
        {"O-scope OK", RefKind::Oscope, [] { return ShowRefOscope(nullptr); }, true},
        {"O-scope Cancel", RefKind::Oscope, [] { return ShowRefOscope(nullptr); }, false},
        {"phase OK", RefKind::Phase, [] { return ShowRefPhase(nullptr); }, true},
        {"phase Cancel", RefKind::Phase, [] { return ShowRefPhase(nullptr); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove_all(work(k.kind, 1));
        std::filesystem::create_directories(work(k.kind, 1));   // the slot's working file is a folder
        QPointer<RefDialog> d = k.show();
        ASSERT_TRUE(d);
        bool aliveWhileUp = false;
        ui.ui->messages.clear();
        bool pressed = false;
        ui.ui->onMessage = [&](const test::ShownMessage&) {
            if (pressed) return;
            pressed = true;
            QPushButton* b = k.ok ? d->OKButton : d->Command1;
            QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(b);
            ASSERT_NE(acc, nullptr);
            ASSERT_NE(acc->actionInterface(), nullptr);
            acc->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // What the message box's nested loop does while it is up: the press lands (a press
            // through the accessibility action may be animated), deferred deletions run.
            QElapsedTimer waited;
            waited.start();
            while (d && d->isVisible() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_TRUE(!d || !d->isVisible());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveWhileUp = !d.isNull();
        };
        d->cmdSet->click();
        ui.ui->onMessage = nullptr;
        ASSERT_FALSE(ui.ui->messages.empty());   // the working file could not be written
        EXPECT_TRUE(aliveWhileUp);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull());   // closed, and deleted once Set had returned
        std::filesystem::remove_all(work(k.kind, 1));
    }
}

} // namespace
} // namespace tq::refs
