/*
 * Trims, upper-cases and parses text for the module: integerIn trims through trimmedView, then
 * parses the whole remainder, and integerOr only supplies a fallback when integerIn finds nothing.
 */
#include "text/Texts.h"

#include <charconv>

namespace kadrix::clinical {

namespace {
// Bytes are compared as unsigned, so UTF-8 bytes (0x80 and up) never count as blanks and multibyte
// text at either end is kept whole.
std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}
}  // namespace

std::string trimmed(std::string_view text) {
    return std::string(trimmedView(text));
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::optional<int32_t> integerIn(std::string_view text) {
    text = trimmedView(text);
    // std::from_chars accepts a "-" but not a "+", so a single leading "+" is dropped here; "+-5"
    // then still fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Nothing comes back for empty text, for overflow beyond int32_t (from_chars reports
    // result_out_of_range), or for trailing characters: " +42 " gives 42, while "12a" and "1 2"
    // give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int integerOr(std::string_view text, int fallback) {
    return integerIn(text).value_or(fallback);
}

}  // namespace kadrix::clinical
