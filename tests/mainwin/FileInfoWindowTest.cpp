// Where the File Info window opens over the Spectrum window's plot.
#include <gtest/gtest.h>

#include "mainwin/FileInfoWindow.h"

using namespace tq;

TEST(FileInfoWindow, PlacementOverTheSpectrumPlot) {
    struct Case { int specLeft, specTop, plotLeft, plotTop, plotWidth, mainHeight; int left, top; };
    const Case cases[] = {
        {0, 0, 60, 20, 600, 12000, 60 * 15 + 600 * 15 - 6885 + 100, 1200 + 300 + 100},
        {0, 0, 10, 20, 300, 12000, 20, 1600},          // right edge left of the window's width: Left 20
        {1500, 9000, 60, 20, 600, 12000, 1500 + 9900 - 6885 + 100, 1300},   // would reach below: top fixed
    };
    for (const auto& c : cases) {
        const FileInfoPlace p =
            FileInfoPlacement({c.specLeft, c.specTop, c.plotLeft, c.plotTop, c.plotWidth}, 6885, 4275, c.mainHeight, 1200);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
    }
}
