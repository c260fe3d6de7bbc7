// Saving: new images go to the archive server and are registered in the database; stored ones
// get their changed print registrations and marks written again.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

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

// Returns true when the file was removed or was not there, so a file already gone counts as
// deleted.
bool removeFile(const fs::path& file) {
    std::error_code ec;
    return fs::remove(file, ec) || !fs::exists(file, ec);
}

// Compares in 64 KiB blocks. For two 70000-byte files, the first reads return 65536 bytes each and
// the second return 4464 and set eof; the counts and bytes match, so both streams end at eof and
// the result is true. A file that cannot be opened gives false.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y)
        return false;
    std::vector<char> bx(1 << 16), by(1 << 16);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() ||
            !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    return x.eof() && y.eof();
}

// The examination's stored pictures, asked for once per save and only when a new image is to be
// stored: a file whose bytes equal one of them was stored before.
class StoredCopies {
  public:
    // The archive is not queried here; load runs on the first find.
    StoredCopies(const ArchiveServer* archive, int32_t applyNo)
        : archive_(archive), applyNo_(applyNo) {}

    // Only a stored copy of the same size and a different path is byte-compared; the id of the
    // first match is returned. A file whose size cannot be read is never matched.
    std::optional<int32_t> find(const std::string& file) {
        load();
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (ec)
            return std::nullopt;
        for (const auto& [copy, id] : copies_) {
            const auto copySize = fs::file_size(copy, ec);
            if (!ec && copySize == size && fs::path(copy) != fs::path(file) &&
                sameBytes(copy, file))
                return id;
        }
        return std::nullopt;
    }

  private:
    void load() {
        // loaded_ is set before the query, so a failed query is not retried within the same save;
        // without an archive, find never matches.
        if (loaded_ || !archive_)
            return;
        loaded_ = true;
        try {
            TImageInfo query;
            // Empty filters ask for every stored image of the examination, DICOM included.
            query.set(image_slot::Modality, platform::Variant(""));
            query.set(image_slot::ApplyNo, platform::Variant(""));
            query.set(image_slot::FileType, platform::Variant(""));
            platform::Variant answer(query.data());
            if (archive_->queryImages(4, applyNo_, answer) != 0)
                return;
            TImageInfoList stored;
            stored.loadFromData(answer);
            for (int i = 0; i < stored.count(); ++i)
                if (const auto id = stored.get(i).get(image_slot::ImageID).tryInt())
                    copies_.emplace_back(stored.get(i).get(image_slot::File).toText(), *id);
        } catch (...) {
            copies_.clear();  // nothing known: every image is stored
        }
    }

    const ArchiveServer* archive_;
    int32_t applyNo_;
    bool loaded_ = false;
    std::vector<std::pair<std::string, int32_t>> copies_;
};

}  // namespace

std::string storeFailedText(const std::string& path) {
    return "保存【" + path + "】失败！";
}

bool registerPrinting(const DataService& data, int32_t applyNo, int32_t imageId, bool print,
                      int32_t printNo) {
    // No SQL is run for -1, so an image whose store returned no id gets no registration.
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
        // Any exception from the lookup or the statement is swallowed into false; callers in this
        // file ignore the result.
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
    // In AllImagesMode a save works on the all-images list, which may be null if it could not be
    // made.
    return session_.AllImagesMode ? allList() : &main_;
}

int ImagePipeline::saveImages() {
    // Without an examination nothing is saved and the count is 0.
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
    // Made once per save, so the archive is asked for the stored copies at most once, and only
    // when a new image with an existing file is reached.
    StoredCopies storedCopies(archive, session_.ApplyNo);
    int count = 0;
    for (int i = 0; i < list->Count(); ++i) {
        // A copy, because UpdateEntry below replaces the row while the original values are still
        // needed.
        const TImageItemInfo entry = list->entry(i);
        if (entry.IsSave && entry.Saved == 0) {
            const std::string& file = entry.FileName;
            std::error_code ec;
            // A new entry whose file is gone is skipped and not counted.
            if (!fs::exists(file, ec))
                continue;
            const auto bitmap = storedDisplayBitmapFile(file);
            int32_t newId = -1;
            // A matching stored copy reuses its id: the image is neither stored again nor counted,
            // but the local files are still deleted and the registrations written.
            if (const auto earlier = storedCopies.find(file)) {
                // Stored before, its local file left behind (the program ended in between):
                // registered and deleted as after that store, not stored a second time.
                newId = *earlier;
            } else {
                // The new identifier is taken from the database only when a data service is
                // present; otherwise the request goes without one.
                TImageInfo request = buildStoreRequest(
                    session_.Patient, session_.ApplyNo, file,
                    data ? std::optional(newImageIdentifier(*data, session_.ApplyNo))
                         : std::nullopt);
                // storeImage writes its answer into the description, so the new id is read from it
                // afterwards, and a retry starts again from a fresh copy of the request.
                platform::VariantArray description = request.data();
                int status = archive ? archive->storeImage(description) : -1;
                if (status != 0) {
                    // If the file vanished after the first failure, the entry is skipped without
                    // being counted.
                    if (!fs::exists(file, ec))
                        continue;
                    description = request.data();
                    status = archive ? archive->storeImage(description) : -1;
                }
                // Failed attempts count as well: three new images, one of which fails twice,
                // return 3.
                ++count;
                // A failed store leaves the entry at Saved 0, so the next save tries it again;
                // only its display bitmap is removed.
                if (status != 0) {
                    prompt(storeFailedText(file));
                    if (bitmap)
                        removeFile(*bitmap);
                    continue;
                }
                newId = TImageInfo(platform::Variant(description))
                            .get(image_slot::ImageID)
                            .tryInt()
                            .value_or(-1);
            }
            // Up to 5 removals with 4 pauses of 200 ms between them, about 800 ms; a file that
            // still stays is left for a later temp-root scan.
            for (int attempt = 1; !removeFile(file) && attempt < LocalDeleteAttempts; ++attempt) {
                (void)platform::setFileAttributes(file, platform::attr::Archive);
                wait(200);
            }
            // The display bitmap gets one more try after its attribute is reset and a 200 ms
            // pause.
            if (bitmap && !removeFile(*bitmap)) {
                (void)platform::setFileAttributes(*bitmap, platform::attr::Archive);
                wait(200);
                removeFile(*bitmap);
            }
            // The entry is the stored image now, until the refresh brings the archive's copy.
            TImageItemInfo stored = entry;
            stored.Saved = 1;
            stored.ImageID = newId;
            // StoredPrint is set to IsPrint so the print-change branch does not register this
            // image a second time.
            stored.StoredPrint = entry.IsPrint;
            (void)list->UpdateEntry(i, stored);
            if (entry.IsPrint && data)
                registerPrinting(*data, session_.ApplyNo, newId, true, entry.PrintNo);
            if (withMarks)
                storeSketchMark(newId, entry);
            // The new-image path has written everything, so the stored-image checks below are
            // skipped for this entry.
            continue;
        }
        // A stored entry whose print flag differs from what was last registered gets its
        // registration written, and StoredPrint records the new state.
        if (entry.Saved == 1 && entry.IsPrint != entry.StoredPrint) {
            if (data)
                registerPrinting(*data, session_.ApplyNo, entry.ImageID, entry.IsPrint,
                                 entry.PrintNo);
            TImageItemInfo updated = entry;
            updated.StoredPrint = entry.IsPrint;
            (void)list->UpdateEntry(i, updated);
        }
        // Reads the row as the list holds it now, not the copy taken at the top of the loop.
        if (withMarks && entry.Saved == 1 && list->entry(i).MarkChanged)
            storeSketchMark(entry.ImageID, list->entry(i));
    }
    return count;
}

void ImagePipeline::printMarkChanged(const TImageItemInfo& entry) {
    // Unsaved entries are skipped; their print registration is written when they are saved.
    if (entry.Saved == 1 && data)
        registerPrinting(*data, session_.ApplyNo, entry.ImageID, entry.IsPrint, entry.PrintNo);
}

void ImagePipeline::sketchMarkChanged() {
    // Always reads the main list's current entry, whichever list a save would use; an out-of-range
    // index does nothing.
    const int index = main_.CurrentIndex();
    if (index < 0 || index >= main_.Count())
        return;
    const TImageItemInfo& entry = main_.entry(index);
    // An unsaved entry's mark is stored later, when saveImages stores the image.
    if (entry.Saved == 1)
        storeSketchMark(entry.ImageID, entry);
}

}  // namespace kadrix::clinical
