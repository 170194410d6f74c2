// The Spectrum's peak readout in the status bar of a narrow main window: whole, while the
// other panels give up their room, and take it back when the window widens.
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "mainwin/MainWindow.h"
#include "support/MainWindowSession.h"

namespace tq {
namespace {

// A GSSI line of a tone in every scan, peak amplitude `level` of full scale.
test::DztSpec tone(double level) {
    test::DztSpec d;
    d.samples = 1024;
    d.scans = 4;
    d.sample = [level](int, int i) {
        const double x = level * std::sin(6.283185307179586 * 100.25 * i / 1024);
        return static_cast<uint16_t>(32768 + std::lround(32767.0 * x));
    };
    return d;
}

QLabel* panel(const MainWindow& w, StatusPanel p) {
    return w.statusBar()->findChild<QLabel*>(QString("SBPanel%1").arg(static_cast<int>(p)));
}

// Room for the whole text in the panel's frame.
bool whole(const QLabel* l) { return l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text()); }

TEST(PeakReadout, StaysWholeInA500PixelMainWindow) {
    test::MainWindowSession s;
    s.importDzt(tone(0.482));
    const QString peak = s.w->statusPanel(StatusPanel::Peak);
    ASSERT_TRUE(peak.startsWith("Peak: -6.7 dBFS ")) << peak.toStdString();
    QString texts[MainWindow::kStatusPanels + 1];
    for (int p = 1; p <= MainWindow::kStatusPanels; ++p) texts[p] = panel(*s.w, static_cast<StatusPanel>(p))->text();
    // The widest readout there is too: a low level at a frequency of six digits.
    for (const QString& text : {peak, QString("Peak: -138.5 dBFS 999.99kHz")}) {
        SCOPED_TRACE(text.toStdString());
        for (int width : {500, 640, 1280}) {
            SCOPED_TRACE(width);
            s.w->resize(width, 600);
            QCoreApplication::processEvents();
            ASSERT_EQ(s.w->width(), width);
            s.w->setStatusPanel(StatusPanel::Peak, text);
            QCoreApplication::processEvents();
            EXPECT_TRUE(whole(panel(*s.w, StatusPanel::Peak)));
            EXPECT_LE(panel(*s.w, StatusPanel::Peak)->geometry().right(), s.w->statusBar()->width());
            // The others keep a place of their own each, side by side, and their texts whole
            // for a screen reader.
            int right = -1;
            for (int p = 1; p <= MainWindow::kStatusPanels; ++p) {
                const QLabel* l = panel(*s.w, static_cast<StatusPanel>(p));
                EXPECT_GT(l->geometry().left(), right) << "panel " << p;
                right = l->geometry().right();
                EXPECT_EQ(l->text(), p == static_cast<int>(StatusPanel::Peak) ? text : texts[p]) << "panel " << p;
                // Given room again, they show their first four characters again.
                const QFontMetrics fm = l->fontMetrics();
                const int four = std::min(fm.horizontalAdvance(l->text()),
                                          fm.horizontalAdvance(l->text().left(4) + QChar(0x2026)));
                if (width >= 640) {
                    EXPECT_GE(l->contentsRect().width(), four) << "panel " << p;
                }
            }
        }
    }
}

} // namespace
} // namespace tq
