/*
 * Pins down the pure geometry of the thumbnail strip. It covers half-to-even rounding, the cell
 * size chosen for column or row mode with or without a fixed width, and when a resize recomputes
 * cells. It also covers where a cell and its parts sit, the print box width taken from its
 * caption, wheel scrolling and the video name rule. Most checks run through tables of cases, and
 * each failure is tagged with the case's name or value. The cell-size table also holds inputs from
 * damaged settings, whose results must stay within MaxCellExtent.
 */
#include <gtest/gtest.h>

#include <climits>

#include "thumbnails/StripGeometry.h"

namespace kadrix::clinical::thumbnails {
namespace {

// Only exact halves go to the even neighbour, negatives included (-2.5 to -2). The 237.33 case
// shows that other fractions round to the nearest integer.
TEST(StripGeometry, NearestTakesHalvesToEven) {
    struct Case {
        double value;
        int expected;
    } cases[] = {{208.5, 208}, {112.5, 112}, {113.5, 114}, {237.33, 237}, {-2.5, -2}, {0.5, 0}};
    for (const Case& c : cases) EXPECT_EQ(nearestEven(c.value), c.expected) << c.value;
}

// The rows show the width used is the usable strip width less 2 (280 gives 278) and a scale of 0
// means 0.75. So the narrow column's 68 is held at 100, and its scale 0.5 gives 100 x 0.5 = 50.
TEST(StripGeometry, CellSizeForEachModeAndWidthRule) {
    constexpr int M = MaxCellExtent;
    // W is the strip shared by the rows from damaged settings.
    const StripExtent W{480, 400, 460, false};
    struct Case {
        const char* name;
        bool rowMode, useFixWidth;
        int requested;
        double scale;
        StripExtent strip;
        int count;
        int currentWidth, currentHeight;
        CellSize expected;
    } cases[] = {
        // 208.5 goes to the even 208.
        {"column, fill the width",
         false,
         false,
         0,
         0,
         {300, 400, 280, false},
         3,
         125,
         110,
         {278, 208, 1, true}},
        {"column, already that wide",
         false,
         false,
         0,
         0,
         {300, 400, 280, false},
         3,
         278,
         208,
         {278, 208, 1, false}},
        {"column, narrow strip keeps 100",
         false,
         false,
         0,
         0.5,
         {90, 400, 70, false},
         0,
         125,
         110,
         {100, 50, 1, true}},
        // 460 div 151 = 3 a row; 112.5 goes to 112, plus 20.
        {"column, fixed 150",
         false,
         true,
         150,
         0,
         {480, 400, 460, false},
         0,
         125,
         110,
         {150, 132, 3, true}},
        // Height from the requested width, not from the clamped one.
        {"column, fixed below 100",
         false,
         true,
         80,
         0,
         {480, 400, 460, false},
         0,
         125,
         110,
         {100, 80, 4, true}},
        // 178 / 0.75 is 237.33.
        {"row, fill the height",
         true,
         false,
         0,
         0,
         {1000, 200, 1000, false},
         4,
         125,
         110,
         {237, 198, 1, true}},
        {"row, cells overflow the width",
         true,
         false,
         0,
         0,
         {1000, 200, 1000, false},
         5,
         125,
         110,
         {237, 178, 1, true}},
        {"row, a scroll bar takes 20",
         true,
         false,
         0,
         0,
         {1000, 200, 1000, true},
         50,
         125,
         110,
         {211, 178, 1, true}},
        {"row, already that high",
         true,
         false,
         0,
         0,
         {1000, 200, 1000, false},
         1,
         237,
         198,
         {237, 198, 1, false}},
        // 400 div 171 = 2 a column; 150 + 20 high, 150 / 0.75 wide.
        {"row, fixed 150",
         true,
         true,
         150,
         0,
         {1000, 400, 1000, false},
         0,
         125,
         110,
         {200, 170, 2, true}},
        // (400 - 3) / 2 = 198.5 goes to 198: the height is right, nothing changes but the
        // number a column.
        {"row, fixed, height already right",
         true,
         true,
         150,
         0,
         {1000, 400, 1000, false},
         0,
         125,
         198,
         {125, 198, 2, false}},
        // A scale or width from damaged settings gives cells no larger than MaxCellExtent, and
        // no sum on the way overflows.
        // clang-format off
        {"column, fixed, scale 1e300", false, true, 150, 1e300, W, 5, 125, 110, {150, M + 20, 3, true}},
        {"column, fixed, INT_MAX", false, true, INT_MAX, 0.75, W, 5, 125, 110, {M, 7520, 1, true}},
        {"column, fill, scale 1e300", false, false, 0, 1e300, W, 5, 125, 110, {458, M, 1, true}},
        {"row, fixed, INT_MAX", true, true, INT_MAX, 0.75, W, 5, 125, 110, {M, M + 20, 1, true}},
        {"row, fixed, scale 1e-300", true, true, 150, 1e-300, W, 5, 125, 110, {M, 170, 2, true}},
        {"row, fill, scale 1e-300", true, false, 0, 1e-300, W, 5, 125, 110, {M, 378, 1, true}},
        // clang-format on
    };
    // Each row fills every CellSizeInput field. The current thumbWidth and thumbHeight let changed
    // come out false when the result already equals them, as in the "already" rows.
    for (const Case& c : cases) {
        CellSizeInput in;
        in.rowMode = c.rowMode;
        in.useFixWidth = c.useFixWidth;
        in.requestedWidth = c.requested;
        in.showScale = c.scale;
        in.strip = c.strip;
        in.count = c.count;
        in.thumbWidth = c.currentWidth;
        in.thumbHeight = c.currentHeight;
        const CellSize out = cellSizeFor(in);
        EXPECT_EQ(out.thumbWidth, c.expected.thumbWidth) << c.name;
        EXPECT_EQ(out.thumbHeight, c.expected.thumbHeight) << c.name;
        EXPECT_EQ(out.perLine, c.expected.perLine) << c.name;
        EXPECT_EQ(out.changed, c.expected.changed) << c.name;
    }
}

// Growing by one pixel keeps the cells, but shrinking by one pixel or growing by two recomputes
// them.
TEST(StripGeometry, ResizeRecomputesOnlyBeyondOnePixel) {
    EXPECT_FALSE(resizeRecomputesCells(200, 200));
    EXPECT_FALSE(resizeRecomputesCells(201, 200));
    EXPECT_TRUE(resizeRecomputesCells(202, 200));
    EXPECT_TRUE(resizeRecomputesCells(199, 200));
}

// Cells start at a one-pixel margin and stride by their size plus one. Index 4 with three a row is
// row 1, column 1, at left 1 + 279 = 280 and top 1 + 209 = 210. In row mode perLine counts cells a
// column, so index 3 with one a column sits at 1 + 3 x 279 = 838.
TEST(StripGeometry, CellPlacesInBothModes) {
    struct Case {
        int index, perLine;
        bool rowMode;
        QRect expected;
    } cases[] = {
        // Column mode, 278 x 208, one a row: the third cell at top 2 x 209 + 1.
        {2, 1, false, QRect(1, 419, 278, 208)},
        {0, 3, false, QRect(1, 1, 278, 208)},
        {4, 3, false, QRect(280, 210, 278, 208)},
        // Row mode fills a column first.
        {0, 2, true, QRect(1, 1, 278, 208)},
        {1, 2, true, QRect(1, 210, 278, 208)},
        {2, 2, true, QRect(280, 1, 278, 208)},
        {3, 1, true, QRect(838, 1, 278, 208)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellRect(c.index, QSize(278, 208), c.perLine, c.rowMode), c.expected) << c.index;
}

TEST(StripGeometry, PartsOfACell) {
    const QSize cell(150, 132);
    // The picture area is the cell inset by 2 at the sides and top, leaving a two-pixel gap above
    // the label row at y 112.
    EXPECT_EQ(thumbnailRect(cell), QRect(2, 2, 146, 108));
    EXPECT_EQ(numberLabelRect(cell).topLeft(), QPoint(2, 112));
    EXPECT_EQ(filmIconRect(cell), QRect(108, 2, 35, 28));
    // Save box left of the middle, or centred for a video.
    EXPECT_EQ(saveBoxRect(cell, false).topLeft(), QPoint(29, 112));
    // Widths 150 and 151 place the centred box one pixel apart because the halving is integer
    // division.
    EXPECT_EQ(saveBoxRect(cell, true).topLeft(), QPoint(51, 112));
    EXPECT_EQ(saveBoxRect(QSize(151, 132), true).left(), 52);  // 106 div 2 - 1
}

// The width is 7 pixels per byte plus 15, with each of these Chinese characters counting two bytes
// and each ASCII character one. The prefix alone gives 4 x 7 + 15 = 43, and "Ab" costs the same as
// one Chinese character. An empty caption leaves the prefix without a trailing space.
TEST(StripGeometry, PrintBoxWidthFollowsTheCaptionsBytes) {
    struct Case {
        std::string caption;
        std::string text;
        int width;
    } cases[] = {
        {"", "打印", 43},
        {"胃", "打印 胃", 7 * 7 + 15},
        {"Ab", "打印 Ab", 7 * 7 + 15},
        {"胃窦前壁", "打印 胃窦前壁", 13 * 7 + 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printBoxCaption(c.caption), c.text);
        EXPECT_EQ(printBoxWidth(c.text), c.width) << c.text;
    }
    // A character outside the code page still gets a place.
    EXPECT_EQ(printBoxWidth("打印 \xF0\x9F\x98\x80"), (4 + 1 + 2) * 7 + 15);
}

TEST(StripGeometry, PrintBoxPlace) {
    // Right of the middle, or centred for a saved entry; never left of the cell.
    EXPECT_EQ(printBoxRect(QSize(150, 132), "打印", false), QRect(76, 112, 43, 17));
    EXPECT_EQ(printBoxRect(QSize(150, 132), "打印", true), QRect(53, 112, 43, 17));
    // The long caption makes 4 + 1 + 16 = 21 bytes, so the box is 21 x 7 + 15 = 162 wide. Centring
    // it in a 100-wide cell would put it left of 0, so it is held at 0.
    EXPECT_EQ(printBoxRect(QSize(100, 132), "打印 胃窦前壁十二指肠", true).left(), 0);
}

// Each 120 of wheel delta moves 30 pixels: the delta is divided by 4 and subtracted, so turning
// the wheel up lowers the position.
TEST(StripGeometry, WheelNotchScrollsThirtyPixels) {
    EXPECT_EQ(wheelScrolledPosition(100, 120), 70);
    EXPECT_EQ(wheelScrolledPosition(100, -120), 130);
    EXPECT_EQ(wheelScrolledPosition(100, 7), 99);  // 7 / 4 toward zero
    EXPECT_EQ(wheelScrolledPosition(100, -7), 101);
}

// A lower-case ".avi" anywhere in the path marks a video, so "a.avi.jpg" counts and "a.AVI" does
// not.
TEST(StripGeometry, VideosAreNamesWithLowerCaseAvi) {
    EXPECT_TRUE(isVideoFileName("/pool/a.avi"));
    EXPECT_TRUE(isVideoFileName("/pool/a.avi.jpg"));
    EXPECT_FALSE(isVideoFileName("/pool/a.AVI"));
}

}  // namespace
}  // namespace kadrix::clinical::thumbnails
