/*
 * Checks the arrow geometry and pen choices: barb points for arrows pointing each way, the
 * distance between two points, the point where a label goes, the pen width read from a text box,
 * and the rubber-band mode and palette index picked from a colour.
 */
#include <gtest/gtest.h>

#include "editor/ArrowGeometry.h"
#include "editor/PenChoice.h"

namespace kadrix::clinical::editor {
namespace {

// Each expected barb is the tip pulled back along the shaft by a sixth of the length times cos 30°
// and moved sideways by that sixth times sin 30°, each rounded. A 60-long arrow has 10-long barbs,
// 8.66 back and 5 across, which gives 151 with 105 or 95.
TEST(ArrowGeometry, BarbsAreASixthOfTheLengthAt30Degrees) {
    struct Case {
        QPoint begin, end, first, second;
    } const cases[] = {
        {{100, 100}, {160, 100}, {151, 105}, {151, 95}},  // 60 long: barbs 10 long
        {{160, 100}, {100, 100}, {109, 95}, {109, 105}},  // pointing left (dx < 0)
        {{100, 100}, {100, 160}, {95, 151}, {105, 151}},  // straight down (dx = 0, dy > 0)
        {{100, 160}, {100, 100}, {105, 109}, {95, 109}},  // straight up
        {{0, 0}, {600, 0}, {513, 50}, {513, -50}},        // long arrows get big heads
        {{0, 0}, {12, 0}, {10, 1}, {10, -1}},             // 0.99999... and 10.27
        {{0, 0}, {6, 0}, {5, 0}, {5, 0}},                 // 0.49999...: the rounding is to nearest
    };
    for (const Case& c : cases) {
        const auto barbs = arrowBarbs(c.begin, c.end);
        ASSERT_TRUE(barbs);
        EXPECT_EQ(barbs->first, c.first) << c.end.x() << "," << c.end.y();
        EXPECT_EQ(barbs->second, c.second) << c.end.x() << "," << c.end.y();
        // The single-barb helper with side -1 must give the first point of the pair in every case.
        EXPECT_EQ(arrowBarb(c.begin, c.end, -1), c.first);
    }
    // A zero-length arrow has no direction, so no barbs are returned.
    EXPECT_FALSE(arrowBarbs({7, 7}, {7, 7}));
}

TEST(ArrowGeometry, DistancesAndLabelPoints) {
    EXPECT_DOUBLE_EQ(pointDistance({0, 0}, {3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(pointDistance({3, 4}, {0, 0}), 5.0);
    // Beyond what squares in 32 bits hold.
    EXPECT_DOUBLE_EQ(pointDistance({0, 0}, {65535, 0}), 65535.0);
    // 100 + 300 halves to 200, and 100 + 101 = 201 halves toward zero to 100.
    EXPECT_EQ(labelPoint({100, 100}, {300, 101}), QPoint(200, 100));
    // Sums are taken absolute, then halved toward zero.
    EXPECT_EQ(labelPoint({-10, -3}, {5, 0}), QPoint(2, 1));
}

// Whole numbers are taken even with spaces around them; fractions, empty text and non-numbers all
// give 3.
TEST(PenChoice, WidthBoxGivesWholeNumbersElse3) {
    struct Case {
        const char* text;
        int width;
    } const cases[] = {{"1", 1},   {"2", 2}, {"4", 4}, {"2.5", 3},
                       {"1.5", 3}, {"", 3},  {"x", 3}, {" 2 ", 2}};
    for (const Case& c : cases) EXPECT_EQ(penWidthFromText(c.text), c.width) << c.text;
}

// Colours have red in the low byte, as the red comment on 0x0000FF shows; a colour outside the
// standard palette gives index -1.
TEST(PenChoice, WhiteRubberBandsInXorOthersInNotXor) {
    EXPECT_EQ(rubberBandMode(0xFFFFFF), PenMode::Xor);
    EXPECT_EQ(rubberBandMode(0x0000FF), PenMode::NotXor);
    EXPECT_EQ(rubberBandMode(0x000000), PenMode::NotXor);
    EXPECT_EQ(standardColourIndex(0x0000FF), 9);  // red
    EXPECT_EQ(standardColourIndex(0xFFFFFF), 15);
    EXPECT_EQ(standardColourIndex(0x123456), -1);
}

}  // namespace
}  // namespace kadrix::clinical::editor
