#include "platform/PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include "platform/AtomicFile.h"

namespace tq::platform {

bool WritePicture(const std::string& path, const QImage& picture, PictureFormat format, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (picture.isNull()) return fail("empty picture");
    // A target that cannot be written is found before the picture is encoded.
    AtomicFile file;
    if (!file.open(path)) return fail(CannotWriteText(path, file.error()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == PictureFormat::Bmp ? "bmp" : "jpeg");
    if (format == PictureFormat::Jpeg) writer.setQuality(kJpegQuality);
    // A picture without alpha is written as 24-bit colour; JPEG has no alpha anyway.
    const QImage img = picture.hasAlphaChannel() || picture.depth() < 24
                           ? picture.convertToFormat(QImage::Format_RGB32)
                           : picture;
    if (!writer.write(img))
        return fail(CannotWriteText(path, 0) + "\nThe picture cannot be encoded as " +
                    (format == PictureFormat::Bmp ? "BMP" : "JPEG") + ": " + writer.errorString().toStdString() + ".");
    if (!file.write(bytes.constData(), static_cast<size_t>(bytes.size())) || !file.commit())
        return fail(CannotWriteText(path, file.error()));
    return true;
}

} // namespace tq::platform
