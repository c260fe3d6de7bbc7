#include "thumbnails/RecycleBin.h"

#include <chrono>
#include <thread>

#include "kadrix/platform/file_services.h"

namespace kadrix::clinical {

bool MoveToRecycleBin(KxHwnd /*owner*/, const std::string& file) {
    if (file.empty())
        return false;
    return platform::moveToTrash(platform::fs::path(file)).ok();
}

namespace thumbnails {

bool TrashRecycleBin::moveToRecycleBin(const std::string& file) {
    // A read-only file would be refused: it becomes a plain writable file first.
    platform::setFileAttributes(platform::fs::path(file), platform::attr::Archive);
    return MoveToRecycleBin(owner_, file);
}

void TrashRecycleBin::pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace thumbnails
}  // namespace kadrix::clinical
