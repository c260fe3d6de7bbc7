// Files whose picture could not be made (a DICOM file the converter refuses, a TIF that does not
// load). The lists are refreshed again and again, by the timer as well; a file that failed is
// told once and not tried again until it changes, so a bad file never brings up the same message
// at every refresh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace kadrix::clinical {

class FailedConversions {
  public:
    // The file failed before and has not changed since (same size, same modification time).
    bool failedBefore(const std::string& file) const;
    void remember(const std::string& file);

  private:
    struct Version {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        bool operator==(const Version&) const = default;
    };
    static Version versionOf(const std::string& file);

    std::map<std::string, Version> failed_;
};

}  // namespace kadrix::clinical
