/*
 * Maps points between widget pixels and picture pixels through one origin, one scroll offset and
 * one integer zoom factor. The reverse map rounds down, so a widget point and the corner of its
 * picture pixel agree.
 */
#include "editor/PictureTransform.h"

#include <algorithm>

namespace kadrix::clinical::editor {

namespace {

int floorDiv(int a, int b) {
    // Floor division: -1 / 3 gives -1 rather than 0, so points left of or above the picture land
    // on pixel -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

PictureTransform::PictureTransform(QPoint origin, QPoint scroll, int factor)
    : origin_(origin), scroll_(scroll), factor_(std::max(1, factor)) {}

QPoint PictureTransform::toPicture(QPoint widget) const {
    const QPoint p = widget + scroll_ - origin_;
    return {floorDiv(p.x(), factor_), floorDiv(p.y(), factor_)};
}

QPoint PictureTransform::toWidget(QPoint picture) const {
    return picture * factor_ + origin_ - scroll_;
}

QRect PictureTransform::toWidget(const QRect& picture) const {
    return {toWidget(picture.topLeft()), picture.size() * factor_};
}

}  // namespace kadrix::clinical::editor
