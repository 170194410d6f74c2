/*
 * Holds the window functions in one table kept in code order and answers lookups by code:
 * windowFunction takes row code−1 and gives null outside 1..size, and windowOrUniform falls back
 * to Uniform's row. Two checks made at compile time hold the table to the rules that these lookups
 * rely on.
 */
#include "core/WindowFunctions.h"

#include <iterator>

namespace tq {

namespace {

using W = WindowFunction;
using F = WeightFormula;

constexpr WindowRow kWindows[] = {
    {W::Blackman, "Blackman", "Blackman", 0.42f, 3, F::CosineSum, {0.42, 0.5, 0.08, 0.0}},
    {W::Bartlett, "Bartlett", "Bartlett", 0.5f, 2, F::Bartlett, {}},
    {W::BlackmanExact, "Blackman-Exact", "Blackman-Exact", 0.42659071f, 3, F::CosineSum,
     {0.42659071, 0.49656062, 0.07684867, 0.0}},
    {W::BlackmanHarris, "Blackman-Harris", "Blackman-Harris", 0.35875f, 4, F::CosineSum,
     {0.35875, 0.48829, 0.14128, 0.01168}},
    {W::FlatTop, "Flat top", "Flat Top", 0.2810639f, 3, F::CosineSum, {0.2810639, 0.52089, 0.19803, 0.0}},
    // The Gaussian's transform has no zero; its first minimum lies near 3.5 bins.
    {W::Gaussian, "Gaussian", "Gaussian(3)", 0.41664f, 4, F::Gaussian, {3.0, 0.0, 0.0, 0.0}},
    {W::Hann, "Hann", "Hann", 0.5f, 2, F::CosineSum, {0.5, 0.5, 0.0, 0.0}},
    {W::Hamming, "Hamming", "Hamming", 0.53836f, 2, F::CosineSum, {0.53836, 0.46164, 0.0, 0.0}},
    {W::Triangular, "Triangular", "Triangular", 0.5f, 2, F::Triangular, {}},
    {W::Uniform, "Uniform", "Uniform", 1.0f, 1, F::None, {}},
};

// Row i must hold code i+1, because windowFunction indexes kWindows[c - 1] directly; Hann, the
// seventh row, must carry code 7.
constexpr bool rowsInCodeOrder() {
    for (size_t i = 0; i < std::size(kWindows); ++i)
        if (code(kWindows[i].window) != static_cast<int16_t>(i + 1)) return false;
    return true;
}

// Every window has its names, a coherent gain and a main lobe, and Uniform is one of them: it
// stands in for the codes of no window.
constexpr bool rowsComplete() {
    bool uniform = false;
    for (const WindowRow& r : kWindows) {
        if (!r.name || !*r.name || !r.listName || !*r.listName || !(r.gain > 0.0f) || r.lobe < 1) return false;
        uniform = uniform || (r.window == W::Uniform && r.formula == F::None);
    }
    return uniform;
}

} // namespace

std::span<const WindowRow> windowFunctions() { return kWindows; }

const WindowRow* windowFunction(WindowFunction w) {
    const int16_t c = code(w);
    // A code of 0, a negative code or one above the ten rows gives nullptr; code 3 gives
    // kWindows[2], Blackman-Exact.
    return c >= 1 && c <= static_cast<int16_t>(std::size(kWindows)) ? &kWindows[c - 1] : nullptr;
}

const WindowRow& windowOrUniform(WindowFunction w) {
    const WindowRow* r = windowFunction(w);
    // The fallback indexes by Uniform's own code, which the two checks below keep inside the
    // table.
    return r ? *r : kWindows[code(W::Uniform) - 1];
}

// A row added out of order or without its names fails the build.
static_assert(rowsInCodeOrder(), "a window's row is its FFT_Window code");
static_assert(rowsComplete(), "every window has its names, a coherent gain and a main lobe");

} // namespace tq
