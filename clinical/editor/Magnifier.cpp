/*
 * Computes the magnifier's results as plain numbers: magnify rescales the shown size from the
 * applied step to the requested one and places it in the scroll area, while pannedScroll and
 * canPan drive panning by dragging.
 */
#include "editor/Magnifier.h"

#include <algorithm>

#include "editor/Rounding.h"

namespace kadrix::clinical::editor {

MagnifiedView magnify(QSize current, int currentStep, int step, QSize area) {
    // Both steps are clamped to 1 to 5, so the division below never uses zero.
    step = std::clamp(step, SmallestStep, LargestStep);
    currentStep = std::clamp(currentStep, SmallestStep, LargestStep);
    MagnifiedView view;
    // Scaling starts from the current size, e.g. 300 high at step 2 going to step 3 gives 300 / 2
    // · 3 = 450.
    const int height = roundHalfEven(double(current.height()) / currentStep * step);
    const int width = roundHalfEven(double(current.width()) / currentStep * step);
    // A picture wider than the area sits at 0 and scrolls; a narrower one is centred, e.g. width
    // 300 in 500 gives left 100.
    const int left = width > area.width() ? 0 : roundHalfEven((area.width() - width) / 2.0);
    view.picture = QRect(left, 0, width, height);
    view.horizontalBar = width > area.width();
    view.verticalBar = height > area.height();
    view.step = step;
    return view;
}

bool isMagnified(int sliderStep, int currentStep) {
    return sliderStep != 1 && currentStep != 1;
}

QPoint pannedScroll(QPoint scroll, QPoint panStart, QPoint mouse, QPoint maximum) {
    const QPoint moved = scroll + panStart - mouse;
    // std::max keeps the upper bound at least 0, as std::clamp needs low <= high; a maximum of
    // zero or less pins the position at 0.
    return {std::clamp(moved.x(), 0, std::max(0, maximum.x())),
            std::clamp(moved.y(), 0, std::max(0, maximum.y()))};
}

bool canPan(QSize picture, QSize area) {
    return picture.width() > area.width() || picture.height() > area.height();
}

}  // namespace kadrix::clinical::editor
