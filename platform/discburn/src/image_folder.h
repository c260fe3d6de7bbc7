// Where the pseudo-drive "ISO image" puts its discs, and how one disc file gets there: written
// under a temporary name, then given its date-and-time name without ever replacing a file.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "kadrix/platform/status.h"

namespace kadrix::discburn {

inline constexpr const char* ImageFolderVariable = "KADRIX_DISC_FOLDER";
inline constexpr const char* ImageFolderKey = "HKEY_LOCAL_MACHINE\\Software\\Kadrix\\DiscBurn";
inline constexpr const char* ImageFolderValue = "ImageFolder";

// KADRIX_DISC_FOLDER when set and not empty, else the registry value ImageFolder of
// HKEY_LOCAL_MACHINE\Software\Kadrix\DiscBurn when not empty, else "discs" in the user's
// data folder ($XDG_DATA_HOME/kadrix, else ~/.local/share/kadrix). Read on every use.
std::filesystem::path imageFolder();

// "20261212-143005": the local date and time of the burn.
std::string imageFileStem(const std::tm& local);

// Free bytes for an unprivileged writer in the folder's file system; 0 when it cannot be told.
uint64_t freeBytesIn(const std::filesystem::path& folder);

// Renames `written` to stem + ".iso" in `folder`, or stem + "-2.iso", "-3.iso", ... when that
// name is taken: an existing disc file is never replaced. Returns the name given.
platform::Result<std::filesystem::path> placeImage(const std::filesystem::path& written,
                                                   const std::filesystem::path& folder,
                                                   const std::string& stem);

}  // namespace kadrix::discburn
