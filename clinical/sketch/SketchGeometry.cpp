/*
 * Maps between panel, shown-picture and sketch-file pixels. Doubles are first bounded to the int
 * range, with NaN as 0, and then rounded half to even. Screen coordinates are truncated, while
 * sketch coordinates are rounded.
 */
#include "sketch/SketchGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/Rounding.h"

namespace kadrix::clinical::sketch {
namespace {

// Pixel counts from doubles: never beyond what an int holds, NaN as 0.
double bounded(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double limit = std::numeric_limits<int>::max();
    // Clamping keeps the later conversion to int inside its range for huge or infinite values.
    return std::clamp(value, -limit, limit);
}

int nearest(double value) {
    return editor::roundHalfEven(bounded(value));
}

}  // namespace

QRect fitSketch(QSize panel, double ratio, bool captionRowVisible) {
    // A ratio that is 0, negative, NaN or infinite gives an empty rectangle.
    if (!(ratio > 0) || !std::isfinite(ratio))
        return {};
    const int below = captionRowVisible ? CaptionRowHeight : NoCaptionMargin;
    const int room = panel.height() - below;
    int w = panel.width();
    // Example: a panel of 130 × 200 with the caption row has a room of 174; ratio 2 gives h = 65,
    // which fits, so the rectangle is 130 × 65 at (0, 54).
    int h = nearest(w / ratio);
    if (h > room) {
        // The room limits the height, so the width follows from it.
        h = room;
        w = nearest(h * ratio);
    }
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Integer halves centre the picture; an odd remainder leaves the extra pixel right of or below
    // it.
    return QRect((panel.width() - w) / 2, (room - h) / 2, w, h);
}

int sketchToScreen(int32_t value, int shown, int loaded) {
    if (shown <= 0 || loaded <= 0)
        return 0;
    const double factor = static_cast<double>(shown) / loaded;
    // Example: 130 shown of 200 loaded gives a factor of 0.65, so 100 maps to 65.
    return static_cast<int>(bounded(std::trunc(factor * value)));
}

int32_t screenToSketch(int value, int shown, int loaded) {
    if (shown <= 0 || loaded <= 0)
        return 0;
    // Example: 65 of 130 shown, with 200 loaded, maps to 100.
    return nearest(static_cast<double>(loaded) / shown * value);
}

QPoint placeStoredShape(QRect picture, QSize loaded, int32_t markX, int32_t markY) {
    // In 64 bits: a stored value far off the picture must not overflow on its way back.
    auto inside = [](int offset, int start, int extent) {
        int64_t at = int64_t{offset} + start;
        // The square's far edge may not pass the picture's far edge.
        if (at + MarkShapeSize > int64_t{start} + extent)
            at = int64_t{start} + extent - MarkShapeSize;
        // A stored mark left of or above the picture is shown on its edge as well.
        return static_cast<int>(std::max<int64_t>(at, start));
    };
    return QPoint(inside(sketchToScreen(markX, picture.width(), loaded.width()), picture.left(),
                         picture.width()),
                  inside(sketchToScreen(markY, picture.height(), loaded.height()), picture.top(),
                         picture.height()));
}

QPoint placeReleasedShape(QRect picture, QPoint point) {
    auto place = [](int at, int start, int extent) {
        // A point within 8 pixels of the far edge puts the square's end there. With extent 130,
        // the point 125 gives start + 117; there is no clamp at the near edge.
        return at > extent - MarkShapeSize ? start + at - MarkShapeSize : start + at;
    };
    return QPoint(place(point.x(), picture.left(), picture.width()),
                  place(point.y(), picture.top(), picture.height()));
}

QPoint keepOnPicture(QPoint point, QSize picture) {
    // `max(…, 0)` keeps the upper bound no lower than 0, as `std::clamp` requires, when the
    // picture is empty.
    return QPoint(std::clamp(point.x(), 0, std::max(picture.width() - 1, 0)),
                  std::clamp(point.y(), 0, std::max(picture.height() - 1, 0)));
}

}  // namespace kadrix::clinical::sketch
