// The texts and values of the Options dialog that need no widget.
#include <gtest/gtest.h>

#include "core/WindowFunctions.h"
#include "options/OptionTexts.h"

using namespace tq;
using namespace tq::options;

// Two decimals throughout; the unit steps up at 1000 and again at a million, so 999.994 stays in
// Hz as 999.99 while 1000 becomes 1.00 kHz and 1.5e6 becomes 1.50 MHz.
TEST(OptionTexts, FrequencyLabels) {
    const std::pair<double, const char*> cases[] = {
        {500, "500.00 Hz"}, {999.994, "999.99 Hz"}, {1000, "1.00 kHz"}, {8000, "8.00 kHz"},
        {44100, "44.10 kHz"}, {1.5e6, "1.50 MHz"},  {0, "0.00 Hz"},
    };
    for (const auto& [hz, text] : cases) EXPECT_EQ(FreqLabel(hz), text) << hz;
}

TEST(OptionTexts, FileTypesInListOrderWithTheirFilterEntries) {
    const auto& items = FileTypeItems();
    ASSERT_EQ(items.size(), 12u);
    // Codes follow the list, not numeric order: code 12 sits at index 7, the SEG-2 entry, between
    // codes 7 and 8.
    const int codes[12] = {1, 2, 3, 4, 5, 6, 7, 12, 8, 9, 10, 11};
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(code(items[i].kind), codes[i]) << i;
    // The list shows each filter entry's description, not the filter string.
    EXPECT_EQ(items[0].name, "WAVE Files(*.wav)");
    EXPECT_EQ(items[7].name, "SPRScan ERA SEG-2(*sg2)");
    EXPECT_EQ(items[11].name, "Dat Files (*.dat)");
    // Every entry's name is checked for a '|' character; none may carry one.
    for (const FileTypeItem& item : items) EXPECT_EQ(item.name.find('|'), std::string::npos) << item.name;
}

TEST(OptionTexts, WindowNamesOfTheStatusBar) {
    EXPECT_EQ(DialogWindowName(WindowFunction::Hann), "Hann"); // the main window's name for it too
    EXPECT_EQ(DialogWindowName(WindowFunction::FlatTop), "Flat top");
    EXPECT_EQ(DialogWindowName(WindowFunction::Uniform), "Uniform");
    // Values 0 and 11 get no dialog name, unlike the named functions above.
    EXPECT_FALSE(DialogWindowName(WindowFunction(0)));
    EXPECT_FALSE(DialogWindowName(WindowFunction(11)));
    // Entry 6 of the window function table carries the same list name the dialog gives Hann.
    EXPECT_STREQ(windowFunctions()[6].listName, "Hann");
}

TEST(OptionTexts, TypedRangeAndOffsets) {
    EXPECT_EQ(RangeOfText("-120"), -120);    // the caller refuses it
    EXPECT_EQ(RangeOfText(" 150 "), 150);
    EXPECT_EQ(RangeOfText("100.5"), 100);   // halves to even
    EXPECT_EQ(RangeOfText("0"), 0);          // the caller refuses it
    EXPECT_FALSE(RangeOfText("abc"));
    EXPECT_FALSE(RangeOfText(""));
    // A value too large for the range is refused rather than clipped; the linear offset likewise
    // refuses 1e99 below.
    EXPECT_FALSE(RangeOfText("1e30"));
    EXPECT_EQ(LogOffsetOfText("-15"), -15);
    EXPECT_FALSE(LogOffsetOfText("x"));
    EXPECT_EQ(LinOffsetOfText("75.5"), 75.5f);
    EXPECT_FALSE(LinOffsetOfText("1e99"));
}

TEST(OptionTexts, VerticalScaleFromTheDivisionValue) {
    const auto bits = VerticalScaleOf(VerticalUnit::Bits, 8191, 32767, 5);
    ASSERT_TRUE(bits);
    // In bits both ranges come out at four times the division value: 4 × 8191 = 32764.
    EXPECT_EQ(bits->BitsRange, 4 * 8191);
    EXPECT_EQ(bits->VertRange, 4.0f * 8191);
    EXPECT_FALSE(bits->setsVolt);

    const auto volt = VerticalScaleOf(VerticalUnit::Volt, 0.5, 32767, 5);
    ASSERT_TRUE(volt);
    EXPECT_EQ(volt->VoltRange, 4.0f);
    // In volts the vertical range is the full scale times VoltRange over the Reference: 32767 × 4
    // / 5.
    EXPECT_EQ(volt->VertRange, 32767.0f * 4.0f / 5.0f);
    EXPECT_FALSE(volt->setsBits);

    // A Reference of 0 from the settings file leaves the top edge alone.
    const auto noRef = VerticalScaleOf(VerticalUnit::Volt, 0.5, 32767, 0);
    ASSERT_TRUE(noRef);
    EXPECT_TRUE(noRef->setsVolt);
    EXPECT_FALSE(noRef->setsVert);
    // A bits division of 1e12 yields no scale at all.
    EXPECT_FALSE(VerticalScaleOf(VerticalUnit::Bits, 1e12, 32767, 5));
}
