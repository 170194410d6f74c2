#pragma once
// The background picture of the main window's client area: where the picture lands and the
// image composed from it. Pure functions; the main window loads the picture and shows the
// composed image behind its child windows.
#include <QImage>
#include <QPoint>
#include <QSize>

namespace tq {

// The composed image is 5 pixels wider and higher than the client area.
QSize backgroundImageSize(QSize clientArea);

// Top-left corner of an unscaled picture of size `picture` on a composed image of size
// `image`: centred on each axis where the image is larger, at the edge where it is not.
QPoint backgroundOrigin(QSize image, QSize picture);

// The block of the picture that is copied unscaled, from its top-left corner.
constexpr int kBackgroundBlockWidth = 1024;
constexpr int kBackgroundBlockHeight = 768;

// Composes the background for a client area: white, with the picture stretched over the
// whole client area (stretch) or its top-left block copied unscaled at backgroundOrigin.
// A null picture gives the plain white image.
QImage composeBackground(const QImage& picture, QSize clientArea, bool stretch);

} // namespace tq
