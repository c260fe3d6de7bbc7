// Carries out the editor's drawing steps on a bitmap: lines in copy, xor or not-xor mode, texts
// on a transparent background, inverted areas.
#pragma once

#include <QFont>

#include <vector>

#include "editor/EditDrawing.h"
#include "kadrix/platform/picture.h"

namespace kadrix::clinical {

// Texts are written in `font`.
void paintSteps(platform::Bitmap& bitmap, const std::vector<editor::DrawStep>& steps,
                const QFont& font = QFont());

}  // namespace kadrix::clinical
