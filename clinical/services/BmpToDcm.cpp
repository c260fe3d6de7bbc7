/*
 * Loads BmpToDcm.dll on demand and calls its DcmToBmp entry to turn a DICOM file into a bitmap; a
 * library that cannot be loaded yields no object at all.
 */
#include "services/BmpToDcm.h"

namespace kadrix::clinical {

std::optional<BmpToDcmLibrary> BmpToDcmLibrary::load() {
    auto library = platform::SharedLibrary::load("BmpToDcm.dll");
    if (!library)
        return std::nullopt;
    return BmpToDcmLibrary(std::move(library).value());
}

bool BmpToDcmLibrary::dcmToBmp(const std::string& dicom, const std::string& bitmap) const {
    auto convert = library_.function<int(const char*, const char*)>("DcmToBmp");
    // The entry is looked up again on every call, and only a present entry that returns non-zero
    // gives true.
    return convert && (*convert)(dicom.c_str(), bitmap.c_str()) != 0;
}

}  // namespace kadrix::clinical
