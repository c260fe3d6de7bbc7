#include "storage/DicomConversion.h"

#include <filesystem>

#include "services/BmpToDcm.h"
#include "services/HostServices.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
enum class Outcome { Converted, NoLibrary, Failed };

// A bitmap older than its DICOM file was made of an earlier file of that name (captures are
// numbered, and a discarded one leaves its name to the next): it would show another picture.
bool madeOf(const std::string& bitmap, const std::string& dicom) {
    std::error_code ec;
    const auto made = fs::last_write_time(bitmap, ec);
    if (ec)
        return false;
    const auto written = fs::last_write_time(dicom, ec);
    return ec || made >= written;
}

Outcome runConversion(const std::string& dicom, const std::string& bitmap, bool onlyWhenMissing) {
    const auto library = BmpToDcmLibrary::load();
    if (!library)
        return Outcome::NoLibrary;
    if (onlyWhenMissing && madeOf(bitmap, dicom))
        return Outcome::Converted;
    return library->dcmToBmp(dicom, bitmap) ? Outcome::Converted : Outcome::Failed;
}

bool report(Outcome outcome, const CommonService& common) {
    if (outcome == Outcome::NoLibrary)
        common.prompt("未找到BmpToDcm.dll");
    if (outcome == Outcome::Failed)
        common.prompt("装载文件失败！");
    return outcome == Outcome::Converted;
}
}  // namespace

bool convertDicom(const std::string& dicom, const std::string& bitmap,
                  const CommonService& common) {
    return report(runConversion(dicom, bitmap, false), common);
}

std::string dicomDisplayBitmap(const std::string& dicom, const CommonService& common) {
    std::error_code ec;
    fs::create_directories(displayBitmapFolder(dicom), ec);
    const std::string target = dicomDisplayBitmapFile(dicom);
    return report(runConversion(dicom, target, true), common) ? target : std::string();
}

}  // namespace kadrix::clinical
