#include <gtest/gtest.h>

#include "editor/PictureTransform.h"

namespace kadrix::clinical::editor {
namespace {

TEST(PictureTransform, MapsWidgetAndPictureBothWaysAtEveryStepAndScroll) {
    struct Case {
        QPoint origin, scroll;
        int factor;
        QPoint widget, picture;
    } const cases[] = {
        {{0, 0}, {0, 0}, 1, {10, 20}, {10, 20}},
        {{40, 0}, {0, 0}, 1, {40, 0}, {0, 0}},        // centred narrow picture
        {{0, 0}, {100, 50}, 1, {10, 20}, {110, 70}},  // scrolled
        {{0, 0}, {0, 0}, 3, {30, 60}, {10, 20}},      // magnified
        {{0, 0}, {300, 150}, 3, {0, 0}, {100, 50}},   // magnified and scrolled
        {{0, 0}, {1, 1}, 5, {49, 99}, {10, 20}},      // the magnifier's scroll of 1
        {{20, 0}, {0, 0}, 2, {20, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const PictureTransform t(c.origin, c.scroll, c.factor);
        EXPECT_EQ(t.toPicture(c.widget), c.picture) << c.factor << " " << c.widget.x();
        // Back: the widget point of the pixel's corner, at or before the point it came from.
        const QPoint corner = t.toWidget(c.picture);
        EXPECT_LE(corner.x(), c.widget.x());
        EXPECT_GT(corner.x() + c.factor, c.widget.x());
        EXPECT_EQ(t.toPicture(corner), c.picture);
    }
}

TEST(PictureTransform, PointsLeftOfThePictureRoundDown) {
    const PictureTransform t({40, 0}, {0, 0}, 2);
    EXPECT_EQ(t.toPicture({39, 0}), QPoint(-1, 0));  // not 0: outside stays outside
    EXPECT_EQ(t.toPicture({37, 0}), QPoint(-2, 0));
}

TEST(PictureTransform, RectanglesScaleWithTheStep) {
    const PictureTransform t({0, 0}, {10, 10}, 2);
    EXPECT_EQ(t.toWidget(QRect(5, 5, 10, 20)), QRect(0, 0, 20, 40));
}

}  // namespace
}  // namespace kadrix::clinical::editor
