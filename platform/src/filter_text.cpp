/*
 * Scans a filter once from left to right, skipping quoted texts, quoted names and bracketed names.
 * It fails on the first NUL byte, comment start, semicolon or unbalanced parenthesis.
 */
#include "filter_text.h"

namespace kadrix::platform {

Status checkFilterText(std::string_view text) {
    // SQLite stops reading at a NUL byte: everything after one would go unchecked.
    if (text.find('\0') != std::string_view::npos)
        return Status::failure("a NUL byte");
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (c) {
            case '\'':
            case '"':
            case '`': {
                // A quoted text or name; a doubled quote stands for itself.
                size_t j = i + 1;
                // Stops at a quote that is not followed by another; a doubled quote is stepped
                // over whole. Worked: in 'it''s' the scan skips the pair and ends at the last
                // quote.
                while (j < text.size() &&
                       !(text[j] == c && (j + 1 == text.size() || text[j + 1] != c)))
                    j += text[j] == c ? 2 : 1;
                if (j >= text.size())
                    return Status::failure("an unclosed quote");
                i = j;
                break;
            }
            case '[': {
                // A bracketed name ends at the first ], and brackets have no escape.
                const size_t close = text.find(']', i + 1);
                if (close == std::string_view::npos)
                    return Status::failure("an unclosed bracket");
                i = close;
                break;
            }
            case '-':
            case '/':
                // A single - or / is an operator and passes.
                if ((c == '-' && next == '-') || (c == '/' && next == '*'))
                    return Status::failure("a comment");
                break;
            case ';':
                return Status::failure("more than one statement");
            case '(':
                ++depth;
                break;
            case ')':
                if (--depth < 0)
                    return Status::failure("a parenthesis closed that the filter did not open");
                break;
            default:
                break;
        }
    }
    if (depth != 0)
        return Status::failure("an unclosed parenthesis");
    return {};
}

}  // namespace kadrix::platform
