/*
 * Carries out file operations on Linux: moving to and restoring from the user's Trash, moves and
 * copies that replace an existing name only when asked, permission-based attributes, flock locks
 * and program folders. Every move goes through moveAcross, which renames when it can. Otherwise it
 * copies to a hidden temporary name, forces the copy to disk, renames it into place and only then
 * removes the source. Trashing first reserves a name by creating its record under info
 * exclusively, then moves the file under files with the same name. Restoring reads the record's
 * Path line back.
 */
#include "kadrix/platform/file_services.h"

#include <stdio.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kadrix/platform/library.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace kadrix::platform {
namespace {

std::string why(const std::error_code& ec) {
    return ec.message();
}
// Must run straight after the failing call, before anything else can change errno.
std::string lastError() {
    return std::strerror(errno);
}

// Letters, digits and /-._~ are kept. Every other byte becomes % plus two upper-case hex digits,
// so a space becomes %20 and each byte of a multi-byte character is escaped on its own.
std::string percentEncode(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Each % followed by two hex digits becomes one byte, e.g. a%2Fb becomes a/b. A % without two hex
// digits after it is copied as it is.
std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Local time to the second, as YYYY-MM-DDTHH:MM:SS with no time zone.
std::string localTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    return buffer;
}

// Renames without replacing what is at the target: EEXIST when the name is taken.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    // Returns 0 or the errno value, so callers can tell EEXIST (name taken) from EXDEV (other file
    // system) without reading errno later.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

// Forces one file or folder entry to disk.
bool syncEntry(const fs::path& path) {
    // A read-only descriptor is enough for fsync. For a folder, the sync flushes its entries, that
    // is the names in it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Forces a copied file or folder to disk, every file and folder in it. Only the copy is waited
// for: a sync of the whole file system could wait seconds for a video being recorded meanwhile.
bool syncCopy(const fs::path& copy) {
    std::error_code ec;
    bool synced = syncEntry(copy);
    // symlink_status keeps a link to a folder from being walked. Links inside the tree are not
    // synced; only regular files and folders are.
    if (fs::is_directory(fs::symlink_status(copy, ec))) {
        for (fs::recursive_directory_iterator it(copy, ec), end; !ec && it != end;
             it.increment(ec)) {
            const fs::file_status status = it->symlink_status(ec);
            // The sync comes before the &&, so a failure on one entry does not skip the others.
            if (fs::is_regular_file(status) || fs::is_directory(status))
                synced = syncEntry(it->path()) && synced;
        }
    }
    // An error while walking the tree also counts as not synced.
    return synced && !ec;
}

// Moves a file or folder to a name that must be free, copying across file systems through a
// temporary name in the target folder; the source goes only once the copy is whole and in place.
// `taken` reports a target that another holder took meanwhile.
Status moveAcross(const fs::path& from, const fs::path& to, bool* taken = nullptr) {
    // A plain rename is atomic and needs no copy when both names are on one file system.
    int error = renameNoReplace(from, to);
    if (error == 0)
        return {};
    if (error == EEXIST) {
        if (taken)
            *taken = true;
        return Status::failure("cannot move " + from.string() + ": " + to.string() + " exists");
    }
    // Only EXDEV falls through to the copy. Any other error fails with the source untouched.
    if (error != EXDEV)
        return Status::failure("cannot move " + from.string() + ": " + std::strerror(error));
    std::error_code ec;
    // The temporary name sits in the target folder, so the final rename stays on one file system.
    // It carries the process id, so two processes moving to the same name use different
    // temporaries.
    const fs::path temp =
        to.parent_path() / ("." + to.filename().string() + ".moving-" + std::to_string(::getpid()));
    // Clears anything an earlier failed move by this process left under the same name.
    fs::remove_all(temp, ec);
    // Symbolic links are copied as links, not followed.
    fs::copy(from, temp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    // The copy must be on disk before the source goes: after a power cut the one would
    // otherwise be gone and the other empty.
    const bool synced = !ec && syncCopy(temp);
    if (synced) {
        error = renameNoReplace(temp, to);
        // Another holder took the target during the copy, and the caller may choose a new name.
        if (error == EEXIST && taken)
            *taken = true;
    }
    // On any failure the copy is removed and the source stays where it was.
    if (!synced || error != 0) {
        fs::remove_all(temp, ec);
        return Status::failure("cannot move " + from.string() + " to " + to.string());
    }
    // The target folder is synced so the new name itself survives a power cut before the source
    // goes. A bare name means the current folder.
    if (!syncEntry(to.parent_path().empty() ? fs::path(".") : to.parent_path())) {
        fs::remove_all(to, ec);
        return Status::failure("cannot move " + from.string() + " to " + to.string() +
                               ": the copy cannot be written to disk");
    }
    // The source goes last. If removing it fails, both copies exist and the status says so.
    fs::remove_all(from, ec);
    if (ec)
        return Status::failure("moved, but cannot remove " + from.string() + ": " + why(ec));
    return {};
}

}  // namespace

fs::path userTrashFolder() {
    // An empty variable counts as unset. Without HOME, the Trash lands under /tmp.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return fs::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local/share/Trash";
}

Result<TrashedFile> moveToTrash(const fs::path& path) {
    std::error_code ec;
    // The stored path is absolute, so a restore from any current folder finds it.
    const fs::path original = fs::absolute(path, ec).lexically_normal();
    // symlink_status lets a broken symbolic link be trashed as the link itself.
    if (ec || !fs::exists(fs::symlink_status(original, ec)))
        return Status::failure("cannot move to the Trash: " + path.string() + " does not exist");
    const fs::path trash = userTrashFolder();
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    if (ec)
        return Status::failure("cannot create the Trash folder " + trash.string() + ": " + why(ec));

    // The record is made first and exclusively: it reserves the name in Trash/files.
    const std::string base = original.filename().string();
    TrashedFile trashed{original, {}, {}};
    int fd = -1;
    // Tries base, then base.2, base.3 and so on up to base.9999. A name is skipped when files
    // already holds it or when O_EXCL finds its record taken.
    for (int n = 1; n < 10000 && fd < 0; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        trashed.info = trash / "info" / (name + ".trashinfo");
        trashed.file = trash / "files" / name;
        if (fs::exists(fs::symlink_status(trashed.file, ec)))
            continue;
        // Mode 0600 lets only the owner read the record.
        fd = ::open(trashed.info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return Status::failure("cannot write the Trash record: " + lastError());
    }
    if (fd < 0)
        return Status::failure("no free name in the Trash for " + base);
    // The record holds the percent-encoded absolute path and the local time of deletion.
    const std::string record = "[Trash Info]\nPath=" + percentEncode(original.string()) +
                               "\nDeletionDate=" + localTimestamp() + "\n";
    // A short write counts as failure.
    const bool written =
        ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(fd);
    if (!written) {
        fs::remove(trashed.info, ec);
        return Status::failure("cannot write the Trash record " + trashed.info.string());
    }
    // When the move fails, the record is removed so its name is free again.
    if (Status moved = moveAcross(original, trashed.file); !moved) {
        fs::remove(trashed.info, ec);
        return moved;
    }
    return trashed;
}

Status restoreFromTrash(const TrashedFile& trashed) {
    std::ifstream in(trashed.info);
    if (!in)
        return Status::failure("no Trash record " + trashed.info.string());
    std::string line, original;
    // When there are several Path lines, the last one wins.
    while (std::getline(in, line))
        if (line.rfind("Path=", 0) == 0)
            original = percentDecode(line.substr(5));
    in.close();
    if (original.empty())
        return Status::failure("Trash record without a path: " + trashed.info.string());
    std::error_code ec;
    // A restore never replaces what now stands at the original path.
    if (fs::exists(fs::symlink_status(original, ec)))
        return Status::failure("cannot restore: " + original + " exists");
    // Recreates a removed parent folder. An error here shows up in the move that follows.
    fs::create_directories(fs::path(original).parent_path(), ec);
    if (Status moved = moveAcross(trashed.file, original); !moved)
        return moved;
    // The record goes only after the file is back, so a failed move leaves the Trash entry
    // restorable.
    fs::remove(trashed.info, ec);
    return {};
}

Status openWithAssociatedProgram(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return Status::failure("cannot open " + path.string() + ": no such file");
    // KADRIX_OPEN_COMMAND, when set and non-empty, replaces xdg-open. The path is passed as the
    // single argument, without a shell.
    const char* custom = std::getenv("KADRIX_OPEN_COMMAND");
    const QString opener = QString::fromLocal8Bit(custom && *custom ? custom : "xdg-open");
    // Success means the program started, not that it opened the file.
    if (!QProcess::startDetached(opener, {QString::fromStdString(path.string())}))
        return Status::failure("cannot start " + opener.toStdString() + " for " + path.string());
    return {};
}

Status removeFolderRecursive(const fs::path& folder) {
    std::error_code ec;
    // A symbolic link to a folder is refused rather than followed.
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return Status::failure("not a folder: " + folder.string());
    fs::remove_all(folder, ec);
    if (ec)
        return Status::failure("cannot remove " + folder.string() + ": " + why(ec));
    return {};
}

// Worked: for report.txt, if that name is taken it tries report (2).txt, then report (3).txt, and
// so on. The name is free only at the moment of the check.
fs::path collisionFreeName(const fs::path& folder, const fs::path& name) {
    std::error_code ec;
    fs::path candidate = folder / name.filename();
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    // An error from symlink_status counts as a free name.
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
        candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    return candidate;
}

Result<std::vector<fs::path>> moveFilesIntoFolder(const std::vector<fs::path>& files,
                                                  const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Status::failure("no such folder: " + folder.string());
    // On the first failure, the files moved so far stay in the folder, but their new names are not
    // returned.
    std::vector<fs::path> moved;
    for (const fs::path& file : files) {
        if (!fs::exists(fs::symlink_status(file, ec)))
            return Status::failure("cannot move " + file.string() + ": no such file");
        // A name taken between the choice and the move is chosen again.
        for (int attempt = 0;; ++attempt) {
            const fs::path target = collisionFreeName(folder, file.filename());
            bool taken = false;
            Status status = moveAcross(file, target, &taken);
            if (status) {
                moved.push_back(target);
                break;
            }
            if (!taken || attempt == 100)
                return status;
        }
    }
    return moved;
}

Status copyFile(const fs::path& from, const fs::path& to, bool overwrite) {
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is copied as the contents of its
    // target.
    const auto sourceStatus = fs::status(from, ec);
    if (!fs::is_regular_file(sourceStatus))
        return Status::failure("cannot copy " + from.string() + ": no such file");
    if (!overwrite && fs::exists(fs::symlink_status(to, ec)))
        return Status::failure("cannot copy to " + to.string() + ": the file exists");

    // The temporary file sits beside the target, so it can be renamed or linked into place on one
    // file system. mkstemp replaces the XXXXXX.
    std::string temp = (to.parent_path() / ("." + to.filename().string() + ".XXXXXX")).string();
    const int out = ::mkstemp(temp.data());
    if (out < 0)
        return Status::failure("cannot create a file in " + to.parent_path().string() + ": " +
                               lastError());
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    bool good = in >= 0;
    // The 64 KiB buffer lives on the stack.
    char buffer[1 << 16];
    while (good) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        // A failed or short write ends the loop as failure. A source that could not be opened
        // never enters it.
        good = n > 0 && ::write(out, buffer, static_cast<size_t>(n)) == n;
    }
    if (in >= 0)
        ::close(in);
    // mkstemp creates the file with mode 0600, so the source's permission bits are copied onto it.
    good = ::fchmod(out, static_cast<mode_t>(sourceStatus.permissions()) & 07777) == 0 && good;
    good = ::fsync(out) == 0 && good;  // on disk before the name says the copy is there
    good = ::close(out) == 0 && good;
    if (!good) {
        ::unlink(temp.c_str());
        return Status::failure("cannot copy " + from.string() + " to " + to.string());
    }
    // Without overwrite the link fails when the target appeared meanwhile: never replaced.
    const int placed =
        overwrite ? ::rename(temp.c_str(), to.c_str()) : ::link(temp.c_str(), to.c_str());
    // errno is saved before unlink can change it.
    const int placeError = errno;
    // After a link, the copy has two names and the temporary one is dropped. After a successful
    // rename, the temporary name no longer exists.
    if (!overwrite || placed != 0)
        ::unlink(temp.c_str());
    if (placed != 0)
        return Status::failure("cannot copy to " + to.string() + ": " + std::strerror(placeError));
    return {};
}

Result<uint32_t> fileAttributes(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Status::failure("no such file: " + path.string());
    // Only two values come back: ReadOnly when the owner may not write, Archive otherwise. stat
    // follows symbolic links.
    return (st.st_mode & S_IWUSR) ? attr::Archive : attr::ReadOnly;
}

Status setFileAttributes(const fs::path& path, uint32_t attributes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Status::failure("no such file: " + path.string());
    mode_t mode = st.st_mode & 07777;
    // ReadOnly clears the write bits of owner, group and others; otherwise only the owner's bit is
    // set. Worked: 0664 becomes 0444, and 0444 becomes 0644 again.
    mode = (attributes & attr::ReadOnly) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)
                                         : mode | S_IWUSR;
    if (::chmod(path.c_str(), mode) != 0)
        return Status::failure("cannot change the attributes of " + path.string() + ": " +
                               lastError());
    return {};
}

bool isFileInUse(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened, whether missing or unreadable, counts as in use.
    if (fd < 0)
        return true;
    // Only flock locks are seen. A shared lock is refused only while another descriptor holds an
    // exclusive one, as ExclusiveFileLock does.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // also drops the shared lock
    return locked;
}

Result<ExclusiveFileLock> ExclusiveFileLock::acquire(const fs::path& path) {
    // The file is created if needed and emptied only once the exclusive lock is held, so its
    // content is never cut while another writer holds the lock.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Status::failure("cannot open " + path.string() + " for writing: " + lastError());
    // Non-blocking: a lock held elsewhere fails at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Status::failure("file is locked by another writer: " + path.string());
    }
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return Status::failure("cannot write " + path.string() + ": " + lastError());
    }
    return ExclusiveFileLock(fd);
}

ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&& other) noexcept : fd_(other.fd_) {
    // The source is left with -1, so its destructor closes nothing.
    other.fd_ = -1;
}

ExclusiveFileLock& ExclusiveFileLock::operator=(ExclusiveFileLock&& other) noexcept {
    if (this != &other) {
        // Releases the lock this object holds before taking over the other's.
        unlock();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

ExclusiveFileLock::~ExclusiveFileLock() {
    unlock();
}

Status ExclusiveFileLock::write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        // A write that returns 0 also fails, so the loop cannot spin.
        if (n <= 0)
            return Status::failure("cannot write: " + lastError());
        p += n;
        size -= static_cast<size_t>(n);
    }
    return {};
}

void ExclusiveFileLock::unlock() {
    // Closing the descriptor releases the flock, and a second call does nothing.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string hostProgramFolder() {
    const std::string self = moduleFileName(nullptr);
    // Gives the parent folder of moduleFileName's result with a trailing slash, or an empty string
    // when that result is empty.
    return self.empty() ? std::string() : fs::path(self).parent_path().string() + "/";
}

std::string currentFolder() {
    std::error_code ec;
    std::string folder = fs::current_path(ec).string();
    if (ec)
        return {};
    // The root folder already ends in a slash and gets no second one.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace kadrix::platform
