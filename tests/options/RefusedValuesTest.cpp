// Typed values that make no sense are refused with a message that says what is allowed, and
// change nothing: the FFT filter's corners, the Whitening band, the Options Range and Offset,
// the O-scope's Reference and Div, the Span's centre and width, the Gain, a file that Load
// Palette is given, the O-scope's vertical scale and the level line. One table, each row driven
// through its dialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"
#include "options/OptionsDialog.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "views/oscope/GainDialog.h"
#include "views/oscope/VerticalScaleDialog.h"
#include "views/spectrum/LevelDialog.h"
#include "views/spectrum/BandFilterDialog.h"
#include "views/spectrum/SpanDialog.h"
#include "views/spectrum/SpectrumWindow.h"
#include "views/spectrum/WhiteningDialog.h"
#include "views/waterfall/PaletteFixtures.h"
#include "views/waterfall/PalettePage.h"

namespace tq {
namespace {

class RefusedValuesTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::UiScope ui;

    // Four traces of 2048 samples at 20480 Hz: bins of 10 Hz up to 10240 Hz.
    void SetUp() override {
        // Any work file still open from an earlier test is closed before the new one is loaded, so
        // each test starts on the same data.
        workFile().close();
        test::WritePaletteSlots(folder.path());
        // The limits in the expected messages follow from these numbers: 20480 Hz / 2048 samples
        // gives the 10 Hz bin, and half of 20480 gives the 10240 Hz top that the HP, LP and
        // whitening messages quote.
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 4, 2048, 20480, test::sineAtBins(2048)));
        cs().ws.ResizeDone = kFalse;
        ASSERT_TRUE(spectrum::ComputeSpectrum());   // the Spectrum window open on it
        ASSERT_NE(spectrum::spectrumWindow(), nullptr);
        // Set only after the Spectrum window exists, so that the shared state matches the window
        // that the spectrum dialogs are given.
        cs().ws.SpOpen = kTrue;
        cs().ws.ActiveView = View::Spectrum;
    }
    void TearDown() override {
        // The window may be missing when an assertion in SetUp ended it early, so it is closed
        // only if present.
        if (spectrum::frmFFT_A* w = spectrum::spectrumWindow()) w->close();
        // Objects that were scheduled with deleteLater, such as closed dialogs and the window, are
        // destroyed here, before the work file they refer to is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }
};

// The state a refused value must leave as it was.
struct Kept {
    // Each field mirrors one cs() setting that a row's dialog can change; a refused value must
    // leave every one of them as it was.
    Flag BoxFilterOn, WhiteOn, SpanMode, GainOn;
    float FilterHP, FilterLP, GainFactor;
    int32_t PlotRange, Offset_Log;
    float Offset_Lin, Reference, RefDel;
    // A copy of the first palette slot, so a refused palette file that still changes it is caught.
    std::string pal0;
    float VertRange, VoltRange;
    int32_t BitsRange;
    Flag LevelOn;
    float LevelDb;
    // The defaulted comparison checks every field, so a change in any one of them fails the row.
    bool operator==(const Kept&) const = default;
    // The braced list fills the fields in declaration order, so a value added to the struct must
    // be added at the same place here.
    static Kept Now() {
        const auto& c = cs();
        return {c.sp.BoxFilterOn, c.sp.WhiteOn,   c.sp.SpanMode,   c.sp.GainOn,     c.sp.FilterHP,
                c.sp.FilterLP,    c.sp.GainFactor, c.st.PlotRange, c.st.Offset_Log, c.st.Offset_Lin,
                c.st.Reference,   c.st.RefDel,     c.st.pal[0],    c.ds.VertRange,  c.ws.VoltRange,
                c.ws.BitsRange,   c.ws.LevelOn,    c.ws.LevelDb};
    }
};

// Runs each row's action on fresh dialogs and checks what it said. A refused row must show exactly
// one message with the given text and leave Kept as it was. A taken row must show no message.
TEST_F(RefusedValuesTest, NonsenseIsRefusedWithWhatIsAllowed) {
    // Both unit combos are set to their first entry so the typed numbers are read in Hz. The edit
    // boxes are passed in because the filter and whitening dialogs name their LP boxes differently
    // (txtLP, txtLp).
    const auto band = [](auto& d, QLineEdit* low, QLineEdit* high, const char* lo, const char* hi) {
        d.Combo1->setCurrentIndex(0);   // Hz
        d.Combo2->setCurrentIndex(0);
        low->setText(lo);
        high->setText(hi);
        d.Apply();
    };
    // Each call returns a closure that copies the texts. The dialog is built on the stack inside
    // the closure, so every run starts from a new dialog over the current settings.
    const auto filter = [&](const char* hp, const char* lp) {
        return [=] {
            spectrum::dlgBoxFilter d(nullptr, spectrum::spectrumWindow());
            band(d, d.txtHP, d.txtLP, hp, lp);
        };
    };
    const auto whitening = [&](const char* lo, const char* hi) {
        return [=] {
            spectrum::dlgWhite d(nullptr, spectrum::spectrumWindow());
            band(d, d.txtHP, d.txtLp, lo, hi);
        };
    };
    // A taken Range is undone by the Cancel that follows Apply; the check after the loop relies on
    // this.
    const auto range = [](const char* text) {
        return [=] {
            options::dlgSettings d(nullptr);
            d.fmFFT->cmbPlotRange->setEditText(text);
            d.Apply();
            d.Cancel();
        };
    };
    // The Offset on the dB scale (dBFS) or on the linear one.
    const auto offset = [](const char* text, bool linear) {
        return [=] {
            cs().st.YLinear = linear ? kTrue : kFalse;
            cs().st.ShowdBFS = kTrue;
            options::dlgSettings d(nullptr);
            d.fmFFT->cmbOffset_Log->setEditText(text);
            d.Apply();
            d.Cancel();
            cs().st.YLinear = kFalse;
        };
    };
    // The O-scope's Reference (in volts; in bits it plays no part) and Div.
    const auto oscope = [](const char* reference, const char* div, VerticalUnit unit = VerticalUnit::Volt) {
        return [=] {
            cs().ws.OsOpen = kTrue;   // the O-scope's values are applied while it is open
            cs().ds.ShowVertical = unit;
            options::dlgSettings d(nullptr);
            d.fmTime->txtReference->setText(reference);
            d.fmTime->txtRefTime->setText(div);
            d.Apply();
            d.Cancel();
            cs().ws.OsOpen = kFalse;
            cs().ds.ShowVertical = VerticalUnit::Bits;
        };
    };
    // The Div box in bits.
    const auto bitsDiv = [](const char* div) {
        return [=] {
            const VerticalUnit unit = cs().ds.ShowVertical;
            cs().ws.OsOpen = kTrue;
            cs().ds.ShowVertical = VerticalUnit::Bits;
            options::dlgSettings d(nullptr);
            d.fmTime->txtRefTime->setText(div);
            d.Apply();
            d.Cancel();
            cs().ws.OsOpen = kFalse;
            cs().ds.ShowVertical = unit;
        };
    };
    // With 10 Hz bins, a width of 9.5 is refused as under one bin, while 10 is taken. A centre of
    // 10240 is refused because Fo must be below 10.24 kHz.
    const auto span = [](const char* centre, const char* width) {
        return [=] {
            spectrum::ZenterFr d(nullptr, spectrum::spectrumWindow());
            d.txtCenter->setText(centre);
            d.txtSp->setText(width);
            d.Combo1->setCurrentText("Hz");
            d.Combo2->setCurrentText("Hz");
            d.Apply();
            d.close();
        };
    };
    // Writes a file of the given size filled with one repeated byte and makes the scripted UI
    // choose it. The Command5 button of the palette page then loads it. A 1046-byte file is
    // refused and a 1047-byte file is taken.
    const auto palette = [this](const char* name, size_t bytes) {
        return [=, this] {
            const std::string path = folder.file(name);
            // The temporary stream is flushed and closed at the end of this statement, before the
            // dialog reads the file.
            std::ofstream(path, std::ios::binary) << std::string(bytes, '\x11');
            ui.ui->chooseFile(path);
            options::dlgSettings d(nullptr);
            d.palettePage()->Command5()->click();
            d.Cancel();
        };
    };
    // Only Apply is pressed. 1e39 lies beyond the largest float (about 3.4e38), which gives the
    // row its name.
    const auto gain = [](const char* db) {
        return [=] {
            oscope::dlgDoGain d(nullptr);
            d.txtdb->setText(db);
            d.Apply();
        };
    };
    // View > Vertical Zoom in bits or volts (a Reference of 5 V over the whole height).
    const auto vertical = [](const char* text, VerticalUnit unit, float reference = 5) {
        return [=] {
            const float before = cs().ds.Reference;
            const VerticalUnit was = cs().ds.ShowVertical;
            cs().ds.ShowVertical = unit;
            cs().ds.Reference = reference;
            oscope::dlgYscale d(nullptr);
            d.txtRefTime()->setText(text);
            d.Command1()->click();
            cs().ds.Reference = before;
            cs().ds.ShowVertical = was;
        };
    };
    // Edit > Level, OK with a level (dBFS, Offset 0, Range 150).
    const auto level = [](const char* text) {
        return [=] {
            ASSERT_NE(spectrum::spectrumWindow(), nullptr);
            // Allocated with new and closed rather than deleted; the dialog itself is not deleted
            // in this test.
            auto* d = new spectrum::dlgdB(nullptr, spectrum::spectrumWindow());
            d->Text1->setText(text);
            d->OK();
            d->close();
            // Cleared after OK, whatever OK did, so the next row starts with no level line.
            cs().ws.LevelOn = kFalse;
            cs().ws.LevelDb = 0;
        };
    };
    // A span on bins of 1250 Hz: the bin width reads in Hz in both messages that give it.
    const auto wideBins = [&](const char* centre, const char* width) {
        return [=] {
            const float bin = cs().sp.BinWidth;
            cs().sp.BinWidth = 1250;
            span(centre, width)();
            cs().sp.BinWidth = bin;
        };
    };
    // Expected texts are compared whole: the heading, then "\n", then the explanation.
    const char* const kBitsDivAllowed =
        "Wrong Div value!\nThe Div is a number of bits per division above 0, at most 536870911.";
    const char* const kBitsAllowed = "Enter value\nThe scale is a number of bits per division, above 0 and at most 536870911.";
    const char* const kVoltsAllowed = "Enter value\nThe scale is a number of volts per division, above 0 and at most 4E+37.";
    const char* const kLevelAllowed = "Out of range!\nThe level must lie on the plot: from -150 to 0 dBFS.";
    const char* const kLevelMissing =
        "Enter value for Level\nThe level is a number of dB; OK takes one on the plot: from -150 to 0 dBFS.";
    const char* const kWhiteLowMissing = "Enter value for Lower Frequency\nThe Lower Frequency is a number of the unit "
                                         "beside it; the band whitened lies within 0 to 10240 Hz.";
    const char* const kWhiteHighMissing = "Enter value for Higher Frequency\nThe Higher Frequency is a number of the "
                                          "unit beside it; the band whitened lies within 0 to 10240 Hz.";
    // An empty message means the value must be taken. Any other text must be the one message
    // shown.
    struct Row {
        const char* what;
        std::function<void()> act;
        std::string message;   // empty: taken
    };
    // All refused rows come before the taken ones. Because Kept is read just before each row, a
    // taken row's change does not affect the comparison of the next row.
    const Row rows[] = {
        {"HP -100", filter("-100", "1000"), "HP must be a frequency from 0 to 10240 Hz."},
        {"LP 99999999", filter("100", "99999999"), "LP must be a frequency from 0 to 10240 Hz."},
        {"LP below 0", filter("0", "-5"), "LP must be a frequency from 0 to 10240 Hz."},
        {"whitening the wrong way round", whitening("2000", "1000"), spectrum::kMsgWhiteningOrder},
        {"range 100000", range("100000"), options::kRangeRefused},
        {"range abc", range("abc"), options::kRangeRefused},
        {"range 0", range("0"), options::kRangeRefused},
        {"range -5", range("-5"), options::kRangeRefused},
        {"offset 100000", offset("100000", false), options::kLogOffsetRefused},
        {"offset -5000", offset("-5000", false), options::kLogOffsetRefused},
        {"offset abc", offset("abc", false), options::kLogOffsetRefused},
        {"linear offset 0", offset("0", true), options::kLinOffsetRefused},
        {"linear offset 20000", offset("20000", true), options::kLinOffsetRefused},
        {"linear offset abc", offset("abc", true), options::kLinOffsetRefused},
        {"HP in letters", filter("abc", "1000"), "Enter value for HP\nHP must be a frequency from 0 to 10240 Hz."},
        {"LP, nothing", filter("100", ""), "Enter value for LP\nLP must be a frequency from 0 to 10240 Hz."},
        {"whitening lower edge in letters", whitening("abc", "1000"), kWhiteLowMissing},
        {"whitening higher edge, nothing", whitening("100", ""), kWhiteHighMissing},
        {"reference abc", oscope("abc", "1"), options::kReferenceRefused},
        {"reference 1e40", oscope("1e40", "1"), options::kReferenceRefused},
        {"reference -5", oscope("-5", "1"), options::kReferenceRefused},
        {"div -1", oscope("8", "-1", VerticalUnit::Bits), kBitsDivAllowed},
        {"div 2x", oscope("8", "2x", VerticalUnit::Bits), kBitsDivAllowed},
        {"div 1e9 bits", bitsDiv("1e9"), kBitsDivAllowed},
        {"span under one bin", span("1004", "9.5"),
         "Increase Span!\nThe span must be at least one bin wide: 10 Hz."},
        {"Fo in letters", span("abc", "100"),
         "Wrong Center Frequency (Fo)!\nFo is a frequency from 0 to below 10.24 kHz."},
        {"Fo with its unit typed", span("1 kHz", "100"),
         "Wrong Center Frequency (Fo)!\nFo is a frequency from 0 to below 10.24 kHz."},
        {"Fo at the top", span("10240", "10"), "Decrease Center Frequency!\nFo must be below 10.24 kHz."},
        {"span in letters", span("1000", "wide"),
         "Wrong Span value!\nThe span is a frequency of at least one bin: 10 Hz."},
        {"damaged palette", palette("short.pal", 1046), waterfall::kPaletteRefused},
        {"gain 1000 dB", gain("1000"), oscope::kGainRefused},
        {"gain beyond a float", gain("1e39"), oscope::kGainRefused},
        {"gain below -1000 dB", gain("-1001"), oscope::kGainRefused},
        {"gain in letters", gain("abc"), oscope::kGainMissing},
        {"bits a division in letters", vertical("abc", VerticalUnit::Bits), kBitsAllowed},
        {"bits a division, nothing", vertical("", VerticalUnit::Bits), kBitsAllowed},
        {"bits a division 0", vertical("0", VerticalUnit::Bits), kBitsAllowed},
        {"bits a division 1e9", vertical("1e9", VerticalUnit::Bits), kBitsAllowed},
        {"volts a division in letters", vertical("abc", VerticalUnit::Volt), kVoltsAllowed},
        {"volts a division 0", vertical("0", VerticalUnit::Volt), kVoltsAllowed},
        {"volts a division 1e38", vertical("1e38", VerticalUnit::Volt), kVoltsAllowed},
        {"volts a division without a Reference", vertical("1", VerticalUnit::Volt, 0),
         "Wrong Reference Value! \nVolts per division need the Reference of the Options' Oscilloscope group, the "
         "volts over the whole height, a number above 0; it is 0."},
        {"level above the plot", level("10"), kLevelAllowed},
        {"level below the plot", level("-150.5"), kLevelAllowed},
        {"level in letters", level("abc"), kLevelMissing},
        {"level, nothing", level(""), kLevelMissing},
        {"level beyond single precision", level("1e39"), kLevelMissing},
        {"span in letters, wide bins", wideBins("5000", "wide"),
         "Wrong Span value!\nThe span is a frequency of at least one bin: 1250 Hz."},
        {"span under one wide bin", wideBins("5000", "1000"),
         "Increase Span!\nThe span must be at least one bin wide: 1250 Hz."},
        // The limits themselves are taken.
        {"HP 0, LP at the top", filter("0", "10240"), ""},
        {"range 1000", range("1000"), ""},
        {"offset 200", offset("200", false), ""},
        {"offset -200", offset("-200", false), ""},
        {"linear offset 0.1", offset("0.1", true), ""},
        {"linear offset 10000", offset("10000", true), ""},
        {"span of one bin", span("1005", "10"), ""},
        {"whole palette", palette("whole.pal", 1047), ""},
        {"bits a division at the top", vertical("536870911", VerticalUnit::Bits), ""},
        {"volts a division at the top", vertical("4e37", VerticalUnit::Volt), ""},
        {"level at the bottom of the plot", level("-150"), ""},
        {"reference at its top", oscope("3e38", "1"), ""},
    };
    for (const Row& r : rows) {
        // Labels any failure with the row's name.
        SCOPED_TRACE(r.what);
        // Cleared so that each row counts only its own messages.
        ui.ui->messages.clear();
        const Kept before = Kept::Now();
        r.act();
        // A taken value may change settings, so Kept is not compared for these rows.
        if (r.message.empty()) {
            // Shows the first message's text when a message was not expected.
            EXPECT_TRUE(ui.ui->messages.empty()) << (ui.ui->messages.empty() ? "" : ui.ui->messages[0].text);
            continue;
        }
        // ASSERT ends the whole test on a wrong count. This also keeps messages[0] from being read
        // when no message exists.
        ASSERT_EQ(ui.ui->messages.size(), 1u);
        EXPECT_EQ(ui.ui->messages[0].text, r.message);
        EXPECT_TRUE(Kept::Now() == before);
    }
    // A taken Range is the setting; a Cancel in the row put it back.
    EXPECT_NE(cs().st.PlotRange, 1000);
}

// Apply draws the level line at any level, also one off the plot; only OK asks for one on it.
TEST_F(RefusedValuesTest, LevelApplyDrawsAnyLevelAndOkOnlyOneOnThePlot) {
    // The same dialog serves every step, so the values of earlier steps are still in place for
    // later ones.
    auto* d = new spectrum::dlgdB(nullptr, spectrum::spectrumWindow());
    // QString::number writes these values exactly (for example "-400"), so LevelDb must equal them
    // exactly.
    for (const float level : {10.0f, -400.0f, -50.0f}) {
        d->Text1->setText(QString::number(level));
        d->Apply();
        EXPECT_TRUE(ui.ui->messages.empty()) << level;
        EXPECT_EQ(cs().ws.LevelOn, kTrue);
        EXPECT_EQ(cs().ws.LevelDb, level);
    }
    // An empty box makes Apply do nothing. LevelDb keeps the -50 from the last pass of the loop,
    // and no message is shown.
    d->Text1->setText("");
    d->Apply();   // an empty box: nothing
    EXPECT_TRUE(ui.ui->messages.empty());
    EXPECT_EQ(cs().ws.LevelDb, -50.0f);
    // OK refuses 10 dBFS, which lies above the plot's 0 dBFS top, even though Apply took the same
    // 10 earlier.
    d->Text1->setText("10");
    d->OK();
    ASSERT_EQ(ui.ui->messages.size(), 1u);
    EXPECT_EQ(ui.ui->messages[0].text, "Out of range!\nThe level must lie on the plot: from -150 to 0 dBFS.");
    d->close();
    // The level settings are cleared by hand after closing the dialog.
    cs().ws.LevelOn = kFalse;
    cs().ws.LevelDb = 0;
}

} // namespace
} // namespace tq
