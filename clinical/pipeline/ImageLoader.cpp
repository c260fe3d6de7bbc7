// Refreshing the image lists: the stored images from the archive server, then the captures
// waiting in the temp root.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "kadrix/platform/client_dataset.h"
#include "kadrix/platform/file_services.h"
#include "pipeline/ImagePipeline.h"
#include "pipeline/ReadMarks.h"
#include "services/HostServices.h"
#include "storage/DicomConversion.h"
#include "storage/QueryRows.h"
#include "storage/Statements.h"
#include "storage/WorkingFolders.h"
#include "text/Texts.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;
using platform::ClientDataset;
using platform::Status;
using platform::Variant;

namespace {

// Returns the extension with its dot, lower-cased byte by byte in ASCII, so "scan/IMG01.JPG" gives
// ".jpg" and a name without a dot gives an empty string; the cast to unsigned char keeps
// std::tolower defined for bytes above 127.
std::string lowerExtension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Upper-cases the whole path, so movieDisplayFile can look for ".AVI" or ".DCM" anywhere in it.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The error_code overload means a path that cannot be checked counts as missing instead of
// throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Renames without replacing a file of the new name: a name taken keeps both files as they are.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // create_hard_link fails when `to` already exists, which is what leaves a file of the new name
    // untouched; only after the link succeeds is the old name removed.
    fs::create_hard_link(from, to, ec);
    if (ec)
        return false;
    fs::remove(from, ec);
    return true;
}

}  // namespace

// ".tif" and ".gls" are not in this list, so scanTempRoot must turn them into ".jpg" or ".bmp"
// before they can be listed.
bool isKnownExtension(const std::string& path) {
    static const char* const known[] = {".bmp", ".jpg", ".jpeg", ".avi", ".dcm", ".mpg"};
    const std::string extension = lowerExtension(path);
    return std::any_of(std::begin(known), std::end(known),
                       [&](const char* k) { return extension == k; });
}

bool isDicomFile(const std::string& path) {
    return lowerExtension(path) == ".dcm";
}

bool isTifFile(const std::string& path) {
    return lowerExtension(path) == ".tif";
}

// Entries are keyed by FileName: a file already listed is updated in place and marked present, so
// the RemoveNotPresent at the end of loadStoredImages keeps it; a new file is added. The status is
// returned, but the callers here discard it.
Status placeEntry(ImageListAccess& list, const TImageItemInfo& entry) {
    const int found = list.FindEntry(entry.FileName);
    if (found < 0)
        return list.AddEntry(entry);
    list.MarkPresent(found);
    return list.UpdateEntry(found, entry);
}

// Without a common service the message is dropped silently.
void ImagePipeline::prompt(const std::string& text) const {
    if (common)
        common->prompt(text);
}

// The fileBusy seam, when set, replaces the platform's in-use check.
bool ImagePipeline::busy(const std::string& path) const {
    return fileBusy ? fileBusy(path) : platform::isFileInUse(path);
}

// At most 100 checks 50 ms apart, about 5 seconds; after that the caller goes on even if the file
// is still in use.
void ImagePipeline::waitWhileBusy(const std::string& path) {
    for (int i = 0; i < 100 && busy(path); ++i)
        pause ? pause(50) : std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::string ImagePipeline::dicomDisplay(const std::string& path) {
    std::string display;
    // A path that failed once returns empty at once, so each refresh does not retry a conversion
    // already known to fail.
    if (failedConversions_.failedBefore(path))
        return display;  // told already; listed without a picture
    // The dicomDisplayFile seam is tried first; with neither the seam nor a common service the
    // result is empty and the path is remembered as failed.
    if (dicomDisplayFile)
        display = dicomDisplayFile(path);
    else if (common)
        display = dicomDisplayBitmap(path, *common);
    if (display.empty())
        failedConversions_.remember(path);
    // Every refresh converts again; the file is listed once.
    auto& files = session_.TempFileList;
    // The display file is added to the session's TempFileList only when it is not already there,
    // so repeated refreshes of one DICOM add it once.
    if (!display.empty() && std::find(files.begin(), files.end(), display) == files.end())
        files.push_back(display);
    return display;
}

std::string ImagePipeline::movieDisplayFile(const std::string& path) {
    // The placeholder is checked before the try block, so a missing one throws to the caller; in
    // loadStoredImages that leaves just this record out.
    const std::string placeholder = videoPlaceholderFile(exeFolder);
    if (!exists(placeholder))
        throw std::runtime_error(MissingVideoPlaceholderText);
    std::string display;
    const std::string name = upper(path);
    try {
        // The match is a substring of the upper-cased full path, so any other movie type, such as
        // ".mpg", gets neither branch and shows the placeholder.
        if (name.find(".AVI") != std::string::npos) {
            waitWhileBusy(path);
            if (videoThumbnail)
                display = videoThumbnail(path);
        } else if (name.find(".DCM") != std::string::npos) {
            display = dicomDisplay(path);
        }
    } catch (...) {
        // Any failure while making the thumbnail or the DICOM picture falls back to the
        // placeholder.
        display.clear();
    }
    return display.empty() ? placeholder : display;
}

ImageListAccess* ImagePipeline::allList() {
    // The list is made at most once through the seam; without the seam it stays null, and callers
    // check for that.
    if (!allImages && ensureAllImagesList)
        allImages = ensureAllImagesList();
    return allImages;
}

void ImagePipeline::refreshLists(RefreshMode mode) {
    // Called before loading so the all-images list exists even when this refresh fills only the
    // main list.
    allList();
    try {
        loadStoredImages(mode);
    } catch (...) {
        // A list that cannot be loaded stays as it is; the next refresh tries again.
    }
    // For example, a MainList refresh while onlyShowPrintImage is set skips the scan; every other
    // combination scans.
    if (scansTempRoot(mode, session_.Settings.onlyShowPrintImage)) {
        try {
            scanTempRoot();
        } catch (...) {
        }
    }
}

void ImagePipeline::loadStoredImages(RefreshMode mode) {
    std::error_code ec;
    // The thumbnail folder is made before any movie is shown; a failure here is ignored.
    fs::create_directories(videoThumbnailFolder(exeFolder), ec);
    const bool everyList = mode == RefreshMode::AllLists;
    ImageListAccess* all = everyList ? allList() : nullptr;
    // The present flags are cleared before the early returns below, but entries are removed only
    // after a complete pass, so returning early leaves both lists' contents as they were.
    main_.ClearPresent();
    if (all)
        all->ClearPresent();
    if (session_.ApplyNo == 0)
        return;
    const ModuleSettings& settings = session_.Settings;

    TImageInfo query;
    // With ShowApplyForm on, the modality filter is empty and the query returns stored images of
    // every modality; otherwise only the patient's modality is returned.
    query.set(image_slot::Modality,
              Variant(session_.ShowApplyForm ? std::string() : session_.Patient.modality));
    query.set(image_slot::ApplyNo, Variant(""));
    query.set(image_slot::FileType, Variant(settings.showDcm ? "" : "NODCM"));
    Variant answer(query.data());
    // A missing archive counts the same as a failed query: the prompt is shown and the lists stay
    // as they were.
    if (!archive || archive->queryImages(4, session_.ApplyNo, answer) != 0) {
        prompt(DownloadFailedText);
        return;
    }
    ClientDataset marks;
    // Without a data service the marks dataset stays closed, and ReadMarks then clears each
    // entry's points and shape flag.
    if (data)
        data->openSql(sql::sketchMarksAndPrintRegistrations(session_.ApplyNo), marks);
    TImageInfoList stored;
    stored.loadFromData(answer);
    stored.sort(compareByImageId);
    const bool withMarks = settings.showScketchMap || settings.showImageCaption;

    for (int i = 0; i < stored.count(); ++i) {
        const TImageInfo& record = stored.get(i);
        // Records are sorted by image id, so the first SR record ends the pass and every record
        // after it is skipped too.
        if (record.get(image_slot::Modality).toText() == "SR")
            break;
        try {
            const std::string path = record.get(image_slot::File).toText();
            const int32_t kind = record.get(image_slot::Kind).tryInt().value_or(0);
            // The file must exist locally; an unknown extension is accepted only for
            // AlwaysAcceptedKind, and a record without a kind counts as kind 0.
            if (!exists(path) || (!isKnownExtension(path) && kind != AlwaysAcceptedKind))
                continue;
            const bool movie = isMovieFile(path, session_.MovieTypes);
            if (!movie && isDicomFile(path) && !settings.showDcm)
                continue;

            TImageItemInfo entry;
            entry.FileName = path;
            entry.IsSave = true;
            entry.Saved = 1;
            // A record without an integer ImageID gets -1, which registerPrinting treats as no
            // stored image.
            entry.ImageID = record.get(image_slot::ImageID).tryInt().value_or(-1);
            entry.ImageUID = record.get(image_slot::ImageUID).toText();
            if (movie) {
                entry.ShowFile = movieDisplayFile(path);
            } else {
                entry.ShowFile = isDicomFile(path) ? dicomDisplay(path) : path;
                // Only non-movies read a print registration; movies keep the entry's default print
                // fields.
                const auto printNo = printRegistration(marks, entry.ImageID);
                entry.IsPrint = entry.StoredPrint = printNo.has_value();
                entry.PrintNo = printNo.value_or(-1);
            }
            if (withMarks)
                ReadMarks(marks, entry);
            const bool printOnly = settings.onlyShowPrintImage;
            // With printOnly set, the main list gets only printed non-movies and the all-images
            // list gets every entry; with it unset, only the main list is filled here.
            if (!printOnly || (!movie && entry.IsPrint))
                (void)placeEntry(main_, entry);
            if (printOnly && all)
                (void)placeEntry(*all, entry);
        } catch (...) {
            // One record that fails is left out.
        }
    }
    // Entries not placed during this pass are dropped.
    main_.RemoveNotPresent(1);
    if (all)
        all->RemoveNotPresent(1);
}

void ImagePipeline::scanTempRoot() {
    const std::string root = tempRoot(session_.Settings.tempPath);
    // With no temp root configured, nothing is scanned.
    if (root.empty())
        return;
    std::error_code ec;
    std::vector<fs::path> files;
    // With an error_code, a folder that cannot be opened yields an empty range rather than
    // throwing.
    for (const auto& item : fs::directory_iterator(root, ec))
        if (!item.is_directory(ec))
            files.push_back(item.path());
    // Sorting by path processes captures in name order.
    std::sort(files.begin(), files.end());

    for (fs::path& file : files) {
        const std::string extension = lowerExtension(file.string());
        if (extension == ".tif") {
            // A TIF that failed before is skipped, so the same error is not shown at every scan.
            if (failedConversions_.failedBefore(file.string()))
                continue;
            try {
                if (convertTifToJpg)
                    file = convertTifToJpg(file.string());
            } catch (const std::exception& failure) {
                // The element keeps its ".tif" path, which isKnownExtension rejects, so a failed
                // TIF is not listed.
                failedConversions_.remember(file.string());
                prompt(failure.what());
            }
        } else if (extension == ".gls") {
            // Only the name is lower-cased: the folders above it are the temp root's own.
            fs::path renamed = file;
            // For example, "IMG01.GLS" becomes "img01.bmp"; if that name is taken, the file keeps
            // its ".gls" name and is not listed.
            renamed.replace_filename(lowerAscii(file.filename().string()));
            renamed.replace_extension(".bmp");
            if (renameNoReplace(file, renamed))
                file = renamed;
        }
    }
    // Converting and renaming can change the names, so the list is sorted again before adding.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string path = file.string();
        // A file still in use is skipped now; it stays in the temp root and a later scan finds it.
        if (isKnownExtension(path) && !busy(path))
            addCapturedFile(path);
    }
}

}  // namespace kadrix::clinical
