// Where the sketch picture sits in the panel and how its pixels map to the shown picture's: the
// picture fitted to the panel, a position mark placed on it, and a mouse point turned into
// pixels of the sketch file, where marks are stored.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

namespace kadrix::clinical::sketch {

// The square mark is 8 × 8; its stored end point is its start point + 8.
inline constexpr int MarkShapeSize = 8;
// Room kept below the picture: the caption row, or a one-pixel margin without it.
inline constexpr int CaptionRowHeight = 26;
inline constexpr int NoCaptionMargin = 1;

// The picture of width/height `ratio` as large as the panel's width allows, shorter when the
// height left above the caption row is less, centred in that room. Sizes are rounded to the
// nearest pixel, halves to even; a panel too small for any picture gives an empty size.
QRect fitSketch(QSize panel, double ratio, bool captionRowVisible);

// A stored coordinate of the sketch file shown on a picture `shown` pixels wide (or high) of a
// file `loaded` pixels: truncated toward zero. 0 when either size is not positive.
int sketchToScreen(int32_t value, int shown, int loaded);
// A point of the shown picture in pixels of the sketch file: nearest, halves to even. 0 when
// either size is not positive.
int32_t screenToSketch(int value, int shown, int loaded);

// The square of a stored mark on the shown picture, in panel coordinates: its scaled place,
// moved back inside the picture when it would pass an edge. `loaded`: the sketch file's size.
QPoint placeStoredShape(QRect picture, QSize loaded, int32_t markX, int32_t markY);
// The square where the mouse let go at `point` of the picture (picture coordinates): its
// corner at the point, or ending there when the point is within a square of the far edge.
QPoint placeReleasedShape(QRect picture, QPoint point);

// A mouse point of the picture kept on it, so a drag that ends outside still marks its edge.
QPoint keepOnPicture(QPoint point, QSize picture);

}  // namespace kadrix::clinical::sketch
