// What the module knows while its window lives: the examination shown, the capture target, the
// host's switches and rights, the settings value and the files to clean up. Host messages and
// exports act on it; its rules run without a window, and what it tells the host goes through
// one HostNotifier.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/ModuleSettings.h"
#include "config/SettingsStore.h"
#include "kadrix/platform/messages.h"
#include "services/HostNotifier.h"
#include "storage/PatientData.h"

namespace kadrix::clinical {

class BaseInfoService;
class CommonService;
class DataService;

class ExaminationSession {
  public:
    explicit ExaminationSession(HostNotifier& notifier) : notifier_(notifier) {}

    int32_t ApplyNo = 0;  // 0: no examination
    int32_t ReportID = 0;
    PatientData Patient;
    bool ShowApplyForm = false;  // the host switch "显示申请单" when the examination was opened
    KxHwnd GrabHandle = 0;
    std::string CaptureFileName;
    std::string CaptureFolder;  // below the temp root; empty: the current examination
    std::string SelectedImagePath;
    bool FolderChoiceAllowed = true;
    bool ReportEditable = true;
    bool RightsControlImages = false;
    std::set<std::string> ImageRights;
    std::vector<std::string> TempFileList;  // display files deleted when the window goes
    bool AllImagesMode = false;             // actions work on the all-images browser's list
    bool BusyAdding = false;                // captures are added at the top of the main list
    std::string SketchProgram;
    std::string MovieTypes = ".Avi";
    std::string DownImagePath;

    ModuleSettings Settings;
    std::string ModuleSection;
    // The burner's drives as the settings dialog lists them.
    std::vector<std::string> Drives;

    // The host's messages that change the session only (1097, 1098, 1100, 1101, 1103, 1104,
    // 1108); nothing for any other message.
    std::optional<KxLResult> handleHostMessage(const platform::Message& message);

    // ---- settings

    // Loads the settings value; the window's effects run at their places in the load. A failure
    // of the store stops the load and is returned as text.
    std::string loadSettings(SettingsAccess& store, const std::string& sysCode,
                             const SettingsLoadEffects& windowEffects);
    // Saves `values` (a failure propagates) and holds them.
    void saveSettings(SettingsAccess& store, const std::string& sysCode,
                      const ModuleSettings& values);
    // The drives the burner reports; a first drive listed is chosen when none was.
    void setDrives(std::vector<std::string> drives);
    // The chosen drive's entry; empty when none is chosen.
    std::string driveText() const;

    // ---- capture target and folders

    // What GetTempPath hands out: the temp root with the capture folder (not ".").
    std::string tempPath() const;
    // The capture target: "" or "当前报告" for the current examination. The grabber hears 1102
    // every time, the queue picker the target's text.
    void setCaptureTarget(const std::string& name);
    // The capture folder of the examination an application number names (message 1107),
    // made below the temp root: nothing for a text that is no number, for 0, or when the folder
    // cannot be made; "" for the examination shown.
    std::optional<std::string> captureFolderFor(const std::string& applyNoText,
                                                const DataService& data) const;

    // ---- what the host hears

    // The selection of the main list; still images are announced to the grabber (1095).
    void imageSelected(const std::string& path);
    void tellGrabber(uint32_t message) { notifier_.toGrabber(GrabHandle, message); }
    // The queue picker hears the capture target's text.
    void tellQueuePicker();

    // ---- patient and rights

    // The patient data of application `applyNo` for image headers; nothing when it has none.
    // The report id is kept when it is the examination shown.
    std::optional<PatientData> patientOf(const DataService& data, int32_t applyNo);
    // Adds each right the host grants the user; none is ever taken away.
    void readImageRights(const CommonService& common, const BaseInfoService& baseInfo);

  private:
    HostNotifier& notifier_;
};

}  // namespace kadrix::clinical
