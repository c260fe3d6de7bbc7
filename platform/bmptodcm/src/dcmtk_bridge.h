// The only door to DCMTK: renders a DICOM file's first frame for display.
#pragma once

#include <string>

#include "bmp_file.h"

namespace kadrix::bmptodcm {

// The first frame, windowed as dcm_to_bmp.h says, as the BMP file to write; a failure says what
// could not be read, with what DCMTK reported on the way.
platform::Result<BmpFile> renderFirstFrame(const std::string& dicomPath);

}  // namespace kadrix::bmptodcm
