// The backup folder that collects the images for the disc.
#include <filesystem>

#include "kadrix/platform/file_services.h"
#include "transfer/ImageTransfer.h"
#include "transfer/TransferProgress.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
inline constexpr const char* BackupProgressCaption = "正在复制待刻录图像";
}

// Collects the selected names before copying, then copies each into the backup folder under its
// bare file name until the progress run reports a cancel. The return value and the prompt depend
// on how many files were handed to copyInto, not on whether each copy succeeded. For example,
// three selected and a cancel after two gives copied 2, the copied prompt, and true.
bool ImageTransfer::CopySelectedToBackup() {
    const std::string folder = backupFolder();
    std::error_code ec;
    // With an error_code, an existing folder or a failure does not throw. Only the last level is
    // created, so the temp path must already exist.
    fs::create_directory(folder, ec);
    // The folder is created even when this returns false. A null allImages returns false with no
    // prompt.
    ImageListAccess* list = session_.Settings.onlyShowPrintImage ? allImages : &main_;
    if (!list)
        return false;
    std::vector<std::string> files;
    for (int i = 0; i < list->Count(); ++i)
        if (list->entry(i).Selected)
            files.push_back(list->entry(i).FileName);
    int copied = 0;
    {
        // The inner block ends the run's lifetime before the prompt is shown.
        TransferRun run(progress, BackupProgressCaption, static_cast<int>(files.size()));
        for (const std::string& file : files) {
            if (run.cancelled())
                break;
            // Two files of one name: the later one is what the disc gets.
            copyInto(file, (fs::path(folder) / fs::path(file).filename()).string());
            ++copied;
            run.step();
        }
    }
    prompt(copied > 0 ? BackupCopiedText : NothingToBurnText);
    return copied > 0;
}

void ImageTransfer::ClearBackup() {
    std::string folder = backupFolder();
    // backupFolder always ends in "/". For example, "/tmp/" gives "/tmp/Backup/", which is then
    // trimmed to "/tmp/Backup". The result of the removal is ignored.
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    std::error_code ec;
    if (fs::exists(folder, ec))
        (void)platform::removeFolderRecursive(folder);
}

}  // namespace kadrix::clinical
