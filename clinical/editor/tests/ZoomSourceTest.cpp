/*
 * Table-driven checks of the zoom window's source rules. The file path alone picks what is shown:
 * JPEG, bitmap, video or nothing, and for DICOM a display bitmap in a sibling folder. A blank
 * DICOM picture keeps the caller's size only while it is usable. The four quality amounts are
 * checked last.
 */
#include <gtest/gtest.h>

#include "editor/ZoomSource.h"

namespace kadrix::clinical::editor {
namespace {

// The extension checks ignore case. A DICOM path moves into "DisplayTempImage" under its own
// folder and sets the third field.
TEST(ZoomSource, PathTextDecidesWhatIsRead) {
    struct Case {
        QString path;
        ZoomSource source;
    } const cases[] = {
        {"/t/a.jpg", {ShownKind::Jpeg, "/t/a.jpg", false}},
        {"/t/a.JPEG", {ShownKind::Jpeg, "/t/a.JPEG", false}},
        {"/t/a.Bmp", {ShownKind::Bitmap, "/t/a.Bmp", false}},
        {"/t/a.avi.jpg", {ShownKind::Video, "", false}},  // ".avi" anywhere is a video
        {"/t/a.png", {ShownKind::Nothing, "", false}},
        // A DICOM file shows its display bitmap; only ".dcm" so written is replaced.
        {"/t/s/a.dcm", {ShownKind::Bitmap, "/t/s/DisplayTempImage/a.bmp", true}},
        {"/t/s/a.DCM", {ShownKind::Bitmap, "/t/s/DisplayTempImage/a.DCM", true}},
        {"/t/s/a.dcm.jpg", {ShownKind::Bitmap, "/t/s/DisplayTempImage/a.bmp.jpg", true}},
    };
    // The path is streamed after a failure so the failing row can be told apart.
    for (const Case& c : cases) EXPECT_EQ(zoomSource(c.path), c.source) << c.path.toStdString();
}

TEST(ZoomSource, BlankDicomPictureKeepsAUsableCallerSize) {
    EXPECT_EQ(blankDicomPictureSize({640, 480}), QSize(640, 480));
    // An empty size and an oversized 20000×20000 both fall back to 512×512.
    EXPECT_EQ(blankDicomPictureSize({}), QSize(512, 512));
    EXPECT_EQ(blankDicomPictureSize({20000, 20000}), QSize(512, 512));
}

TEST(ZoomSource, QualityAmountsScaleAllButHue) {
    // Each of the first three amounts is scaled by ten (-100→-1000, 5→50, 100→1000), while the
    // fourth, the hue, passes through unchanged.
    EXPECT_EQ(qualityAmounts({-100, 5, 100, -100}), (std::array<int, 4>{-1000, 50, 1000, -100}));
}

}  // namespace
}  // namespace kadrix::clinical::editor
