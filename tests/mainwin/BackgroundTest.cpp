/*
 * Checks how the main window's background is built: the image is the client area plus 5 pixels
 * each way, a smaller picture is centred in it, a larger one starts at the top-left corner, and an
 * empty picture gives plain white.
 */
#include <gtest/gtest.h>

#include "mainwin/Background.h"

namespace tq {
namespace {

QImage solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

struct PlacementCase {
    QSize client, picture;
    QPoint origin;
};

TEST(BackgroundPlacement, CentredWhereLargerAtEdgeWhereNot) {
    const PlacementCase cases[] = {
        {{1280, 900}, {640, 480}, {322, 212}},     // smaller on both axes: centred
        {{800, 600}, {1600, 1200}, {0, 0}},        // larger: top-left corner
        {{1280, 500}, {640, 800}, {322, 0}},       // wider area, lower area
        {{635, 475}, {640, 480}, {0, 0}},          // image exactly as large: edge
        {{0, 0}, {640, 480}, {0, 0}},
    };
    // Centring uses the padded image, not the client. For example, (1285 - 640) / 2 = 322 and (905
    // - 480) / 2 = 212 after rounding down. Each axis is decided on its own, so a 640x800 picture
    // in 1285x505 sits at (322, 0).
    for (const auto& c : cases) {
        const QSize image = backgroundImageSize(c.client);
        EXPECT_EQ(image, QSize(c.client.width() + 5, c.client.height() + 5));
        EXPECT_EQ(backgroundOrigin(image, c.picture), c.origin)
            << c.client.width() << "x" << c.client.height();
    }
}

TEST(BackgroundCompose, UnscaledPictureLandsAtItsOrigin) {
    const QImage bg = composeBackground(solid(640, 480, Qt::red), {1280, 900}, false);
    ASSERT_EQ(bg.size(), QSize(1285, 905));
    EXPECT_EQ(bg.pixelColor(322, 212), QColor(Qt::red));
    EXPECT_EQ(bg.pixelColor(322 + 639, 212 + 479), QColor(Qt::red));
    EXPECT_EQ(bg.pixelColor(321, 212), QColor(Qt::white));
    EXPECT_EQ(bg.pixelColor(322, 211), QColor(Qt::white));
    EXPECT_EQ(bg.pixelColor(322 + 640, 212), QColor(Qt::white));
}

TEST(BackgroundCompose, LargePictureIsCutToItsTopLeftBlock) {
    QImage pic = solid(1600, 1000, Qt::blue);
    // The green corner pixel shows the copy starts at the picture's own origin, with no centring
    // offset.
    pic.setPixelColor(0, 0, Qt::green);
    const QImage bg = composeBackground(pic, {1280, 900}, false);
    EXPECT_EQ(bg.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(bg.pixelColor(1023, 767), QColor(Qt::blue));
    // Only a 1024 by 768 block is copied.
    EXPECT_EQ(bg.pixelColor(1024, 100), QColor(Qt::white));
    EXPECT_EQ(bg.pixelColor(100, 768), QColor(Qt::white));
}

TEST(BackgroundCompose, StretchFillsTheClientAreaWhateverThePictureSize) {
    for (QSize pic : {QSize(4, 3), QSize(2000, 1500)}) {
        const QImage bg = composeBackground(solid(pic.width(), pic.height(), Qt::red), {300, 200}, true);
        ASSERT_EQ(bg.size(), QSize(305, 205));
        // Stretching scales to the 300x200 client size, so the 5-pixel margin stays white whether
        // the picture is smaller or larger.
        EXPECT_EQ(bg.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(bg.pixelColor(299, 199), QColor(Qt::red));
        EXPECT_EQ(bg.pixelColor(302, 202), QColor(Qt::white));
    }
}

TEST(BackgroundCompose, NoPictureGivesPlainWhite) {
    const QImage bg = composeBackground(QImage(), {50, 40}, true);
    ASSERT_EQ(bg.size(), QSize(55, 45));
    for (QPoint p : {QPoint(0, 0), QPoint(25, 20), QPoint(54, 44)})
        EXPECT_EQ(bg.pixelColor(p), QColor(Qt::white));
}

} // namespace
} // namespace tq
