/*
 * Keeps one WorkstationConfig that set() and the registered "Zudi.Settings" service share, so a
 * switch changed through set() shows in the next ReadBool without a restart. set() writes the
 * configuration file first and only then the shared copy.
 */
#include "HostSwitches.h"

#include "kadrix/platform/automation.h"
#include "kadrix/platform/class_registry.h"

namespace kadrix::workstation {
namespace {

class LiveSettingsService : public platform::DispatchObject {
  public:
    explicit LiveSettingsService(std::shared_ptr<const WorkstationConfig> config)
        : DispatchObject("Zudi.Settings"), config_(std::move(config)) {
        // ReadBool takes a section, a key and a default that counts as on only when it is exactly
        // 1, and answers 1 or 0.
        method("ReadBool", 3, [this](Arguments& a) {
            return platform::Variant(
                config_->readBool(a.text(0), a.text(1), a[2].toInt() == 1) ? 1 : 0);
        });
    }

  private:
    std::shared_ptr<const WorkstationConfig> config_;
};

}  // namespace

HostSwitches::HostSwitches(WorkstationConfig config, std::filesystem::path configFile)
    : live_(std::make_shared<WorkstationConfig>(std::move(config))), file_(std::move(configFile)) {
    // The factory holds its own pointer to the shared config, so each service it makes reads the
    // object set() changes.
    std::shared_ptr<const WorkstationConfig> live = live_;
    platform::registerClass("Zudi.Settings",
                            [live] { return std::make_shared<LiveSettingsService>(live); });
}

platform::Status HostSwitches::set(const std::string& section, const std::string& key,
                                   const std::string& value) {
    if (value != "0" && value != "1")
        return platform::Status::failure("a switch is 1 or 0, not " + value);
    auto stored = loadWorkstationConfig(file_);
    if (!stored)
        return stored.status();
    // Switches are keyed "section/key": section View and key Grid are stored at "View/Grid".
    stored->switches[section + "/" + key] = value == "1";
    // A failed save returns before the live copy changes, so a switch that could not be saved is
    // not changed for the running workstation either.
    if (platform::Status saved = saveWorkstationConfig(*stored, file_); !saved)
        return saved;
    live_->switches[section + "/" + key] = value == "1";
    return {};
}

}  // namespace kadrix::workstation
