// Brightness, contrast, saturation and hue of a bitmap, by the colour model the library's
// header documents.
#pragma once

#include "kadrix/platform/picture.h"

namespace kadrix::leadtools {

struct QualityAdjustment {
    int brightness = 0;  // -1000..1000
    int contrast = 0;    // -1000..1000
    int saturation = 0;  // -1000..1000
    int hue = 0;         // -100..100
};

// `destination` := `source` adjusted (they may be the same bitmap; a destination of the same
// size keeps its buffer). Values beyond the ranges are clamped; all zero copies the pixels as
// they are.
void adjustQuality(const platform::Bitmap& source, platform::Bitmap& destination,
                   QualityAdjustment amounts);

}  // namespace kadrix::leadtools
