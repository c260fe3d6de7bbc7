// The script's look into the site's clinic database: one SELECT on a read-only connection, so a
// script can check what the programs wrote and never change it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kadrix/platform/status.h"

namespace kadrix::workstation {

// Every row, each value as SQLite writes it as text (null: no value). Anything but one
// read-only SELECT (or WITH ... SELECT) is refused before it runs.
using QueryRow = std::vector<std::optional<std::string>>;
platform::Result<std::vector<QueryRow>> readOnlyQuery(const std::filesystem::path& database,
                                                      const std::string& statement);

}  // namespace kadrix::workstation
