#include <gtest/gtest.h>

#include "editor/ZoomGeometry.h"

namespace kadrix::clinical::editor {
namespace {

TEST(ZoomGeometry, PictureAreaFollowsTheWidthAndHeightRules) {
    struct Case {
        QSize picture;
        int titleExtra;
        QSize area;
    } const cases[] = {
        {{640, 480}, 0, {640, 480}},    // small pictures keep their size
        {{640, 480}, 55, {640, 535}},   // room for the title bar
        {{1024, 768}, 0, {768, 576}},   // 768 wide from 1024
        {{1023, 600}, 0, {1023, 600}},  // just below 1024
        {{4000, 3000}, 0, {768, 576}},  // 12 MP
        {{1000, 700}, 0, {823, 576}},   // too high for the tool panel: 576 high
        {{800, 651}, 0, {708, 576}},    // 768 - 117 = 651 is already too high
        {{800, 650}, 0, {800, 650}},
        {{2000, 2000}, 0, {576, 576}},   // both rules
        {{1024, 1001}, 55, {559, 576}},  // 792 high at 768 wide, then 576 / 792 * 768 = 558.5
        {{300, 1153}, 0, {150, 576}},    // 576 / 1153 * 300 = 149.87
        {{100, 1152}, 0, {50, 576}},     // exactly 50
        {{15, 1152}, 0, {8, 576}},       // 7.5 rounds to even 8
        {{25, 1152}, 0, {12, 576}},      // 12.5 rounds to even 12
        // A header's height near the int limit, with the title bar: too high, 576 high.
        {{640, 2147483647}, 55, {0, 576}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoomWindowSize(c.picture, c.titleExtra), c.area)
            << c.picture.width() << "x" << c.picture.height() << "+" << c.titleExtra;
}

TEST(ZoomGeometry, StillWindowIsTheAreaPlusMarginsAndAtLeast720Wide) {
    struct Case {
        QSize area;
        int imageId;
        QSize window;
        int pictureLeft;
        bool toolPanel;
    } const cases[] = {
        {{768, 576}, 5, {778, 697}, 0, true},    // a big picture: 768 + 10 wide, panel below
        {{768, 576}, 0, {778, 580}, 0, false},   // view only: no panel
        {{640, 480}, 5, {720, 601}, 40, true},   // narrow: 720 wide, picture centred
        {{101, 50}, -1, {720, 54}, 309, false},  // (720 - 101) halved toward zero
        {{709, 50}, 1, {720, 171}, 5, true},
        {{710, 50}, 1, {720, 171}, 0, true},  // exactly 720: kept at the left
    };
    for (const Case& c : cases) {
        const StillLayout layout = stillLayout(c.area, c.imageId);
        EXPECT_EQ(layout.window, c.window) << c.area.width();
        EXPECT_EQ(layout.pictureLeft, c.pictureLeft) << c.area.width();
        EXPECT_EQ(layout.toolPanel, c.toolPanel) << c.imageId;
    }
}

TEST(ZoomGeometry, VideoWindowHasTheButtonBarAndAtLeast576Wide) {
    VideoLayout wide = videoLayout({640, 535}, 55);
    EXPECT_EQ(wide.window, QSize(644, 64 + 535 + 4));
    EXPECT_EQ(wide.surface, QRect(0, 0, 640, 480));
    VideoLayout narrow = videoLayout({321, 240}, 0);
    EXPECT_EQ(narrow.window, QSize(576, 308));
    EXPECT_EQ(narrow.surface, QRect(127, 0, 321, 240));  // (576 - 321) halved toward zero
}

TEST(ZoomGeometry, WindowCentredOnTheCallerAndPulledBackInsideTheScreen) {
    const QSize screen(1920, 1080);
    struct Case {
        QRect caller;
        QSize window;
        QPoint place;
    } const cases[] = {
        {{500, 400, 150, 113}, {720, 601}, {215, 156}},    // centred
        {{10, 10, 150, 113}, {720, 601}, {10, 10}},        // off left and top: 10 in
        {{1800, 900, 150, 113}, {720, 601}, {1190, 449}},  // off right: 10, bottom: 30
        {{0, 0, 1920, 1080}, {720, 601}, {600, 239}},      // -479 halved toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoomWindowPlace(c.caller, c.window, screen), c.place) << c.caller.x();
}

TEST(ZoomGeometry, PathsShowWhatTheirLowerCasedTextHoldsAnywhere) {
    struct Case {
        const char* path;
        ShownKind kind;
    } const cases[] = {
        {"/p/a.jpg", ShownKind::Jpeg},         {"/p/A.JPEG", ShownKind::Jpeg},
        {"/p/a.Bmp", ShownKind::Bitmap},       {"/p/a.avi", ShownKind::Video},
        {"/p/clip.avi.jpg", ShownKind::Video}, {"/p/x.MPG", ShownKind::Video},
        {"/p/a.dcm", ShownKind::Nothing},      {"/p/a.png", ShownKind::Nothing},
        {"/p.jpg/a.bmp", ShownKind::Jpeg},  // the folder counts too
    };
    for (const Case& c : cases) EXPECT_EQ(shownKindOf(c.path), c.kind) << c.path;
}

TEST(ZoomGeometry, DicomFilesShowTheirDisplayBitmap) {
    EXPECT_TRUE(isDicomPath("/img/CT1.DCM"));
    EXPECT_FALSE(isDicomPath("/img/CT1.jpg"));
    EXPECT_EQ(dicomDisplayBitmapPath("/img/a.dcm"), "/img/DisplayTempImage/a.bmp");
    EXPECT_EQ(dicomDisplayBitmapPath("/img/a.dcm.dcm"), "/img/DisplayTempImage/a.bmp.bmp");
    // Only the lower-case spelling is replaced.
    EXPECT_EQ(dicomDisplayBitmapPath("/img/a.DCM"), "/img/DisplayTempImage/a.DCM");
}

TEST(ZoomGeometry, HugePicturesAreRefusedWithAMessage) {
    EXPECT_FALSE(zoomRefusal({4000, 3000}));
    EXPECT_FALSE(zoomRefusal({8192, 8192}));  // exactly the largest
    const std::optional<QString> refusal = zoomRefusal({20000, 20000});
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->contains("20000 × 20000")) << refusal->toStdString();
    EXPECT_TRUE(zoomRefusal({65535, 65535}));  // no overflow in the pixel count
}

}  // namespace
}  // namespace kadrix::clinical::editor
