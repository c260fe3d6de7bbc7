/*
 * Checks the crop frame's geometry: where its eight resize handles sit on the panel, how dragging
 * the whole frame or one handle changes the panel rectangle, what crop rectangle a panel stands
 * for, and how a stored crop is put back on a picture. The panel is the crop rectangle grown by 4
 * on every side, sizes stop at a 50-pixel minimum, and keeping the aspect ties the height to the
 * picture's ratio.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/CropFrame.h"

namespace kadrix::clinical::editor {
namespace {

// Gives an empty rectangle when the layout has no handle for the part, so a missing handle fails
// the 8 by 8 comparison.
QRect handle(const CropFrameLayout& layout, FramePart part) {
    for (const FrameHandle& h : layout.handles) {
        if (h.part == part)
            return h.rect;
    }
    return {};
}

TEST(CropFrame, HandlesSitOnTheCornersAndEdgeMidpointsOfTheInsetFrame) {
    // The inner frame is the 241 by 217 panel inset by 4 on each side: 241 - 8 = 233 and 217 - 8 =
    // 209.
    const CropFrameLayout layout = cropFrameLayout({241, 217});
    EXPECT_EQ(layout.inner, QRect(4, 4, 233, 209));
    struct Case {
        FramePart part;
        QPoint at;
    } const cases[] = {
        {FramePart::TopLeft, {0, 0}},      {FramePart::Left, {0, 104}},
        {FramePart::BottomLeft, {0, 209}}, {FramePart::Top, {116, 0}},
        {FramePart::Bottom, {116, 209}},   {FramePart::TopRight, {233, 0}},
        {FramePart::Right, {233, 104}},    {FramePart::BottomRight, {233, 209}},
    };
    for (const Case& c : cases) {
        const QRect r = handle(layout, c.part);
        EXPECT_EQ(r, QRect(c.at, QSize(8, 8))) << int(c.part);
        // Each handle is centred on a corner or edge midpoint of the inner frame (within the
        // halving of odd sizes).
        const QRect inner = layout.inner;
        // For example the Top handle at x 116 has its centre at 120, which is inner.left() 4 plus
        // 233 / 2 = 116.
        const QPoint centre = r.topLeft() + QPoint(4, 4);
        EXPECT_TRUE(centre.x() == inner.left() || centre.x() == inner.left() + inner.width() ||
                    std::abs(centre.x() - (inner.left() + inner.width() / 2)) <= 1);
    }
}

TEST(CropFrame, KeepAspectOn1000By500WidenedTo200) {
    const QSize picture(1000, 500);
    // Widening the right edge from 150 to 200 sets the height from the picture's 1000 by 500
    // ratio, 200 * 500 / 1000 = 100, in place of the 80 it had.
    const QRect panel =
        draggedFrame(QRect(50, 50, 150, 80), FramePart::Right, {50, 0}, true, picture);
    EXPECT_EQ(panel.size(), QSize(200, 100));
    EXPECT_EQ(cropRect(panel).size(), QSize(192, 92));
    EXPECT_EQ(keepAspectHeight(201, {1000, 500}), 100);  // 100.5 to even
    EXPECT_EQ(keepAspectHeight(203, {1000, 500}), 102);  // 101.5 to even
}

TEST(CropFrame, DragsMoveTheHandlesEdgesAndStopAt50) {
    const QRect panel(100, 100, 200, 150);
    const QSize picture(1000, 1000);
    struct Case {
        FramePart part;
        QPoint delta;
        QRect result;
    } const cases[] = {
        {FramePart::Move, {-30, 20}, {70, 120, 200, 150}},
        {FramePart::Left, {-10, 99}, {90, 100, 210, 150}},
        {FramePart::Right, {25, 0}, {100, 100, 225, 150}},
        {FramePart::Top, {0, 30}, {100, 130, 200, 120}},
        {FramePart::Bottom, {0, -20}, {100, 100, 200, 130}},
        {FramePart::TopLeft, {10, 10}, {110, 110, 190, 140}},
        {FramePart::TopRight, {10, -10}, {100, 90, 210, 160}},
        {FramePart::BottomLeft, {-5, 5}, {95, 100, 205, 155}},
        {FramePart::BottomRight, {-160, -120}, {100, 100, 50, 50}},  // held at 50
        {FramePart::Left, {400, 0}, {250, 100, 50, 150}},            // the left edge stops
        {FramePart::Top, {0, 400}, {100, 200, 200, 50}},
    };
    // Edges the part does not name ignore their share of the delta, as the Left case with 99 down
    // shows. When shrinking passes 50 the moving edge stops and the opposite edge keeps its place:
    // Left +400 on a frame from 100 to 300 ends at 250 with width 50.
    for (const Case& c : cases)
        EXPECT_EQ(draggedFrame(panel, c.part, c.delta, false, picture), c.result) << int(c.part);
}

TEST(CropFrame, CropRectIsThePanelInsetBy4) {
    // 46 + 4 = 50 and 108 - 8 = 100; the same inset applies to a negative origin, giving 0 and 50
    // - 8 = 42.
    EXPECT_EQ(cropRect(QRect(46, 46, 108, 58)), QRect(50, 50, 100, 50));
    EXPECT_EQ(cropRect(QRect(-4, -4, 50, 50)), QRect(0, 0, 42, 42));
}

TEST(CropFrame, StoredFramesArePlacedOnTheirRectangleClampedToThePicture) {
    const QSize picture(800, 600);
    const QSize current(241, 217);
    struct Case {
        QRect stored;
        bool keepAspect;
        QRect panel;
        bool clamped;
    } const cases[] = {
        {{100, 50, 300, 200}, false, {96, 46, 308, 208}, false},
        {{100, 50, 300, 200}, true, {96, 46, 308, 231}, false},  // 600 / 800 * 308
        {{700, 500, 300, 300}, false, {696, 496, 108, 108}, true},
        {{-20, -10, 120, 110}, false, {-4, -4, 108, 108}, true},
        {{900, 700, 10, 10}, false, {50, 50, 241, 217}, true},  // nothing inside: first place
        {{10, 10, 5, 5}, false, {6, 6, 50, 50}, false},         // the 50 minimum
    };
    for (const Case& c : cases) {
        // The stored rectangle is first cut to the picture and then grown by 4. 700,500 with 300
        // by 300 on 800 by 600 keeps 100 by 100, which becomes 696,496 with 108 by 108 and is
        // reported as clamped. With keepAspect the height is 308 * 600 / 800 = 231.
        const PlacedFrame placed = placeStoredFrame(c.stored, picture, c.keepAspect, current);
        EXPECT_EQ(placed.panel, c.panel) << c.stored.x() << "," << c.stored.y();
        EXPECT_EQ(placed.clamped, c.clamped) << c.stored.x();
    }
}

}  // namespace
}  // namespace kadrix::clinical::editor
