/*
 * Builds the main window's background image. backgroundImageSize pads the client area by 5 pixels,
 * and backgroundOrigin centres an unscaled picture on that padded image. composeBackground fills
 * white and then either stretches the picture or copies a capped top-left block of it.
 */
#include "mainwin/Background.h"

#include <QPainter>

namespace tq {

QSize backgroundImageSize(QSize clientArea) {
    return {clientArea.width() + 5, clientArea.height() + 5};
}

QPoint backgroundOrigin(QSize image, QSize picture) {
    int x = 0, y = 0;
    // Example: an image of 1029x773 and a picture of 800x600 give x = 514 - 400 = 114 and y = 386
    // - 300 = 86.
    if (image.width() > picture.width()) x = image.width() / 2 - picture.width() / 2;
    if (image.height() > picture.height()) y = image.height() / 2 - picture.height() / 2;
    return {x, y};
}

QImage composeBackground(const QImage& picture, QSize clientArea, bool stretch) {
    // expandedTo turns a negative client area into 0x0, so the image is always at least 5x5.
    const QSize size = backgroundImageSize(clientArea.expandedTo(QSize(0, 0)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (picture.isNull()) return image;

    QPainter p(&image);
    if (stretch) {
        // The stretched picture covers only the client area and leaves the 5-pixel margin white;
        // an empty area draws nothing.
        if (clientArea.width() > 0 && clientArea.height() > 0)
            p.drawImage(QRect(QPoint(0, 0), clientArea), picture);
    } else {
        const QPoint at = backgroundOrigin(size, picture.size());
        // At most 1024x768 pixels are taken from the picture's top-left corner.
        const QRect block(0, 0, qMin(kBackgroundBlockWidth, picture.width()),
                          qMin(kBackgroundBlockHeight, picture.height()));
        p.drawImage(at, picture, block);
    }
    return image;
}

} // namespace tq
