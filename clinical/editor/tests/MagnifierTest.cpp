/*
 * Checks the magnifier. Moving the slider from one step to another rescales the current picture
 * size by the ratio of the steps, centres it across the area when it fits, and asks for a scroll
 * bar on each side it overflows. Panning moves the scroll position by the mouse's travel, held
 * within the scroll range.
 */
#include <gtest/gtest.h>

#include "editor/Magnifier.h"

namespace kadrix::clinical::editor {
namespace {

TEST(Magnifier, SliderStretchesFromTheCurrentSizeAndCentresWhatFits) {
    const QSize area(700, 500);
    struct Case {
        QSize current;
        int from, to;
        QRect picture;
        bool hBar, vBar;
    } const cases[] = {
        {{200, 100}, 1, 3, {50, 0, 600, 300}, false, false},    // fits: centred across
        {{200, 100}, 1, 5, {0, 0, 1000, 500}, true, false},     // wider than the area
        {{1000, 500}, 5, 1, {250, 0, 200, 100}, false, false},  // back to 1
        {{600, 300}, 3, 2, {150, 0, 400, 200}, false, false},
        {{201, 101}, 1, 2, {149, 0, 402, 202}, false, false},  // (700 - 402) / 2
        {{233, 101}, 1, 3, {0, 0, 699, 303}, false, false},    // 0.5 left rounds to even 0
        {{200, 100}, 1, 9, {0, 0, 1000, 500}, true, false},    // steps stop at 5
    };
    for (const Case& c : cases) {
        // 200 by 100 going from step 1 to 3 becomes 600 by 300, placed at (700 - 600) / 2 = 50.
        // Going to 5 it becomes 1000 by 500: that is wider than 700, so it sits at the left with a
        // horizontal bar, while 500 high just fits. Step 9 is held at 5.
        const MagnifiedView view = magnify(c.current, c.from, c.to, area);
        EXPECT_EQ(view.picture, c.picture) << c.from << "->" << c.to;
        EXPECT_EQ(view.horizontalBar, c.hBar);
        EXPECT_EQ(view.verticalBar, c.vBar);
        EXPECT_EQ(view.scroll, QPoint(1, 1));
    }
}

TEST(Magnifier, RoundTripsThroughEveryStepKeepTheSize) {
    QSize size(1234, 567);
    int step = 1;
    for (int to : {3, 5, 2, 4, 1}) {
        // 1234 wide runs through 3702, 6170, 2468 and 4936 and back to 1234, so no rounding is
        // left over.
        size = magnify(size, step, to, {700, 500}).picture.size();
        step = to;
    }
    EXPECT_EQ(size, QSize(1234, 567));
}

TEST(Magnifier, CropAndUntickResetOnlyWhenMagnified) {
    EXPECT_TRUE(isMagnified(3, 3));  // crop ticked at step 3: back to 1 first
    EXPECT_FALSE(isMagnified(1, 1));
    EXPECT_FALSE(isMagnified(3, 1));  // the slider moved but nothing was applied
}

TEST(Magnifier, PanningFollowsTheMouseWithinTheScrollRange) {
    // The scroll moves by the press point minus the mouse point: 100 + 10 and 100 - 20 give 110
    // and 80. The results are held between 0 and the range.
    EXPECT_EQ(pannedScroll({100, 100}, {50, 50}, {40, 70}, {500, 500}), QPoint(110, 80));
    EXPECT_EQ(pannedScroll({5, 5}, {0, 0}, {20, 20}, {500, 500}), QPoint(0, 0));
    EXPECT_EQ(pannedScroll({495, 5}, {20, 0}, {0, 0}, {500, 500}), QPoint(500, 5));
    // Panning needs the picture to be larger than the area in at least one direction.
    EXPECT_TRUE(canPan({701, 100}, {700, 500}));
    EXPECT_FALSE(canPan({700, 500}, {700, 500}));
}

}  // namespace
}  // namespace kadrix::clinical::editor
