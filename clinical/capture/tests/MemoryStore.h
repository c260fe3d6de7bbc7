// The host's settings store kept in memory, for the capture folders' tests.
#pragma once

#include <map>
#include <string>

#include "config/SettingsStore.h"

namespace kadrix::clinical::testing {

class MemoryStore : public SettingsAccess {
  public:
    std::string read(const std::string& section, const std::string& key) override {
        return values[section + "|" + key];
    }
    void write(const std::string& section, const std::string& key,
               const std::string& value) override {
        values[section + "|" + key] = value;
    }
    std::map<std::string, std::string> values;
};

}  // namespace kadrix::clinical::testing
