// The module's settings: a plain value the module holds, loaded from the host's settings store
// and saved to it (SettingsStore.h); the settings dialog shows a copy.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kadrix::clinical {

// The edits' texts are kept as they are: a period or width is read as a number when it is used.
struct ModuleSettings {
    int defaultOpenSckMode = 0;
    std::string openSckProgame;
    bool isShape = false;
    bool showScketchMap = false;
    bool showImageCaption = false;
    bool showDcm = false;
    std::string tempPath;
    std::string defaultDownImagePath;
    bool tifToJpg = false;
    bool autoSave = false;
    bool defaultSave = false;
    bool defaultPrint = false;
    bool autoResfresh = false;
    bool doubleBuff = false;
    std::string timerAutoResfresh = "1";
    std::string showScale = "0.75";
    std::string fixWidth = "150";
    bool useFixWidth = false;
    bool useImgCache = false;
    int cdWriter = -1;  // the chosen entry of the drive list; -1 while none is chosen
    bool onlyShowPrintImage = false;
    bool stayOnBottom = false;
    std::string movFileType = ".Avi";
};

// The movie types the dialog offers, in its order.
const std::vector<std::string>& movieTypeChoices();
// A file is a movie when its upper-cased extension occurs anywhere in the upper-cased setting.
bool isMovieFile(const std::string& path, const std::string& movFileType);
// Which choices the setting ticks, and the setting the ticked choices make (each followed by "|").
std::vector<bool> tickedMovieTypes(const std::string& movFileType);
std::string movieTypesText(const std::vector<bool>& ticked);

// The refresh period as the dialog keeps it: below 3 seconds (or not a number) becomes "3".
std::string raisedRefreshPeriod(const std::string& text);
// The refresh timer's interval for a period entry: 1 second when not a number; nothing (the timer
// stays off) for 0 or less; a day at most.
std::optional<int> refreshIntervalMs(const std::string& period);

}  // namespace kadrix::clinical
