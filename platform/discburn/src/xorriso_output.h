// Reading what xorriso prints: the drive listing, the state of a medium, the progress of a
// write and the verdict of a comparison. Pure text functions, so they are tested on captured
// output without a drive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrix::discburn {

struct OpticalDrive {
    std::string address;  // "/dev/sr0"
    std::string name;     // vendor and product, "HL-DT-ST DVDRAM GH24NSD1"
};

// The drives of `xorriso -devices`, in listing order.
std::vector<OpticalDrive> parseDeviceListing(std::string_view output);

struct MediumState {
    bool present = false;
    bool blank = false;
    bool appendable = false;
    bool closed = false;
    std::string name;  // "DVD+RW", "stdio file"
    uint64_t freeBytes = 0;
};

// The "Media current", "Media status" and "Media blocks"/"Media summary" lines that xorriso
// prints on acquiring a drive.
MediumState parseMediumState(std::string_view output);

// The share done of a "Writing:" progress line, 0..100.
std::optional<double> parseWritePercent(std::string_view line);

// Whether a -compare_r run found every file alike. Only the explicit "match" line counts:
// output cut short is a failed comparison.
bool comparisonMatched(std::string_view output);

}  // namespace kadrix::discburn
