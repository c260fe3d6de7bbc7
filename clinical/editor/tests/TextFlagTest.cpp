/*
 * Checks note text. Entries are cut to sixteen characters, never splitting a character outside the
 * basic plane. Blank entries write nothing and others are trimmed. A note becomes a kind-3 row at
 * its anchor with value 9999 and the text as memo.
 */
#include <gtest/gtest.h>

#include "editor/TextFlag.h"

namespace kadrix::clinical::editor {
namespace {

TEST(TextFlag, SixteenCharactersAreTakenWholeAndNoMore) {
    const QString sixteen = QString::fromUtf8("病灶位置左上方边缘模糊不清需复查");
    ASSERT_EQ(sixteen.size(), 16);
    EXPECT_EQ(limitedFlagText(sixteen), sixteen);
    EXPECT_EQ(limitedFlagText(sixteen + "X"), sixteen);
    // The row stores the cut text in UTF-8.
    EXPECT_EQ(noteRow({1, 2}, sixteen + "X").Memo, sixteen.toStdString());
    // A character outside the basic plane is not cut in half at the limit.
    const QString fifteen = sixteen.left(15);
    EXPECT_EQ(limitedFlagText(fifteen + QString::fromUtf8("😀")), fifteen);
}

TEST(TextFlag, BlanksOnlyWriteNothingAndOthersAreTrimmed) {
    EXPECT_FALSE(flagTextToWrite(""));
    EXPECT_FALSE(flagTextToWrite("   \t "));
    EXPECT_EQ(flagTextToWrite("  it's here "), QString("it's here"));
}

TEST(TextFlag, NoteRowsAreOfTheThirdKindAtTheAnchor) {
    const MeasurementRecord row = noteRow({30, 40}, "it's");
    // The end point is stored as 0, 0.
    EXPECT_EQ(row, (MeasurementRecord{0, 30, 40, 0, 0, 9999, 3, "it's"}));
}

}  // namespace
}  // namespace kadrix::clinical::editor
