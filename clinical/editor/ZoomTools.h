// Which tool a mouse press or release on the zoom window's picture serves, the navigation keys,
// and the refusals between tools.
#pragma once

#include <QString>

#include <optional>

namespace kadrix::clinical::editor {

struct ToolSwitches {
    bool imagePage = true;  // a still picture, not a video
    bool arrows = false;
    bool measure = false;
    bool magnifier = false;
    int magnifierStep = 1;
    bool saveEnabled = false;
};

// A left press: arrows take it when the magnifier is off or at step 1, so with arrows and
// measurement both on a drag is always an arrow; measurement takes it only with the magnifier
// off; a ticked magnifier also starts panning.
enum class DrawTool { None, Arrow, Measure };
struct PressAction {
    DrawTool draw = DrawTool::None;
    bool pan = false;
};
PressAction leftPress(const ToolSwitches& tools);

// A left release: it finishes the drawing under way; with nothing switched on yet (save still
// disabled) and the magnifier off it closes the window.
enum class ReleaseAction { Nothing, FinishArrow, FinishMeasure, Close };
ReleaseAction leftRelease(const ToolSwitches& tools, DrawTool drawing);

// Up or Page Up asks for the previous image (0), Down or Page Down for the next (1); ignored
// while navigation is off (-2). Only the modal window closes for it.
enum class NavigationKey { Previous, Next };
struct Navigation {
    int direction;
    bool close;
};
std::optional<Navigation> navigationKey(NavigationKey key, int direction, bool modal);
inline constexpr int NavigationOff = -2;

// The magnifier cannot be ticked while cropping: this alert, and the box unticked again.
inline constexpr const char* MagnifyWhileCroppingText = "正在处理裁剪过程,不能进行放大处理！";
std::optional<QString> magnifierRefusal(bool cropTicked);

// A right press offers the note menu only with measurement on and no note being typed.
bool offersNoteMenu(bool measureTicked, bool noteEditorOpen);

}  // namespace kadrix::clinical::editor
