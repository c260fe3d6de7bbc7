// The picture's place in the panel and the mapping between shown and stored pixels.
#include <gtest/gtest.h>

#include <cstdint>

#include "sketch/SketchGeometry.h"

namespace kadrix::clinical::sketch {
namespace {

TEST(SketchGeometry, FitsThePictureToTheRoomAboveTheCaptionRow) {
    struct Case {
        QSize panel;
        double ratio;
        bool caption;
        QRect picture;
    } cases[] = {
        // As wide as the panel, centred in the room above the caption row.
        {{130, 200}, 2.0, true, {0, 54, 130, 65}},
        {{130, 200}, 2.0, false, {0, 67, 130, 65}},
        // Too high for the room: as high as the room, centred across.
        {{130, 113}, 0.5, true, {43, 0, 44, 87}},
        // Halves go to the even neighbour: 32.5 gives 32, 33.5 gives 34.
        {{130, 200}, 4.0, true, {0, 71, 130, 32}},
        {{67, 200}, 2.0, true, {0, 70, 67, 34}},
        // No picture loaded, or one that cannot be read.
        {{130, 200}, 0.0, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitSketch(c.panel, c.ratio, c.caption), c.picture)
            << c.panel.width() << "x" << c.panel.height() << " ratio " << c.ratio;
    // A panel lower than the caption row has no room for a picture.
    EXPECT_TRUE(fitSketch({130, 20}, 2.0, true).isEmpty());
}

TEST(SketchGeometry, MapsShownPixelsToStoredOnesAndBack) {
    // 130 shown pixels of a 200-pixel sketch.
    EXPECT_EQ(screenToSketch(65, 130, 200), 100);
    EXPECT_EQ(sketchToScreen(100, 130, 200), 65);
    // Stored to shown truncates toward zero, "none" (-1) included.
    EXPECT_EQ(sketchToScreen(199, 130, 200), 129);
    EXPECT_EQ(sketchToScreen(-1, 130, 200), 0);
    // Shown to stored rounds halves to even: 2.5 gives 2, 7.5 gives 8.
    EXPECT_EQ(screenToSketch(1, 2, 5), 2);
    EXPECT_EQ(screenToSketch(3, 2, 5), 8);
    // Without a picture every point is the sketch's corner.
    EXPECT_EQ(screenToSketch(40, 130, 0), 0);
    EXPECT_EQ(sketchToScreen(40, 0, 200), 0);
}

TEST(SketchGeometry, KeepsTheSquareOnThePicture) {
    const QRect picture(0, 54, 130, 65);
    const QSize sketch(200, 100);
    struct Case {
        int32_t x, y;
        QPoint at;
    } stored[] = {
        {100, 50, {65, 86}},
        // Past the right and bottom edges: moved back to end on them.
        {200, 100, {122, 111}},
        {5000, 5000, {122, 111}},
        // Left of and above the picture: on its edges.
        {-400, -400, {0, 54}},
        {INT32_MAX, INT32_MIN, {122, 54}},
    };
    for (const Case& c : stored)
        EXPECT_EQ(placeStoredShape(picture, sketch, c.x, c.y), c.at) << c.x << "," << c.y;
    // A sketch shown larger than its file: values far off stay on the picture too.
    EXPECT_EQ(placeStoredShape(picture, {65, 32}, INT32_MAX, INT32_MAX), QPoint(122, 111));

    // Released within a square of the far edge, the square ends at the point.
    EXPECT_EQ(placeReleasedShape(picture, {65, 10}), QPoint(65, 64));
    EXPECT_EQ(placeReleasedShape(picture, {122, 57}), QPoint(122, 111));
    EXPECT_EQ(placeReleasedShape(picture, {125, 60}), QPoint(117, 106));

    EXPECT_EQ(keepOnPicture({-5, 70}, {130, 65}), QPoint(0, 64));
    EXPECT_EQ(keepOnPicture({200, 10}, {130, 65}), QPoint(129, 10));
}

}  // namespace
}  // namespace kadrix::clinical::sketch
