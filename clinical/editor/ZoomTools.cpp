/*
 * Decides from the tool switches what a left press, a left release, a navigation key and the note
 * menu do in the zoom window. leftPress picks the drawing tool when the button goes down.
 * leftRelease finishes only the tool passed back from it, and only if that tool's box is still
 * ticked.
 */
#include "editor/ZoomTools.h"

namespace kadrix::clinical::editor {

PressAction leftPress(const ToolSwitches& t) {
    PressAction action;
    // Off the image page a press neither pans nor draws.
    if (!t.imagePage)
        return action;
    action.pan = t.magnifier;
    // Arrows win over measurement. With the magnifier on, arrows draw only at step 1, and
    // measurement never draws.
    if (t.arrows && (!t.magnifier || t.magnifierStep == 1))
        action.draw = DrawTool::Arrow;
    else if (t.measure && !t.magnifier)
        action.draw = DrawTool::Measure;
    return action;
}

ReleaseAction leftRelease(const ToolSwitches& t, DrawTool drawing) {
    if (!t.imagePage)
        return ReleaseAction::Nothing;
    // With saving disabled, a release outside the magnifier closes the window, whatever was being
    // drawn.
    if (!t.saveEnabled)
        return t.magnifier ? ReleaseAction::Nothing : ReleaseAction::Close;
    if (drawing == DrawTool::Arrow && t.arrows)
        return ReleaseAction::FinishArrow;
    if (drawing == DrawTool::Measure && t.measure)
        return ReleaseAction::FinishMeasure;
    return ReleaseAction::Nothing;
}

std::optional<Navigation> navigationKey(NavigationKey key, int direction, bool modal) {
    if (direction == NavigationOff)
        return std::nullopt;
    // Previous maps to 0, and Next or any other key maps to 1. Every direction except
    // NavigationOff allows the move.
    return Navigation{key == NavigationKey::Previous ? 0 : 1, modal};
}

std::optional<QString> magnifierRefusal(bool cropTicked) {
    if (!cropTicked)
        return std::nullopt;
    return QString(MagnifyWhileCroppingText);
}

bool offersNoteMenu(bool measureTicked, bool noteEditorOpen) {
    return measureTicked && !noteEditorOpen;
}

}  // namespace kadrix::clinical::editor
