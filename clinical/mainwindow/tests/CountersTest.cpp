/*
 * Checks how the print and save counters follow box messages, and the status texts built from them
 * for both layouts and the browser.
 */
#include <gtest/gtest.h>

#include "mainwindow/Counters.h"

using namespace kadrix::clinical;

TEST(Counters, BoxMessagesCountUpAndDownAndBelowZero) {
    ListCounters c;
    // The first argument is the new tick (1 up, 0 down) and the second the box (0 print, 1 save).
    // So print goes +1, −1, −1 and ends at −1, and save ends at 1.
    EXPECT_TRUE(c.update(1, 0));
    EXPECT_TRUE(c.update(1, 1));
    EXPECT_TRUE(c.update(0, 0));
    // Unticked by the user, then again by code: counted twice.
    EXPECT_TRUE(c.update(0, 0));
    EXPECT_EQ(c.print, -1);
    EXPECT_EQ(c.save, 1);
    EXPECT_FALSE(c.update(1, 2));  // no such box
    // While recounting, a message is refused and the counts stay as they were.
    c.recounting = true;
    EXPECT_FALSE(c.update(1, 0));
    EXPECT_EQ(c.print, -1);
    EXPECT_EQ(mainStatusText("张三", false, c.print, c.save), "张三 打印:-1 保存:1");
}

TEST(Counters, StatusTextsOfBothLayoutsAndTheBrowser) {
    EXPECT_EQ(mainStatusText("张三", false, 3, 4), "张三 打印:3 保存:4");
    EXPECT_EQ(mainStatusText("张三", true, 3, 4), "张三\r\n3\r\n/\r\n4");
    EXPECT_EQ(mainStatusText("", false, 0, 0), " 打印:0 保存:0");
    EXPECT_EQ(browserStatusText(2, -1), "打印:2 保存:-1");
}
