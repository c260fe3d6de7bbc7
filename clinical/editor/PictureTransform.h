// The one mapping between the zoom window's scroll area (widget pixels) and the picture (pixels
// of the image file): the picture sits at `origin` in the scrolled content, stretched `factor`
// times, and the content is scrolled by `scroll`.
#pragma once

#include <QPoint>
#include <QRect>

namespace kadrix::clinical::editor {

class PictureTransform {
  public:
    PictureTransform() = default;
    PictureTransform(QPoint origin, QPoint scroll, int factor);

    // A widget point falls in the picture pixel under it (rounded down, also left of or above
    // the picture).
    QPoint toPicture(QPoint widget) const;
    // The widget point of a picture pixel's top-left corner.
    QPoint toWidget(QPoint picture) const;
    QRect toWidget(const QRect& picture) const;

    int factor() const { return factor_; }

  private:
    QPoint origin_;
    QPoint scroll_;
    int factor_ = 1;
};

}  // namespace kadrix::clinical::editor
