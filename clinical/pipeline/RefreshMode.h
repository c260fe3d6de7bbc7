// Which lists a refresh of the image lists reloads, by who asks for it.
#pragma once

namespace kadrix::clinical {

enum class RefreshMode {
    AllLists = 0,  // the main list and the all-images list
    MainList = 1,  // the main list only
};

enum class RefreshCause {
    Showing,
    OpeningExamination,
    SettingsClosed,
    RefreshTimer,
    Action,  // refresh, save, delete, import, the capture target label, the all-images toggle
    AutomaticSave,
    BrowserLeftWithoutStoring,
    BrowserStored,
    ZoomWindow,  // a video snapshot or a saved edit
};

// Only opening an examination, leaving the all-images browser without storing and an automatic
// save refresh the main list alone.
RefreshMode refreshModeFor(RefreshCause cause);

// Whether a refresh scans the temp root for new captures: always, except a main-list refresh
// while the main list shows only printed images.
bool scansTempRoot(RefreshMode mode, bool onlyShowPrintImage);

}  // namespace kadrix::clinical
