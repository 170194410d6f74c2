// The Options dialog from the keyboard and from a screen reader: every pick list steps, jumps
// and opens by its keys and shows its focus, and an accessible client can set or step it.
// And its Cancel: every setting that any control of any page changed goes back to what the
// dialog opened with, after an Apply too.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <sstream>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "options/OptionsDialog.h"
#include "support/ListPick.h"
#include "support/ScriptedUi.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "views/spectrum/AutotuneDialog.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::options {
namespace {

using test::pickItem;

// Sends a press and then a release straight to the widget with sendEvent, which is synchronous, so
// the widget's state can be checked as soon as this returns, with no event loop run.
void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, m);
    QCoreApplication::sendEvent(w, &release);
}

// Clears optionCalls both before and after each test, so a hook that one test sets, like
// StatusBarSet in the last test, never reaches the next one.
class OptionsKeysTest : public ::testing::Test {
protected:
    OptionsKeysTest() {
        optionCalls() = OptionCalls{};
        EXPECT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 7, 1024, 1000.0, test::sineAtBins(1024)));
        // TempFileLen is the product 7 × 1024 × 4, matching the 7 and 1024 that loadWorkFile was
        // given above.
        cs().ds.TempFileLen = 7 * 1024 * 4;
        cs().ws.SpOpen = kTrue;
    }
    ~OptionsKeysTest() override { optionCalls() = OptionCalls{}; }
    test::TempFolder folder;
    test::UiScope ui;
};

TEST_F(OptionsKeysTest, EveryPickListAnswersItsKeys) {
    dlgSettings d(nullptr);
    d.show();
    QApplication::setActiveWindow(&d);
    d.cmbShow->setFocus(Qt::OtherFocusReason);
    // The steps below assume the dialog opens on the General page.
    ASSERT_EQ(d.cmbShow->currentText(), "General");
    // The page selector: each key a pick, the page following it.
    const std::pair<std::pair<int, Qt::KeyboardModifiers>, const char*> steps[] = {
        {{Qt::Key_Down, Qt::NoModifier}, "Spectrum"}, {{Qt::Key_End, Qt::NoModifier}, "Phase"},
        {{Qt::Key_Up, Qt::NoModifier}, "Oscilloscope"}, {{Qt::Key_Home, Qt::NoModifier}, "General"},
        {{Qt::Key_PageDown, Qt::NoModifier}, "Spectrum"}};
    // Traced from General: Down goes to Spectrum, End to Phase (the last page), Up to
    // Oscilloscope, Home back to General, and PageDown moves one entry to Spectrum. So each check
    // depends on the page before it.
    for (const auto& [k, page] : steps) {
        key(d.cmbShow, k.first, k.second);
        EXPECT_EQ(d.cmbShow->currentText(), page);
    }
    // The loop ends on Spectrum, so that page's frame must now be the one that is visible.
    EXPECT_TRUE(d.fmFFT->isVisible());
    // Typed letters still choose nothing.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "g");
    // Only a press carrying the text "g" is sent. An item search by letter would jump to General,
    // so the selection staying on Spectrum shows the search is off.
    QCoreApplication::sendEvent(d.cmbShow, &letter);
    EXPECT_EQ(d.cmbShow->currentText(), "Spectrum");

    // The window function and the FFT length: Up is the entry before, and the setting in the
    // dialog's copy.
    const WindowFunction before = cs().st.FFT_Window;
    // Needs at least two entries before the current one. The list index is one less than the code,
    // so for code 4, Up gives setting 3 at index 2. Only d.edited() changes; cs() keeps its value
    // until Apply.
    ASSERT_GE(code(before), 2);
    key(d.fmFFT->cmbWindow, Qt::Key_Up);
    EXPECT_EQ(code(d.edited().FFT_Window), code(before) - 1);
    EXPECT_EQ(d.fmFFT->cmbWindow->currentIndex(), code(before) - 2);
    // The FFT length opens at 1024, which the later Cancel check confirms, so one entry up is 512.
    key(d.fmGen->cmbFFT, Qt::Key_Up);
    EXPECT_EQ(d.lengthPicked(), 512);

    // Alt+Down and Space open the list.
    for (const auto& [k, m] : {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_Space, Qt::NoModifier}}) {
        // Each key must open the list from closed, so the popup is hidden again before the next
        // key is tried.
        key(d.fmFFT->cmbWindow, k, m);
        EXPECT_TRUE(d.fmFFT->cmbWindow->view()->isVisible());
        d.fmFFT->cmbWindow->hidePopup();
    }

    // The Autotune level, in its own dialog.
    spectrum::dlgAutotune a(nullptr, spectrum::spectrumWindow());
    ASSERT_EQ(a.cmbL->currentText(), "10");
    // The level list opens on "10", its last entry is "20" and its first is "3".
    key(a.cmbL, Qt::Key_End);
    EXPECT_EQ(a.cmbL->currentText(), "20");
    key(a.cmbL, Qt::Key_Home);
    EXPECT_EQ(a.cmbL->currentText(), "3");
    // Cancel puts back the settings that the keys changed, so no later test sees them.
    d.Cancel();
}

TEST_F(OptionsKeysTest, ThePageSelectorShowsItsFocus) {
    dlgSettings d(nullptr);
    d.show();
    QApplication::setActiveWindow(&d);
    d.Command2->setFocus(Qt::OtherFocusReason);
    // The same widget is captured without focus and then with focus. The two images can only
    // differ if focus is drawn.
    const QImage without = d.cmbShow->grab().toImage();
    d.cmbShow->setFocus(Qt::OtherFocusReason);   // as the dialog opens on it
    ASSERT_TRUE(d.cmbShow->hasFocus());
    const QImage with = d.cmbShow->grab().toImage();
    EXPECT_NE(with, without);
    d.Cancel();
}

TEST_F(OptionsKeysTest, AScreenReaderSetsAndStepsEveryPickList) {
    dlgSettings d(nullptr);
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only appear in a function
    // that returns void, and this lambda returns a pointer.
    const auto value = [](QComboBox* c) {
        QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(c);
        EXPECT_NE(acc, nullptr);
        return acc;
    };
    // The page selector by its value, the window function by its actions.
    QAccessibleInterface* page = value(d.cmbShow);
    ASSERT_NE(page->valueInterface(), nullptr);
    EXPECT_EQ(page->role(), QAccessible::ComboBox);
    EXPECT_EQ(page->text(QAccessible::Name), "Page");
    // Value 1 is the second page, Spectrum. The page switches just as it does from the keys.
    // isVisibleTo is used because this dialog is never shown.
    page->valueInterface()->setCurrentValue(1);
    EXPECT_EQ(d.cmbShow->currentText(), "Spectrum");
    EXPECT_TRUE(d.fmFFT->isVisibleTo(&d));
    EXPECT_EQ(page->text(QAccessible::Value), "Spectrum");

    QAccessibleInterface* window = value(d.fmFFT->cmbWindow);
    ASSERT_NE(window->actionInterface(), nullptr);
    EXPECT_TRUE(window->actionInterface()->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    const WindowFunction before = cs().st.FFT_Window;
    ASSERT_GE(code(before), 2);
    // Decrease steps one entry back, the same as Up, and increase steps forward again, so the pair
    // of actions ends on the opening value.
    window->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(code(d.edited().FFT_Window), code(before) - 1);
    window->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(d.edited().FFT_Window, before);
    // Index 2 in the list 128, 256, 512 is 512.
    value(d.fmGen->cmbFFT)->valueInterface()->setCurrentValue(2);   // 128, 256, 512
    EXPECT_EQ(d.lengthPicked(), 512);
    // Apply writes 512 into cs(), and the Cancel that follows must still bring back the 1024 that
    // the dialog opened with.
    d.Apply();
    EXPECT_EQ(cs().ds.Sp_Samples, 512);
    d.Cancel();
    EXPECT_EQ(cs().ds.Sp_Samples, 1024);
}

// ---- Cancel -----------------------------------------------------------------------------------

// The settings the dialog's controls write, as one text to compare.
std::string settingsText() {
    // Enums are printed through int or code(), so each field comes out as a number. One string
    // comparison catches a change in any field, and a failing check prints both full texts.
    const auto& c = cs();
    const auto& s = c.st;
    std::ostringstream o;
    o << int(s.Fil) << ' ' << c.ds.Sp_Samples << ' ' << code(s.FFT_Window) << ' ' << code(s.ModeFFT) << ' '
      << s.AverVal << ' ' << int(s.DrSet) << ' ' << s.YLinear << ' ' << s.PlotRange << ' ' << s.Offset_Log << ' '
      << s.Offset_Lin << ' ' << s.ShowdBFS << ' ' << s.THDdB << ' ' << s.Bred << ' ' << int(s.AS_Bar) << ' '
      << s.FFT_ShowGrid << ' ' << s.FFT_LineColor << ' ' << s.FFT_BackColor << ' ' << s.FFT_GridColor << ' '
      << s.Time_LineColor << ' ' << s.Time_BackColor << ' ' << s.Time_GridColor << ' ' << s.ShowGrid << ' '
      << int(s.ShowVertical) << ' ' << s.Reference << ' ' << s.TimeWindowed << ' ' << s.F_LineColor << ' '
      << s.F_BackColor << ' ' << s.F_GridColor << ' ' << s.F_ShowGrid << ' ' << int(s.BscanShow);
    return o.str();
}

TEST_F(OptionsKeysTest, CancelPutsBackEverySettingAfterAnApply) {
    // withWindowsClosed is false for the two grid options, because Apply leaves them unchanged
    // while their windows are closed. Cancel must still restore them either way.
    struct Row {
        const char* control;
        std::function<void(dlgSettings&)> change;
        bool withWindowsClosed = true;   // Apply takes it with the O-scope and Phase windows closed
    };
    const Row rows[] = {
        {"default file type", [](dlgSettings& d) { pickItem(d.fmGen->cmbFile, d.fmGen->cmbFile->itemText(3)); }},
        {"FFT length", [](dlgSettings& d) { pickItem(d.fmGen->cmbFFT, "512"); }},
        {"window", [](dlgSettings& d) { pickItem(d.fmFFT->cmbWindow, "Hamming"); }},
        {"display mode", [](dlgSettings& d) { pickItem(d.fmFFT->cmbViewMode, "Stacked"); }},
        {"range", [](dlgSettings& d) { d.fmFFT->cmbPlotRange->setEditText("250"); }},
        {"offset", [](dlgSettings& d) { d.fmFFT->cmbOffset_Log->setEditText("-15"); }},
        {"dBc", [](dlgSettings& d) { d.fmFFT->optdBc->click(); }},
        {"THD unit", [](dlgSettings& d) { pickItem(d.fmFFT->cmbTHD, "%"); }},
        {"dB bandwidth", [](dlgSettings& d) { pickItem(d.fmFFT->cmbBred, "10"); }},
        {"bar graph", [](dlgSettings& d) { d.fmFFT->Option2->click(); }},
        {"spectrum grid", [](dlgSettings& d) { d.fmFFT->CH->click(); }},
        {"X scale", [](dlgSettings& d) { pickItem(d.fmFFT->XSc, "Logarithmic"); }},
        {"Y scale", [](dlgSettings& d) { pickItem(d.fmFFT->YSc, "Linear"); }},
        {"O-scope grid", [](dlgSettings& d) { d.fmTime->CH_t->click(); }, false},
        {"windowed",
         [](dlgSettings& d) {
             // Picks whichever option is not current, so the row makes a change whatever the
             // opening value was.
             pickItem(d.fmTime->Combo1, d.fmTime->Combo1->currentIndex() == 0 ? "Not Windowed" : "Windowed");
         }},
        {"phase grid", [](dlgSettings& d) { d.fmTime->chFasa->click(); }, false},
        {"waterfall kind", [](dlgSettings& d) { d.fmTime->optTime->click(); }},
    };
    // Every row runs twice, once with the O-scope and Phase windows open and once with them
    // closed. Each run uses a new dialog and takes its snapshot after the window flags are set. It
    // starts from the same settings only because the Cancel before it restored them.
    for (const bool windowsOpen : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.control) + (windowsOpen ? ", windows open" : ", windows closed"));
            cs().ws.OsOpen = cs().ws.PhOpen = windowsOpen ? kTrue : kFalse;
            const std::string opened = settingsText();
            dlgSettings d(nullptr);
            r.change(d);
            d.Apply();
            // The not-equal check is skipped only for rows that Apply does not touch while the
            // windows are closed.
            if (windowsOpen || r.withWindowsClosed) {
                EXPECT_NE(settingsText(), opened);
            }
            d.Cancel();
            EXPECT_EQ(settingsText(), opened);
        }
    }
    // The colour buttons, each through the picker.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const std::string opened = settingsText();
        dlgSettings d(nullptr);
        ui.ui->pickColor("65535");
        d.Color[i]->click();
        d.Apply();
        EXPECT_NE(settingsText(), opened);
        d.Cancel();
        EXPECT_EQ(settingsText(), opened);
    }
}

TEST_F(OptionsKeysTest, CancelAfterDbcAppliedShowsDbfsAgain) {
    std::vector<std::string> calls;
    // The handler records only Reload reports. It is kept in a local for the whole test so it
    // keeps answering.
    Answer reloads = notices().SpectrumComputed.answer([&](const StepReport& r) {
        if (r.kind == StepKind::Reload) calls.push_back("reload");
    });
    optionCalls().StatusBarSet = [&] { calls.push_back("StatusBarSet"); };
    // The test depends on the settings opening with dBFS shown.
    ASSERT_EQ(cs().st.ShowdBFS, kTrue);
    dlgSettings d(nullptr);
    d.fmFFT->optdBc->click();
    d.Apply();
    EXPECT_EQ(cs().st.ShowdBFS, kFalse);
    // Apply also causes reloads, so the list is cleared to check only what Cancel does, and in
    // what order.
    calls.clear();
    d.Cancel();
    EXPECT_EQ(cs().st.ShowdBFS, kTrue);
    // The views are made again on the opening's axis, then the status texts.
    EXPECT_EQ(calls, (std::vector<std::string>{"reload", "StatusBarSet"}));
}

} // namespace
} // namespace tq::options
