// The main window's side of the transfers: export and import through the seams, the sketch
// picture, the burn menus, and the sketch images with the outside drawing program.
#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "burn/BackupBurn.h"
#include "storage/WorkingFolders.h"
#include "transfer/BurnMenuFlows.h"
#include "transfer/ImageTransfer.h"
#include "transfer/SketchProgram.h"
#include "ui/BurnProgressWindow.h"
#include "ui/KadrixUnit.h"
#include "ui/ReportingFailures.h"
#include "ui/TransferProgressWindow.h"

namespace kadrix::clinical {

// Creates the transfer object on first use: it is built over the session and the main list's
// access object, gets its progress window and its callbacks once, and keeps them for the window's
// life. The data, common and archive pointers and the all-images access are copied in again on
// every call, so each export, import or burn sees those services and the browser's list as they
// stand now. A service that is not set reaches the transfer as a null pointer.
ImageTransfer& TfrmKadrix::transfer() {
    if (!transfer_) {
        transfer_ = std::make_unique<ImageTransfer>(session, *mainListAccess_);
        transferWindow_ = new TfrmTransferProgress(this);
        transferWindow_->follow(transferProgress_);
        ImageTransfer& t = *transfer_;
        t.exeFolder = clinical::hostProgramFolder();
        t.progress = &transferProgress_;
        t.exportFolderChosen = [this](const std::string& folder) {
            // The chosen export folder goes into the settings window's path field only when that
            // window exists; otherwise it is not recorded here.
            if (SettingsWindow)
                SettingsWindow->tDownPath->setText(QString::fromStdString(folder));
        };
        t.setNewIds = [this](const std::string& ids) { frmImageList->SetNewIds(ids); };
        t.refresh = [this](RefreshMode mode) { refreshImageLists(mode); };
        // The template reaches the sketch panel only when the pipeline's panel has a loader; the
        // flag is set either way.
        t.loadSketch = [this](const std::string& file) {
            if (pipeline_->sketchPanel.loadTemplate)
                pipeline_->sketchPanel.loadTemplate(file);
            SketchMapChanged = true;  // the browser's panel loads it when it shows next
        };
    }
    // The services and the all-images list as they are now.
    transfer_->data = data ? &*data : nullptr;
    transfer_->common = common ? &*common : nullptr;
    transfer_->archive = archive ? &*archive : nullptr;
    // Null while the all-images list has not been made, so the transfer then works on the main
    // list alone.
    transfer_->allImages = frmAllImageList ? allListAccess_.get() : nullptr;
    return *transfer_;
}

// Sets the export and import seams that SetActionState and updateExportActions test, so
// connectActions calls this before its closing SetActionState(5). The export seam inverts its
// flag: exportImages(false) from the export-all action becomes ExportImages(true), and
// exportImages(true) from export-current becomes ExportImages(false).
void TfrmKadrix::connectTransfers() {
    seams.exportImages = [this](bool selectedOnly) { transfer().ExportImages(!selectedOnly); };
    seams.importImages = [this] { transfer().ImportImages(); };
    // Each handler runs inside reportingFailures; a failure's text goes to common->alert, or is
    // dropped when no common service is set.
    const auto on = [this](QAction* action, std::function<void()> work) {
        connect(action, &QAction::triggered, this, [this, work = std::move(work)] {
            reportingFailures(work, [this](const std::string& text) {
                if (common)
                    common->alert(text);
            });
        });
    };
    on(actions->mnuCopyFileToSmpImg, [this] { transfer().MakeSketchPicture(); });
    on(NClone_, [this] { burnMenu(BurnMenu::AddAndBurn); });
    on(mnuBurnSavedImages_, [this] { burnMenu(BurnMenu::AddToList); });
    on(mnuBurnSelectImages_, [this] { burnMenu(BurnMenu::BurnWaiting); });
    on(actions->aSketch, [this] { sketchAction(); });
    on(actions->aGuideSketch, [this] {
        // The file chooser opens at the last import folder, and the files chosen there are passed
        // on to GuideSketch.
        ImageTransfer& t = transfer();
        t.GuideSketch(t.chooseSketchFiles(t.LastImportFolder));
    });
}

// The steps capture the transfer by reference; it lives in transfer_ for the window's life, so
// they stay valid while runBurnMenu calls them. The menu kind decides which steps run and in what
// order. Without a backup burner the burn step reports false.
void TfrmKadrix::burnMenu(BurnMenu menu) {
    ImageTransfer& t = transfer();
    BurnSteps steps;
    steps.clearBackup = [&t] { t.ClearBackup(); };
    steps.copySelectedToBackup = [&t] { return t.CopySelectedToBackup(); };
    steps.burnBackupFolder = [this, &t] {
        return backupBurn_ && burnWithProgressWindow(*backupBurn_, t.backupFolder(), this);
    };
    steps.beep = [] { QApplication::beep(); };
    runBurnMenu(menu, steps);
}

// Returns whether the drawing program started. The entry is null when the current index is out of
// range, and planSketchEdit then gets empty strings for the mark and the file name.
bool TfrmKadrix::sketchAction() {
    const int current = frmImageList->CurrentIndex();
    const int count = frmImageList->Count();
    const TImageItemInfo* entry =
        current >= 0 && current < count ? &frmImageList->strip().entry(current) : nullptr;
    const SketchEditPlan plan =
        planSketchEdit(count, current, entry ? entry->Extra2 : "", entry ? entry->FileName : "");
    // Any plan kind other than Edit ends here with false.
    if (plan.kind != SketchEditPlan::Kind::Edit)
        return false;  // a photograph's mark is the sketch panel's to show
    // One program runner is made on first use and reused for every later edit.
    if (!sketchRun_)
        sketchRun_ = std::make_unique<SketchProgramRun>();
    QWidget* host = window();
    // Copied out of the plan so that the end callback, which runs after this method has returned,
    // owns its own file name.
    const std::string file = plan.file;
    // The window stays responsive; the file is stored again only once the program ended.
    const bool started =
        sketchRun_->start(splitSketchCommandLine(session.SketchProgram, file), [this, host, file] {
            // Stores the edited file and then restores the main window, whether the store failed
            // or not.
            reportingFailures([&] { transfer().StoreEditedSketch(file); },
                              [this](const std::string& text) {
                                  if (common)
                                      common->alert(text);
                              });
            host->showNormal();
        });
    // The window is minimized only after a successful start, so a failed start leaves it as it
    // was.
    if (started)
        host->showMinimized();
    return started;
}

}  // namespace kadrix::clinical
