// Scaled reading: the strict bitmap loader, which lets the JPEG decoder reduce the picture
// (libjpeg's DCT scaling) as far as the size asked for allows, then one smooth pass to the exact
// size. A damaged file fails in the loader, so nothing is scaled from invented pixels.
#include "picture_scaling.h"

namespace kadrix::leadtools {

using platform::Bitmap;
using platform::Result;
using platform::Status;

Result<Bitmap> loadScaled(const platform::fs::path& source, int width, int height) {
    const QSize size(width, height);
    Result<Bitmap> picture = Bitmap::loadReduced(source, width, height);
    if (!picture)
        return picture;
    if (picture->width() == width && picture->height() == height)
        return picture;
    const QImage image =
        picture->toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return Status::failure("not enough memory to scale the picture");
    return Bitmap::fromImage(image);
}

}  // namespace kadrix::leadtools
