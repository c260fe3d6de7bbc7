// The three burn menu entries as steps over the backup folder: what runs, in which order.
#pragma once

#include <functional>

namespace kadrix::clinical {

enum class BurnMenu {
    AddAndBurn,   // "添加文件并刻录"
    AddToList,    // "将文件添加进刻录列表"
    BurnWaiting,  // "刻录所有待刻录的文件"
};

struct BurnSteps {
    std::function<void()> clearBackup;
    std::function<bool()> copySelectedToBackup;  // true when something was copied
    std::function<bool()> burnBackupFolder;      // true after a burn that succeeded
    std::function<void()> beep;
};

// Runs the menu entry's steps; empty steps are skipped.
void runBurnMenu(BurnMenu menu, const BurnSteps& steps);

}  // namespace kadrix::clinical
