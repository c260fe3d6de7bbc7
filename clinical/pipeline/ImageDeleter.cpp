// Deleting the selected images completely: unsaved files go to the recycle bin, stored images
// are deleted in the archive and their registrations in the database.
#include <filesystem>

#include "kadrix/platform/file_services.h"
#include "pipeline/ImagePipeline.h"
#include "services/HostServices.h"
#include "storage/Statements.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

bool ImagePipeline::deleteSelectedImages() {
    ImageListAccess* list = groupList();
    if (!list || list->Count() == 0)
        return false;
    int i = 0;
    while (i < list->Count()) {
        const TImageItemInfo entry = list->entry(i);
        if (!entry.Selected) {
            ++i;
            continue;
        }
        bool removed = false;
        if (entry.Saved == 0) {
            (void)platform::setFileAttributes(entry.FileName, platform::attr::Archive);
            std::error_code ec;
            if (fs::exists(entry.FileName, ec)) {
                if (const auto bitmap = storedDisplayBitmapFile(entry.FileName))
                    fs::remove(*bitmap, ec);
                removed = list->MoveToRecycleBin(entry.FileName);
            } else {
                removed = true;
            }
            if (removed)
                (void)list->RemoveEntry(i, false);
        } else if (archive && archive->deleteImage(entry.ImageID) == 0) {
            (void)list->RemoveEntry(i, false);
            removed = true;
            if (data)
                data->execSql(sql::deleteImageRegistrations(session_.ApplyNo, entry.ImageID));
        }
        if (!removed)
            ++i;
    }
    if (refresh)
        refresh(RefreshMode::AllLists);
    // The list may be another one after the refresh made the all-images list.
    if (ImageListAccess* after = groupList(); after && selectionHandler) {
        const int current = after->CurrentIndex();
        if (current >= 0 && current < after->Count())
            selectionHandler(current);
    }
    return true;
}

}  // namespace kadrix::clinical
