/*
 * Checks the folder list, the file list and the thumbnail geometry as plain functions over a
 * temporary directory, with no window, and replays click sequences on FrameMarks. The folder tests
 * create a name of each kind (registered, starting with a tilde, dotted, hidden, and a plain file)
 * and compare the whole ordered result. The grid tests use a scroll box 600 pixels wide
 * throughout.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "capture/CaptureFolders.h"
#include "capture/CaptureThumbnailGrid.h"
#include "capture/FrameMarks.h"

namespace kadrix::clinical::capture {
namespace {

namespace fs = std::filesystem;

TEST(CaptureFolders, RegisteredFoldersComeFirstWithTheirMarkAndColour) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // The name starting with "." is left out of the list, and so is the plain file made next.
    for (const char* name : {"Wang~1001", "Temp", "Li~1002", "a.b", "~x", ".hidden"})
        fs::create_directory(root + "/" + name);
    std::ofstream(root + "/1.jpg") << "not a folder";

    const auto folders = orderCaptureFolders(listSubFolders(root));
    // The empty name, for the current report, leads; the registered names follow in name order,
    // then the others in the order shown.
    const std::vector<std::string> expected{"", "Li~1002", "Wang~1001", "~x", "a.b", "Temp"};
    ASSERT_EQ(folders, expected);
    // The colour depends on the position as well as the name, so each row pairs a position with
    // what is shown there.
    const struct {
        const char* caption;
        FolderColour colour;
    } shown[] = {{"当前报告", FolderColour::Red},       {"Li[已登记]", FolderColour::Black},
                 {"Wang[已登记]", FolderColour::Black}, {"~x", FolderColour::Black},
                 {"当前报告", FolderColour::Maroon},    {"Temp", FolderColour::Maroon}};
    for (size_t i = 0; i < folders.size(); ++i) {
        EXPECT_EQ(CaptureFolderCaption(folders[i], true), shown[i].caption) << folders[i];
        EXPECT_EQ(folderColour(static_cast<int>(i), folders[i]), shown[i].colour) << folders[i];
    }
    // Without the mark flag, a registered folder shows only the part before "~".
    EXPECT_EQ(CaptureFolderCaption("Li~1002", false), "Li");
    // A missing root lists no folders instead of failing.
    EXPECT_TRUE(listSubFolders(root + "/missing").empty());
}

TEST(CaptureFolders, OnlyPicturesAndVideosAreThumbnails) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // Extensions match in any case; "scan.dcm" and "notes.txt" are not thumbnails.
    for (const char* name : {"2.avi", "1.JPG", "notes.txt", "x.bmp.txt", "scan.dcm"})
        std::ofstream(root + "/" + name) << "x";
    // A directory named like a picture is not listed.
    fs::create_directory(root + "/old.jpg");
    const std::vector<std::string> expected{root + "/1.JPG", root + "/2.avi", root + "/x.bmp.txt"};
    EXPECT_EQ(listCaptureFiles(root), expected);
}

TEST(CaptureThumbnailGrid, ThreeColumnsSizedFromTheSettings) {
    const struct {
        ThumbnailSizing sizing;
        int n;
        QRect frame;
        double aspect;
    } cases[] = {
        {{false, "", ""}, 5, QRect(200, 150, 198, 148), 0.75},  // 148.5 rounds to even
        {{false, "", ""}, 1, QRect(2, 2, 198, 148), 0.75},
        {{true, "abc", "x"}, 4, QRect(2, 114, 150, 112), 0.75},  // defaults; 112.5 to even
        {{true, "200", "1"}, 3, QRect(402, 2, 200, 200), 1.0},
        {{true, "-5", "0"}, 2, QRect(152, 2, 150, 112), 0.75},  // sizes no frame can have
    };
    // For n=5 in the 600-wide box, the frame sits in column 1, row 1; frames are 198 by 148 (a
    // third of 600 less 2, times 0.75), so it starts at 2+198, 2+148.
    for (const auto& c : cases) {
        const ThumbnailFrame frame = thumbnailFrame(c.n, c.sizing, 600);
        EXPECT_EQ(frame.rect, c.frame) << c.n << c.sizing.fixWidth;
        EXPECT_DOUBLE_EQ(frame.aspect, c.aspect);
    }
}

TEST(CaptureThumbnailGrid, PicturesKeepTheirProportionCentredInTheFrame) {
    // A 400 by 300 picture fills the width less 8, 190, and its height of 142 is centred 3 down;
    // the tall picture is 140 high and 70 wide, centred at x 64.
    EXPECT_EQ(thumbnailPicturePlace({198, 148}, 0.75, {400, 300}), QRect(4, 3, 190, 142));
    EXPECT_EQ(thumbnailPicturePlace({198, 148}, 0.75, {300, 600}), QRect(64, 4, 70, 140));
    EXPECT_EQ(thumbnailPicturePlace({198, 148}, 0.75, {0, 0}), QRect());
    // One notch moves the position by 30, upward for a positive delta.
    EXPECT_EQ(wheelScrolled(100, 120), 70);
    EXPECT_EQ(wheelScrolled(100, -120), 130);
}

// Renders the marks as "x" for marked and "." for unmarked, so each case reads at a glance.
std::string marksOf(const FrameMarks& marks) {
    std::string s;
    for (size_t i = 0; i < marks.size(); ++i) s += marks.marked(i) ? 'x' : '.';
    return s;
}

TEST(FrameMarks, PlainCtrlAndShiftClicks) {
    const struct {
        std::vector<std::pair<size_t, ClickKind>> clicks;
        const char* marks;
    } cases[] = {
        {{{2, ClickKind::Plain}, {4, ClickKind::Plain}}, "....x."},
        {{{2, ClickKind::Ctrl}, {4, ClickKind::Ctrl}, {2, ClickKind::Ctrl}}, "....x."},
        {{{4, ClickKind::Shift}}, "......"},  // nothing marked: nothing to range from
        {{{1, ClickKind::Plain}, {4, ClickKind::Shift}}, ".xxxx."},
        {{{4, ClickKind::Plain}, {1, ClickKind::Shift}}, ".xxxx."},  // either direction
        {{{1, ClickKind::Ctrl}, {3, ClickKind::Ctrl}, {5, ClickKind::Shift}}, ".xxxxx"},
        {{{0, ClickKind::Plain}, {5, ClickKind::Shift}, {2, ClickKind::Shift}}, "xx...."},
        {{{9, ClickKind::Plain}}, "......"},  // outside the frames
    };
    // Each case starts from six unmarked frames.
    for (const auto& c : cases) {
        FrameMarks marks;
        marks.reset(6);
        for (const auto& [index, kind] : c.clicks) marks.click(index, kind);
        EXPECT_EQ(marksOf(marks), c.marks);
    }
}

TEST(FrameMarks, RangesReachFramesPastTheFirst256) {
    FrameMarks marks;
    marks.reset(400);
    // Shift on a lower frame ranges back from the anchor at 300 down to 10, crossing frame 256.
    marks.click(300, ClickKind::Plain);
    marks.click(10, ClickKind::Shift);
    EXPECT_TRUE(marks.marked(10));
    EXPECT_TRUE(marks.marked(256));
    EXPECT_TRUE(marks.marked(300));
    EXPECT_FALSE(marks.marked(301));
    EXPECT_FALSE(marks.marked(9));
}

}  // namespace
}  // namespace kadrix::clinical::capture
