// Pictures crossing the module's boundary: the export of the examination's images into a folder
// named after the patient, the import of outside files as stored images, making a picture the
// examination's sketch picture, the backup folder that collects images for the disc, and the
// sketch images edited in the outside drawing program. No window: the lists are reached through
// ImageListAccess, the services through their bindings, and the window through the calls below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/ImageLists.h"
#include "pipeline/RefreshMode.h"
#include "session/ExaminationSession.h"

namespace kadrix::clinical {

class ArchiveServer;
class CommonService;
class DataService;
class TransferProgress;

inline constexpr const char* ExportFolderCaption = "请选择导出图像的路径";
inline constexpr const char* NothingToExportText = "未选择需要导出的图像！";
inline constexpr const char* ExportedText = "导出图象成功！";
inline constexpr const char* ExportFailedText = "导出图象失败：";
inline constexpr const char* NoPatientForImportText = "当前没有选择病人，请先选病人再导入图象！";
inline constexpr const char* SketchOpenFilter =
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf,*.tif|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|"
    "Tiff Image File (*.tif)|*.tif|Gls Image File (*.Gls)|*.gls";
inline constexpr const char* NoSketchPathText =
    "不能指定示意图，因为：未打开显示示意图功能或者未正确选择病人！";
inline constexpr const char* SketchSourceMissingText =
    "指定示意图出错，可能是指定的图片格式不正确！";
inline constexpr const char* SketchDesignatedText = "指定示意图成功！";
inline constexpr const char* BackupCopiedText = "待刻录图象复制结束！";
inline constexpr const char* NothingToBurnText = "未选中需要刻录的图像！";
inline constexpr const char* ClearBackupTitle = "正在删除文件夹";

// ".tif" files are registered as their JPEG, ".gls" files under the name ending in ".bmp".
bool isTifName(const std::string& file);
bool isGlsName(const std::string& file);
// A sketch source whose lower-cased path holds ".jpg" is decoded and written as a bitmap.
bool lowerCasedPathHasJpg(const std::string& file);
// The JPEG a TIF is converted into, beside it: its name lower-cased, every ".tif" made ".jpg".
std::string tifConversionTarget(const std::string& tif);
// The name a ".gls" file takes, beside it: its name lower-cased, every ".gls" made ".bmp".
std::string glsRenameTarget(const std::string& gls);
// Where an image is exported: <folder>/<TechNo>_<PatName>/<PatName>_<file name>, both trimmed
// for the folder; the patient's parts made safe for a file name, so that no name can lead out
// of the export folder.
std::string exportTarget(const std::string& exportFolder, const std::string& techNo,
                         const std::string& patName, const std::string& file);
// The temp path setting with a trailing separator and "Backup/".
std::string backupFolder(const std::string& tempPathSetting);

class ImageTransfer {
  public:
    // The picture conversions are the picture library's until replaced.
    ImageTransfer(ExaminationSession& session, ImageListAccess& mainList);

    // ---- what the owner provides
    DataService* data = nullptr;
    CommonService* common = nullptr;
    ArchiveServer* archive = nullptr;  // null: nothing can be registered
    ImageListAccess* allImages = nullptr;
    std::string exeFolder;                 // the host program's folder, ending with "/"
    TransferProgress* progress = nullptr;  // shown during exports, imports and backup copies
    // The settings dialog's export path text shows the folder chosen for the first export.
    std::function<void(const std::string&)> exportFolderChosen;
    std::function<void(const std::string&)> setNewIds;
    std::function<void(RefreshMode)> refresh;
    // The sketch panel shows the new sketch picture.
    std::function<void(const std::string&)> loadSketch;
    std::function<void(int milliseconds)> pause;
    // ".tif" to JPEG, keeping the TIF; a failure raises std::runtime_error.
    std::function<void(const std::string& tif, const std::string& jpeg)> writeJpegOf;
    // A picture decoded and written as a bitmap; a failure raises std::runtime_error.
    std::function<void(const std::string& picture, const std::string& bmp)> writeBitmapOf;

    // ---- the window's fields, for the life of the window
    std::string ExportFolder;
    std::string LastImportFolder;
    bool SketchMapChanged = false;

    // ---- operations
    // Copies the entries (all, or the selected ones) into the patient's export folder.
    void ExportImages(bool all);
    // The picture dialog, then each file registered; the new images listed by a refresh.
    void ImportImages();
    // The id the archive gave the file; -1 after a failure, which is prompted.
    int32_t RegisterOutsideFile(const std::string& file);
    void MakeSketchPicture();
    // True when something was copied.
    bool CopySelectedToBackup();
    void ClearBackup();

    // The files chosen in the picture dialog `SketchOpen`, in its order; empty when cancelled.
    std::vector<std::string> chooseSketchFiles(const std::string& startFolder) const;
    // Each file registered, queried back and added to the main list as a sketch image ("S")
    // registered for printing; the number of entries added.
    int GuideSketch(const std::vector<std::string>& files);
    // After the outside program ended: the edited file stored again; false after a failure,
    // which is prompted.
    bool StoreEditedSketch(const std::string& file);

    std::string backupFolder() const;
    std::string instrumentCode() const;

  private:
    ImageListAccess* workingList();
    void prompt(const std::string& text) const;
    void wait(int milliseconds) const;
    bool copyInto(const std::string& from, const std::string& to) const;

    ExaminationSession& session_;
    ImageListAccess& main_;
};

}  // namespace kadrix::clinical
