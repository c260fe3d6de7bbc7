/*
 * Keeps what the module knows about the open examination and changes it from host messages,
 * settings loads and saves, and capture-target requests. Anything the host must hear goes out
 * through `notifier_`, to the grabber window held in `GrabHandle` or to the queue picker.
 * `loadSettings` wraps the window's effects so the session records the program path, movie types
 * and all-images mode before the window sees them. It counts `Drives` when it runs, so `setDrives`
 * must come first for the stored drive to be chosen.
 */
#include "session/ExaminationSession.h"

#include <filesystem>

#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/variant.h"
#include "services/HostServices.h"
#include "storage/Statements.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
// The user rights the window asks for, in order.
constexpr const char* ImageRightNames[] = {"DelImages", "DelAllImages", "ExpImages", "ExpAllImages",
                                           "SetImages"};
}  // namespace

std::optional<KxLResult> ExaminationSession::handleHostMessage(const platform::Message& m) {
    switch (m.id) {
        case message::FolderChoice:
            // Folder choice is allowed only when the host sends 0.
            FolderChoiceAllowed = m.wParam == 0;
            return 0;
        case message::GrabberWindow:
            GrabHandle = static_cast<KxHwnd>(m.wParam);
            return 0;
        case message::OpenExamination:
            ApplyNo = static_cast<int32_t>(m.wParam);
            return 0;
        case message::CaptureFinished:
            tellQueuePicker();
            return 0;
        case message::Ignored1103:
        case message::Ignored1104:
            return 0;
        case message::ReportLock:
            // Only wParam 0 together with rights control locks the report; wParam 0 with
            // `RightsControlImages` off leaves it editable.
            ReportEditable = !(m.wParam == 0 && RightsControlImages);
            return 0;
        default:
            // No result tells the caller the message is not a session message.
            return std::nullopt;
    }
}

std::string ExaminationSession::loadSettings(SettingsAccess& store, const std::string& sysCode,
                                             const SettingsLoadEffects& windowEffects) {
    SettingsStore settings(store, sysCode);
    ModuleSection = settings.moduleSection();
    SettingsLoadEffects effects = windowEffects;
    // The lambdas capture `windowEffects` and the session by reference; this is sound only because
    // `settings.load` runs them before this call returns.
    effects.programPath = [&](const std::string& program) {
        SketchProgram = program;
        if (windowEffects.programPath)
            windowEffects.programPath(program);
    };
    effects.driveCount = static_cast<int>(Drives.size());
    // Hiding the all-images menu also leaves all-images mode, so actions fall back to the main
    // list.
    effects.allImagesMenu = [&](bool visible) {
        if (!visible)
            AllImagesMode = false;
        if (windowEffects.allImagesMenu)
            windowEffects.allImagesMenu(visible);
    };
    effects.movieTypes = [&](const std::string& types) {
        MovieTypes = types;
        if (windowEffects.movieTypes)
            windowEffects.movieTypes(types);
    };
    // A store failure stops the load and comes back as this text.
    return settings.load(Settings, prepareDefaultFolders(), effects);
}

void ExaminationSession::saveSettings(SettingsAccess& store, const std::string& sysCode,
                                      const ModuleSettings& values) {
    SettingsStore(store, sysCode).save(values);
    // `Settings` is replaced only after `save` returns, so a propagated failure leaves the held
    // value unchanged.
    Settings = values;
    // The movie type text is rebuilt from the types ticked in the saved value.
    MovieTypes = movieTypesText(tickedMovieTypes(values.movFileType));
}

void ExaminationSession::setDrives(std::vector<std::string> drives) {
    Drives = std::move(drives);
    // A list filled anew shows its first entry chosen; the next load chooses the stored one.
    Settings.cdWriter = Drives.empty() ? -1 : 0;
}

std::string ExaminationSession::driveText() const {
    // The -1 set for an empty drive list, or any index past the list, gives empty text.
    const int chosen = Settings.cdWriter;
    return chosen >= 0 && chosen < static_cast<int>(Drives.size())
               ? Drives[static_cast<size_t>(chosen)]
               : std::string();
}

std::string ExaminationSession::tempPath() const {
    const std::string root = tempRoot(Settings.tempPath);
    // "." stands for the temp root itself, with no capture folder below it.
    return CaptureFolder == "." ? root : captureFolder(root, CaptureFolder);
}

void ExaminationSession::setCaptureTarget(const std::string& requested) {
    // The current report's name maps to empty, the same target as the examination shown.
    const std::string name = requested == CurrentReportName ? std::string() : requested;
    if (name != CaptureFolder)
        CaptureFolder = name;
    // The grabber is told every time, even when the folder did not change.
    notifier_.toGrabber(GrabHandle, message::CaptureTargetChanged);
    notifier_.toQueuePicker(queuePickerText(name, ApplyNo));
}

std::optional<std::string> ExaminationSession::captureFolderFor(const std::string& applyNoText,
                                                                const DataService& data) const {
    // Only a number can name an examination; anything else is not spliced into a query.
    const auto applyNo = platform::Variant(applyNoText).tryInt();
    // A '.', 'e' or 'E' is refused even where `tryInt` would read a value, as in "12.0" or "1e3".
    // 0 is refused because it means no examination.
    if (!applyNo || applyNoText.find_first_of(".eE") != std::string::npos || *applyNo == 0)
        return std::nullopt;
    // Empty means the examination shown, whose folder already exists.
    if (*applyNo == ApplyNo)
        return std::string();
    const std::string patient = data.getStringFieldValue("PatName", sql::patientName(*applyNo));
    const std::string folder = captureFolderName(patient, *applyNo);
    const fs::path path = captureFolder(tempRoot(Settings.tempPath), folder);
    std::error_code ec;
    // The `error_code` overloads never throw. The `is_directory` check accepts a folder that
    // already existed and refuses one that could not be made.
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec))
        return std::nullopt;
    return folder;
}

void ExaminationSession::tellQueuePicker() {
    notifier_.toQueuePicker(queuePickerText(CaptureFolder, ApplyNo));
}

void ExaminationSession::imageSelected(const std::string& path) {
    SelectedImagePath = path;
    // Movie files are not announced to the grabber.
    if (!isMovieFile(path, MovieTypes))
        tellGrabber(message::StillImageSelected);
}

std::optional<PatientData> ExaminationSession::patientOf(const DataService& data, int32_t applyNo) {
    PatientData patient;
    if (!readPatientData(data, applyNo, patient))
        return std::nullopt;
    // The report id is taken only for the examination shown, not for other applications asked
    // about.
    if (applyNo == ApplyNo)
        ReportID = patient.reportId;
    return patient;
}

void ExaminationSession::readImageRights(const CommonService& common,
                                         const BaseInfoService& baseInfo) {
    const std::string sysCode = baseInfo.sysCode();
    const std::string userId = baseInfo.userId();
    // Rights go into a set, so reading them twice adds nothing and never removes one.
    for (const char* right : ImageRightNames)
        if (common.hasRightEx(sysCode, userId, right))
            ImageRights.insert(right);
}

}  // namespace kadrix::clinical
