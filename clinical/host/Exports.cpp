// The 21 exports: thin wrappers around the main window and the host's services.
#include <filesystem>
#include <stdexcept>

#include "config/SettingDateTimes.h"
#include "host/HostStrings.h"
#include "host/ModuleLifecycle.h"
#include "kadrix/clinical.h"
#include "kadrix/platform/date_time.h"
#include "kadrix/platform/picture_api.h"
#include "services/HostServices.h"
#include "storage/DicomConversion.h"
#include "storage/PatientData.h"
#include "storage/Statements.h"
#include "storage/WorkingFolders.h"
#include "text/Texts.h"
#include "ui/KadrixUnit.h"

using namespace kadrix;
using namespace kadrix::clinical;
namespace fs = std::filesystem;

namespace {

// Each read creates its own common service and returns the stored text for the section and key.
std::string settingText(KxHostString section, KxHostString key) {
    // A common service of its own for this one call.
    return CommonService::create().iniInfo(fromHost(section), fromHost(key));
}

void storeSetting(KxHostString section, KxHostString key, const std::string& value) {
    CommonService::create().setIniInfo(fromHost(section), fromHost(key), value);
}

}  // namespace

extern "C" {

// Creation and release are counted in the module lifecycle, so paired calls may nest.
void CreateKadrix(KxHwnd grabber) {
    createKadrix(grabber);
}
void FreeKadrix(void) {
    freeKadrix();
}

// Like most exports that follow, this does nothing, or returns an empty value or zero, while no
// main window exists.
void ShowKadrix(void) {
    if (frmKadrix)
        frmKadrix->showKadrix();
}

void HideKadrix(void) {
    if (frmKadrix)
        frmKadrix->hide();
}

KxHwnd GetKadrixHandle(void) {
    return frmKadrix ? frmKadrix->handle() : 0;
}

// The window's session holds both values until the host replaces them.
void SetGrabHandle(KxHwnd grabber) {
    if (frmKadrix)
        frmKadrix->session.GrabHandle = grabber;
}

void SetAviFileName(KxWideString fileName) {
    if (frmKadrix)
        frmKadrix->session.CaptureFileName = fromWide(fileName);
}

// An empty stored text cannot be told from a missing key, so both yield the default.
void GetSettingString(KxHostString* result, KxHostString section, KxHostString key,
                      KxHostString defaultValue) {
    const std::string value = settingText(section, key);
    if (value.empty())
        kx_hstr_assign(result, defaultValue);
    else
        assignHost(result, value);
}

// Returns true whenever it returns, because a failure to convert or store leaves as an exception.
bool SetSettingString(KxHostString section, KxHostString key, KxHostString value) {
    storeSetting(section, key, fromHost(value));
    return true;
}

int32_t GetSettingInt(KxHostString section, KxHostString key, int32_t defaultValue) {
    return integerOr(settingText(section, key), defaultValue);
}

bool SetSettingInt(KxHostString section, KxHostString key, int32_t value) {
    storeSetting(section, key, std::to_string(value));
    return true;
}

// Only an empty text yields the default. Text that cannot be parsed throws std::invalid_argument
// instead.
double GetSettingDateTime(KxHostString section, KxHostString key, double defaultValue) {
    const std::string text = settingText(section, key);
    if (text.empty())
        return defaultValue;
    const std::optional<double> when = settingDateTime(text);
    if (!when)
        throw std::invalid_argument("'" + text + "' is not a valid date and time");
    return *when;
}

// A value with no settings text throws std::out_of_range before anything is written.
bool SetSettingDateTime(KxHostString section, KxHostString key, double value) {
    const std::optional<std::string> text = settingDateTimeText(value);
    if (!text)
        throw std::out_of_range(std::to_string(value) +
                                " is no date and time the settings can hold");
    storeSetting(section, key, *text);
    return true;
}

void GetTempPath(KxWideString* result) {
    assignWideResult(result, frmKadrix ? frmKadrix->session.tempPath() : std::string());
}

// Mode "1" asks for a displayable file. Any selection whose upper-cased extension is not ".BMP" or
// ".JPG" is swapped for a converted bitmap in the current folder's target path.
void GetSelectFullPath(KxWideString* result, KxHostString mode) {
    if (!frmKadrix) {
        assignWideResult(result, "");
        return;
    }
    std::string path = frmKadrix->session.SelectedImagePath;
    if (fromHost(mode) == "1") {
        const std::string target = selectedDicomBitmapFile(hostCurrentFolder(*frmKadrix->baseInfo));
        std::error_code ec;
        // A folder that cannot be created is ignored here, and the error code keeps this step from
        // throwing.
        fs::create_directories(fs::path(target).parent_path(), ec);
        const std::string extension = upperCased(fs::path(path).extension().string());
        if (extension != ".BMP" && extension != ".JPG") {
            // A converted bitmap already present is reused rather than converted again.
            if (!fs::exists(target, ec))
                convertDicom(path, target, *frmKadrix->common);
            path = target;
        }
    }
    assignWideResult(result, path);
}

// The quality is narrowed to 8 bits, so 75 stays 75 and 256 becomes 0.
KxJpegImage* Bit2JpegH(const KxBitmap* bitmap, int32_t quality) {
    return kx_jpeg_from_bitmap(bitmap, static_cast<uint8_t>(quality));
}

void Bit2JpegF(const KxBitmap* bitmap, int32_t quality, KxWideString file) {
    KxJpegImage* jpeg = kx_jpeg_from_bitmap(bitmap, static_cast<uint8_t>(quality));
    // The save is attempted only when the conversion produced an image.
    const bool saved = jpeg && kx_jpeg_save(jpeg, fromWide(file).c_str());
    kx_jpeg_free(jpeg);
    // The error text is read from the picture library after the image has been released.
    if (!saved)
        throw std::runtime_error(kx_picture_error());
}

void Bmp2Jpeg(KxWideString bitmapFile, KxWideString jpegFile, int32_t quality) {
    if (!kx_picture_file_to_jpeg(fromWide(bitmapFile).c_str(), fromWide(jpegFile).c_str(),
                                 static_cast<uint8_t>(quality)))
        throw std::runtime_error(kx_picture_error());
}

int32_t GetTempImageCount(void) {
    return frmKadrix ? frmKadrix->frmImageList->CountUnsaved() : 0;
}

// The new name also becomes the session's capture file, the same field SetAviFileName sets.
void GetNewImagFileName(KxWideString* result, KxWideString folder, KxWideString extension) {
    const std::string name = newNumberedFileName(fromWide(folder), fromWide(extension));
    if (frmKadrix)
        frmKadrix->session.CaptureFileName = name;
    assignWideResult(result, name);
}

bool GetPatInfOfImage(int32_t applyNo, KxHostString* techNo, KxHostString* hospNo, int32_t* age,
                      KxHostString* ageUnit, KxHostString* birthday, KxHostString* patName,
                      KxHostString* sex, KxHostString* modality) {
    // Every output is reset first, so a false return still leaves defined values. The age unit and
    // birthday then get their own defaults, the birthday being today's date.
    for (KxHostString* text : {techNo, hospNo, ageUnit, birthday, patName, sex, modality})
        assignHost(text, "");
    if (age)
        *age = 0;
    assignHost(ageUnit, "岁");
    assignHost(birthday, platform::formatYmd(platform::currentDateTime()));
    // Null output pointers are skipped by assignHost and the age check, so callers may omit any of
    // them.
    if (!frmKadrix)
        return false;
    const std::optional<PatientData> found =
        frmKadrix->session.patientOf(*frmKadrix->data, applyNo);
    if (!found)
        return false;
    const PatientData& patient = *found;
    assignHost(techNo, patient.techNo);
    assignHost(hospNo, patient.hospNo);
    assignHost(patName, patient.patName);
    assignHost(ageUnit, patient.ageUnit);
    assignHost(modality, patient.modality);
    if (age)
        *age = patient.age;
    assignHost(birthday, patient.birthday);
    assignHost(sex, patient.sex);
    return true;
}

}  // extern "C"
