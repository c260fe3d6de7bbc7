/*
 * Derives which of the main window's actions are enabled from the user's right names, the
 * examination number and the report lock. It also decides when the two export actions are on at
 * idle time.
 */
#include "mainwindow/ActionState.h"

namespace kadrix::clinical {

namespace {
bool holds(const std::set<std::string>& rights, const char* right) {
    return rights.count(right) != 0;
}
}  // namespace

bool hasExportRight(const std::set<std::string>& rights) {
    return holds(rights, "ExpImages") || holds(rights, "ExpAllImages");
}

ActionStates actionStatesFor(const ActionInputs& in) {
    ActionStates s;
    s.aGuideSketch = in.applyNo != 0;
    // These four start enabled, and the delete and save actions are then narrowed by rights and by
    // the report lock.
    s.aClearTmp = s.aDelImage = s.aSaveImage = s.aSketch = true;
    s.aImportCurrent = s.aImportAll = hasExportRight(in.rights);
    s.aSetting = holds(in.rights, "SetImages");
    if (!holds(in.rights, "DelImages") && !holds(in.rights, "DelAllImages"))
        s.aDelImage = false;
    // A locked report disables deleting and saving even for a user holding the delete rights.
    s.aDelImage = s.aDelImage && in.reportEditable;
    s.aSaveImage = s.aSaveImage && in.reportEditable;
    s.pnlSketchMap = s.actLeadIn = in.reportEditable;
    return s;
}

bool exportActionsEnabled(const ExportIdleInputs& in) {
    if (!in.exportRight || !in.browserExists)
        return false;
    // The count checked follows the mode: the browser's in all-images mode, the main list's
    // otherwise.
    return in.allImagesMode ? in.browserCount > 0 : in.mainCount > 0;
}

}  // namespace kadrix::clinical
