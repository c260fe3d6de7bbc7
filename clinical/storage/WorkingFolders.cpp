/*
 * Derives the folder and file paths the module works with. It uses the temp path setting, the
 * host's program and current folders, and image file names, and it names folders after patients as
 * <cleaned name>~<applyNo>. The display and picker helpers split that form again at the first
 * tilde. Most functions only compose text. newNumberedFileName touches the file system: it creates
 * the folder and returns the first numbered name not in use.
 */
#include "storage/WorkingFolders.h"

#include <climits>
#include <filesystem>
#include <stdexcept>

#include "config/ModuleSettings.h"
#include "kadrix/platform/file_services.h"
#include "services/HostServices.h"
#include "text/Texts.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

std::string tempRoot(const std::string& tempPathSetting) {
    std::string root = trimmed(tempPathSetting);
    if (!root.empty() && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root;
}

std::string captureFolder(const std::string& tempRoot, const std::string& captureFolderName) {
    // An empty name gives the root itself instead of the root with a lone slash.
    return captureFolderName.empty() ? tempRoot : tempRoot + "/" + captureFolderName;
}

std::string hostProgramFolder() {
    return platform::hostProgramFolder();
}
std::string hostCurrentFolder(const BaseInfoService& baseInfo) {
    return baseInfo.curDir();
}
std::string downloadFolder(const ModuleSettings& settings) {
    return settings.defaultDownImagePath;
}

// The program folder is joined without a separator, so exe must already end with one.
std::string videoPlaceholderFile(const std::string& exe) {
    return exe + "move.bmp";
}
std::string filmIconFile(const std::string& exe) {
    return exe + "FilmIcon.bmp";
}

std::string sketchTemplateFile(const std::string& exe, const std::string& instrumentCode) {
    // The instrument code is trimmed, so "US01 " gives <exe>US01.bmp.
    return exe + trimmed(instrumentCode) + ".bmp";
}

std::string videoThumbnailFolder(const std::string& exe) {
    return exe + "TempPictrue";
}

std::string videoThumbnailFile(const std::string& exe, const std::string& video) {
    // The whole file name is kept, so /v/a.avi gives <exe>TempPictrue/a.avi.jpg.
    return videoThumbnailFolder(exe) + "/" + fs::path(video).filename().string() + ".jpg";
}

// These scratch names are joined straight onto cur, which must end with a separator.
std::string selectedDicomBitmapFile(const std::string& cur) {
    return cur + "Temp/Temp1.bmp";
}
std::string sketchScratchBitmapFile(const std::string& cur) {
    return cur + "Temp/SmapName1.bmp";
}
std::string thumbnailScratchBitmapFile(const std::string& cur) {
    return cur + "Temp/TempImageList1.bmp";
}
std::string captureScratchBitmapFile(const std::string& cur) {
    return cur + "Temp/CaptureIamge1.bmp";
}

std::string displayBitmapFolder(const std::string& dicom) {
    // The folder sits beside the DICOM file: /d/x.dcm gives /d/DisplayTempImage.
    return (fs::path(dicom).parent_path() / "DisplayTempImage").string();
}

std::string dicomDisplayBitmapFile(const std::string& dicom) {
    // /d/x.dcm gives /d/DisplayTempImage/x.bmp. replace_extension swaps only the last extension,
    // so a.dcm.dcm gives a.dcm.bmp.
    return (fs::path(displayBitmapFolder(dicom)) /
            fs::path(dicom).filename().replace_extension(".bmp"))
        .string();
}

std::optional<std::string> storedDisplayBitmapFile(const std::string& image) {
    std::string name = fs::path(image).filename().string();
    // The match is case-sensitive and may appear anywhere in the name, so X.DCM gives nothing.
    if (name.find(".dcm") == std::string::npos)
        return std::nullopt;
    // Every occurrence is replaced, so a.dcm.dcm gives a.bmp.bmp. Because the replacement has the
    // same length, searching again from at + 4 stays valid.
    for (size_t at = name.find(".dcm"); at != std::string::npos; at = name.find(".dcm", at + 4))
        name.replace(at, 4, ".bmp");
    return (fs::path(displayBitmapFolder(image)) / name).string();
}

std::string CleanFolderName(const std::string& name, bool replaceTilde) {
    // A blank name gives empty text, so the folder name becomes just ~<applyNo>.
    if (trimmed(name).empty())
        return {};
    std::string safe = name;
    // The characters Windows forbids in file names become underscores. A tilde is kept unless
    // replaceTilde asks for an underscore.
    for (char& c : safe) {
        switch (c) {
            case '/':
            case '\\':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|':
                c = '_';
                break;
            case '~':
                if (replaceTilde)
                    c = '_';
                break;
            default:
                break;
        }
    }
    return safe;
}

std::string captureFolderName(const std::string& patientName, int32_t applyNo) {
    // A tilde inside the name is kept here, so a~b with applyNo 12 gives a~b~12.
    return CleanFolderName(patientName, false) + "~" + std::to_string(applyNo);
}

std::string cacheFolderName(const std::string& patientName, int32_t applyNo) {
    // Here the tilde becomes an underscore, so a~b with applyNo 12 gives a_b~12.
    return CleanFolderName(patientName, true) + "~" + std::to_string(applyNo);
}

std::string captureFolderDisplayName(const std::string& folderName) {
    // Li~12 gives Li. A tilde at the start is skipped, so ~12 falls through and is returned
    // unchanged.
    const size_t tilde = folderName.find('~');
    if (tilde != std::string::npos && tilde > 0)
        return folderName.substr(0, tilde);
    // An empty name, or a name with a dot and no usable tilde, shows as CurrentReportName.
    if (folderName.empty() || folderName.find('.') != std::string::npos)
        return CurrentReportName;
    return folderName;
}

std::string queuePickerText(const std::string& folderName, int applyNo) {
    // An empty folder name shows the application number itself.
    if (folderName.empty())
        return std::to_string(applyNo);
    const size_t tilde = folderName.find('~');
    // Li~12 gives 12. A name without a tilde, or with one at the start, is returned whole.
    return tilde != std::string::npos && tilde > 0 ? folderName.substr(tilde + 1) : folderName;
}

std::string captureTargetLabel(const std::string& folderName) {
    return "采集到:" + captureFolderDisplayName(folderName);
}

std::string newNumberedFileName(const std::string& folder, const std::string& extension) {
    std::error_code ec;
    // Errors from creating the folder are ignored; only the is_directory check below decides
    // whether to throw.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("cannot create the folder " + folder);
    // Tries 1, 2, 3 and so on, joining the extension directly, so it must include its dot. If
    // 1.jpg and 2.jpg exist, .jpg gives folder/3.jpg.
    for (int n = 1; n < INT_MAX; ++n) {
        const std::string name = folder + "/" + std::to_string(n) + extension;
        // symlink_status makes a dangling link count as taken. The name is only found free;
        // nothing is created.
        if (!fs::exists(fs::symlink_status(name, ec)))
            return name;
    }
    throw std::runtime_error("no free file name in " + folder);
}

}  // namespace kadrix::clinical
