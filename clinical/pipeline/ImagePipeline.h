// The images of one examination moving between the workstation and the clinic's stores:
// opening an examination, refreshing the lists from the archive and the temp root, adding
// captures, saving and deleting. No window: the lists are reached through ImageListAccess, the
// services through their bindings, and what a window does in between through the seams below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/FailedConversions.h"
#include "pipeline/ImageLists.h"
#include "pipeline/RefreshMode.h"
#include "pipeline/SketchPanelSeam.h"
#include "session/ExaminationSession.h"

namespace kadrix::clinical {

class ArchiveServer;
class CommonService;
class DataService;
class SettingsService;

inline constexpr const char* DownloadFailedText = "下载图像失败!";
inline constexpr const char* MissingVideoPlaceholderText =
    "加载动态文件失败！原因是缺少动态关联的文件。";
inline constexpr const char* SelectPatientBeforeSavingText = "请选择好病人后再保存图象！";
inline constexpr const char* NoPatientText = "无病人！";
inline constexpr const char* MoveCacheQuestion =
    "在缓存目录内找到该病人的图片,是否将这些图片移动到当前报告来?";

// ".Bmp", ".Jpg", ".Jpeg", ".Avi", ".Dcm", ".Mpg" without regard to case.
bool isKnownExtension(const std::string& path);
bool isDicomFile(const std::string& path);
bool isTifFile(const std::string& path);
// "保存【<path>】失败！"
std::string storeFailedText(const std::string& path);

// The print registration a saved entry carries to the database (C3 to register, C5 to
// unregister); false for the id -1, which names no stored image.
bool registerPrinting(const DataService& data, int32_t applyNo, int32_t imageId, bool print,
                      int32_t printNo);

// The host switch "显示申请单": stored images of every modality are shown.
bool readShowApplyForm(const SettingsService& settings);

class ImagePipeline {
  public:
    ImagePipeline(ExaminationSession& session, ImageListAccess& mainList)
        : session_(session), main_(mainList) {}

    // ---- what the owner provides
    DataService* data = nullptr;
    CommonService* common = nullptr;
    ArchiveServer* archive = nullptr;  // null: the archive server is not installed
    // The host switch "显示申请单" as it is now; off when missing.
    std::function<bool()> showApplyFormSwitch;
    std::string exeFolder;  // the host program's folder, ending with "/"
    // The all-images list; made by `ensureAllImagesList` when missing.
    ImageListAccess* allImages = nullptr;
    std::function<ImageListAccess*()> ensureAllImagesList;
    // Closes the all-images browser (its list stays and is cleared).
    std::function<void()> closeAllImagesBrowser;
    // Reloads the settings, then runs refreshLists: what the window's refresh does.
    std::function<void(RefreshMode)> refresh;
    std::function<void(const std::string&)> statusText;
    std::function<void()> captureIntoCurrentExamination;
    // The capture folder window hears that a capture finished (its message 3029).
    std::function<void()> notifyCaptureFolderWindow;
    // The list's selection handler, run after a delete for the position still selected.
    std::function<void(int index)> selectionHandler;
    SketchPanelSeam sketchPanel;

    // Seams over the file system and the outside libraries, real by default.
    std::function<std::string(const std::string& dicom)> dicomDisplayFile;
    // The video's thumbnail file; empty when no frame could be taken.
    std::function<std::string(const std::string& video)> videoThumbnail;
    std::function<bool(const std::string& file)> fileBusy;
    std::function<void(int milliseconds)> pause;
    // ".tif" to JPEG beside it: the JPEG's name; a failure raises std::runtime_error.
    std::function<std::string(const std::string& tif)> convertTifToJpg;

    // ---- operations
    // Message 1100.
    void openExamination(int32_t applyNo);
    // Step 3 of a refresh: the stored images, then (unless a main-list refresh shows printed
    // images only) the temp root; failures are dropped.
    void refreshLists(RefreshMode mode);
    void loadStoredImages(RefreshMode mode);
    void scanTempRoot();
    // A finished capture (message 1101): at the top of the main list.
    void captureFinished();
    void addCapturedFile(const std::string& path);
    // The number of new images it tried to store.
    int saveImages();
    bool deleteSelectedImages();
    // Message 3025 for a saved entry, 3024 for the main list's selected saved entry.
    void printMarkChanged(const TImageItemInfo& entry);
    void sketchMarkChanged();
    // C1 of the entry's mark under image `imageId`; false when it failed (swallowed).
    bool storeSketchMark(int32_t imageId, const TImageItemInfo& entry);

    const ExaminationSession& session() const { return session_; }

  private:
    ImageListAccess* groupList();
    ImageListAccess* allList();
    void cacheCheck();
    TImageItemInfo capturedEntry(const std::string& path);
    std::string movieDisplayFile(const std::string& path);
    std::string dicomDisplay(const std::string& path);
    void waitWhileBusy(const std::string& path);
    bool busy(const std::string& path) const;
    void prompt(const std::string& text) const;
    void placeCapture(const TImageItemInfo& entry);

    ExaminationSession& session_;
    ImageListAccess& main_;
    bool autoSaving_ = false;
    FailedConversions failedConversions_;
};

}  // namespace kadrix::clinical
