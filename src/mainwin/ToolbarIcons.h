#pragma once
// The toolbar's icons: one simple glyph per button tag, drawn in code. The build draws every
// glyph once, at every icon size, into the program's resources (resources/tools/
// make_toolbar_icons.cpp); the toolbar takes its icons from there, so a start draws none.
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tq {

constexpr int kToolbarIconSize = 24;
// The sizes an icon comes in.
constexpr int kToolbarIconSizes[] = {16, 20, 24, 32, 48};

// The glyph of a button tag on a transparent square of the given size; a null image for a
// tag without a glyph (blank buttons).
QImage toolbarGlyph(const QString& tag, int size = kToolbarIconSize);

// The tags that have a glyph.
QStringList toolbarGlyphTags();

// The name of the resource file of a tag's icon at a size (the tag's bytes in hexadecimal,
// as tags hold blanks and signs).
QString toolbarIconFile(const QString& tag, int size);

// The icon of a button tag from the resources (empty for a tag without a glyph); its pictures
// are read when the toolbar first paints them.
QIcon toolbarIcon(const QString& tag);

} // namespace tq
