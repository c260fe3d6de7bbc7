// Captured files entering the lists: one the grabber announces (message 1101) or one the temp
// root scan finds.
#include <filesystem>
#include <stdexcept>

#include "pipeline/ImagePipeline.h"
#include "services/HostServices.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
std::string withSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}
}  // namespace

TImageItemInfo ImagePipeline::capturedEntry(const std::string& path) {
    const ModuleSettings& settings = session_.Settings;
    TImageItemInfo entry;
    entry.FileName = path;
    entry.PosX = entry.PosY = entry.PosColor = 0;
    entry.PrintNo = -1;
    entry.IsSave = settings.defaultPrint || settings.defaultSave;
    if (isMovieFile(path, session_.MovieTypes)) {
        entry.ShowFile = movieDisplayFile(path);
    } else {
        entry.ShowFile = isDicomFile(path) ? dicomDisplay(path) : path;
        entry.IsPrint = settings.defaultPrint;
    }
    return entry;
}

void ImagePipeline::placeCapture(const TImageItemInfo& entry) {
    const bool busyAdding = session_.BusyAdding;
    ImageListAccess* list =
        busyAdding || !session_.Settings.onlyShowPrintImage ? &main_ : allList();
    if (!list)
        return;
    const int found = list->FindEntry(entry.FileName);
    platform::Status placed;
    if (found >= 0) {
        // A capture listed before keeps what the operator chose for it (its boxes, print number
        // and mark); only what it shows is taken anew.
        TImageItemInfo kept = list->entry(found);
        kept.ShowFile = entry.ShowFile;
        list->MarkPresent(found);
        placed = list->UpdateEntry(found, kept);
    } else if (busyAdding && list == &main_) {
        placed = list->InsertEntryAt(entry, 0);
    } else {
        placed = list->AddEntry(entry);
    }
    if (!placed)
        throw std::runtime_error(placed.message());
}

void ImagePipeline::addCapturedFile(const std::string& requested) {
    std::string path = requested;
    const std::string root = tempRoot(session_.Settings.tempPath);
    if (root.empty() || withSeparator(fs::path(path).parent_path().string()) != withSeparator(root))
        return;
    try {
        std::error_code ec;
        fs::create_directories(videoThumbnailFolder(exeFolder), ec);
        if (!fs::exists(path, ec))
            return;
        if (session_.Settings.tifToJpg && isTifFile(path) && convertTifToJpg)
            path = convertTifToJpg(path);
        placeCapture(capturedEntry(path));
        // The refresh after an automatic save scans the temp root again; what it finds waits
        // for the next save instead of saving (and refreshing) once more from inside this one.
        if (session_.Settings.autoSave && session_.ReportEditable && session_.ApplyNo > 0 &&
            !autoSaving_) {
            autoSaving_ = true;
            try {
                saveImages();
                if (session_.Settings.onlyShowPrintImage)
                    main_.Clear();
                if (refresh)
                    refresh(session_.AllImagesMode ? RefreshMode::AllLists : RefreshMode::MainList);
            } catch (...) {
                autoSaving_ = false;
                throw;
            }
            autoSaving_ = false;
        }
    } catch (const std::exception& failure) {
        prompt(failure.what());
    }
}

void ImagePipeline::captureFinished() {
    if (notifyCaptureFolderWindow)
        notifyCaptureFolderWindow();
    allList();
    session_.BusyAdding = true;
    try {
        addCapturedFile(session_.CaptureFileName);
    } catch (...) {
        session_.BusyAdding = false;
        throw;
    }
    session_.tellQueuePicker();
    session_.BusyAdding = false;
}

}  // namespace kadrix::clinical
