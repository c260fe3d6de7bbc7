/*
 * Computes the crop frame's geometry without touching widgets: the handle layout for a panel size,
 * the panel after a handle drag, the crop rectangle inside a panel, and the panel that shows a
 * stored crop rectangle again. The panel is the crop rectangle grown by FrameInset on every side,
 * so cropRect and placeStoredFrame undo each other. keepAspectHeight is shared by dragging and
 * placing to tie the height to the width.
 */
#include "editor/CropFrame.h"

#include <algorithm>

#include "editor/Rounding.h"

namespace kadrix::clinical::editor {

CropFrameLayout cropFrameLayout(QSize panel) {
    const int w = HandleSize.width(), h = HandleSize.height();
    const int right = panel.width() - w, bottom = panel.height() - h;
    // Edge handles are centred, e.g. a 100-wide panel gives middleX (100 - 8) / 2 = 46.
    const int middleX = (panel.width() - w) / 2, middleY = (panel.height() - h) / 2;
    const auto at = [&](FramePart part, int x, int y) {
        return FrameHandle{part, QRect(x, y, w, h)};
    };
    // The inner frame starts half a handle in and is FrameInset smaller on every side, e.g. a 100
    // x 80 panel gives (4, 4, 92, 72).
    CropFrameLayout layout{
        {at(FramePart::TopLeft, 0, 0), at(FramePart::Left, 0, middleY),
         at(FramePart::BottomLeft, 0, bottom), at(FramePart::Top, middleX, 0),
         at(FramePart::Bottom, middleX, bottom), at(FramePart::TopRight, right, 0),
         at(FramePart::Right, right, middleY), at(FramePart::BottomRight, right, bottom)},
        QRect(w / 2, h / 2, panel.width() - 2 * FrameInset, panel.height() - 2 * FrameInset)};
    return layout;
}

int keepAspectHeight(int panelWidth, QSize picture) {
    // A picture without width has no ratio, so the height simply equals the width.
    if (picture.width() <= 0)
        return panelWidth;
    // E.g. a 400 x 300 picture and a 200-wide panel give 300 / 400 · 200 = 150.
    return roundHalfEven(double(picture.height()) / picture.width() * panelWidth);
}

QRect draggedFrame(const QRect& panel, FramePart part, QPoint delta, bool keepAspect,
                   QSize picture) {
    int left = panel.left(), top = panel.top();
    // Exclusive right and bottom edges let each edge move on its own before the rectangle is
    // rebuilt.
    int right = left + panel.width(), bottom = top + panel.height();
    const auto has = [part](std::initializer_list<FramePart> parts) {
        return std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    // A move keeps the size and ignores keep-aspect.
    if (part == FramePart::Move)
        return panel.translated(delta);
    // Each dragged edge is capped by the opposite one, e.g. left 0, right 200, a drag of +180
    // gives min(180, 150) = 150.
    if (has({FramePart::Left, FramePart::TopLeft, FramePart::BottomLeft}))
        left = std::min(left + delta.x(), right - SmallestFrame);
    if (has({FramePart::Right, FramePart::TopRight, FramePart::BottomRight}))
        right = std::max(right + delta.x(), left + SmallestFrame);
    if (has({FramePart::Top, FramePart::TopLeft, FramePart::TopRight}))
        top = std::min(top + delta.y(), bottom - SmallestFrame);
    if (has({FramePart::Bottom, FramePart::BottomLeft, FramePart::BottomRight}))
        bottom = std::max(bottom + delta.y(), top + SmallestFrame);
    QRect result(left, top, right - left, bottom - top);
    // Keep-aspect sets only the height after the drag, with the top fixed, so a vertical drag is
    // overridden by the width's ratio.
    if (keepAspect)
        result.setHeight(std::max(SmallestFrame, keepAspectHeight(result.width(), picture)));
    return result;
}

QRect cropRect(const QRect& panel) {
    return panel.adjusted(FrameInset, FrameInset, -FrameInset, -FrameInset);
}

PlacedFrame placeStoredFrame(const QRect& stored, QSize picture, bool keepAspect,
                             QSize currentPanel) {
    PlacedFrame placed;
    // The stored rectangle is clamped to the picture's own rectangle at (0, 0).
    const QRect inside = stored.intersected(QRect(QPoint(0, 0), picture));
    placed.clamped = inside != stored;
    if (inside.isEmpty()) {
        // Nothing of the stored rectangle lies on the picture, so the frame goes to
        // FirstFramePlace at the current panel size.
        placed.panel = QRect(FirstFramePlace, currentPanel);
        return placed;
    }
    const int inset = 2 * FrameInset;
    // E.g. a stored 30 x 100 rectangle at (10, 20) becomes a panel max(50, 38) = 50 by 108 at (6,
    // 16).
    QSize size(std::max(SmallestFrame, inside.width() + inset),
               std::max(SmallestFrame, inside.height() + inset));
    if (keepAspect)
        size.setHeight(std::max(SmallestFrame, keepAspectHeight(size.width(), picture)));
    placed.panel = QRect(inside.topLeft() - QPoint(FrameInset, FrameInset), size);
    return placed;
}

}  // namespace kadrix::clinical::editor
