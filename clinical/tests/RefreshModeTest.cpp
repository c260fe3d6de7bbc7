/*
 * Checks how far a refresh reaches for each cause and when it scans the temp root. Opening an
 * examination, an automatic save and leaving the browser without storing refresh only the main
 * list. The other causes in the table refresh all lists. Whether the root is scanned depends on
 * that mode and on a flag.
 */
#include <gtest/gtest.h>

#include "pipeline/RefreshMode.h"

using namespace kadrix::clinical;

TEST(RefreshMode, ByCause) {
    struct Case {
        RefreshCause cause;
        RefreshMode mode;
    } cases[] = {
        {RefreshCause::OpeningExamination, RefreshMode::MainList},
        {RefreshCause::AutomaticSave, RefreshMode::MainList},
        {RefreshCause::BrowserLeftWithoutStoring, RefreshMode::MainList},
        {RefreshCause::RefreshTimer, RefreshMode::AllLists},
        {RefreshCause::Showing, RefreshMode::AllLists},
        {RefreshCause::SettingsClosed, RefreshMode::AllLists},
        {RefreshCause::Action, RefreshMode::AllLists},
        {RefreshCause::BrowserStored, RefreshMode::AllLists},
        {RefreshCause::ZoomWindow, RefreshMode::AllLists},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refreshModeFor(c.cause), c.mode) << static_cast<int>(c.cause);
}

TEST(RefreshMode, TheTimersRefreshScansTheTempRootWhenOnlyPrintedImagesAreShown) {
    EXPECT_TRUE(scansTempRoot(refreshModeFor(RefreshCause::RefreshTimer), true));
    EXPECT_FALSE(scansTempRoot(RefreshMode::MainList, true));
    // With the flag true only the all-lists mode scans the root. With it false even a main-list
    // refresh scans it.
    EXPECT_TRUE(scansTempRoot(RefreshMode::MainList, false));
}
