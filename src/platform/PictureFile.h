#pragma once
// The program's picture writer: a picture written whole as a Windows bitmap or as a JPEG file,
// through AtomicFile, so that a failure part-way leaves no partial file and an existing file
// as it was.
#include <QImage>
#include <string>

namespace tq::platform {

enum class PictureFormat { Bmp, Jpeg };

// The JPEG quality every picture the program saves is written with.
inline constexpr int kJpegQuality = 75;

// Encodes the picture and writes it to path. False (with the reason in *error when given) when
// the picture is empty, cannot be encoded or cannot be written; path is then as it was. A file
// that cannot be written, or a picture that cannot be encoded, gives CannotWriteText as the
// reason: the file and the cause.
bool WritePicture(const std::string& path, const QImage& picture, PictureFormat format,
                  std::string* error = nullptr);

} // namespace tq::platform
