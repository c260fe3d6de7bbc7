/*
 * Converts text between CP936, UTF-8 and UTF-16, and adds two small helpers built on these
 * conversions. CP936 conversions go through iconv, with one thread-local descriptor per direction
 * that is reset before each call, so threads never share conversion state. The UTF-8 and UTF-16
 * paths are hand-written and reject malformed input instead of substituting characters. Each
 * converter reports failure as a Status naming the byte or unit offset where the input went wrong,
 * and cp936Length measures a UTF-8 string by converting it fully to CP936.
 */
#include "kadrix/platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace kadrix::platform {
namespace {

// One conversion descriptor per direction and thread, reset before every use.
class Converter {
  public:
    // iconv_open returns (iconv_t)-1 on failure; the descriptor is kept as it is, and run reports
    // the failure on every call.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    Result<std::string> run(std::string_view in, const char* what) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return Status::failure(std::string("no converter for ") + what);
        // Passing null input and output resets the shift state, so a failed earlier call on this
        // per-thread descriptor cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A 2-byte CP936 character becomes 3 bytes of UTF-8, so twice the input plus slack usually
        // fits: 10 input bytes get 28 output bytes before any growth.
        std::string out(in.size() * 2 + 8, '\0');
        // iconv takes a non-const char** but only reads through the input pointer.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t done = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Recomputed after every call, failed ones included, because iconv advances dst over
            // whatever it converted before stopping.
            done = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1))
                break;
            // The output filled up: double the buffer and loop again, resuming from src, which
            // already points past the consumed input.
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // src stops at the offending sequence, so this is its offset; EINVAL means the input
            // ended mid-character, any other error an unconvertible one.
            const size_t offset = in.size() - srcLeft;
            return Status::failure(
                std::string(what) + ": " +
                (errno == EINVAL ? "incomplete character" : "invalid character") + " at byte " +
                std::to_string(offset));
        }
        // glibc converts some characters "approximately" only with //TRANSLIT; without it an
        // unconvertible character is EILSEQ above, so what is left here is exact.
        out.resize(done);
        return out;
    }

  private:
    iconv_t cd_;
};

// which picks the direction: 0 is CP936 to UTF-8, any other value UTF-8 to CP936. Each thread
// opens its own pair on first use and closes them at thread exit.
Converter& converter(int which) {
    thread_local Converter toUtf8("UTF-8", "CP936");
    thread_local Converter toCp936("CP936", "UTF-8");
    return which == 0 ? toUtf8 : toCp936;
}

// Reads one code point; returns false for malformed UTF-8 (overlong, surrogate, out of range).
bool nextCodePoint(std::string_view s, size_t& i, char32_t& cp) {
    // The caller must have i < s.size(); only the continuation bytes are bounds-checked below.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        i += 1;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        // For each lead byte, n is the sequence length, cp its payload bits and min the smallest
        // value needing n bytes; C0 80 decodes to 0, below 0x80, so it is rejected as overlong.
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the string is malformed.
    if (i + n > s.size())
        return false;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += n;
    return true;
}

// Encodes cp in 1 to 4 bytes; the callers pass only values up to 0x10FFFF, which the last branch
// relies on.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

Result<std::string> cp936ToUtf8(std::string_view cp936) {
    return converter(0).run(cp936, "CP936 text");
}

Result<std::string> utf8ToCp936(std::string_view utf8) {
    // The label prefixes iconv errors, so an unmappable character reads as "text without a CP936
    // form: invalid character at byte N".
    return converter(1).run(utf8, "text without a CP936 form");
}

Result<std::u16string> utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Never more UTF-16 units than UTF-8 bytes, so this reservation is enough.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        const size_t at = i;
        if (!nextCodePoint(utf8, i, cp))
            return Status::failure("invalid UTF-8 at byte " + std::to_string(at));
        // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

Result<std::string> utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one combines and consumes both units: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            return Status::failure("unpaired UTF-16 surrogate at unit " + std::to_string(i));
        }
        appendUtf8(out, cp);
    }
    return out;
}

// Only A to Z change; every byte of a multibyte UTF-8 sequence is 0x80 or above, so those pass
// through untouched.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// Counts CP936 bytes, not characters: ASCII counts 1 and a double-byte character 2. Fails with the
// same Status as utf8ToCp936.
Result<size_t> cp936Length(std::string_view utf8) {
    auto encoded = utf8ToCp936(utf8);
    if (!encoded)
        return encoded.status();
    return encoded->size();
}

}  // namespace kadrix::platform
