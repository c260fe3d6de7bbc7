/*
 * Turns dialect text into tokens in a single left-to-right pass. The whole input is checked as
 * UTF-8 without NUL bytes before any token is read, so the scanners below can assume valid text.
 * tokenize skips blanks and comments, noting in a flag that something separated two tokens, and
 * picks a scanner from the first byte of each token. That byte decides among quoted values
 * (through readQuoted), bracketed names, identifiers, numbers and punctuation. Each token keeps
 * its byte range in the source. Every failure goes through failAt, so the message ends with the
 * byte offset.
 */
#include "sql_tokenizer.h"

#include <cctype>
#include <cstdio>

namespace kadrix::workstation::sql {
namespace {

using platform::Result;
using platform::Status;

// Any byte at or above 0x80 counts, so names written in non-ASCII characters read as identifiers.
// Malformed multi-byte text never gets this far because tokenize checks the encoding first.
bool isIdentifierStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool isIdentifierPart(unsigned char c) {
    return isIdentifierStart(c) || std::isdigit(c) || c == '$';
}
bool isDigit(unsigned char c) {
    return std::isdigit(c) != 0;
}

// Example: failAt(7, "malformed number") gives "malformed number at offset 7".
Status failAt(size_t offset, const std::string& what) {
    return Status::failure(what + " at offset " + std::to_string(offset));
}

// Reads a quoted run starting at the opening quote; a doubled quote stands for one.
Result<std::string> readQuoted(std::string_view text, size_t& pos, char quote, const char* what) {
    // On entry pos is at the opening quote, and on success it is just past the closing one. An
    // unterminated run is reported at the opening quote's offset.
    const size_t start = pos;
    std::string value;
    ++pos;
    while (true) {
        if (pos >= text.size())
            return failAt(start, std::string("unterminated ") + what);
        const char c = text[pos++];
        if (c != quote) {
            value += c;
            continue;
        }
        // A quote followed by another quote is an escaped quote, not the end of the value. For
        // example, 'it''s' yields it's and leaves pos after the last quote.
        if (pos < text.size() && text[pos] == quote) {
            value += quote;
            ++pos;
            continue;
        }
        return value;
    }
}

}  // namespace

size_t invalidTextAt(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        // NUL is rejected even though it is valid UTF-8, and the NUL's own offset is returned.
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length and the range the first continuation byte may take,
        // which rules out overlong forms, surrogates and values above U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // Lead bytes C0 and C1 could only encode overlong two-byte forms. Lone continuation bytes
        // 80 to BF and lead bytes F5 to FF also fall through to the final else and are rejected.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After E0 the second byte must be A0 to BF, which excludes overlong three-byte forms.
            // After ED it must be 80 to 9F, which excludes the surrogates.
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After F0 the second byte must be 90 or above, which excludes overlong four-byte
            // forms. After F4 it must be at most 8F, which caps code points at U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        // The length test comes first so a truncated sequence is never read past the end. For
        // example, bytes E4 B8 at the very end give length 3 and i + 3 > n. The offset returned is
        // always the lead byte's, not that of the bad continuation byte.
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (size_t k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        i += length;
    }
    return std::string_view::npos;
}

// Bytes are compared one at a time through std::tolower, so strings of different byte lengths
// never match.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Only bare identifiers qualify, so [Select], "Select" or 'Select' never count as the keyword.
bool Token::isWord(std::string_view word) const {
    return kind == TokenKind::Identifier && equalsNoCase(text, word);
}

Result<std::vector<Token>> tokenize(std::string_view text) {
    // A value must be text before it can be stored: bytes of another encoding would be kept as
    // they are and come back as garbage (or not at all) to every reader.
    if (const size_t bad = invalidTextAt(text); bad != std::string_view::npos) {
        // A NUL byte gets its own message; any other bad byte is shown in hex.
        if (text[bad] == '\0')
            return failAt(bad, "a NUL byte");
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
        return failAt(bad, std::string("a byte that is not UTF-8 text (") + byte + ")");
    }
    std::vector<Token> tokens;
    size_t pos = 0;
    // The flag is set by blanks and comments and cleared by each token, so spaceBefore tells
    // whether anything stood between a token and the one before it.
    bool space = false;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (std::isspace(c)) {
            ++pos;
            space = true;
            continue;
        }
        // A line comment stops before the newline, and the next loop pass then consumes the
        // newline as a blank.
        if (c == '-' && pos + 1 < text.size() && text[pos + 1] == '-') {
            while (pos < text.size() && text[pos] != '\n') ++pos;
            space = true;
            continue;
        }
        if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
            const size_t close = text.find("*/", pos + 2);
            if (close == std::string_view::npos)
                return failAt(pos, "unterminated comment");
            pos = close + 2;
            space = true;
            continue;
        }

        Token token;
        token.begin = pos;
        token.spaceBefore = space;
        space = false;
        // N'...' is only taken as a prefixed string when the quote follows the N directly, so a
        // name such as Name still reads as an identifier. The N is dropped from the value, but
        // token.begin still points at it.
        if (c == '\'' ||
            ((c == 'N' || c == 'n') && pos + 1 < text.size() && text[pos + 1] == '\'')) {
            if (c != '\'')
                ++pos;
            auto value = readQuoted(text, pos, '\'', "text value");
            if (!value)
                return value.status();
            token.kind = TokenKind::String;
            token.text = std::move(value).value();
        } else if (c == '"') {
            auto value = readQuoted(text, pos, '"', "double-quoted text");
            if (!value)
                return value.status();
            token.kind = TokenKind::DoubleQuoted;
            token.text = std::move(value).value();
        } else if (c == '[') {
            // Bracketed names have no escape, so the first ] ends the name and a name can never
            // contain ].
            const size_t close = text.find(']', pos + 1);
            if (close == std::string_view::npos)
                return failAt(pos, "unterminated [name]");
            token.kind = TokenKind::QuotedIdentifier;
            token.text = std::string(text.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else if (isIdentifierStart(c)) {
            while (pos < text.size() && isIdentifierPart(static_cast<unsigned char>(text[pos])))
                ++pos;
            token.kind = TokenKind::Identifier;
            token.text = std::string(text.substr(token.begin, pos - token.begin));
        } else if (isDigit(c) || (c == '.' && pos + 1 < text.size() &&
                                  isDigit(static_cast<unsigned char>(text[pos + 1])))) {
            while (pos < text.size() && isDigit(static_cast<unsigned char>(text[pos]))) ++pos;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                while (pos < text.size() && isDigit(static_cast<unsigned char>(text[pos]))) ++pos;
            }
            if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
                size_t exp = pos + 1;
                if (exp < text.size() && (text[exp] == '+' || text[exp] == '-'))
                    ++exp;
                if (exp < text.size() && isDigit(static_cast<unsigned char>(text[exp]))) {
                    pos = exp;
                    while (pos < text.size() && isDigit(static_cast<unsigned char>(text[pos])))
                        ++pos;
                }
            }
            // A number running straight into a letter, digit, underscore or $ fails instead of
            // splitting into two tokens. Examples are 12abc and 1.2.3, where the second dot is
            // caught by the part check only if a letter follows.
            if (pos < text.size() && isIdentifierPart(static_cast<unsigned char>(text[pos])))
                return failAt(token.begin, "malformed number");
            token.kind = TokenKind::Number;
            token.text = std::string(text.substr(token.begin, pos - token.begin));
        } else {
            // Two-character operators are tried first so that <= is not read as < followed by =.
            static const std::string_view twoChar[] = {"<=", ">=", "<>", "!="};
            token.kind = TokenKind::Punctuation;
            for (std::string_view p : twoChar)
                if (text.substr(pos, 2) == p)
                    token.text = std::string(p);
            if (token.text.empty()) {
                // Characters outside this set fail, which includes @ for variables and ? for
                // parameters.
                if (std::string_view("(),.;=<>+-*/%").find(static_cast<char>(c)) ==
                    std::string_view::npos)
                    return failAt(
                        pos, std::string("unexpected character '") + static_cast<char>(c) + "'");
                token.text = std::string(1, static_cast<char>(c));
            }
            // Advances by one or two bytes, matching the operator just taken.
            pos += token.text.size();
        }
        token.end = pos;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace kadrix::workstation::sql
