#include <gtest/gtest.h>

#include <QDialog>
#include <QProgressBar>

#include "mainwin/ExportProgressWindow.h"

using namespace tq;

TEST(ExportProgressWindow, ShowsTheTracesAndGoesAwayWhenUnloaded) {
    ExportProgressWindow w;
    w.load("/data/out.dzt", 250);
    ASSERT_TRUE(w.isLoaded());
    EXPECT_EQ(w.window()->windowTitle(), "/data/out.dzt");
    EXPECT_EQ(w.window()->parent(), nullptr);
    EXPECT_FALSE(w.window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w.bar()->maximum(), 250);
    // A screen reader names the bar by what it counts, not by its number alone.
    EXPECT_EQ(w.bar()->accessibleName(), "Traces written");
    w.setValue(120);
    EXPECT_EQ(w.bar()->value(), 120);
    w.unload();
    EXPECT_FALSE(w.isLoaded());
    w.setValue(3);   // nothing to show any more
}
