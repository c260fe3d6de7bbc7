/*
 * Implements the burner test helpers with POSIX calls and std::filesystem. The two classes undo on
 * destruction what they did on construction: ScratchFolder creates a unique temporary folder and
 * later deletes the whole tree, and EnvironmentOverride swaps a variable and later restores it.
 * The file helpers write, read and snapshot folders so a test can compare an extracted image with
 * its source. realXorriso and extractImage run the installed xorriso even while a fake one sits
 * first on PATH.
 */
#include "burn_test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kadrix::discburn::testing {
namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards holds the created path.
    std::string pattern = (fs::temp_directory_path() / "kadrix-burn-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // Owner rights are added back on the top folder first, so a test that took them away does not
    // block the removal; the error_code forms keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

EnvironmentOverride::EnvironmentOverride(std::string name, std::optional<std::string> value)
    : name_(std::move(name)) {
    // The old value is read before anything changes; an unset variable stays nullopt, which the
    // destructor tells apart from a variable set to empty.
    if (const char* old = std::getenv(name_.c_str()))
        old_ = old;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

EnvironmentOverride::~EnvironmentOverride() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked once, after the write, so both a failed open and a short write throw.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string noise(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The seed is scrambled once, then each byte takes the top eight bits of a linear congruential
    // step, so equal seeds give equal bytes.
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        contents[relative] = entry.is_directory() ? "/" : readFile(entry.path());
    }
    return contents;
}

std::string realXorriso() {
    // The search runs once, on the first call; a PATH changed later, for instance to put a fake
    // first, does not change the answer.
    static const std::string found = [] {
        const char* path = std::getenv("PATH");
        std::stringstream folders(path ? path : "");
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            const fs::path candidate = fs::path(folder) / "xorriso";
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        return std::string();
    }();
    return found;
}

void writeFakeXorriso(const fs::path& folder, const std::string& body) {
    const fs::path script = folder / "xorriso";
    writeFile(script, "#!/bin/sh\n" + body);
    // Sets the mode outright to rwxr--r--, so the owner can run the script.
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

bool extractImage(const fs::path& image, const fs::path& target) {
    const std::string xorriso = realXorriso();
    if (xorriso.empty())
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string device = "stdio:" + image.string();
        // In the child, xorriso's output goes to /dev/null; if exec fails, the child exits with
        // 127, which the parent reports as a failure.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(xorriso.c_str(), "xorriso", "-local_charset", "UTF-8", "-osirrox", "on", "-indev",
                device.c_str(), "-extract", "/", target.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code form turns a missing folder into an empty list; sorting gives a stable order.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kadrix::discburn::testing
