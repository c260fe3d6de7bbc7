// An entry's sketch mark as the marks dataset of its examination holds it.
#pragma once

#include "kadrix/platform/client_dataset.h"
#include "storage/ImageInfo_u.h"

namespace kadrix::clinical {

// Fills Caption, PosX, PosY, PosXE, PosYE, PosColor and IsShape from the rows of the entry's
// ImageID. A closed dataset clears the points and the shape flag and leaves the caption and the
// colour as they are.
void ReadMarks(platform::ClientDataset& marks, TImageItemInfo& entry);

}  // namespace kadrix::clinical
