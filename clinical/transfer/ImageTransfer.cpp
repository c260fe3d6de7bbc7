// The parts every transfer shares: names, the working list, prompts and copies.
#include "transfer/ImageTransfer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "kadrix/platform/file_services.h"
#include "services/HostServices.h"
#include "storage/QueryRows.h"
#include "storage/Statements.h"
#include "storage/WorkingFolders.h"
#include "text/Texts.h"
#include "transfer/TransferPictures.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {

// Goes through unsigned char because std::tolower on a negative char, such as a UTF-8 byte, is
// undefined.
std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The search resumes after the inserted text, so a replacement is never rescanned. For example,
// "a.tif.tif" becomes "a.jpg.jpg".
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

bool isTifName(const std::string& file) {
    return lowerCased(fs::path(file).extension().string()) == ".tif";
}

bool isGlsName(const std::string& file) {
    return lowerCased(fs::path(file).extension().string()) == ".gls";
}

// Matches anywhere in the path, folders included. A ".jpeg" name does not match.
bool lowerCasedPathHasJpg(const std::string& file) {
    return lowerCased(file).find(".jpg") != std::string::npos;
}

// Only the file's own name is lower-cased: the folders above it are case-sensitive here and
// must stay as they are for the new file to land beside the old one.
std::string tifConversionTarget(const std::string& tif) {
    // For example, "/Data/IMG.TIF" gives "/Data/img.jpg".
    const fs::path path(tif);
    return (path.parent_path() / replacedAll(lowerCased(path.filename().string()), ".tif", ".jpg"))
        .string();
}

// For example, "/Data/Scan.Gls" gives "/Data/scan.bmp".
std::string glsRenameTarget(const std::string& gls) {
    const fs::path path(gls);
    return (path.parent_path() / replacedAll(lowerCased(path.filename().string()), ".gls", ".bmp"))
        .string();
}

std::string exportTarget(const std::string& exportFolder, const std::string& techNo,
                         const std::string& patName, const std::string& file) {
    // The folder trims both parts, but the file name uses patName untrimmed. For example, techNo "
    // 12 " with "Li" gives folder "12_Li" and name "Li_img.jpg", before CleanFolderName.
    const std::string folder = CleanFolderName(trimmed(techNo) + "_" + trimmed(patName), false);
    const std::string name =
        CleanFolderName(patName, false) + "_" + fs::path(file).filename().string();
    return (fs::path(exportFolder) / folder / name).string();
}

// For example, "/tmp" gives "/tmp/Backup/", and an empty setting gives "/Backup/".
std::string backupFolder(const std::string& tempPathSetting) {
    std::string folder = tempPathSetting;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + "Backup/";
}

ImageTransfer::ImageTransfer(ExaminationSession& session, ImageListAccess& mainList)
    : writeJpegOf(writeJpegOfPicture),
      writeBitmapOf(writeBitmapOfPicture),
      session_(session),
      main_(mainList) {}

std::string ImageTransfer::backupFolder() const {
    return clinical::backupFolder(session_.Settings.tempPath);
}

// Empty with no data service or no examination. Otherwise it queries the examination's instrument
// on each call.
std::string ImageTransfer::instrumentCode() const {
    if (!data || session_.ApplyNo <= 0)
        return {};
    platform::ClientDataset rows;
    data->openSql(sql::instrumentOfExamination(session_.ApplyNo), rows);
    return readInstrumentCode(rows);
}

// allImages may be null, so callers check the result.
ImageListAccess* ImageTransfer::workingList() {
    return session_.AllImagesMode ? allImages : &main_;
}

void ImageTransfer::prompt(const std::string& text) const {
    if (common)
        common->prompt(text);
}

// An owner-bound pause replaces the blocking sleep.
void ImageTransfer::wait(int milliseconds) const {
    if (pause)
        pause(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool ImageTransfer::copyInto(const std::string& from, const std::string& to) const {
    // Through a temporary name: a full disc or a vanished file leaves no half picture.
    return platform::copyFile(from, to, true).ok();
}

}  // namespace kadrix::clinical
