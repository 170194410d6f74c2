#pragma once
// The texts and values of the Options dialog that need no widget: the pick lists, the
// frequency labels of the General page, the window names of the status bar, the reading of
// the typed Range and Offset, and the O-scope's vertical scale from the typed values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Codes.h"

namespace tq::options {

// The default file types in the order the General page lists them, each with the name the list
// shows: the import dialog's filter entry without its pattern ("WAVE Files(*.wav)" of
// "WAVE Files(*.wav)|*.wav|").
struct FileTypeItem {
    FileKind kind;
    std::string name;
};
const std::vector<FileTypeItem>& FileTypeItems();

// A frequency in Hz as the General page's labels show it: "##0.00 Hz", in kHz from 1000 Hz on
// and in MHz from 1 MHz on ("500.00 Hz", "1.00 kHz", "8.00 kHz", "1.50 MHz").
std::string FreqLabel(double hz);

// The name of a window function in the status bar as Apply and Cancel of the dialog write it,
// the same name the main window writes ("Hann" for window 7); nothing for a code of no window.
// The window list shows the table's list names (core/WindowFunctions.h), in code order.
std::optional<std::string> DialogWindowName(WindowFunction window);

// A typed Range: a number rounded to a whole number (halves to even); nothing for a text that is
// no number or a value that does not fit. A Range outside 1 to 1000 dB, a negative one among
// them, is refused by the caller with what it takes (the old Range stays).
std::optional<int32_t> RangeOfText(const std::string& text);
// A typed dB offset: a whole number (rounded); nothing for a text that is no number.
std::optional<int32_t> LogOffsetOfText(const std::string& text);
// A typed linear offset: a number; nothing for a text that is no number.
std::optional<float> LinOffsetOfText(const std::string& text);

// The O-scope's vertical scale from the per-division value d (volts or bits per division).
struct VerticalScale {
    float VertRange = 0;      // the sample value at the top edge
    float VoltRange = 0;      // volts over the 8 divisions (Volt)
    int32_t BitsRange = 0;    // 4 x the bits per division (Bits)
    bool setsVolt = false, setsBits = false, setsVert = false;
};
// Bits: BitsRange and VertRange 4 d. Volt: VoltRange 8 d and VertRange
// FullScale x VoltRange / Reference; with a Reference of 0 the top edge is left as it is.
// Nothing when 4 d does not fit a whole number.
std::optional<VerticalScale> VerticalScaleOf(VerticalUnit unit, double d, float fullScale, float reference);

} // namespace tq::options
