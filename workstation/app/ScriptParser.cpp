/*
 * Splits a script into lines, skips blank and comment lines, and turns each remaining line into a
 * ScriptCommand shaped by its verb. The shapes table fixes how many words a verb takes and whether
 * a text ends the line. checkWords then checks the numbers and option words that a count alone
 * cannot. Reading stops at the first line that fails, with a message naming its line number and
 * verb.
 */
#include "ScriptParser.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace kadrix::workstation {
namespace {

// How a verb's line reads: the words it needs, the words it may take, and whether a text ends it.
struct Shape {
    // For a verb with a rest, exactly minWords words are read and maxWords is not consulted; for
    // the others the word count must lie between the two.
    size_t minWords = 0;
    size_t maxWords = 0;
    bool rest = false;
    // Only used together with rest: the line fails when that text is empty.
    bool restRequired = false;
};

// Built once on first use; {} marks a verb with no words and no text. "click" allows 1 to 8 words:
// the name, the four options right, double, ctrl and shift, and "at X Y".
const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> table = {
        {"select", {1, 1}},
        {"open", {1, 1}},
        {"capture", {0, 0, true}},
        {"lock", {}},
        {"unlock", {}},
        {"discard", {}},
        {"reload", {}},
        {"quit", {}},
        {"wait", {1, 1}},
        {"screenshot", {1, 2}},
        {"expect-queue", {0, 0, true}},
        {"setting", {1, 1, true}},
        {"switch", {2, 2, true, true}},
        {"answer", {0, 0, true, true}},
        {"expect-prompt", {0, 0, true}},
        {"click", {1, 8}},
        {"cell", {3, 3}},
        {"drag", {5, 6}},
        {"type", {1, 1, true, true}},
        {"key", {2, 2}},
        {"set", {1, 1, true, true}},
        {"expect", {2, 2, true}},
        {"expect-cell", {3, 3, true}},
        {"expect-count", {2, 2}},
        {"sql", {0, 0, true, true}},
        {"expect-sql", {0, 0, true, true}},
    };
    return table;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The checks that need more than the count of words; "" when the line reads.
std::string checkWords(const ScriptCommand& c) {
    // Runs only after the word count passed, so every index it reads exists; n merely receives the
    // numbers being checked.
    int n = 0;
    const auto& w = c.words;
    const auto number = [&](size_t i, const char* what) -> std::string {
        return readInt(w[i], n) ? std::string() : std::string(what) + " is not a number: " + w[i];
    };
    if (c.verb == "select" || c.verb == "open" || c.verb == "wait")
        return number(0, c.verb == "wait" ? "the time" : "the number");
    if (c.verb == "cell") {
        static const std::vector<std::string> actions = {"click", "ctrl",  "shift", "double",
                                                         "right", "print", "save"};
        if (std::find(actions.begin(), actions.end(), w[2]) == actions.end())
            return "unknown cell action " + w[2] +
                   " (click, ctrl, shift, double, right, print, save)";
        return number(1, "the index");
    }
    if (c.verb == "expect-cell")
        return number(1, "the index");
    if (c.verb == "expect-count")
        return number(1, "the count");
    if (c.verb == "drag") {
        for (size_t i = 1; i < 5; ++i)
            if (std::string why = number(i, "a coordinate"); !why.empty())
                return why;
        // A sixth word, when present, may only be "right".
        if (w.size() == 6 && w[5] != "right")
            return "unknown drag option " + w[5];
    }
    if (c.verb == "click") {
        for (size_t i = 1; i < w.size(); ++i) {
            // Options may come in any order before "at", which must take the last three words:
            // "click view double at 10 20" passes, "click view at 10 20 right" fails.
            if (w[i] == "at") {
                if (i + 3 != w.size())
                    return "\"at\" takes X Y and ends the line";
                if (!readInt(w[i + 1], n) || !readInt(w[i + 2], n))
                    return "\"at\" takes two numbers";
                break;
            }
            if (w[i] != "right" && w[i] != "double" && w[i] != "ctrl" && w[i] != "shift")
                return "unknown click option " + w[i];
        }
    }
    if (c.verb == "expect-sql") {
        std::string statement, value;
        if (!splitExpectedValue(c.rest, statement, value))
            return "expected STATEMENT => VALUE";
    }
    return {};
}

}  // namespace

bool readInt(const std::string& word, int& value) {
    const char* end = word.data() + word.size();
    // from_chars takes no leading "+" or blank and reports overflow, and the whole word must be
    // used, so "+5", " 5", "5x" and "99999999999" all fail.
    auto [p, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && p == end && !word.empty();
}

bool splitExpectedValue(const std::string& rest, std::string& statement, std::string& value) {
    // The last " => " wins, so the statement may itself contain one: "a => b => 1" splits into "a
    // => b" and "1".
    const size_t at = rest.rfind(" => ");
    if (at != std::string::npos) {
        statement = rest.substr(0, at);
        value = rest.substr(at + 4);
    } else if (rest.size() >= 3 && rest.compare(rest.size() - 3, 3, " =>") == 0) {
        statement = rest.substr(0, rest.size() - 3);
        value.clear();
    } else {
        return false;
    }
    // An empty statement fails either way, as in " => 1".
    return !statement.empty();
}

platform::Result<std::vector<ScriptCommand>> parseScript(const std::string& text) {
    std::vector<ScriptCommand> commands;
    size_t start = 0;
    // start <= size lets a last line without a newline be read; a text ending in a newline yields
    // one more empty line, which is skipped. Line numbers count every line, blank and comment
    // lines included.
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // A carriage return before the newline is dropped, so CRLF files read the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t i = 0;
        const auto skipBlanks = [&] {
            while (i < line.size() && blank(line[i])) ++i;
        };
        const auto word = [&] {
            const size_t from = i;
            while (i < line.size() && !blank(line[i])) ++i;
            return line.substr(from, i - from);
        };
        skipBlanks();
        if (i == line.size() || line[i] == '#')
            continue;
        ScriptCommand c;
        c.line = number;
        c.verb = word();
        const auto failure = [&](const std::string& why) {
            return platform::Status::failure("line " + std::to_string(number) + " (" + c.verb +
                                             "): " + why);
        };
        const auto shape = shapes().find(c.verb);
        if (shape == shapes().end())
            return failure("unknown command");
        const Shape& s = shape->second;
        if (s.rest) {
            for (size_t k = 0; k < s.minWords; ++k) {
                skipBlanks();
                if (i == line.size())
                    return failure("too few words");
                c.words.push_back(word());
            }
            if (i < line.size())
                c.rest = line.substr(i + 1);  // after the one separating blank
            if (s.restRequired && c.rest.empty())
                return failure("the text at the end of the line is missing");
        } else {
            for (skipBlanks(); i < line.size(); skipBlanks()) c.words.push_back(word());
            if (c.words.size() < s.minWords)
                return failure("too few words");
            if (c.words.size() > s.maxWords)
                return failure("too many words");
        }
        if (std::string why = checkWords(c); !why.empty())
            return failure(why);
        commands.push_back(std::move(c));
    }
    return commands;
}

}  // namespace kadrix::workstation
