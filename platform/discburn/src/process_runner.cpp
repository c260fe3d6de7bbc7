/*
 * Starts a program with posix_spawnp, taking standard input from /dev/null and sending standard
 * output and error into one pipe. That pipe is read with poll, so callbacks run between reads.
 * Output is kept, trimmed to its last 256 KiB, and split into lines for onLine, while onTick runs
 * on its own schedule. A program silent past quietLimit is killed with its process group. One that
 * still does not end goes on a shared list that later runs reap.
 */
#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace kadrix::discburn {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t OutputKept = 256 * 1024;

// Children given up while the kernel still held them (a drive stuck in the middle of a
// command); reaped whenever a later program ends, so none stays a zombie for long.
std::vector<pid_t>& abandonedChildren() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapAbandoned() {
    auto& pids = abandonedChildren();
    // waitpid returns the pid once the child is reaped, or -1 when it is no longer a child, and
    // either way it leaves the list; 0 (still running) keeps it.
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Waits for the child to end, for at most `limit`; -1 when it did not.
int waitForExit(pid_t pid, std::chrono::milliseconds limit, bool& ended) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // An interrupted wait is retried; any other error counts as ended, with no exit code.
        if (r < 0 && errno != EINTR) {
            ended = true;
            return -1;
        }
        if (Clock::now() >= deadline) {
            ended = false;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class LineSplitter {
  public:
    explicit LineSplitter(const std::function<void(std::string_view)>& onLine) : onLine_(onLine) {}
    void feed(std::string_view bytes) {
        for (char c : bytes) {
            // Pacifiers may rewrite one line with carriage returns.
            if (c == '\n' || c == '\r') {
                flush();
            } else if (pending_.size() < 64 * 1024) {
                pending_ += c;
            }
        }
    }
    void flush() {
        // A "\r\n" pair yields an empty line, which is skipped here.
        if (!pending_.empty() && onLine_)
            onLine_(pending_);
        pending_.clear();
    }

  private:
    // Held by reference: the function given to the constructor must outlive the splitter.
    const std::function<void(std::string_view)>& onLine_;
    std::string pending_;
};

}  // namespace

bool programOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string_view rest(path);
    while (true) {
        const size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        // An empty PATH element stands for the current folder.
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult result;
    if (argv.empty())
        return result;
    int fds[2];
    // O_CLOEXEC keeps both ends out of other programs; the dup2 actions give this child copies as
    // 1 and 2 that stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // Its own process group, so a kill reaches whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child's pid its group id, which the kill of -pid below relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    // An empty signal mask, and default handling of SIGPIPE, SIGINT and SIGTERM, whatever this
    // process had blocked or ignored.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return result;
    }
    result.started = true;

    LineSplitter lines(options.onLine);
    auto lastOutput = Clock::now();
    auto lastTick = Clock::now();
    char buffer[16384];
    bool open = true;
    while (open) {
        pollfd p{fds[0], POLLIN, 0};
        const int timeout = static_cast<int>(options.tick.count());
        // A tick of 0 or less is replaced by 100 ms.
        const int ready = ::poll(&p, 1, timeout > 0 ? timeout : 100);
        if (ready > 0) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0) {
                const std::string_view chunk(buffer, static_cast<size_t>(n));
                result.output.append(chunk);
                // Trimmed only past 512 KiB, back to 256 KiB, so erasing happens about once per
                // 256 KiB read rather than on every chunk.
                if (result.output.size() > 2 * OutputKept)
                    result.output.erase(0, result.output.size() - OutputKept);
                lines.feed(chunk);
                lastOutput = Clock::now();
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                open = false;
            }
        } else if (ready < 0 && errno != EINTR) {
            open = false;
        }
        const auto now = Clock::now();
        // Silence counts from the last output, or from the start when there was none.
        if (open && now - lastOutput > options.quietLimit) {
            ::kill(-pid, SIGKILL);
            result.killed = true;
            open = false;
        }
        if (options.onTick && now - lastTick >= options.tick) {
            lastTick = now;
            options.onTick();
        }
    }
    lines.flush();
    ::close(fds[0]);

    bool ended = false;
    // A program that closed its output ends at once; a killed one may be stuck in the kernel
    // on a drive that does not answer, and is then given up rather than waited for.
    result.exitCode =
        waitForExit(pid, result.killed ? std::chrono::seconds(5) : std::chrono::minutes(1), ended);
    // A child that has not ended is killed if that was not already done, and is left for
    // reapAbandoned to collect later.
    if (!ended) {
        if (!result.killed)
            ::kill(-pid, SIGKILL);
        result.killed = true;
        abandonedChildren().push_back(pid);
    }
    reapAbandoned();
    // Final trim to the last 256 KiB.
    if (result.output.size() > OutputKept)
        result.output.erase(0, result.output.size() - OutputKept);
    return result;
}

}  // namespace kadrix::discburn
