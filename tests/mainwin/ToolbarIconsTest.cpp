// The toolbar icons the build drew into the resources are the glyphs the code draws, pixel for
// pixel, at every size; a tag without a glyph has no icon.
#include <gtest/gtest.h>

#include <QPixmap>

#include "mainwin/ToolbarIcons.h"

namespace tq {
namespace {

TEST(ToolbarIcons, ResourcePicturesAreTheDrawnGlyphs) {
    const QStringList tags = toolbarGlyphTags();
    ASSERT_GT(tags.size(), 60);
    for (const QString& tag : tags) {
        const QIcon icon = toolbarIcon(tag);
        ASSERT_FALSE(icon.isNull()) << tag.toStdString();
        for (int size : kToolbarIconSizes) {
            const QImage drawn = toolbarGlyph(tag, size);
            const QImage shown = icon.pixmap(QSize(size, size)).toImage().convertToFormat(drawn.format());
            ASSERT_EQ(shown.size(), drawn.size()) << tag.toStdString() << " " << size;
            EXPECT_TRUE(shown == drawn) << tag.toStdString() << " " << size;
        }
    }
    EXPECT_TRUE(toolbarIcon(QStringLiteral("no such tag")).isNull());
    EXPECT_TRUE(toolbarGlyph(QStringLiteral("no such tag")).isNull());
}

} // namespace
} // namespace tq
