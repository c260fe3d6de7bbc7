/*
 * Helpers for settings kept as text: the movie type list, which is matched case-insensitively
 * against a file's extension but case-sensitively when ticking the dialog's choices, and the
 * refresh period, read as a number only when it is used.
 */
#include "config/ModuleSettings.h"

#include <algorithm>

#include "text/Texts.h"

namespace kadrix::clinical {

namespace {

// A dot before the last slash belongs to a folder name, so "a.b/c" has no extension; the result
// keeps its dot, as in ".jpg".
std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

}  // namespace

const std::vector<std::string>& movieTypeChoices() {
    static const std::vector<std::string> choices = {".Avi", ".Dcm", ".Mpeg", ".mpg"};
    return choices;
}

bool isMovieFile(const std::string& path, const std::string& movFileType) {
    // ".avi" upper-cased is ".AVI", which is found in ".AVI|.DCM|"; the match is by substring, not
    // by whole entries.
    const std::string extension = upperCased(extensionOf(path));
    // A file without an extension is no movie, whatever the setting holds.
    return !extension.empty() && upperCased(movFileType).find(extension) != std::string::npos;
}

// Unlike isMovieFile, this match is case-sensitive, so ".avi" in the setting ticks no choice.
std::vector<bool> tickedMovieTypes(const std::string& movFileType) {
    std::vector<bool> ticked;
    for (const std::string& choice : movieTypeChoices())
        ticked.push_back(movFileType.find(choice) != std::string::npos);
    return ticked;
}

std::string movieTypesText(const std::vector<bool>& ticked) {
    std::string text;
    // Stops at the shorter of the two lists; ticking the first two choices gives ".Avi|.Dcm|".
    for (size_t i = 0; i < movieTypeChoices().size() && i < ticked.size(); ++i)
        if (ticked[i])
            text += movieTypeChoices()[i] + "|";
    return text;
}

std::string raisedRefreshPeriod(const std::string& text) {
    // "2" and the default "1" become "3", while "10" is returned as typed.
    return integerOr(text, 1) < 3 ? "3" : text;
}

std::optional<int> refreshIntervalMs(const std::string& period) {
    const int seconds = integerOr(period, 1);
    if (seconds <= 0)
        return std::nullopt;
    // A day at most, so the milliseconds always fit.
    return std::min(seconds, 86400) * 1000;
}

}  // namespace kadrix::clinical
