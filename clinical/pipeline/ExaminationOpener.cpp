// Opening an examination (message 1100): the patient, the cached pictures of an earlier visit,
// the capture target, the lists and the sketch panel.
#include <filesystem>

#include "kadrix/platform/client_dataset.h"
#include "kadrix/platform/file_services.h"
#include "pipeline/ImagePipeline.h"
#include "services/HostServices.h"
#include "sketch/SketchPicturePath.h"
#include "storage/QueryRows.h"
#include "storage/Statements.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;
using platform::ClientDataset;

namespace {
// The cast to unsigned char keeps std::toupper defined for bytes above 127, such as those of UTF-8
// names. Only ASCII letters change.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

// Loads the patient for the current apply number and shows the name. It then offers to move the
// pictures cached by an earlier visit into the temp root, and finally switches capture to this
// examination when the capture target names this patient or the current report.
void ImagePipeline::cacheCheck() {
    const auto status = [this](const std::string& text) {
        if (statusText)
            statusText(text);
    };
    // Apply number 0 means no examination is open, so only the status text is set.
    if (session_.ApplyNo == 0) {
        status(NoPatientText);
        return;
    }
    const std::string number = std::to_string(session_.ApplyNo);
    // Without a data service no patient is found, so the missing-patient message appears.
    const std::optional<PatientData> patient =
        data ? session_.patientOf(*data, session_.ApplyNo) : std::nullopt;
    if (!patient) {
        prompt("未找到对应申请号【" + number + "】的病人信息！");
        status("未找到对应申请号【" + number + "】的病人信息");
        return;
    }
    session_.Patient = *patient;
    status(patient->patName);
    // The cleaned name is compared below with the capture target's display name.
    const std::string safeName = CleanFolderName(patient->patName, true);

    const std::string root = tempRoot(session_.Settings.tempPath);
    const fs::path cache = fs::path(root) / cacheFolderName(patient->patName, session_.ApplyNo);
    std::error_code ec;
    if (!root.empty() && fs::is_directory(cache, ec)) {
        std::vector<fs::path> files;
        bool pictures = false;
        // Only files directly in the cache folder are gathered; subfolders are skipped. Every such
        // file is moved, but the question is asked only when some uppercased name contains BMP or
        // JPG anywhere. For example, "x.jpg" counts.
        for (const auto& item : fs::directory_iterator(cache, ec)) {
            if (item.is_directory(ec))
                continue;
            files.push_back(item.path());
            const std::string name = upper(item.path().filename().string());
            pictures = pictures || name.find("BMP") != std::string::npos ||
                       name.find("JPG") != std::string::npos;
        }
        if (pictures && common && common->confirm(MoveCacheQuestion, 1)) {
            // A name taken in the temp root gets a new one; nothing is overwritten, and the
            // folder goes only when nothing is left in it.
            (void)platform::moveFilesIntoFolder(files, root);
            // Removing a directory that is not empty fails into ec, so a folder with files left in
            // it stays.
            fs::remove(cache, ec);
        }
    }
    const std::string target = captureFolderDisplayName(session_.CaptureFolder);
    if ((target == safeName || target == CurrentReportName) && captureIntoCurrentExamination)
        captureIntoCurrentExamination();
}

// Reads the stored setting, which is false when it is absent.
bool readShowApplyForm(const SettingsService& settings) {
    return settings.readBool("图像查看", "显示申请单", 0);
}

// Reopening the same apply number does nothing unless the show-apply-form switch changed. The
// number is stored first because cacheCheck and the refresh read it from the session.
void ImagePipeline::openExamination(int32_t applyNo) {
    const bool showApplyForm = showApplyFormSwitch && showApplyFormSwitch();
    if (applyNo == session_.ApplyNo && showApplyForm == session_.ShowApplyForm)
        return;
    session_.ApplyNo = applyNo;
    session_.ShowApplyForm = showApplyForm;
    if (data) {
        ClientDataset rows;
        // If no report id is read, ReportID keeps its earlier value.
        data->openSql(sql::reportId(applyNo), rows);
        if (const auto reportId = readReportId(rows))
            session_.ReportID = *reportId;
    }
    cacheCheck();
    // The browser is closed and both lists are emptied before the refresh, so no entry of the
    // earlier examination stays.
    if (closeAllImagesBrowser)
        closeAllImagesBrowser();
    if (allImages)
        allImages->Clear();
    main_.Clear();
    if (refresh)
        refresh(RefreshMode::MainList);
    else
        refreshLists(RefreshMode::MainList);

    const ModuleSettings& settings = session_.Settings;
    // The sketch template and the caption choices both need database queries, so without a data
    // service the method stops here.
    if (!data)
        return;
    if (settings.showScketchMap && sketchPanel.loadTemplate) {
        ClientDataset rows;
        data->openSql(sql::instrumentOfExamination(applyNo), rows);
        // Another examination's picture never stays: without a file of its own the panel empties.
        const sketch::SketchPicture picture =
            sketch::SketchPicturePath(true, exeFolder, readInstrumentCode(rows));
        sketchPanel.loadTemplate(picture.exists ? picture.path : std::string());
    }
    if (settings.showImageCaption && sketchPanel.setCaptionChoices) {
        ClientDataset rows;
        // The caption choices are queried by the ReportID read above, so that read must come
        // first.
        data->openSql(sql::captionChoices(session_.ReportID), rows);
        sketchPanel.setCaptionChoices(readCaptionChoices(rows));
    }
}

}  // namespace kadrix::clinical
