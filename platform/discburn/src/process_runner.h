// Runs a program as a separate process and reads what it prints, line by line, without ever
// blocking longer than a tick: the caller's progress function runs while the program works,
// and a program that stays silent too long is killed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrix::discburn {

struct RunOptions {
    // Every line of standard output and standard error, as they come.
    std::function<void(std::string_view line)> onLine;
    // At least every `tick` while the program runs.
    std::function<void()> onTick;
    std::chrono::milliseconds tick{100};
    // Killed after this long without a line.
    std::chrono::milliseconds quietLimit{std::chrono::minutes(5)};
};

struct RunResult {
    bool started = false;  // false: the program was not found or could not be run
    bool killed = false;   // it stayed silent too long
    int exitCode = -1;     // -1 when it ended by a signal or was given up
    std::string output;    // the last 256 KiB of what it printed
    bool succeeded() const { return started && !killed && exitCode == 0; }
};

// argv[0] is looked for along PATH as it is when called.
RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// Whether `name` is an executable file in one of PATH's folders.
bool programOnPath(std::string_view name);

}  // namespace kadrix::discburn
