/*
 * Widget-free helpers for the Options dialog: the file-type list built once from the import's kind
 * table, frequency labels, window names, parsing of typed numbers into optionals, and the O-scope
 * scale.
 */
#include "options/OptionTexts.h"

#include <cmath>

#include "core/NumText.h"
#include "core/WindowFunctions.h"
#include "import/FileKinds.h"

namespace tq::options {

const std::vector<FileTypeItem>& FileTypeItems() {
    // Built on the first call and kept; a kind with no table row is left out.
    static const std::vector<FileTypeItem> items = [] {
        using K = FileKind;
        std::vector<FileTypeItem> v;
        for (K k : {K::Wav, K::Sht, K::Dzt, K::Rd3, K::Sgy, K::Radsys, K::Sg2, K::EraSg2, K::Dt1, K::Dt, K::Csv,
                    K::Dat})
            if (const import::FileKindRow* row = import::fileKind(k)) {
                const std::string entry = row->entry;
                // Takes the text before the first '|'; with no '|', find gives npos and the whole
                // entry is kept.
                v.push_back({k, entry.substr(0, entry.find('|'))});
            }
        return v;
    }();
    return items;
}

std::string FreqLabel(double hz) {
    std::string text = FormatNum(hz, "##0.00") + " Hz";
    // Each larger unit overwrites the one before, so 1500 gives "1.50 kHz" and 2500000 gives "2.50
    // MHz".
    if (hz >= 1000) text = FormatNum(hz * 1e-3, "##0.00") + " kHz";
    if (hz >= 1e6) text = FormatNum(hz * 1e-6, "##0.00") + " MHz";
    return text;
}

std::optional<std::string> DialogWindowName(WindowFunction window) {
    const WindowRow* row = windowFunction(window);
    if (!row) return std::nullopt;
    return row->name;
}

std::optional<int32_t> RangeOfText(const std::string& text) {
    const std::optional<double> v = StrictNumber(text);
    if (!v) return std::nullopt;
    return ToInt32(*v);
}

std::optional<int32_t> LogOffsetOfText(const std::string& text) {
    const std::optional<double> v = StrictNumber(text);
    if (!v) return std::nullopt;
    return ToInt32(*v);
}

std::optional<float> LinOffsetOfText(const std::string& text) {
    const std::optional<double> v = StrictNumber(text);
    // Infinities, NaN and magnitudes past 3.4e38 are refused, since they do not fit a float.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 3.4e38) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<VerticalScale> VerticalScaleOf(VerticalUnit unit, double d, float fullScale, float reference) {
    VerticalScale s;
    if (unit == VerticalUnit::Bits) {
        // Example: 2.5 bits per division gives a BitsRange and VertRange of 10.
        const std::optional<int32_t> bits = ToInt32(4 * d);
        if (!bits) return std::nullopt;
        s.BitsRange = *bits;
        s.VertRange = static_cast<float>(4 * d);
        s.setsBits = s.setsVert = true;
    } else if (unit == VerticalUnit::Volt) {
        s.VoltRange = static_cast<float>(8 * d);
        s.setsVolt = true;
        // Example: 0.5 V per division gives a VoltRange of 4, and a FullScale of 32768 with a
        // Reference of 4 puts the top edge at 32768.
        if (reference != 0) {
            s.VertRange = fullScale * s.VoltRange / reference;
            s.setsVert = true;
        }
    }
    return s;
}

} // namespace tq::options
