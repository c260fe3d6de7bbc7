/*
 * Keeps pictures as files in an archive folder, records them in an index, and hands out copies of
 * them from a cache folder. A store checks the caller's description array, reserves an id in the
 * index, copies the file into the archive under a name built from that id, and then completes the
 * index row with the description serialized to JSON. Only after that does it remove the source
 * file. If the copy or the completion fails, the reserved row is dropped again. Reads run the
 * other way: a row's JSON is parsed back and its file slot is pointed at a cache copy, made from
 * the archive the first time it is needed. openPictureArchive creates both folders and opens the
 * index before any of this.
 */
#include "kadrix/workstation/picture_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "archive_index.h"
#include "kadrix/platform/file_services.h"
#include "variant_json.h"

namespace kadrix::workstation {
namespace fs = std::filesystem;
using platform::Result;
using platform::Status;
using platform::Variant;
using platform::VariantArray;

namespace {

// Each byte goes through unsigned char so that bytes above 127 do not reach tolower as negative
// values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Pairs a status code with its message; store and remove return a default-built outcome when they
// succeed.
ArchiveOutcome failed(int status, std::string message) {
    return {status, std::move(message)};
}

class FolderArchive : public PictureArchive {
  public:
    FolderArchive(ArchiveSettings settings, std::unique_ptr<ArchiveIndex> index)
        : settings_(std::move(settings)), index_(std::move(index)) {}

    // Takes the description by reference because a successful store writes the new id into its
    // ImageID slot. Every refusal returns before that write, so a refused caller's array is left
    // as it was.
    ArchiveOutcome store(VariantArray& description) override {
        using namespace archive_status;
        // Only a one-dimensional array of at least slot::MinimumCount cells is accepted; anything
        // else is BadArguments.
        if (description.dimensions() != 1 ||
            static_cast<int>(description.size()) < slot::MinimumCount)
            return failed(BadArguments, "image description incomplete");
        // Counts slots from the array's own low bound, not from zero: with low bound 1, slot s is
        // read at index 1 + s.
        const auto at = [&](int s) -> Variant& {
            return description.at(description.bound(1).low + s);
        };
        const fs::path file = at(slot::File).toText();
        std::error_code ec;
        // An empty path, or one naming a directory or nothing at all, is refused as NoSuchFile
        // before any id is reserved.
        if (file.empty() || !fs::is_regular_file(file, ec))
            return failed(NoSuchFile, "no such file: " + file.string());
        // The application number may arrive as text but must convert to a number, so "A5" is
        // refused as BadArguments.
        const auto applyNo = at(slot::ApplyNo).tryInt();
        if (!applyNo)
            return failed(BadArguments,
                          "application number is not a number: " + at(slot::ApplyNo).toText());
        std::string fileType = at(slot::FileType).toText();
        // Without a given type the extension without its dot is used: "scan.dcm" gives "dcm", and
        // a file with no extension gives an empty type.
        if (fileType.empty())
            fileType = file.extension().string().substr(file.has_extension() ? 1 : 0);

        // From here on the index holds a row for this id, and each later failure that returns must
        // drop it again.
        auto id = index_->reserve(*applyNo, at(slot::Modality).toText(), fileType);
        if (!id)
            return failed(StorageFailed, id.message());
        // The archive name is the id plus the lower-cased extension: id 12 with "p.JPG" gives
        // "12.jpg"; with no extension it is just "12".
        const std::string name =
            std::to_string(*id) + (file.has_extension() ? lower(file.extension().string()) : "");
        // The copy is on disk under its name before the index says the image is stored.
        if (Status placed = platform::copyFile(file, settings_.archiveFolder / name, false);
            !placed) {
            // The copy did not complete, so the reservation is released and nothing refers to this
            // id.
            index_->drop(*id);
            return failed(StorageFailed, placed.message());
        }
        // The index keeps its own copy of the description, with the new id and a file slot naming
        // the archive copy rather than the caller's source path.
        VariantArray kept = description;
        kept.at(kept.bound(1).low + slot::ImageID) = Variant(*id);
        kept.at(kept.bound(1).low + slot::File) =
            Variant((settings_.archiveFolder / name).string());
        // If completing the row fails, the archive copy is removed first and then the row, so no
        // file is left without a row.
        if (Status done = index_->complete(*id, name, variantToJson(Variant(kept))); !done) {
            fs::remove(settings_.archiveFolder / name, ec);
            index_->drop(*id);
            return failed(StorageFailed, done.message());
        }
        // Taken over; a file that cannot go is left, the image is stored. A file of the
        // archive's own folder (an operator may pick one to import) is another image's: it stays.
        if (!fs::equivalent(fs::absolute(file, ec).parent_path(), settings_.archiveFolder, ec))
            fs::remove(file, ec);
        // Only at this point is the caller's array changed; the id lands in the same slot that the
        // index copy holds.
        at(slot::ImageID) = Variant(*id);
        return {};
    }

    // Drops the row before touching the files, so a failed drop leaves both copies in place. File
    // removal errors are ignored, so a cache copy that was never made is no failure.
    ArchiveOutcome remove(int32_t imageId) override {
        auto row = index_->find(imageId);
        if (!row)
            return failed(archive_status::NoSuchImage, row.message());
        if (Status dropped = index_->drop(imageId); !dropped)
            return failed(archive_status::StorageFailed, dropped.message());
        std::error_code ec;
        fs::remove(settings_.archiveFolder / row->storedFile, ec);
        fs::remove(settings_.cacheFolder / row->storedFile, ec);
        return {};
    }

    // The index decides which rows match and in what order. One row whose description cannot be
    // rebuilt fails the whole query; it is not skipped.
    Result<std::vector<VariantArray>> query(int32_t applyNo, const std::string& modality,
                                            bool leaveOutDicom) override {
        auto rows = index_->stored(applyNo, modality, leaveOutDicom);
        if (!rows)
            return rows.status();
        std::vector<VariantArray> found;
        for (const ArchiveRow& row : *rows) {
            auto description = localDescription(row);
            if (!description)
                return description.status();
            found.push_back(std::move(description).value());
        }
        return found;
    }

    Result<VariantArray> find(int32_t imageId) override {
        auto row = index_->find(imageId);
        if (!row)
            return row.status();
        return localDescription(*row);
    }

  private:
    // The stored description with its file slot naming a local copy in the cache.
    Result<VariantArray> localDescription(const ArchiveRow& row) {
        // Parses the JSON that store wrote through variantToJson; any value that is not an array
        // counts as damaged.
        auto value = variantFromJson(row.description);
        if (!value || !value->isArray())
            return Status::failure("damaged description of image " + std::to_string(row.imageId));
        VariantArray description = value->array();
        const fs::path copy = settings_.cacheFolder / row.storedFile;
        std::error_code ec;
        // Copies from the archive only when no cache copy exists. A reported copy failure is
        // returned only if the copy is still absent afterwards, so a copy that appears anyway is
        // used.
        if (!fs::exists(copy, ec))
            if (Status copied =
                    platform::copyFile(settings_.archiveFolder / row.storedFile, copy, false);
                !copied && !fs::exists(copy, ec))
                return copied;
        // Callers get the cache path, never the archive path, so what they do to the file leaves
        // the archive copy untouched.
        description.at(description.bound(1).low + slot::File) = Variant(copy.string());
        return description;
    }

    // The database file, archive folder and cache folder this archive works in, held by value.
    ArchiveSettings settings_;
    // Owned by this archive; every method works through it.
    std::unique_ptr<ArchiveIndex> index_;
};

}  // namespace

// Errors from creating the folders are ignored here and caught by the is_directory checks that
// follow. A folder that cannot be reached, such as a self-looping link, fails as a returned
// status.
Result<std::shared_ptr<PictureArchive>> openPictureArchive(const ArchiveSettings& settings) {
    std::error_code ec;
    fs::create_directories(settings.archiveFolder, ec);
    fs::create_directories(settings.cacheFolder, ec);
    if (!fs::is_directory(settings.archiveFolder, ec) ||
        !fs::is_directory(settings.cacheFolder, ec))
        return Status::failure("cannot create the archive folders in " +
                               settings.archiveFolder.parent_path().string());
    // The index lives in settings.databaseFile and is opened only after both folders exist.
    auto index = ArchiveIndex::open(settings.databaseFile);
    if (!index)
        return index.status();
    return std::shared_ptr<PictureArchive>(
        std::make_shared<FolderArchive>(settings, std::move(index).value()));
}

}  // namespace kadrix::workstation
