// The small dialogs of the views open as wide as their titles need in a title bar, so that no
// title is cut; their controls stay inside and a placed dialog keeps its right edge.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/WindowTitle.h"
#include "support/ScriptedUi.h"
#include "views/oscope/GainDialog.h"
#include "views/oscope/VerticalScaleDialog.h"
#include "views/spectrum/SpanDialog.h"
#include "views/spectrum/AutotuneDialog.h"
#include "views/spectrum/BandFilterDialog.h"
#include "views/spectrum/FilterSelectDialog.h"
#include "views/spectrum/WhiteningDialog.h"
#include "views/spectrum/LevelDialog.h"

using namespace tq;

TEST(DialogTitles, SmallDialogsOpenWideEnoughForTheirTitles) {
    test::UiScope ui;
    const std::unique_ptr<QObject> fitting(platform::FitDialogTitles());
    const std::function<std::unique_ptr<QDialog>()> dialogs[] = {
        [] { return std::make_unique<spectrum::dlgFilterSel>(nullptr, GprTexts{"Fc", "HP", "LP"}, nullptr); },
        [] { return std::make_unique<oscope::dlgYscale>(nullptr); },
        [] { return std::make_unique<spectrum::dlgdB>(nullptr, nullptr); },
        [] { return std::make_unique<spectrum::ZenterFr>(nullptr, nullptr); },
        [] { return std::make_unique<spectrum::dlgWhite>(nullptr, nullptr); },
        [] { return std::make_unique<spectrum::dlgAutotune>(nullptr, nullptr); },
        [] { return std::make_unique<spectrum::dlgBoxFilter>(nullptr, nullptr); },
        [] { return std::make_unique<oscope::dlgDoGain>(nullptr); },
    };
    for (const auto& make : dialogs) {
        const std::unique_ptr<QDialog> d = make();
        SCOPED_TRACE(d->windowTitle().toStdString());
        d->move(300, 100);
        const int right = d->x() + d->width();
        d->show();
        EXPECT_GE(d->width(), platform::TitleBarWidth(d->windowTitle()));
        EXPECT_EQ(d->x() + d->width(), right);
        for (QWidget* c : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow()) continue;
            EXPECT_TRUE(d->rect().contains(c->geometry())) << c->metaObject()->className();
        }
        d->hide();
    }
}

TEST(DialogTitles, FittingWidensAndKeepsTheControlsCentred) {
    // A colour picker of the design's size (2550 x 1710 twips) under a title the bar would cut.
    QDialog d;
    d.setWindowTitle("Background Color");
    d.setFixedSize(170, 114);
    auto* button = new QWidget(&d);
    button->setGeometry(8, 80, 65, 25);
    const int need = platform::TitleBarWidth("Background Color");
    ASSERT_GT(need, 170);
    EXPECT_EQ(platform::FitTitle(d), need - 170);
    EXPECT_EQ(d.width(), need);
    EXPECT_EQ(d.minimumWidth(), d.maximumWidth());
    EXPECT_EQ(d.height(), 114);
    EXPECT_EQ(button->geometry(), QRect(8 + (need - 170) / 2, 80, 65, 25));
    // Wide enough already: nothing moves.
    d.setWindowTitle("Gain");
    EXPECT_EQ(platform::FitTitle(d), 0);
    EXPECT_EQ(d.width(), need);
    EXPECT_EQ(button->x(), 8 + (need - 170) / 2);
}
