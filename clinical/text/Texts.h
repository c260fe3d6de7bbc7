// Small text rules the module applies in many places: one definition each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kadrix::clinical {

// The text without the blanks and control characters (bytes up to " ") around it.
std::string trimmed(std::string_view text);
// ASCII letters upper-cased; other bytes (UTF-8 included) kept.
std::string upperCased(std::string_view text);
// A whole number in `text` (blanks around and a leading "+" allowed); nothing for any other text.
std::optional<int32_t> integerIn(std::string_view text);
// `text` as an integer; `fallback` when it is not one.
int integerOr(std::string_view text, int fallback);

}  // namespace kadrix::clinical
