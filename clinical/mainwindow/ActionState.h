// Which of the main window's actions are available, from the user's image rights, the report's
// lock and the examination open; and the idle-time rule of the two export actions.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace kadrix::clinical {

struct ActionInputs {
    int32_t applyNo = 0;
    std::set<std::string> rights;  // DelImages, DelAllImages, ExpImages, ExpAllImages, SetImages
    bool reportEditable = true;
};

struct ActionStates {
    bool aGuideSketch = false;
    bool aClearTmp = false;
    bool aDelImage = false;
    bool aSaveImage = false;
    bool aSketch = false;
    bool aImportCurrent = false;
    bool aImportAll = false;
    bool aSetting = false;
    bool pnlSketchMap = false;
    bool actLeadIn = false;

    bool operator==(const ActionStates&) const = default;
};

// State 5, the only one the window uses.
ActionStates actionStatesFor(const ActionInputs& in);

// Whether the user may export at all.
bool hasExportRight(const std::set<std::string>& rights);

struct ExportIdleInputs {
    bool exportRight = false;
    bool allImagesMode = false;
    bool browserExists = false;
    int browserCount = 0;
    int mainCount = 0;
};

// The two export actions while the window is idle: the list they would work on is not empty and
// the browser has been made once. The user's export right still holds: being idle grants none.
bool exportActionsEnabled(const ExportIdleInputs& in);

}  // namespace kadrix::clinical
