// The image manager's settings as the host's store holds them: the keys of its own section
// ("Images\" + system code) with the values the module takes when a key is absent. The host
// uses them to give a new site a configured section and to change one setting the way the
// settings dialog's OK does (every key written, in the dialog's order).
#pragma once

#include <string>
#include <vector>

#include "kadrix/platform/status.h"
#include "kadrix/workstation/clinic_database.h"

namespace kadrix::workstation {

struct ModuleSettingKey {
    std::string key;
    std::string defaultValue;
};

// In the order the dialog's OK writes them.
std::vector<ModuleSettingKey> moduleSettingKeys();
std::string moduleSettingsSection(const std::string& sysCode);

// Writes every key that the section does not hold yet with its default.
platform::Status seedModuleSettings(ClinicDatabase& database, const std::string& sysCode);
// Writes every key with its current value (its default when absent), `key` with `value`, in
// one transaction. An unknown key changes nothing.
platform::Status changeModuleSetting(ClinicDatabase& database, const std::string& sysCode,
                                     const std::string& key, const std::string& value);

}  // namespace kadrix::workstation
