// The table of window functions: a row per window in code order, each with its names, a
// coherent gain and a main lobe.
#include <gtest/gtest.h>

#include <string>

#include "core/WindowFunctions.h"

namespace tq {
namespace {

TEST(WindowFunctions, ARowPerWindowInCodeOrder) {
    const std::span<const WindowRow> rows = windowFunctions();
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i < rows.size(); ++i) {
        const WindowRow& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(code(r.window), int(i) + 1);
        EXPECT_EQ(windowFunction(r.window), &r);
        EXPECT_EQ(&windowOrUniform(r.window), &r);
        EXPECT_NE(std::string(r.name), "");
        EXPECT_NE(std::string(r.listName), "");
        EXPECT_GT(r.gain, 0.0f);
        EXPECT_GE(r.lobe, 1);
    }
    EXPECT_EQ(windowOrUniform(WindowFunction::Uniform).formula, WeightFormula::None);
    // A code of no window has no row and weighs as Uniform.
    for (int c : {0, -5, int(rows.size()) + 1}) {
        EXPECT_EQ(windowFunction(WindowFunction(c)), nullptr) << c;
        EXPECT_EQ(windowOrUniform(WindowFunction(c)).window, WindowFunction::Uniform) << c;
    }
}

} // namespace
} // namespace tq
