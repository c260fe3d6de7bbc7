// The host's switches (the settings service's ReadBool) as a running workstation changes them:
// the service answers from the switches of this moment, and a change is written to the site's
// configuration so the next start reads it too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "kadrix/platform/status.h"
#include "kadrix/workstation/workstation_config.h"

namespace kadrix::workstation {

class HostSwitches {
  public:
    // Registers the settings service ("Zudi.Settings") over these switches in-process, in place
    // of the one that answers from the configuration as the site was opened.
    HostSwitches(WorkstationConfig config, std::filesystem::path configFile);
    // VALUE 1 turns the switch on, 0 off.
    platform::Status set(const std::string& section, const std::string& key,
                         const std::string& value);

  private:
    std::shared_ptr<WorkstationConfig> live_;
    std::filesystem::path file_;
};

}  // namespace kadrix::workstation
