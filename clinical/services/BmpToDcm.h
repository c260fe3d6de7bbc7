// Binding of "BmpToDcm.dll", the DICOM-to-bitmap conversion, loaded by name for each use so
// that the module runs without it.
#pragma once

#include <optional>
#include <string>

#include "kadrix/platform/library.h"

namespace kadrix::clinical {

class BmpToDcmLibrary {
  public:
    // Nothing when the library cannot be loaded.
    static std::optional<BmpToDcmLibrary> load();
    // DcmToBmp: false when the entry is missing or the library refuses the file.
    bool dcmToBmp(const std::string& dicom, const std::string& bitmap) const;

  private:
    explicit BmpToDcmLibrary(platform::SharedLibrary library) : library_(std::move(library)) {}
    platform::SharedLibrary library_;
};

}  // namespace kadrix::clinical
