// The library's state and work: the drives of the last listing, the job Prepare checked, and
// the burn itself, done by xorriso (write one session, then compare it with the source).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discburn/disc_burn_api.h"

namespace kadrix::discburn {

inline constexpr const char* ImageDriveName = "ISO image";
inline constexpr const char* XorrisoProgram = "xorriso";

struct Drive {
    std::string name;
    std::string address;  // the device file; for the image drive, the image folder
    bool image = false;
};

struct DiscState {
    uint32_t type = KX_DISC_UNKNOWN;
    bool blank = false;
    bool appendable = false;
    uint64_t freeBytes = 0;
    std::string name;
    // Burns go to blank media only: a burn is one disc, compared whole with its source.
    bool usable() const { return type == KX_DISC_WRITABLE && blank; }
};

struct SourceContent {
    uint64_t files = 0;
    uint64_t folders = 0;
    uint64_t bytes = 0;
    // The room the files take on a disc: each file rounded up to 2048-byte blocks, plus the
    // directory records of both name trees and the system area.
    uint64_t estimatedImageBytes() const;
};
// Counts the regular files and folders below `folder`, symbolic links not followed.
std::optional<SourceContent> scanSource(const std::filesystem::path& folder);

// percent 0..100 of the whole burn, phase text.
using ProgressFunction = std::function<void(int percent, const char* phase)>;

class DiscBurner {
  public:
    // Lists the optical drives anew (at most 21, lettered 'E' to 'Y'), then the image drive.
    const std::vector<Drive>& listDrives();
    const std::vector<Drive>& drives() const { return drives_; }
    void fillDeviceList(KxBurnDeviceList& list) const;

    // Nothing when the drive does not answer, or is not in the listing.
    std::optional<DiscState> discState(int32_t index);

    int32_t prepare(const KxBurnParameters& parameters);
    uint8_t burn(const ProgressFunction& progress);

  private:
    struct Job {
        std::filesystem::path source;
        // The drive itself: a listing between Prepare and Burn may renumber the drives.
        Drive drive;
        uint32_t speed = 0;
    };
    std::optional<DiscState> stateOf(const Drive& drive);
    uint8_t burnImage(const Job& job, const SourceContent& content,
                      const ProgressFunction& progress);
    uint8_t burnDrive(const Job& job, const SourceContent& content,
                      const ProgressFunction& progress);
    bool writeSession(std::vector<std::string> arguments, const ProgressFunction& progress,
                      bool& started);
    bool verify(const std::string& device, const std::filesystem::path& source,
                const ProgressFunction& progress);

    std::vector<Drive> drives_;
    bool listed_ = false;
    std::optional<Job> job_;
    std::chrono::steady_clock::duration writeTime_{};
};

}  // namespace kadrix::discburn
