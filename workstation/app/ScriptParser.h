// Reading a workstation script: one command a line, a line whose first non-blank character is
// "#" is a comment. Words are separated by blanks; where a command ends in a text (TEXT, VALUE,
// STATEMENT, FILE) that is the rest of the line after the one blank that follows the previous
// word, blanks included.
#pragma once

#include <string>
#include <vector>

#include "kadrix/platform/status.h"

namespace kadrix::workstation {

struct ScriptCommand {
    int line = 0;
    std::string verb;
    std::vector<std::string> words;  // the words after the verb, before the rest
    std::string rest;                // the text that ends the line ("" when the verb takes none)
};

// The whole script, or the first line that does not read ("line N (verb): why").
platform::Result<std::vector<ScriptCommand>> parseScript(const std::string& text);

// "expect-sql STATEMENT => VALUE": split at the last " => " (a line ending in " =>" expects "").
bool splitExpectedValue(const std::string& rest, std::string& statement, std::string& value);

// Words and numbers of the commands, checked while reading.
bool readInt(const std::string& word, int& value);

}  // namespace kadrix::workstation
