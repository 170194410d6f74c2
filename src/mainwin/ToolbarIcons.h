#pragma once
// The toolbar's icons, drawn in code: one simple glyph per button tag.
#include <QIcon>
#include <QImage>
#include <QString>

namespace tq {

constexpr int kToolbarIconSize = 24;

// The glyph of a button tag on a transparent square of the given size; a null image for a
// tag without a glyph (blank buttons).
QImage toolbarGlyph(const QString& tag, int size = kToolbarIconSize);

// The icon of a button tag (empty for a tag without a glyph).
QIcon toolbarIcon(const QString& tag);

} // namespace tq
