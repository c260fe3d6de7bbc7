// The entries of "LeadToolsAPI.dll". Nothing thrown leaves them: failures become result codes.
#include <new>

#include "leadtools/leadtools_api.h"
#include "picture_scaling.h"
#include "quality_adjustment.h"

namespace {

using kadrix::platform::Bitmap;

bool sizeInRange(int width, int height) {
    // The product is taken in 64 bits, so two sides that each pass the MaxSide test cannot
    // overflow int before being compared with MaxPixels.
    return width >= 1 && height >= 1 && width <= Bitmap::MaxSide && height <= Bitmap::MaxSide &&
           int64_t{width} * height <= Bitmap::MaxPixels;
}

}  // namespace

extern "C" {

int LT_ChangeBitmapSize(const char* source, const char* target, int width, int height, int flags) {
    // Null or empty paths and out-of-range sizes are refused before any file is opened.
    if (!source || !*source || !target || !*target || !sizeInRange(width, height)) {
        return KX_LT_BAD_ARGUMENT;
    }
    try {
        const auto scaled = kadrix::leadtools::loadScaled(source, width, height);
        // A missing or damaged source fails inside loadScaled, so it is reported as unreadable.
        if (!scaled)
            return KX_LT_CANNOT_READ;
        return scaled->saveBmp(target) ? KX_LT_OK : KX_LT_CANNOT_WRITE;
    } catch (const std::bad_alloc&) {
        return KX_LT_NO_MEMORY;
    } catch (...) {
        // Any other exception is also reported as a read failure, so nothing thrown leaves the
        // entry.
        return KX_LT_CANNOT_READ;
    }
}

int LT_ChangeBitmapQuality(KxBitmap* destination, const KxBitmap* source, int brightness,
                           int contrast, int saturation, int hue) {
    if (!destination || !source || source->bitmap.isEmpty())
        return KX_LT_BAD_ARGUMENT;
    const kadrix::leadtools::QualityAdjustment amounts{brightness, contrast, saturation, hue};
    try {
        // The adjusted pixels are written into the destination's bitmap; the source is only read.
        kadrix::leadtools::adjustQuality(source->bitmap, destination->bitmap, amounts);
        return KX_LT_OK;
    } catch (const std::bad_alloc&) {
        return KX_LT_NO_MEMORY;
    }
}

}  // extern "C"
