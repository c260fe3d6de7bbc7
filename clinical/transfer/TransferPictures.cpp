/*
 * Converts a picture to a JPEG or a 24-bit bitmap through the platform picture library, turning
 * each failed Status into std::runtime_error carrying its message.
 */
#include "transfer/TransferPictures.h"

#include <stdexcept>

#include "kadrix/platform/picture.h"

namespace kadrix::clinical {

namespace {
// The picture library's finest quantisation, as for the captures' TIFs.
constexpr int TifJpegQuality = 95;
}  // namespace

void writeJpegOfPicture(const std::string& picture, const std::string& jpeg) {
    const platform::Status converted =
        platform::convertPictureToJpeg(picture, jpeg, TifJpegQuality);
    if (!converted)
        throw std::runtime_error(converted.message());
}

void writeBitmapOfPicture(const std::string& picture, const std::string& bmp) {
    // load yields either the bitmap or the failure, whose status() supplies the message.
    auto bitmap = platform::Bitmap::load(picture);
    if (!bitmap)
        throw std::runtime_error(bitmap.status().message());
    const platform::Status saved = bitmap->saveBmp(bmp);
    if (!saved)
        throw std::runtime_error(saved.message());
}

}  // namespace kadrix::clinical
