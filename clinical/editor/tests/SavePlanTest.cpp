/*
 * Checks how a save is planned. The tool boxes become a processing record that keeps only what
 * ticked boxes hold, and a stored record turns back into the same boxes. The record and the lists
 * become statements that replace the image's stored rows. A new image gets the first free numbered
 * file name for a date made fit for file names.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "editor/SavePlan.h"
#include "storage/Statements.h"

namespace kadrix::clinical::editor {
namespace {

TEST(SavePlan, RecordTakesOnlyWhatTheTickedBoxesHold) {
    ToolBoxes boxes;
    boxes.keepAspect = true;  // without crop: stored as 0
    boxes.cropRect = QRect(1, 2, 3, 4);
    boxes.sliders = {10, 0, 0, 0};  // without quality: stored as 0
    boxes.arrows = true;
    ProcessingRecord expected;
    expected.LineFlag = 1;
    // Only the arrow flag survives: the aspect and rectangle need crop ticked, and the sliders
    // need quality ticked.
    EXPECT_EQ(recordToSave(boxes), expected);

    boxes.crop = true;
    boxes.quality = true;
    boxes.measure = true;
    expected = {1, 1, 2, 1, 3, 4, 1, 10, 0, 0, 0, 1, 1};
    // Field order as these values read: crop flag, keep-aspect, top, left, width, height, quality
    // flag, four sliders, arrow flag, measure flag.
    EXPECT_EQ(recordToSave(boxes), expected);

    // Quality ticked with every slider at 0 stores flag 0 and four zeros.
    boxes.sliders = {0, 0, 0, 0};
    EXPECT_EQ(recordToSave(boxes).QualityFlag, 0);
    boxes.keepAspect = false;
    // Unticking keep-aspect with crop still ticked stores 0 for it.
    EXPECT_EQ(recordToSave(boxes).KeepWH, 0);
}

TEST(SavePlan, BoxesComeBackFromTheStoredRecord) {
    const ProcessingRecord stored{1, 1, 20, 10, 300, 200, 1, -5, 6, -7, 8, 0, 1};
    const ToolBoxes boxes = boxesFromRecord(stored);
    EXPECT_TRUE(boxes.crop && boxes.keepAspect && boxes.quality && boxes.measure);
    EXPECT_FALSE(boxes.arrows || boxes.newImage);
    EXPECT_EQ(boxes.cropRect, QRect(10, 20, 300, 200));
    EXPECT_EQ(boxes.sliders, (std::array<int, 4>{-5, 6, -7, 8}));
    EXPECT_EQ(recordToSave(boxes), stored);  // saved again unchanged
    // A default record gives save disabled when the window shows, and a stored record with ticked
    // tools enables it.
    EXPECT_FALSE(saveEnabledAtShowing({}));
    EXPECT_TRUE(saveEnabledAtShowing(stored));
}

// A damaged record's crop may hold any numbers: it still lies where its numbers say.
TEST(SavePlan, StoredCropsOfAnySizeKeepTheirPlace) {
    // The expected results take the right edge as left plus width even where that sum passes the
    // int range. INT_MAX plus INT_MAX lies beyond the picture, and -2000000000 plus 2100000000
    // ends at 100000000, so that crop covers the whole picture.
    const QRect picture(0, 0, 800, 600);
    struct Case {
        int32_t left, top, width, height;
        QRect onPicture;
    } const cases[] = {
        {10, 20, 300, 200, {10, 20, 300, 200}},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {}},  // beyond every picture
        {-2000000000, -2000000000, 2100000000, 2100000000, picture},
        {INT_MIN, 0, INT_MIN, 10, {}},
    };
    for (const Case& c : cases) {
        ProcessingRecord r;
        r.ClipFlag = 1;
        r.ClipLeft = c.left;
        r.ClipTop = c.top;
        r.ClipWidth = c.width;
        r.ClipHeight = c.height;
        EXPECT_EQ(boxesFromRecord(r).cropRect.intersected(picture), c.onPicture) << c.left;
    }
}

TEST(SavePlan, StatementsReplaceTheRecordsAndWriteOnlyTickedKinds) {
    ProcessingRecord record;
    record.LineFlag = 1;
    const std::vector<ArrowRecord> arrows = {{1, 2, 3, 4, 3, 255}, {5, 6, 7, 8, 2, 0}};
    const std::vector<MeasurementRecord> measures = {{0, 1, 1, 9, 9, 12.5, 1, ""},
                                                     {0, 4, 4, 0, 0, 9999, 3, "it's"}};
    // The measurement rows are not written while measurements are unticked, although the list
    // holds them.
    EXPECT_EQ(
        saveStatements(7, record, arrows, measures),
        (std::vector<std::string>{sql::replaceEdits(7, record), sql::insertArrow(7, arrows[0]),
                                  sql::insertArrow(7, arrows[1])}));
    // Arrows unticked: the save deletes them although the list still holds them.
    record.LineFlag = 0;
    record.MeasureFlag = 1;
    const auto statements = saveStatements(7, record, arrows, measures);
    ASSERT_EQ(statements.size(), 3u);
    // The replace statement clears the image's arrow rows whatever is inserted after it.
    EXPECT_NE(statements[0].find("Delete From RIS_ImageProcessArrowInfo Where ImageId = 7"),
              std::string::npos);
    // The single quote is doubled inside the SQL string literal.
    EXPECT_NE(statements[2].find("'it''s'"), std::string::npos);  // the quote kept intact
    // Image id 0 gives no statements at all.
    EXPECT_TRUE(saveStatements(0, record, arrows, measures).empty());
}

TEST(SavePlan, NewImagesTakeTheFirstFreeNumberOfTheDay) {
    std::set<QString> taken;
    const auto exists = [&](const QString& p) { return taken.count(p) > 0; };
    // Numbers count up from 0, and the first name the exists callback rejects decides the result.
    const QString first = newImagePath("/tmp/pool", "2026-12-12", exists);
    EXPECT_EQ(first, "/tmp/pool/Cut_2026-12-12_0.jpg");
    taken.insert(first);
    EXPECT_EQ(newImagePath("/tmp/pool", "2026-12-12", exists), "/tmp/pool/Cut_2026-12-12_1.jpg");
}

TEST(SavePlan, DatesWithCharactersNamesCannotHoldAreMadeSafe) {
    struct Case {
        const char* date;
        const char* safe;
    } const cases[] = {{"2026-12-12", "2026-12-12"},   {"12/12/2026", "12-12-2026"},
                       {"2026\\12\\12", "2026-12-12"}, {"12.12.26", "12.12.26"},
                       {"d:m*y?\"<>|", "d-m-y-----"},  {"2026年12月12日", "2026年12月12日"}};
    // Slashes, backslashes, colons and the characters * ? " < > | each become a hyphen; dots and
    // CJK characters stay as they are.
    for (const Case& c : cases) EXPECT_EQ(fileNameSafeDate(c.date), QString(c.safe)) << c.date;
}

}  // namespace
}  // namespace kadrix::clinical::editor
