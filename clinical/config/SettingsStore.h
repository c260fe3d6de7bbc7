// How the module's settings are loaded from and saved to the host's settings store: the default
// section rule, the key order, the conversions and what a load changes besides the values.
#pragma once

#include <functional>
#include <string>

#include "config/ModuleSettings.h"

namespace kadrix::clinical {

class CommonService;

// The host's settings store as the module reaches it (the common service's IniInfo).
class SettingsAccess {
  public:
    virtual ~SettingsAccess() = default;
    virtual std::string read(const std::string& section, const std::string& key) = 0;
    virtual void write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;
};

// What a load changes besides the values, in the order it happens.
struct SettingsLoadEffects {
    std::function<void(const std::string& program)> programPath;
    std::function<void(bool enabled, int intervalMs)> refreshTimer;
    // The drive list's selection moves only for an index below the number of drives.
    int driveCount = 0;
    std::function<void(int index)> selectDrive;
    std::function<void()> driveChanged;
    std::function<void(bool visible)> allImagesMenu;
    std::function<void(const std::string& movFileType)> movieTypes;
};

struct DefaultFolders {
    std::string tempPath;
    std::string downImagePath;
};
// The default temp and download folders: "POOL" and "DownImage" in the user's data folder,
// each created when missing; the home folder when that fails.
DefaultFolders prepareDefaultFolders();

// The store through the common service's IniInfo.
class CommonSettingsAccess : public SettingsAccess {
  public:
    explicit CommonSettingsAccess(const CommonService& common) : common_(common) {}
    std::string read(const std::string& section, const std::string& key) override;
    void write(const std::string& section, const std::string& key,
               const std::string& value) override;

  private:
    const CommonService& common_;
};

class SettingsStore {
  public:
    SettingsStore(SettingsAccess& access, std::string sysCode)
        : access_(access), sysCode_(std::move(sysCode)) {}

    // "Images\<system code>": where settings are written.
    std::string moduleSection() const { return "Images\\" + sysCode_; }
    // The section a load reads: the module section once it holds UseFixWidth, else the shared
    // default.
    std::string loadSection();

    // Loads into `values` key by key. A failure stops the load: it returns the failure's text, the
    // keys after it keep their values and the later effects don't happen.
    std::string load(ModuleSettings& values, const DefaultFolders& defaults,
                     const SettingsLoadEffects& effects);
    // Saves in the store's order; a failure propagates and the keys after it are not written.
    void save(const ModuleSettings& values);

  private:
    SettingsAccess& access_;
    std::string sysCode_;
};

}  // namespace kadrix::clinical
