/*
 * Table-driven checks of which main-window actions are enabled for a given set of inputs, and of
 * when the export actions are enabled at idle time. Each case sets the inputs, the expected result
 * and a label that is printed when it fails.
 */
#include <gtest/gtest.h>

#include "mainwindow/ActionState.h"

using namespace kadrix::clinical;

TEST(ActionState, RightsLockAndExaminationDecideEachAction) {
    struct Case {
        const char* what;
        ActionInputs in;
        ActionStates out;
    };
    // All three right names granted at once. The last case shows that "DelAllImages" and
    // "ExpImages" enable the delete and import actions but not aSetting.
    const std::set<std::string> all = {"DelImages", "ExpAllImages", "SetImages"};
    // aGuideSketch, aClearTmp, aDelImage, aSaveImage, aSketch, aImportCurrent, aImportAll,
    // aSetting, pnlSketchMap, actLeadIn
    const Case cases[] = {
        {"no rights, open",
         {7, {}, true},
         {true, true, false, true, true, false, false, false, true, true}},
        {"every right, open",
         {7, all, true},
         {true, true, true, true, true, true, true, true, true, true}},
        {"no examination",
         {0, all, true},
         {false, true, true, true, true, true, true, true, true, true}},
        {"locked report",
         {7, all, false},
         {true, true, false, false, true, true, true, true, false, false}},
        {"delete-all and export right only",
         {7, {"DelAllImages", "ExpImages"}, true},
         {true, true, true, true, true, true, true, false, true, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(actionStatesFor(c.in), c.out) << c.what;
}

TEST(ActionState, ExportNeedsTheBrowserMadeAndEntriesInTheWorkingList) {
    struct Case {
        ExportIdleInputs in;
        bool enabled;
    };
    // The fields are, in the order streamed below, the export right, the all-images mode, whether
    // the browser exists, the browser's count and the main list's count. For example,
    // {true,false,true,0,3} has the right and a browser, is not in the all-images mode and has 3
    // main entries, so export is enabled.
    const Case cases[] = {
        {{true, false, false, 0, 3}, false},  // browser never made
        {{true, false, true, 0, 3}, true},    // main list has entries
        {{true, false, true, 5, 0}, false},   // main list empty
        {{true, true, true, 5, 0}, true},     // browser's list counts in the all-images mode
        {{true, true, true, 0, 5}, false},
        {{false, false, true, 5, 5}, false},  // idle time grants no export right
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportActionsEnabled(c.in), c.enabled)
            << c.in.exportRight << c.in.allImagesMode << c.in.browserExists << c.in.browserCount
            << c.in.mainCount;
}
