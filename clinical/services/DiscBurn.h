// Binding of the disc-burning library "DiscBurn.DLL", loaded at run time by name so that the
// module runs without it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "discburn/disc_burn_api.h"

namespace kadrix::clinical {

struct BurnDevice {
    std::string name;
    char driveLetter = 0;
    std::vector<uint32_t> values;  // the burn uses the last one
};

// Loads the library and binds its seven entries (and the progress entry when it has one);
// whether it loaded. An entry the library lacks fails with "无法在 DiscBurn.DLL 中定位输入点 "
// (a std::runtime_error) when called.
bool BindDiscBurn();
// The same with a library of another file name (tests bind partial libraries).
bool BindDiscBurn(const std::string& fileName);
// The file BindDiscBurn() loads, "DiscBurn.DLL" unless a test names another (an empty name puts
// it back).
void setDiscBurnLibraryName(const std::string& fileName);
// Releases the library; false when nothing was loaded.
bool UnbindDiscBurn();
bool DiscBurnBound();

void InitDiscBurn();
void UninitDiscBurn();
// The drives the library reports (GetBusDeviceInfo).
std::vector<BurnDevice> GetBusDevices();
// Non-zero when the drive answered; `info` then tells its medium.
int32_t GetDiscInfo(int32_t deviceIndex, int32_t discType, KxDiscInfo& info);
// 0 when the library took the job.
int32_t Prepare(const KxBurnParameters& parameters);
// 0 when the burn succeeded.
uint8_t Burn();
int32_t GetAPIVersion();
// Whether the library reports the progress of a burn; SetBurnProgress does nothing otherwise.
bool DiscBurnOffersProgress();
// Called during later burns; an empty function stops the reports.
void SetBurnProgress(std::function<void(int32_t percent, const std::string& phase)> progress);
// How a drive is listed in the settings dialog: "E:\ (name)".
std::string driveEntry(const BurnDevice& device);

}  // namespace kadrix::clinical
