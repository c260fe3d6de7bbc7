// Import: outside picture files registered with the archive as images of the examination, and
// the sketch images that come the same way.
#include <filesystem>
#include <stdexcept>

#include "kadrix/platform/file_services.h"
#include "kadrix/platform/modal_seam.h"
#include "pipeline/ImagePipeline.h"
#include "services/HostServices.h"
#include "storage/Statements.h"
#include "storage/StoreRequest.h"
#include "transfer/ImageTransfer.h"
#include "transfer/TransferProgress.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
inline constexpr const char* ImportProgressCaption = "正在导入图像";
// A slow writer gets this many looks, 100 ms apart, before the file is handed on.
constexpr int ArrivalRounds = 11;
// The query of one stored image by its id, and the header its request list starts with.
constexpr int32_t QueryById = 3;
constexpr int32_t QueryByIdHeader = 4;
}  // namespace

// Some answers carry a single pick in text with no paths, so that text becomes a one-element list.
// A refusal gives an empty list, which callers treat as nothing to do.
std::vector<std::string> ImageTransfer::chooseSketchFiles(const std::string& startFolder) const {
    platform::ModalQuestion question;
    question.kind = platform::ModalQuestion::Kind::OpenFiles;
    question.text = "SketchOpen";
    question.initial = startFolder;
    question.filter = SketchOpenFilter;
    const platform::ModalAnswer answer = platform::askModal(question);
    if (!answer.accepted)
        return {};
    if (answer.paths.empty() && !answer.text.empty())
        return {answer.text};
    return answer.paths;
}

// Needs an examination (ApplyNo above 0) before the dialog opens. The id list is reset to empty
// first and then rebuilt. For example, registered ids 12 and 15 give ";12;15;", and none gives
// ";".
void ImageTransfer::ImportImages() {
    if (session_.ApplyNo <= 0) {
        prompt(NoPatientForImportText);
        return;
    }
    const std::vector<std::string> files =
        chooseSketchFiles(LastImportFolder.empty() ? std::string("/") : LastImportFolder + "/");
    if (files.empty())
        return;
    // The next dialog opens in the folder of the first chosen file.
    LastImportFolder = fs::path(files.front()).parent_path().string();
    std::string ids;
    if (setNewIds)
        setNewIds(ids);
    {
        TransferRun run(progress, ImportProgressCaption, static_cast<int>(files.size()));
        for (const std::string& file : files) {
            // Stopping between files: every file registered so far is listed by the refresh.
            if (run.cancelled())
                break;
            // A failed file gets one more attempt. Each failure prompts, so a file that fails
            // twice is prompted twice and left out of the id list.
            int32_t id = RegisterOutsideFile(file);
            if (id == -1)
                id = RegisterOutsideFile(file);
            if (id != -1)
                ids += ";" + std::to_string(id);
            run.step();
        }
    }
    ids += ";";
    if (setNewIds)
        setNewIds(ids);
    if (refresh)
        refresh(RefreshMode::AllLists);
}

// Normalises the file first: a TIF becomes a JPEG beside it and a GLS is renamed to BMP. It then
// waits for the file to appear, stores a request built from the session, and reads the id back
// from the description the archive filled in. Every failure path returns -1.
int32_t ImageTransfer::RegisterOutsideFile(const std::string& original) {
    std::string file = original;
    std::error_code ec;
    if (isTifName(file)) {
        // The TIF stays; its JPEG is what the archive gets. A picture of that name beside it is
        // the operator's own and stays too: the JPEG takes the next free name.
        const fs::path target = tifConversionTarget(file);
        const std::string jpeg =
            platform::collisionFreeName(target.parent_path(), target.filename()).string();
        try {
            // A missing converter takes the same catch as a failed conversion, so the prompt names
            // the original file.
            if (!writeJpegOf)
                throw std::runtime_error("no converter");
            writeJpegOf(file, jpeg);
        } catch (const std::exception&) {
            prompt(storeFailedText(original));
            return -1;
        }
        file = jpeg;
    } else if (isGlsName(file)) {
        const std::string bmp = glsRenameTarget(file);
        // Never over another picture of that name: it would be lost.
        if (bmp != file) {
            // The comma expression runs the rename only when no file of the new name exists, then
            // tests the rename's error. Either case stops the registration.
            if (fs::exists(bmp, ec) || (fs::rename(file, bmp, ec), ec)) {
                prompt(storeFailedText(original));
                return -1;
            }
        }
        file = bmp;
    }
    // Each round in which the file is still missing waits 100 ms, so the longest wait is 1.1 s.
    // Once the file exists, the remaining rounds pass without waiting. A file that never appears
    // is still handed to the store.
    for (int round = 0; round < ArrivalRounds; ++round)
        if (!fs::exists(file, ec))
            wait(100);

    // A new image id is taken from the data service when one is bound; otherwise none is passed.
    const TImageInfo request = buildStoreRequest(
        session_.Patient, session_.ApplyNo, file,
        data ? std::optional(newImageIdentifier(*data, session_.ApplyNo)) : std::nullopt,
        StoreRequestOptions::importedFile());
    platform::VariantArray description = request.data();
    // No archive counts as status -1. The prompt names the stored file, which for a TIF is the
    // JPEG.
    const int status = archive ? archive->storeImage(description) : -1;
    if (status != 0) {
        prompt(storeFailedText(file));
        return -1;
    }
    try {
        // An ImageID slot that is not an integer gives -1 without a prompt. Only an ImageInfoError
        // prompts.
        return TImageInfo(platform::Variant(description))
            .get(image_slot::ImageID)
            .tryInt()
            .value_or(-1);
    } catch (const ImageInfoError&) {
        prompt(storeFailedText(file));
        return -1;
    }
}

// Registers each file, then queries it back by id to learn the stored file name and UID the list
// entry needs. Any failed step skips only that file.
int ImageTransfer::GuideSketch(const std::vector<std::string>& files) {
    int added = 0;
    for (const std::string& file : files) {
        const int32_t id = RegisterOutsideFile(file);
        if (id == -1 || !archive)
            continue;
        // The request is a three-element list whose first element is a two-element header holding
        // version "1.0" and the header code. The answer replaces the variant in place.
        platform::VariantArray header = platform::VariantArray::oneDimension(0, 2);
        header.at(0) = platform::Variant("1.0");
        header.at(1) = platform::Variant(QueryByIdHeader);
        platform::VariantArray requestList = platform::VariantArray::oneDimension(0, 3);
        requestList.at(0) = platform::Variant(std::move(header));
        platform::Variant answer(std::move(requestList));
        if (archive->queryImages(QueryById, id, answer) != 0)
            continue;
        TImageItemInfo entry;
        try {
            if (!answer.isArray())
                continue;
            const platform::VariantArray& found = answer.array();
            // The stored image sits one past the array's lower bound, whatever that bound is.
            // Fewer than two elements means nothing came back.
            const int32_t low = found.bound(1).low;
            if (found.size() < 2)
                continue;
            const TImageInfo stored(found.at(low + 1));
            entry.FileName = stored.get(image_slot::File).toText();
            entry.ImageUID = stored.get(image_slot::ImageUID).toText();
        } catch (const std::exception&) {  // a short or misshapen answer
            continue;
        }
        entry.ShowFile = entry.FileName;
        entry.IsPrint = entry.IsSave = entry.StoredPrint = true;
        entry.Saved = 1;
        entry.ImageID = id;
        entry.Extra2 = "S";
        // Only an entry the list accepted is counted and registered for printing.
        if (!main_.AddEntry(entry).ok())
            continue;
        ++added;
        if (data)
            data->execSql(sql::registerImportedForPrinting(session_.ApplyNo, id));
    }
    return added;
}

// No new id is passed, unlike a first registration.
bool ImageTransfer::StoreEditedSketch(const std::string& file) {
    const TImageInfo request = buildStoreRequest(session_.Patient, session_.ApplyNo, file,
                                                 std::nullopt, StoreRequestOptions::editedSketch());
    platform::VariantArray description = request.data();
    const int status = archive ? archive->storeImage(description) : -1;
    if (status == 0)
        return true;
    prompt(storeFailedText(file));
    return false;
}

}  // namespace kadrix::clinical
