/*
 * Keeps each failed file with its size and modification time, so a failure counts only while the
 * file stays unchanged.
 */
#include "pipeline/FailedConversions.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

FailedConversions::Version FailedConversions::versionOf(const std::string& file) {
    std::error_code ec;
    Version version;
    version.size = fs::file_size(file, ec);
    // An unreadable size becomes the largest value. last_write_time gives its minimum on error, so
    // a missing file still has a version that can be compared.
    if (ec)
        version.size = static_cast<std::uintmax_t>(-1);
    version.modified = fs::last_write_time(file, ec);
    return version;
}

bool FailedConversions::failedBefore(const std::string& file) const {
    const auto found = failed_.find(file);
    // Any change in size or time gives false, so the file is tried again.
    return found != failed_.end() && found->second == versionOf(file);
}

void FailedConversions::remember(const std::string& file) {
    failed_.insert_or_assign(file, versionOf(file));
}

}  // namespace kadrix::clinical
