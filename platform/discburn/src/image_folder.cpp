/*
 * Decides where the image drive's ISO files go, names them after the local time, measures the free
 * room there, and moves a finished image to its final name without replacing any file. imageFolder
 * is read anew on each call, so a changed variable or registry value applies to the next burn.
 */
#include "image_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kadrix/platform/registry_store.h"

namespace kadrix::discburn {
namespace fs = std::filesystem;

fs::path imageFolder() {
    if (const char* set = std::getenv(ImageFolderVariable); set && *set)
        return set;
    if (auto value = platform::RegistryStore::instance().value(ImageFolderKey, ImageFolderValue);
        value && !value->empty())
        return *value;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return fs::path(data) / "kadrix" / "discs";
    const char* home = std::getenv("HOME");
    // Without HOME the folder falls under /tmp.
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "kadrix" / "discs";
}

std::string imageFileStem(const std::tm& local) {
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

uint64_t freeBytesIn(const fs::path& folder) {
    struct statvfs s {};
    if (::statvfs(folder.c_str(), &s) != 0)
        return 0;
    // Blocks free to unprivileged users, times the fragment size.
    return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
}

platform::Result<fs::path> placeImage(const fs::path& written, const fs::path& folder,
                                      const std::string& stem) {
    // Tries stem.iso, then stem-2.iso and onward up to stem-999.iso; a taken name moves on to the
    // next.
    for (int n = 1; n < 1000; ++n) {
        const fs::path target =
            folder / (n == 1 ? stem + ".iso" : stem + "-" + std::to_string(n) + ".iso");
        if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST)
            continue;
        // A file system without the no-replace rename: a hard link refuses an existing name too.
        if (errno == EINVAL || errno == ENOSYS) {
            // The link gives the final name, and the temporary name is then unlinked.
            if (::link(written.c_str(), target.c_str()) == 0) {
                ::unlink(written.c_str());
                return target;
            }
            if (errno == EEXIST)
                continue;
        }
        return platform::Status::failure("cannot name the image " + target.string() + ": " +
                                         std::strerror(errno));
    }
    return platform::Status::failure("no free name for the image in " + folder.string());
}

}  // namespace kadrix::discburn
