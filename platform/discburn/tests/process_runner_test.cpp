/*
 * Runs small shell commands through runProgram. The tests check how output is split into lines and
 * how often the caller gets ticks. They also check how exit codes, silent programs and missing
 * programs are reported, and what programOnPath answers.
 */
#include "process_runner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kadrix::discburn {
namespace {
using namespace std::chrono_literals;

TEST(ProcessRunner, LinesTicksAndTheExitCode) {
    std::vector<std::string> lines;
    int ticks = 0;
    RunOptions options;
    options.onLine = [&](std::string_view line) { lines.emplace_back(line); };
    options.onTick = [&] { ++ticks; };
    options.tick = 20ms;
    const RunResult r = runProgram(
        {"sh", "-c", "printf 'one\\rtwo\\n'; sleep 0.2; echo three >&2; exit 3"}, options);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    // A 20 ms tick over the 0.2 s sleep allows about ten ticks; asking for five leaves room for
    // scheduling.
    EXPECT_GE(ticks, 5) << "the caller gets control back while the program works";
}

TEST(ProcessRunner, ASilentProgramIsKilledAndAMissingOneIsNotStarted) {
    RunOptions options;
    options.quietLimit = 300ms;
    const auto begin = std::chrono::steady_clock::now();
    // The program prints once and then stays silent; the 300 ms quietLimit must kill it long
    // before the 30 s sleep ends.
    const RunResult r = runProgram({"sh", "-c", "echo started; sleep 30"}, options);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.killed);
    EXPECT_FALSE(r.succeeded());

    const RunResult missing = runProgram({"kadrix-no-such-program"});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(programOnPath("kadrix-no-such-program"));
    EXPECT_TRUE(programOnPath("sh"));
}

}  // namespace
}  // namespace kadrix::discburn
