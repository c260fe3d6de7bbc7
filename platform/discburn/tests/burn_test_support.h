// Helpers of the burner tests: scratch folders, folder contents as a map, environment
// overrides, fake xorriso programs put first on PATH, and reading an image back with xorriso.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kadrix::discburn::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Sets (or with nullopt unsets) a variable, and puts the old value back.
class EnvironmentOverride {
  public:
    EnvironmentOverride(std::string name, std::optional<std::string> value);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

void writeFile(const std::filesystem::path& file, const std::string& bytes);
std::string readFile(const std::filesystem::path& file);
// Bytes that look like nothing in particular, the same for the same seed.
std::string noise(size_t size, uint32_t seed);

// Every file and folder below `folder`: relative UTF-8 path -> contents ("/" for a folder).
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder);

// The real xorriso as found on PATH when the tests start; empty when it is not installed.
std::string realXorriso();

// Writes an executable shell script named "xorriso" into `folder`.
void writeFakeXorriso(const std::filesystem::path& folder, const std::string& body);

// Extracts the whole image with xorriso into `target`; whether it worked.
bool extractImage(const std::filesystem::path& image, const std::filesystem::path& target);

// The files of the folder, by name.
std::vector<std::string> fileNames(const std::filesystem::path& folder);

}  // namespace kadrix::discburn::testing
