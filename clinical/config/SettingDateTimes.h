// Date-times in the host's settings store, as the setting exports read and write them: the
// system's short date, then its long time (left out at midnight).
#pragma once

#include <optional>
#include <string>

namespace kadrix::clinical {

// The text a date-time is stored as; nothing for a value that is not finite or lies outside the
// years 1 to 9999, which the text cannot hold.
std::optional<std::string> settingDateTimeText(double dateTime);
// The date-time of a stored text (with or without its time); nothing when it is none.
std::optional<double> settingDateTime(const std::string& text);

}  // namespace kadrix::clinical
