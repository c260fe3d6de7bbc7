/*
 * Plain geometry for drawing arrows and measured lines. arrowBarb turns the shaft's direction by
 * 30 degrees either way and steps back a sixth of its length from the tip; arrowBarbs pairs the
 * two barbs, pointDistance gives the pixel lengths that measurements use, and labelPoint places
 * the length labels.
 */
#include "editor/ArrowGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "editor/Rounding.h"

namespace kadrix::clinical::editor {

QPoint arrowBarb(QPoint begin, QPoint end, int side) {
    const double dx = end.x() - begin.x(), dy = end.y() - begin.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    double angle;
    // The angle comes from atan with quadrant fix-ups rather than atan2: vertical shafts get plus
    // or minus pi/2 and leftward ones add pi.
    if (dx == 0)
        angle = dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    else if (dx < 0)
        angle = std::atan(dy / dx) + std::numbers::pi;
    else
        angle = std::atan(dy / dx);
    const double turned = angle + (side < 0 ? -1 : 1) * std::numbers::pi / 6;
    // E.g. begin (0,0), end (60,0): length 60, angle 0, side +1 turns to 30 degrees, giving (60 -
    // 10·cos 30°, -10·sin 30°) = (51.34, -5), rounded to (51, -5).
    return {roundHalfEven(end.x() - length * std::cos(turned) / 6),
            roundHalfEven(end.y() - length * std::sin(turned) / 6)};
}

std::optional<std::pair<QPoint, QPoint>> arrowBarbs(QPoint begin, QPoint end) {
    // With equal ends the length is zero and the barbs would fall on the tip.
    if (begin == end)
        return std::nullopt;
    return std::pair{arrowBarb(begin, end, -1), arrowBarb(begin, end, +1)};
}

double pointDistance(QPoint p, QPoint q) {
    const int64_t dx = int64_t(p.x()) - q.x(), dy = int64_t(p.y()) - q.y();
    return std::sqrt(double(dx * dx + dy * dy));
}

QPoint labelPoint(QPoint begin, QPoint end) {
    return {std::abs(begin.x() + end.x()) / 2, std::abs(begin.y() + end.y()) / 2};
}

}  // namespace kadrix::clinical::editor
