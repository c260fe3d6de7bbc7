/*
 * Turns the text xorriso prints into values: the drive list from -devices, a medium's state from
 * -outdev, the percent in write progress lines, and whether a comparison matched. Each parser
 * reads line by line, breaking on "\r" or "\n", and matches fixed labels and regular expressions.
 * Unknown lines are passed over, and a missing field keeps its default.
 */
#include "xorriso_output.h"

#include <charconv>
#include <regex>

namespace kadrix::discburn {
namespace {

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        // Both "\r" and "\n" end a line, so "\r\n" leaves an empty line between them, which no
        // pattern matches.
        const size_t end = text.find_first_of("\r\n");
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::string trimmed(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// The text after "Label:" (labels are padded to the colon with blanks).
std::optional<std::string_view> valueOf(std::string_view line, std::string_view label) {
    if (line.substr(0, label.size()) != label)
        return std::nullopt;
    std::string_view rest = line.substr(label.size());
    const size_t b = rest.find_first_not_of(' ');
    // Only blanks may stand between the label and its colon, so a longer label that starts the
    // same way does not match.
    if (b == std::string_view::npos || rest[b] != ':')
        return std::nullopt;
    return rest.substr(b + 1);
}

// Independent of the host's locale, which may use a decimal comma.
double toDouble(const std::string& text) {
    double value = 0;
    // from_chars leaves value at 0 when the text does not start with a number.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

uint64_t parseSize(std::string_view text) {
    // "78.5g", "246k", "0": xorriso's short sizes.
    static const std::regex size(R"(^\s*([0-9]+(?:\.[0-9]+)?)([kmgt]?)\s*$)");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(text.begin(), text.end(), m, size))
        return 0;
    // Example: "78.5g" gives 78.5 × 1024³ = 84288733184 bytes; text that does not match gives 0.
    const double value = toDouble(m[1].str());
    const std::string unit = m[2].str();
    const double factor = unit == "k"   ? 1024.0
                          : unit == "m" ? 1024.0 * 1024
                          : unit == "g" ? 1024.0 * 1024 * 1024
                          : unit == "t" ? 1024.0 * 1024 * 1024 * 1024
                                        : 1.0;
    return static_cast<uint64_t>(value * factor);
}

}  // namespace

std::vector<OpticalDrive> parseDeviceListing(std::string_view output) {
    // 0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'
    static const std::regex drive(
        R"(^\s*[0-9]+\s+-dev\s+'([^']+)'\s+\S+\s*:\s*'([^']*)'\s*'([^']*)'.*$)");
    std::vector<OpticalDrive> drives;
    for (std::string_view line : lines(output)) {
        std::match_results<std::string_view::const_iterator> m;
        if (!std::regex_match(line.begin(), line.end(), m, drive))
            continue;
        const std::string vendor = trimmed(m[2].str()), product = trimmed(m[3].str());
        // Vendor and product are joined with a blank, or either one is used alone when the other
        // is empty; with both empty the device address is the name.
        std::string name = vendor.empty()    ? product
                           : product.empty() ? vendor
                                             : vendor + " " + product;
        if (name.empty())
            name = m[1].str();
        drives.push_back({m[1].str(), name});
    }
    return drives;
}

MediumState parseMediumState(std::string_view output) {
    MediumState state;
    std::optional<uint64_t> writableBlocks;
    for (std::string_view line : lines(output)) {
        if (auto v = valueOf(line, "Media current")) {
            const std::string name = trimmed(*v);
            // A value starting with "is not present" or "is not recognizable" means no medium.
            state.present = !name.empty() && name.rfind("is not present", 0) != 0 &&
                            name.rfind("is not recognizable", 0) != 0;
            state.name = state.present ? name : std::string();
            // "stdio file, overwriteable": the kind, without the remark.
            if (const size_t comma = state.name.find(','); comma != std::string::npos)
                state.name.resize(comma);
        } else if (auto v = valueOf(line, "Media status")) {
            const std::string_view s = *v;
            state.blank = s.find("is blank") != std::string_view::npos;
            state.appendable = s.find("is appendable") != std::string_view::npos;
            state.closed = s.find("is closed") != std::string_view::npos;
            // An absent status here overrides an earlier "Media current" line that looked present.
            if (s.find("is not present") != std::string_view::npos)
                state.present = false;
        } else if (auto v = valueOf(line, "Media blocks")) {
            // "0 readable , 2295104 writable , 2295104 overall"
            static const std::regex blocks(R"(([0-9]+)\s+writable)");
            std::match_results<std::string_view::const_iterator> m;
            if (std::regex_search(v->begin(), v->end(), m, blocks))
                writableBlocks = static_cast<uint64_t>(toDouble(m[1].str()));
        } else if (auto v = valueOf(line, "Media summary")) {
            // "1 session, 1496 data blocks, 2992k data, 78.5g free"
            const std::string_view s = *v;
            const size_t free = s.rfind(" free");
            // The last comma before " free" starts the size, so "…, 78.5g free" yields " 78.5g",
            // whose leading blank the size pattern allows.
            const size_t comma = s.rfind(',', free);
            if (free != std::string_view::npos && comma != std::string_view::npos)
                state.freeBytes = parseSize(s.substr(comma + 1, free - comma - 1));
        }
    }
    // Writable blocks win over the summary's rounded size: 2295104 blocks make 4700372992 bytes.
    if (writableBlocks)
        state.freeBytes = *writableBlocks * 2048;
    // With no medium, blank, appendable and free room are cleared, whatever earlier lines said.
    if (!state.present) {
        state.blank = state.appendable = false;
        state.freeBytes = 0;
    }
    return state;
}

std::optional<double> parseWritePercent(std::string_view line) {
    // xorriso : UPDATE : Writing:      47776s   48.8%   fifo 100%  buf  50%  115.3xD
    const size_t writing = line.find("Writing:");
    if (writing == std::string_view::npos)
        return std::nullopt;
    // The first number with a percent sign after "Writing:" is taken, so the write percent is
    // found before the fifo and buffer figures.
    static const std::regex percent(R"(([0-9]+(?:\.[0-9]+)?)%)");
    std::match_results<std::string_view::const_iterator> m;
    const std::string_view rest = line.substr(writing);
    if (!std::regex_search(rest.begin(), rest.end(), m, percent))
        return std::nullopt;
    const double p = toDouble(m[1].str());
    return p < 0 ? 0.0 : p > 100 ? 100.0 : p;
}

bool comparisonMatched(std::string_view output) {
    // The match message must be present and "Differences detected" absent; either one alone is not
    // enough.
    return output.find("Both file objects match as far as expectable.") != std::string_view::npos &&
           output.find("Differences detected") == std::string_view::npos;
}

}  // namespace kadrix::discburn
