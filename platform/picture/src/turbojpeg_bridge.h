// The picture layer's only door to libjpeg-turbo: compresses and decompresses packed BGR rows
// through the TurboJPEG API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kadrix/platform/picture.h"

namespace kadrix::platform::turbojpeg {

// `quality` must already be 1..100.
Result<std::vector<uint8_t>> compressBgr(const uint8_t* pixels, int width, int height,
                                         size_t stride, int quality);

// Refuses damaged streams, including everything libjpeg only warns about (a premature end,
// corrupt data, stray bytes), whatever the colour model: CMYK and YCCK files included. With a
// size asked for, the picture comes reduced by the decoder to 1/2, 1/4 or 1/8 when that still
// holds minWidth x minHeight.
Result<Bitmap> decompressBgr(const uint8_t* data, size_t size, int minWidth = 0, int minHeight = 0);

}  // namespace kadrix::platform::turbojpeg
