// The crop frame: a panel with eight 8 x 8 handles on its corners and edge midpoints and an inner
// frame inset by 4, which is the crop rectangle. Rectangles here are in picture pixels at
// magnification 1 (cropping always runs at step 1).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace kadrix::clinical::editor {

inline constexpr QSize HandleSize{8, 8};
inline constexpr int FrameInset = 4;      // half a handle
inline constexpr int SmallestFrame = 50;  // the panel, either way
inline constexpr QPoint FirstFramePlace{50, 50};

// What a press on a part of the frame does: move it, or size it by that edge or corner. The
// values are the system's move and size commands the original frame was driven by.
enum class FramePart : int {
    Move = 0xF012,
    Left = 0xF001,
    Right = 0xF002,
    Top = 0xF003,
    TopLeft = 0xF004,
    TopRight = 0xF005,
    Bottom = 0xF006,
    BottomLeft = 0xF007,
    BottomRight = 0xF008,
};

struct FrameHandle {
    FramePart part;
    QRect rect;  // in the panel
};

struct CropFrameLayout {
    std::array<FrameHandle, 8> handles;
    QRect inner;  // in the panel: the panel inset by 4 on every side
};
CropFrameLayout cropFrameLayout(QSize panel);

// With keep-aspect the panel's height follows its width by the picture's ratio (rounded).
int keepAspectHeight(int panelWidth, QSize picture);

// The panel after a drag of `part` by `delta`: the handle's edges follow the mouse, no side
// goes below 50 (the dragged edge stops), and with keep-aspect the height follows the width.
QRect draggedFrame(const QRect& panel, FramePart part, QPoint delta, bool keepAspect,
                   QSize picture);

// The crop rectangle of a panel placed at `panel` in picture pixels.
QRect cropRect(const QRect& panel);

// A stored crop rectangle placed as a panel: its inner frame on the rectangle, the height
// following keep-aspect. A rectangle reaching outside the picture is first clamped to it
// (`clamped` tells so); one with nothing inside the picture puts the frame at its first place.
struct PlacedFrame {
    QRect panel;
    bool clamped = false;
};
PlacedFrame placeStoredFrame(const QRect& stored, QSize picture, bool keepAspect,
                             QSize currentPanel);

}  // namespace kadrix::clinical::editor
