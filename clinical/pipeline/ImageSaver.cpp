// Saving: new images go to the archive server and are registered in the database; stored ones
// get their changed print registrations and marks written again.
#include <chrono>
#include <filesystem>
#include <thread>

#include "kadrix/platform/file_services.h"
#include "pipeline/ImagePipeline.h"
#include "services/HostServices.h"
#include "storage/QueryRows.h"
#include "storage/Statements.h"
#include "storage/StoreRequest.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {

// A stored image's local file that stays locked is tried this often before it is left for the
// next temp root scan to find again.
constexpr int LocalDeleteAttempts = 5;

bool removeFile(const fs::path& file) {
    std::error_code ec;
    return fs::remove(file, ec) || !fs::exists(file, ec);
}

}  // namespace

std::string storeFailedText(const std::string& path) {
    return "保存【" + path + "】失败！";
}

bool registerPrinting(const DataService& data, int32_t applyNo, int32_t imageId, bool print,
                      int32_t printNo) {
    if (imageId == -1)
        return false;
    data.execSql(print ? sql::registerForPrinting(applyNo, imageId, printNo)
                       : sql::removePrintRegistration(applyNo, imageId));
    return true;
}

bool ImagePipeline::storeSketchMark(int32_t imageId, const TImageItemInfo& entry) {
    try {
        if (!data)
            return false;
        const int32_t sketchId = sketchIdFor(*data, session_.ApplyNo, imageId);
        const SketchMark mark{entry.Caption, entry.PosX,     entry.PosY,   entry.PosXE,
                              entry.PosYE,   entry.PosColor, entry.IsShape};
        data->execSql(sql::storeSketchMark(session_.ApplyNo, imageId, mark, sketchId));
        return true;
    } catch (...) {
        return false;
    }
}

ImageListAccess* ImagePipeline::groupList() {
    return session_.AllImagesMode ? allList() : &main_;
}

int ImagePipeline::saveImages() {
    if (session_.ApplyNo <= 0) {
        prompt(SelectPatientBeforeSavingText);
        return 0;
    }
    ImageListAccess* list = groupList();
    if (!list)
        return 0;
    const bool withMarks = session_.Settings.showScketchMap || session_.Settings.showImageCaption;
    const auto wait = [this](int ms) {
        pause ? pause(ms) : std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    int count = 0;
    for (int i = 0; i < list->Count(); ++i) {
        const TImageItemInfo entry = list->entry(i);
        if (entry.IsSave && entry.Saved == 0) {
            const std::string& file = entry.FileName;
            std::error_code ec;
            if (!fs::exists(file, ec))
                continue;
            TImageInfo request = buildStoreRequest(
                session_.Patient, session_.ApplyNo, file,
                data ? std::optional(newImageIdentifier(*data, session_.ApplyNo)) : std::nullopt);
            platform::VariantArray description = request.data();
            int status = archive ? archive->storeImage(description) : -1;
            if (status != 0) {
                if (!fs::exists(file, ec))
                    continue;
                description = request.data();
                status = archive ? archive->storeImage(description) : -1;
            }
            ++count;
            const auto bitmap = storedDisplayBitmapFile(file);
            if (status != 0) {
                prompt(storeFailedText(file));
                if (bitmap)
                    removeFile(*bitmap);
                continue;
            }
            const int32_t newId = TImageInfo(platform::Variant(description))
                                      .get(image_slot::ImageID)
                                      .tryInt()
                                      .value_or(-1);
            for (int attempt = 1; !removeFile(file) && attempt < LocalDeleteAttempts; ++attempt) {
                (void)platform::setFileAttributes(file, platform::attr::Archive);
                wait(200);
            }
            if (bitmap && !removeFile(*bitmap)) {
                (void)platform::setFileAttributes(*bitmap, platform::attr::Archive);
                wait(200);
                removeFile(*bitmap);
            }
            // The entry is the stored image now, until the refresh brings the archive's copy.
            TImageItemInfo stored = entry;
            stored.Saved = 1;
            stored.ImageID = newId;
            stored.StoredPrint = entry.IsPrint;
            (void)list->UpdateEntry(i, stored);
            if (entry.IsPrint && data)
                registerPrinting(*data, session_.ApplyNo, newId, true, entry.PrintNo);
            if (withMarks)
                storeSketchMark(newId, entry);
            continue;
        }
        if (entry.Saved == 1 && entry.IsPrint != entry.StoredPrint) {
            if (data)
                registerPrinting(*data, session_.ApplyNo, entry.ImageID, entry.IsPrint,
                                 entry.PrintNo);
            TImageItemInfo updated = entry;
            updated.StoredPrint = entry.IsPrint;
            (void)list->UpdateEntry(i, updated);
        }
        if (withMarks && entry.Saved == 1 && list->entry(i).MarkChanged)
            storeSketchMark(entry.ImageID, list->entry(i));
    }
    return count;
}

void ImagePipeline::printMarkChanged(const TImageItemInfo& entry) {
    if (entry.Saved == 1 && data)
        registerPrinting(*data, session_.ApplyNo, entry.ImageID, entry.IsPrint, entry.PrintNo);
}

void ImagePipeline::sketchMarkChanged() {
    const int index = main_.CurrentIndex();
    if (index < 0 || index >= main_.Count())
        return;
    const TImageItemInfo& entry = main_.entry(index);
    if (entry.Saved == 1)
        storeSketchMark(entry.ImageID, entry);
}

}  // namespace kadrix::clinical
