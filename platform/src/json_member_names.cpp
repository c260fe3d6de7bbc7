/*
 * Scans JSON text byte by byte, without building a document, to find an object that repeats a
 * member name. A stack of levels follows the nesting of objects and arrays. Each object level
 * keeps the set of names seen so far and a flag telling whether the next string is a name.
 * readName decodes a string's escapes and folds its ASCII letters, so names that differ only in
 * case or escaping compare equal.
 */
#include "json_member_names.h"

#include <QString>

#include <set>
#include <vector>

namespace kadrix::platform {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// The string starting after its opening quote at `i`, escapes decoded and ASCII letters folded;
// `i` ends after the closing quote.
QString readName(QByteArrayView json, qsizetype& i) {
    QString name;
    // Unescaped bytes are appended in runs between escapes and decoded together as UTF-8, so a
    // multi-byte character is never split.
    qsizetype run = i;  // start of the bytes taken as they are
    const auto flush = [&](qsizetype end) {
        name += QString::fromUtf8(json.sliced(run, end - run));
    };
    while (i < json.size() && json[i] != '"') {
        if (json[i] != '\\') {
            ++i;
            continue;
        }
        flush(i);
        const char e = i + 1 < json.size() ? json[i + 1] : '\0';
        i += 2;
        switch (e) {
            case 'b':
                name += QChar(u'\b');
                break;
            case 'f':
                name += QChar(u'\f');
                break;
            case 'n':
                name += QChar(u'\n');
                break;
            case 'r':
                name += QChar(u'\r');
                break;
            case 't':
                name += QChar(u'\t');
                break;
            case 'u': {
                char16_t unit = 0;
                for (int k = 0; k < 4 && i < json.size(); ++k, ++i)
                    unit = static_cast<char16_t>(unit * 16 + hexValue(json[i]));
                name += QChar(unit);
                break;
            }
            default:
                name += QLatin1Char(e);
                break;  // \" \\ \/
        }
        run = i;
    }
    flush(i);
    // Steps over the closing quote.
    ++i;
    for (QChar& c : name)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    return name;
}

}  // namespace

bool hasRepeatedMemberNames(QByteArrayView json) {
    struct Level {
        bool object = false;
        bool expectingName = false;
        std::set<QString> names;
    };
    std::vector<Level> levels;
    for (qsizetype i = 0; i < json.size();) {
        const char c = json[i];
        if (c == '"') {
            ++i;
            const QString name = readName(json, i);
            // Only the first string after '{' or ',' in an object is a name; clearing the flag
            // keeps the member's string value out of the set.
            if (!levels.empty() && levels.back().object && levels.back().expectingName) {
                levels.back().expectingName = false;
                if (!levels.back().names.insert(name).second)
                    return true;
            }
            continue;
        }
        // Arrays push a level too, so each closing bracket pops its own level; only '{' sets
        // object and expectingName.
        if (c == '{' || c == '[')
            levels.push_back({c == '{', c == '{', {}});
        else if ((c == '}' || c == ']') && !levels.empty())
            levels.pop_back();
        else if (c == ',' && !levels.empty() && levels.back().object)
            levels.back().expectingName = true;
        ++i;
    }
    return false;
}

}  // namespace kadrix::platform
