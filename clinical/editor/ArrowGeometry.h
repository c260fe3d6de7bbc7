// Arrows on a picture: the two barbs of a head, distances and the midpoint where a length is
// written. Points are picture pixels.
#pragma once

#include <QPoint>

#include <optional>
#include <utility>

namespace kadrix::clinical::editor {

// The ends of the two barbs at `end`, each a sixth of the arrow's length at 30 degrees to the
// shaft (so long arrows get big heads), rounded halves to even; side -1 is the first barb (turned
// by -30 degrees), +1 the second.
QPoint arrowBarb(QPoint begin, QPoint end, int side);
// Both barbs; nothing for an arrow without length.
std::optional<std::pair<QPoint, QPoint>> arrowBarbs(QPoint begin, QPoint end);

// Straight-line distance; squares are taken in 64 bits, so no picture is too large for it.
double pointDistance(QPoint p, QPoint q);

// Where a line's label goes: the absolute coordinate sums halved toward zero.
QPoint labelPoint(QPoint begin, QPoint end);

}  // namespace kadrix::clinical::editor
