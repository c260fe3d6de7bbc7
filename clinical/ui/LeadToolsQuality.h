// Binding of `LT_ChangeBitmapQuality` of "LeadToolsAPI.dll": loaded by name on first use and kept
// for the life of the module, so that the module runs (without quality) where it is missing.
#pragma once

#include <array>

#include "kadrix/platform/status.h"

struct KxBitmap;

namespace kadrix::clinical {

// destination := source adjusted by the amounts (brightness, contrast, saturation -1000..1000,
// hue -100..100); a failure when the library or its entry is missing or the call refuses.
platform::Status changeBitmapQuality(KxBitmap& destination, const KxBitmap& source,
                                     const std::array<int, 4>& amounts);

}  // namespace kadrix::clinical
