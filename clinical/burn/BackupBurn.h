// Burning the backup folder: which chosen drive holds a usable blank disc, the parameter block,
// and the burn with its three alerts. Display-free: the bound library comes in as
// `BurnerEntries`, the alerts and the progress as functions, so tests drive it with fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "discburn/disc_burn_api.h"
#include "services/DiscBurn.h"

namespace kadrix::clinical {

inline constexpr const char* NoBurnDriveText = "刻录光驱不存在或有故障";
inline constexpr const char* BurnFailedText = "刻录失败，可能是刻录盘故障或者没有需要刻录的文件";
inline constexpr const char* BurnDriveFaultText = "刻录失败，刻录光驱故障";

// The entries of the disc-burning library the burn calls. Each may throw: an entry the
// library lacks fails when called.
class BurnerEntries {
  public:
    virtual ~BurnerEntries() = default;
    // Non-zero on success.
    virtual int32_t GetDiscInfo(int32_t deviceIndex, int32_t discType, KxDiscInfo& info) = 0;
    // 0 on success.
    virtual int32_t Prepare(const KxBurnParameters& parameters) = 0;
    // 0 on success.
    virtual uint8_t Burn() = 0;
    // Whether the library reports the progress of a burn.
    virtual bool offersProgress() const = 0;
    // Percent and phase during the following burns; an empty function stops the reports.
    virtual void setProgress(std::function<void(int32_t percent, const std::string& phase)>) = 0;
};

// The entries of the library BindDiscBurn bound.
BurnerEntries& boundBurnerEntries();

class BackupBurn {
  public:
    using Alert = std::function<void(const std::string& text)>;
    using Progress = std::function<void(int32_t percent)>;

    // The disc type asked for; nothing changes it (the dialog's DVD and CD choices neither).
    static constexpr int32_t RequestedDiscType = 0;

    BackupBurn(BurnerEntries& entries, std::vector<BurnDevice> devices, Alert alert);

    const std::vector<BurnDevice>& devices() const { return devices_; }
    // A drive selected in the settings dialog is chosen; choices are never taken back, so every
    // drive selected once stays chosen.
    void chooseDrive(int index);
    bool driveChosen(int index) const;

    // The first chosen drive holding a blank disc of the requested type that the library can
    // burn, with a value list; -1 when there is none.
    int FindBurnDrive();

    // Burns `backupFolder` (ending with "/"): true only after the burn succeeded. `progress`
    // runs during the burn when the library reports progress.
    bool BurnBackupFolder(const std::string& backupFolder, const Progress& progress = {});

  private:
    BurnerEntries& entries_;
    std::vector<BurnDevice> devices_;
    std::vector<int32_t> chosen_;
    Alert alert_;
    // Cleared before every Prepare; the block can only say where they are.
    int32_t burnValues_[8] = {};
};

// The text of the progress window: "正在刻录 45%".
std::string burnProgressText(int32_t percent);

}  // namespace kadrix::clinical
