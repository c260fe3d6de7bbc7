// The zoom window's magnifier: steps 1 to 5 that stretch the shown picture (the bitmap is never
// resampled), its place in the scroll area, and panning by dragging.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kadrix::clinical::editor {

inline constexpr int SmallestStep = 1;
inline constexpr int LargestStep = 5;

// The picture's rectangle in the scroll content after the slider moved to `step`: the current
// size scaled by step / `currentStep` (rounded), at the top, centred across when it fits.
struct MagnifiedView {
    QRect picture;
    bool horizontalBar = false;
    bool verticalBar = false;
    QPoint scroll{1, 1};  // both scroll positions are set to 1
    int step = 1;
};
MagnifiedView magnify(QSize current, int currentStep, int step, QSize area);

// Magnified, so that ticking crop or unticking the magnifier first brings the picture back to
// step 1: both the slider and the applied step differ from 1.
bool isMagnified(int sliderStep, int currentStep);

// Panning moves the scroll positions by the way the mouse went, so the grabbed point follows it;
// the positions stay within 0..`maximum`.
QPoint pannedScroll(QPoint scroll, QPoint panStart, QPoint mouse, QPoint maximum);
// The hand cursor (and panning) only when the picture is larger than the scroll area.
bool canPan(QSize picture, QSize area);

}  // namespace kadrix::clinical::editor
