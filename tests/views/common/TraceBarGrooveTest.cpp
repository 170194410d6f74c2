// A trace bar that takes its groove from the cache paints, pixel for pixel, what the style paints
// without it: at the ends and in the middle of its range, after a resize, disabled, and on a
// second paint that finds the groove cached, with another palette, and on a new bar.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QScrollBar>

#include "views/common/TraceBarGroove.h"

namespace tq::test {
namespace {

QImage rendered(QScrollBar& bar) {
    QImage img(bar.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(0xFF336699u);
    bar.render(&img);
    return img;
}

TEST(TraceBarGroove, TheBarPaintsWhatTheStylePaints) {
    QScrollBar plain(Qt::Horizontal), cached(Qt::Horizontal);
    views::UseCachedGroove(&cached);
    ASSERT_NE(cached.style(), plain.style());
    struct Case {
        int width, height, value;
        bool enabled;
    };
    const Case cases[] = {{1200, 17, 0, true},     {1200, 17, 9999, true}, {1200, 17, 19999, true},
                          {1200, 17, 9999, true},  {640, 17, 4000, true},  {640, 17, 4000, false},
                          {300, 21, 19999, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << ", value " << k.value
                                        << (k.enabled ? "" : ", disabled"));
        for (QScrollBar* b : {&plain, &cached}) {
            b->resize(k.width, k.height);
            b->setRange(0, 19999);
            b->setPageStep(100);
            b->setValue(k.value);
            b->setEnabled(k.enabled);
        }
        const QImage want = rendered(plain);
        EXPECT_EQ(rendered(cached), want);
        EXPECT_EQ(rendered(cached), want);   // the groove from the cache
    }
    // Another palette, and a new bar of the first size, which finds its groove cached.
    QPalette other = plain.palette();
    for (QPalette::ColorRole r : {QPalette::Button, QPalette::Window, QPalette::Dark, QPalette::Shadow})
        other.setColor(r, QColor(200, 40, 40));
    for (QScrollBar* b : {&plain, &cached}) {
        b->resize(1200, 17);
        b->setEnabled(true);
        b->setPalette(other);
    }
    EXPECT_EQ(rendered(cached), rendered(plain));
    plain.setPalette(QPalette());
    QScrollBar fresh(Qt::Horizontal);
    views::UseCachedGroove(&fresh);
    fresh.resize(1200, 17);
    fresh.setRange(0, 19999);
    fresh.setValue(plain.value());
    EXPECT_EQ(rendered(fresh), rendered(plain));
}

} // namespace
} // namespace tq::test
