// The picture conversions of the transfers, on the platform's picture library.
#pragma once

#include <string>

namespace kadrix::clinical {

// The picture (a TIF) written as a JPEG at the finest quality, the picture kept; a picture that
// cannot be read or written raises std::runtime_error and leaves the target as it was.
void writeJpegOfPicture(const std::string& picture, const std::string& jpeg);
// The picture decoded and written as a 24-bit bitmap, whole or not at all; failures raise
// std::runtime_error.
void writeBitmapOfPicture(const std::string& picture, const std::string& bmp);

}  // namespace kadrix::clinical
