#include "burn/BackupBurn.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace kadrix::clinical {
namespace {

class BoundBurner : public BurnerEntries {
  public:
    int32_t GetDiscInfo(int32_t deviceIndex, int32_t discType, KxDiscInfo& info) override {
        return clinical::GetDiscInfo(deviceIndex, discType, info);
    }
    int32_t Prepare(const KxBurnParameters& parameters) override {
        return clinical::Prepare(parameters);
    }
    uint8_t Burn() override { return clinical::Burn(); }
    bool offersProgress() const override { return DiscBurnOffersProgress(); }
    void setProgress(std::function<void(int32_t, const std::string&)> progress) override {
        SetBurnProgress(std::move(progress));
    }
};

}  // namespace

BurnerEntries& boundBurnerEntries() {
    static BoundBurner entries;
    return entries;
}

BackupBurn::BackupBurn(BurnerEntries& entries, std::vector<BurnDevice> devices, Alert alert)
    : entries_(entries),
      devices_(std::move(devices)),
      chosen_(devices_.size(), 0),
      alert_(std::move(alert)) {}

void BackupBurn::chooseDrive(int index) {
    if (index >= 0 && static_cast<size_t>(index) < chosen_.size())
        chosen_[static_cast<size_t>(index)] = -1;
}

bool BackupBurn::driveChosen(int index) const {
    return index >= 0 && static_cast<size_t>(index) < chosen_.size() &&
           chosen_[static_cast<size_t>(index)] != 0;
}

int BackupBurn::FindBurnDrive() {
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (!chosen_[i])
            continue;
        KxDiscInfo info{};
        if (entries_.GetDiscInfo(static_cast<int32_t>(i), RequestedDiscType, info) == 0)
            continue;
        // A blank disc stands for the empty volume label: a disc with data on it is never
        // written over.
        if (info.blank == 0)
            continue;
        if (static_cast<int32_t>(info.discType) == RequestedDiscType &&
            !devices_[i].values.empty() && info.usable != 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool BackupBurn::BurnBackupFolder(const std::string& backupFolder, const Progress& progress) {
    // An entry the library lacks fails with its own message; the alerts stay outside the
    // guarded calls, so a failing alert is never taken for a failing library.
    int drive = -1;
    try {
        drive = FindBurnDrive();
    } catch (const std::exception& failure) {
        alert_(failure.what());
        return false;
    }
    if (drive < 0) {
        alert_(NoBurnDriveText);
        return false;
    }
    KxBurnParameters block{};
    // The folder must fit its field whole: a cut path would name another folder.
    if (backupFolder.size() >= sizeof block.sourceFolder) {
        alert_(BurnFailedText);
        return false;
    }
    block.size = sizeof block;
    std::memcpy(block.sourceFolder, backupFolder.data(), backupFolder.size());
    block.value = devices_[static_cast<size_t>(drive)].values.back();
    block.deviceIndex = drive;
    block.discType = 0;
    std::fill(std::begin(burnValues_), std::end(burnValues_), 0);
    // The field is 32 bits wide and cannot hold their address here; the library reads none.
    block.reserved = 0;
    try {
        if (entries_.Prepare(block) != 0)
            return false;
    } catch (const std::exception& failure) {
        alert_(failure.what());
        return false;
    }

    const bool reporting = progress && entries_.offersProgress();
    uint8_t result = 0;
    bool raised = false;
    try {
        if (reporting)
            entries_.setProgress(
                [&progress](int32_t percent, const std::string&) { progress(percent); });
        result = entries_.Burn();
    } catch (...) {
        raised = true;
    }
    if (reporting) {
        try {
            entries_.setProgress({});
        } catch (...) {
            // The burn is over either way.
        }
    }
    if (raised) {
        alert_(BurnDriveFaultText);
        return false;
    }
    if (result != 0) {
        alert_(BurnFailedText);
        return false;
    }
    return true;
}

std::string burnProgressText(int32_t percent) {
    return "正在刻录 " + std::to_string(std::clamp(percent, 0, 100)) + "%";
}

}  // namespace kadrix::clinical
