/*
 * Checks the plan of the main window's layout for its flag combinations, the tool bar height, the
 * capture caption, where the all-images browser goes, and where the sketch panel goes beside a
 * thumbnail cell.
 */
#include <gtest/gtest.h>

#include "mainwindow/MainLayout.h"

using namespace kadrix::clinical;

TEST(MainLayout, BottomStripAndSideColumn) {
    // With all four flags set, the plan uses row mode and dock position 3. The sketch panel shows
    // the design row and keeps its own height.
    MainLayoutPlan bottom = mainLayoutFor({true, true, true, true});
    EXPECT_TRUE(bottom.captureLabelVisible);
    EXPECT_TRUE(bottom.sketchPanelVisible);
    EXPECT_EQ(bottom.sketchRow, SketchRow::Design);
    EXPECT_TRUE(bottom.rowMode);
    EXPECT_EQ(bottom.dockPosition, 3);
    EXPECT_FALSE(bottom.stackedAtTop);
    EXPECT_TRUE(bottom.plainCaptureLabel);
    EXPECT_FALSE(bottom.sketchPanelCaptionHeight);

    // With only the third flag set, the layout becomes a side column at dock position 1, stacked
    // at the top. The panel shows only the caption and takes caption height.
    MainLayoutPlan side = mainLayoutFor({false, false, true, false});
    EXPECT_FALSE(side.captureLabelVisible);
    EXPECT_TRUE(side.sketchPanelVisible);
    EXPECT_EQ(side.sketchRow, SketchRow::CaptionOnly);
    EXPECT_FALSE(side.rowMode);
    EXPECT_EQ(side.dockPosition, 1);
    EXPECT_TRUE(side.stackedAtTop);
    EXPECT_FALSE(side.plainCaptureLabel);
    EXPECT_TRUE(side.sketchPanelCaptionHeight);

    EXPECT_FALSE(mainLayoutFor({false, false, false, false}).sketchPanelVisible);
    EXPECT_EQ(mainLayoutFor({false, true, false, false}).sketchRow, SketchRow::PictureOnly);
    // In the strip the panel keeps its height whatever it shows.
    EXPECT_FALSE(mainLayoutFor({false, false, true, true}).sketchPanelCaptionHeight);
}

TEST(MainLayout, ToolBarHeightAndCaptureCaption) {
    // 209 and below give the double height of 50; from 210 the height is 25.
    EXPECT_EQ(toolBarHeight(209), 50);
    EXPECT_EQ(toolBarHeight(210), 25);
    EXPECT_EQ(withoutColons("采集到:A:B"), "采集到AB");
}

TEST(MainLayout, BrowserAboveTheStripOrRightOfTheColumn) {
    const QSize screen(1920, 1080);
    // In the strip, the browser fills the space above the strip: x 100, from y 0 down to the
    // strip's top at 800, 700 wide. Beside the column it starts at x 300 and takes the rest of the
    // screen: 1920−300 = 1620 wide and 1080−20 = 1030 high.
    EXPECT_EQ(allImagesGeometry(true, QPoint(100, 800), 700, screen), QRect(100, 0, 700, 800));
    EXPECT_EQ(allImagesGeometry(false, QPoint(0, 20), 300, screen), QRect(300, 20, 1620, 1030));
}

TEST(MainLayout, SketchPanelBesideACell) {
    const QSize panel(160, 144), list(771, 538);
    // Below the cell, left-aligned with it.
    EXPECT_EQ(sketchPanelBesideCell(QRect(10, 20, 150, 130), panel, list), QPoint(12, 152));
    // At the right edge it is pushed left; at the bottom edge it goes above the cell.
    EXPECT_EQ(sketchPanelBesideCell(QRect(700, 400, 70, 130), panel, list),
              QPoint(771 - 160 - 2, 400 - 144 - 2));
}
