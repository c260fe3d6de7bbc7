/*
 * Checks the drawing steps built for the edit window and for stored edits. An arrow becomes its
 * shaft and two barb lines. Measurement rows become notes, the first standard and the lines scaled
 * by it. A stored processing record becomes inverted areas outside its crop, then its arrows, then
 * its measurements. Each step carries a kind such as line or text, its endpoints or area, and a
 * pen width, colour and mode, and the tests compare steps by their position in the list.
 */
#include <gtest/gtest.h>

#include "editor/EditDrawing.h"

namespace kadrix::clinical::editor {
namespace {

// Field order as used here: a leading 0, begin x and y, end x and y, value, kind, memo. Kind 1 is
// a standard, 2 a measured line and 3 a note, matching the row builders checked elsewhere.
MeasurementRecord row(int kind, QPoint b, QPoint e, double value, std::string memo = {}) {
    return {0, b.x(), b.y(), e.x(), e.y(), value, kind, std::move(memo)};
}

// Keeps only the text steps, in the order they were produced.
std::vector<QString> texts(const std::vector<DrawStep>& steps) {
    std::vector<QString> out;
    for (const DrawStep& s : steps) {
        if (s.kind == DrawStep::Text)
            out.push_back(s.text);
    }
    return out;
}

TEST(EditDrawing, ArrowsAreTheShaftThenTheBarbs) {
    const auto steps = arrowSteps({100, 100, 160, 100, 3, 0x0000FF}, PenMode::Copy);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].from, QPoint(100, 100));
    EXPECT_EQ(steps[0].to, QPoint(160, 100));
    EXPECT_EQ(steps[1].from, QPoint(160, 100));
    EXPECT_EQ(steps[1].to, QPoint(151, 105));
    EXPECT_EQ(steps[2].to, QPoint(151, 95));
    EXPECT_EQ(steps[2].width, 3);
    EXPECT_EQ(steps[2].colour, 0x0000FFu);
    // A zero-length arrow gives only its shaft.
    EXPECT_EQ(arrowSteps({5, 5, 5, 5, 3, 0}, PenMode::Copy).size(), 1u);  // no length, no head
}

TEST(EditDrawing, WindowDrawsNotesThenTheFirstStandardThenTheLines) {
    const std::vector<MeasurementRecord> rows = {
        row(2, {0, 0}, {0, 80}, 50), row(3, {7, 8}, {0, 0}, 9999, "note"),
        row(1, {0, 0}, {200, 0}, 50),
        row(1, {0, 0}, {10, 0}, 99),  // only the first standard counts
    };
    const MeasureDrawing drawing = measureDrawing(rows, 3, 0x00FF00);
    // The note is drawn first although its row came second, and the 80-pixel line reads 80 * 50 /
    // 200 = 20.00.
    EXPECT_EQ(texts(drawing.steps), (std::vector<QString>{"note", "标准50.00MM", "20.00MM"}));
    EXPECT_FALSE(drawing.calibration.needed);
    EXPECT_DOUBLE_EQ(drawing.calibration.standardPixels, 200);
    EXPECT_TRUE(drawing.scaleBar);
    for (const DrawStep& s : drawing.steps) {
        if (s.kind == DrawStep::Line) {
            // With the green pen passed in, every line step is expected to use NotXor.
            EXPECT_EQ(s.mode, PenMode::NotXor);
        }
    }
}

TEST(EditDrawing, WithoutAStandardOnlyNotesAreDrawnAndTheNextLineCalibrates) {
    const MeasureDrawing drawing =
        measureDrawing({row(2, {0, 0}, {0, 80}, 50), row(3, {1, 1}, {0, 0}, 9999, "n")}, 3, 0);
    EXPECT_EQ(texts(drawing.steps), (std::vector<QString>{"n"}));
    EXPECT_EQ(drawing.steps.size(), 1u);
    // Without a standard the measured line cannot be scaled, so it is dropped and the next line
    // released becomes the standard.
    EXPECT_TRUE(drawing.calibration.needed);
    EXPECT_FALSE(drawing.scaleBar);
}

TEST(EditDrawing, StoredRecordsInvertOutsideTheCropThenArrowsThenMeasures) {
    ProcessingRecord record;
    record.ClipFlag = 1;
    record.ClipLeft = 10;
    record.ClipTop = 20;
    record.ClipWidth = 30;
    record.ClipHeight = 40;
    record.LineFlag = 1;
    record.MeasureFlag = 1;
    const std::vector<ArrowRecord> arrows = {{0, 0, 60, 0, 2, 0xFFFFFF}, {0, 0, 0, 60, 4, 0xFF}};
    const std::vector<MeasurementRecord> measures = {row(2, {0, 0}, {0, 80}, 50),
                                                     row(1, {0, 0}, {200, 0}, 50),
                                                     row(3, {7, 8}, {0, 0}, 9999, "n")};
    const auto steps = storedEditSteps(record, arrows, measures, {100, 100});
    // 4 inverted strips around the crop, 3 steps per arrow, 1 for the note, and 2 each for the
    // standard and the measured line. Around crop 10,20 with 30 by 40 the strips are the
    // full-height left and right bands and, between them, the parts above row 20 and below row 60.
    ASSERT_EQ(steps.size(), 4u + 6u + 1u + 2u + 2u);
    EXPECT_EQ(steps[0].area, QRect(0, 0, 10, 100));
    EXPECT_EQ(steps[1].area, QRect(40, 0, 60, 100));
    EXPECT_EQ(steps[2].area, QRect(10, 0, 30, 20));
    EXPECT_EQ(steps[3].area, QRect(10, 60, 30, 40));
    EXPECT_EQ(steps[4].mode, PenMode::Xor);     // white arrow
    EXPECT_EQ(steps[7].mode, PenMode::NotXor);  // red arrow
    EXPECT_EQ(steps[7].width, 4);
    // Outside the window the standard is labelled with its length alone.
    EXPECT_EQ(texts(steps), (std::vector<QString>{"n", "50.00MM", "20.00MM"}));
    // The measurement steps are 3 wide whatever the arrows' widths.
    EXPECT_EQ(steps[11].width, 3);
}

TEST(EditDrawing, StoredCropReachingOutsideTheBitmapInvertsOnlyInside) {
    ProcessingRecord record;
    record.ClipFlag = 1;
    record.ClipLeft = 50;
    record.ClipTop = 50;
    record.ClipWidth = 500;
    record.ClipHeight = 500;
    const auto steps = storedEditSteps(record, {}, {}, {100, 100});
    // The crop's right and bottom edges lie past the 100 by 100 bitmap, so only the strip left of
    // column 50 and the part above row 50 are inverted.
    ASSERT_EQ(steps.size(), 2u);  // left and top only
    EXPECT_EQ(steps[0].area, QRect(0, 0, 50, 100));
    EXPECT_EQ(steps[1].area, QRect(50, 0, 50, 50));
}

TEST(EditDrawing, StoredMeasuredLinesNeedAStandard) {
    ProcessingRecord record;
    record.MeasureFlag = 1;
    const auto steps = storedEditSteps(record, {}, {row(2, {0, 0}, {0, 80}, 50)}, {100, 100});
    // With measurements ticked but no standard, the lone line is dropped; with them unticked, even
    // a standard row draws nothing.
    EXPECT_TRUE(steps.empty());
    record.MeasureFlag = 0;
    EXPECT_TRUE(storedEditSteps(record, {}, {row(1, {0, 0}, {9, 0}, 5)}, {100, 100}).empty());
}

}  // namespace
}  // namespace kadrix::clinical::editor
