/*
 * Checks the zoom window's mouse, keyboard and menu decisions as plain functions of its switches,
 * with no window needed. A left press picks a drawing tool and whether the view pans. A left
 * release either finishes that tool or closes the window. Navigation keys map to a direction and a
 * close flag, and the magnifier and note menu have their own gates.
 */
#include <gtest/gtest.h>

#include "editor/ZoomTools.h"

namespace kadrix::clinical::editor {
namespace {

// The rows give arrows priority over measurement. A magnifier at step 1 still lets an arrow be
// drawn while panning, and a higher step leaves only panning. With the first switch off, nothing
// is drawn or panned.
TEST(ZoomTools, LeftPressGoesToArrowsThenMeasurementThenPanning) {
    struct Case {
        ToolSwitches tools;
        DrawTool draw;
        bool pan;
    } const cases[] = {
        {{true, true, true, false, 1, true}, DrawTool::Arrow, false},  // both ticked: an arrow
        {{true, false, true, false, 1, true}, DrawTool::Measure, false},
        {{true, true, false, true, 1, true}, DrawTool::Arrow, true},   // step 1 still draws
        {{true, true, false, true, 3, true}, DrawTool::None, true},    // magnified: pan only
        {{true, false, true, true, 1, true}, DrawTool::None, true},    // measure needs it off
        {{false, true, true, false, 1, true}, DrawTool::None, false},  // the video page
        {{true, false, false, false, 1, false}, DrawTool::None, false},
    };
    // The streamed switches tell which row failed.
    for (const Case& c : cases) {
        const PressAction action = leftPress(c.tools);
        EXPECT_EQ(action.draw, c.draw) << c.tools.arrows << c.tools.measure << c.tools.magnifier;
        EXPECT_EQ(action.pan, c.pan);
    }
}

// A release ends whatever the press started. With neither a tool nor panning active, the release
// closes the window.
TEST(ZoomTools, LeftReleaseFinishesTheDrawingOrClosesAnUntouchedWindow) {
    ToolSwitches view;  // id 0 or nothing switched on: save disabled
    EXPECT_EQ(leftRelease(view, DrawTool::None), ReleaseAction::Close);
    view.magnifier = true;
    // With the magnifier on, the press was a pan, so the release must not close the window.
    EXPECT_EQ(leftRelease(view, DrawTool::None), ReleaseAction::Nothing);  // a pan ends
    ToolSwitches editing{true, true, true, false, 1, true};
    EXPECT_EQ(leftRelease(editing, DrawTool::Arrow), ReleaseAction::FinishArrow);
    EXPECT_EQ(leftRelease(editing, DrawTool::Measure), ReleaseAction::FinishMeasure);
    EXPECT_EQ(leftRelease(editing, DrawTool::None), ReleaseAction::Nothing);
}

// NavigationOff blocks both keys whatever the third argument, which marks a modal window.
TEST(ZoomTools, NavigationKeysAreIgnoredWhileNavigationIsOff) {
    EXPECT_FALSE(navigationKey(NavigationKey::Previous, NavigationOff, true));
    EXPECT_FALSE(navigationKey(NavigationKey::Next, NavigationOff, true));
    // With navigation on (-1 here), Previous maps to direction 0 and Next to 1.
    const auto up = navigationKey(NavigationKey::Previous, -1, true);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->direction, 0);
    // A modal window closes so that its caller can read the direction.
    EXPECT_TRUE(up->close);
    const auto down = navigationKey(NavigationKey::Next, -1, false);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->direction, 1);
    EXPECT_FALSE(down->close);  // not modal: the code is set, the window stays
}

// A refusal is a message only while cropping, and an empty optional otherwise.
TEST(ZoomTools, MagnifierRefusedWhileCroppingAndNoteMenuOnlyWithMeasurement) {
    EXPECT_EQ(magnifierRefusal(true), QString("正在处理裁剪过程,不能进行放大处理！"));
    EXPECT_FALSE(magnifierRefusal(false));
    // The note menu is offered only when the first flag is set and the second is clear.
    EXPECT_TRUE(offersNoteMenu(true, false));
    EXPECT_FALSE(offersNoteMenu(false, false));
    EXPECT_FALSE(offersNoteMenu(true, true));
}

}  // namespace
}  // namespace kadrix::clinical::editor
