// The module's main window `TfrmKadrix`: created by the first CreateKadrix, it owns the
// services, the examination session, the settings dialog and the thumbnail lists. It wires
// host messages and the dialog to the session and shows what the session holds.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "burn/BackupBurn.h"
#include "kadrix/platform/message_window.h"
#include "kadrix/platform/timer.h"
#include "mainwindow/Counters.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainWindowSeams.h"
#include "pipeline/ImagePipeline.h"
#include "pipeline/RefreshMode.h"
#include "services/HostNotifier.h"
#include "services/HostServices.h"
#include "session/ExaminationSession.h"
#include "thumbnails/StoredEditSource.h"
#include "thumbnails/ThumbnailListSeam.h"
#include "transfer/BurnMenuFlows.h"
#include "transfer/TransferProgress.h"
#include "ui/ImageList.h"
#include "ui/KadrixActions.h"
#include "ui/ManagerSettingUnit.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;

namespace kadrix::clinical {

class TFormSM;
class ImageTransfer;
class SketchProgramRun;
class TfrmTransferProgress;

class TfrmAllImages;

class TfrmKadrix : public QWidget, public ImageListForm, private SettingsDialogHost {
  private:
    HostNotifier notifier_;  // before the session, which tells the host through it

  public:
    // Runs the window's creation steps (services, settings, burner, layout, first refresh).
    TfrmKadrix();
    ~TfrmKadrix() override;

    KxHwnd handle() const { return window_.handle(); }

    ExaminationSession session{notifier_};
    TfrmManagerSetting* SettingsWindow = nullptr;
    ThumbnailListSeam mainList;
    // The main thumbnail list, configured from `mainList` and reporting to its handlers.
    TfrmImageList* frmImageList = nullptr;
    // The all-images list, made by the first refresh; the all-images browser shows it.
    TfrmImageList* frmAllImageList = nullptr;

    std::optional<DataService> data;
    std::optional<CommonService> common;
    std::optional<BaseInfoService> baseInfo;
    std::optional<ArchiveServer> archive;

    const ModuleSettings& settings() const { return session.Settings; }
    const platform::Timer& refreshTimer() const { return refreshTimer_; }
    bool burnerReady() const { return burnerReady_; }
    QAction* burnAction() const { return mnuBurnSelectImages_; }
    // The burn of the backup folder; null while no burner library is ready.
    BackupBurn* backupBurn() const { return backupBurn_.get(); }
    QAction* cloneAction() const { return NClone_; }
    QAction* allImagesAction() const { return mnuAllImages_; }
    QLabel* captureTargetLabel() const { return lblTmpSavePath_; }

    // Shows the window, restoring it when minimised.
    void showKadrix();
    // Loads the settings value; the dialog shows it unless the user is working in it.
    void loadSettings();
    void saveSettings(const ModuleSettings& values);
    // Reloads the settings, then the lists of the examination.
    void refreshImageLists(RefreshMode mode);
    RefreshMode lastRefreshMode() const { return lastRefreshMode_; }
    // What the refresh timer runs.
    void refreshTimerFired();
    // The image pipeline of the examination shown: open, refresh, captures, save, delete.
    ImagePipeline& pipeline() { return *pipeline_; }
    // The number of new images it tried to store.
    int saveImages() { return pipeline_->saveImages(); }
    // False when the list worked on is missing or empty.
    bool deleteSelectedImages() { return pipeline_->deleteSelectedImages(); }
    // The folder the next capture goes into ("" or "当前报告": the current examination).
    void setCaptureTarget(const std::string& name);
    std::optional<KxLResult> handleMessage(const platform::Message& message);
    // Messages 5025 and 3025 of the lists, sent synchronously from their clicks.
    KxLResult imageListMessage(const platform::Message& message) override;

    // ---- actions, counters and the all-images browser (KadrixActionHandlers.cpp)
    std::unique_ptr<KadrixActions> actions;
    // What the actions call in other parts of the module.
    MainWindowSeams seams;
    ListCounters counters;  // PrintCount, SaveCount, Recounting
    // The all-images browser; null until the first all-images toggle.
    TfrmAllImages* allImages = nullptr;
    // The status label's stored prefix: normally the patient's name, put there when the
    // examination opens.
    void setStatusPrefix(const std::string& prefix);
    QLabel* statusLabel() const { return sPnlStatus_; }
    QFrame* sketchPanel() const { return pnlSketchMap_; }
    TFormSM* sketchMap() const { return FrmSketchMap_; }
    // The examination's caption choices, for the browser's sketch panel too.
    const std::vector<std::string>& sketchCaptions() const { return sketchCaptions_; }
    // Set when a file was made the sketch picture: the browser's panel loads it again.
    bool SketchMapChanged = false;
    // The examination's sketch picture when the file is there, else empty.
    std::string sketchPicture() const;
    // The sketch panel follows the main list's current entry.
    void showSketchForCurrent();
    QToolBar* toolBar() const { return TbrImg_; }

    void SetActionState(int state);
    // The export actions' rule while the window is idle.
    void updateExportActions();
    // The list the actions work on: the browser's in the all-images mode, else the main list.
    TfrmImageList& workingList();
    void refreshAction();
    void saveAction();
    void clearTmpAction();
    void openAction();
    void deleteAction();
    // Message 1428.
    void discardUnsavedImages();
    void toggleAllImages();
    void itemDoubleClicked(int index);
    bool SetPrintState(int32_t imageId, bool print, int32_t printNo);
    void RebuildCounters();
    void UpdateCounters(KxWParam ticked, KxLParam box);
    void ShowCounters();
    void statusLabelPressed();
    void captureLabelPressed();
    std::string TempRoot() const;
    bool IsMovieExtension(const std::string& extension) const;
    // Export, import, the sketch picture, the burn menus and the sketch images
    // (KadrixTransfer.cpp).
    ImageTransfer& transfer();
    void burnMenu(BurnMenu menu);
    // `aSketch`: the drawing program on a sketch image; true when it was started.
    bool sketchAction();

  private:
    void initialiseServices();
    void bindBurner();
    void applyLayout(const ModuleSettings& values);
    void showingSteps();
    void writeFilmPictures();
    void showSettingsInDialog();
    void configureMainList();
    void wirePipeline();
    ImageListAccess* ensureAllImagesList();
    // The entry of one of the lists at that address (message 3025), or null.
    const TImageItemInfo* listedEntry(KxWParam address) const;

    // SettingsDialogHost
    void beforeTempFolderChoice() override;
    bool folderChoiceAllowed() const override { return session.FolderChoiceAllowed; }
    void tempFolderChanged() override;
    void prompt(const std::string& text) override;
    void alert(const std::string& text) override;
    void driveChanged(bool driveChosen) override;
    void settingsCancelled() override;
    void settingsAccepted(const ModuleSettings& values) override;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectActions();
    void connectSeams();
    void connectTransfers();
    void placeAllImages();

    MainLayoutPlan layoutPlan_;
    std::string statusPrefix_;
    std::unique_ptr<platform::IdleHook> idleHook_;

    platform::MessageWindow window_;
    platform::Timer refreshTimer_;
    bool burnerReady_ = false;
    std::unique_ptr<BackupBurn> backupBurn_;
    RefreshMode lastRefreshMode_ = RefreshMode::AllLists;
    std::unique_ptr<ImageListAccess> mainListAccess_;
    std::unique_ptr<ImageListAccess> allListAccess_;
    // The stored edits both lists draw on their thumbnails, read again after each refresh.
    thumbnails::StoredEditSource editSource_{[this] { return data ? &*data : nullptr; }};
    std::unique_ptr<ImagePipeline> pipeline_;
    int displayStyle_ = 0;

    QToolBar* TbrImg_ = nullptr;
    QLabel* sPnlStatus_ = nullptr;
    QLabel* lblTmpSavePath_ = nullptr;
    QFrame* pnlSketchMap_ = nullptr;
    TFormSM* FrmSketchMap_ = nullptr;  // fills pnlSketchMap
    std::string sketchPicture_;        // the examination's sketch picture; empty: none
    std::vector<std::string> sketchCaptions_;
    QMenu* popmAdvance_ = nullptr;
    QAction* mnuBurnSavedImages_ = nullptr;
    QAction* mnuBurnSelectImages_ = nullptr;
    QAction* NClone_ = nullptr;
    QAction* mnuAllImages_ = nullptr;
    std::unique_ptr<ImageTransfer> transfer_;
    TransferProgress transferProgress_;
    TfrmTransferProgress* transferWindow_ = nullptr;
    std::unique_ptr<SketchProgramRun> sketchRun_;
};

// The module singleton.
extern TfrmKadrix* frmKadrix;

}  // namespace kadrix::clinical
