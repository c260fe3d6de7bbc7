// Carries out the editor's drawing steps on a bitmap: lines in copy, xor or not-xor mode, texts
// on a transparent background, inverted areas.
#pragma once

#include <vector>

#include "editor/EditDrawing.h"
#include "kadrix/platform/picture.h"

namespace kadrix::clinical {

void paintSteps(platform::Bitmap& bitmap, const std::vector<editor::DrawStep>& steps);

}  // namespace kadrix::clinical
