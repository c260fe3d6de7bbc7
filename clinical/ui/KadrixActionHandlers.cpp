// The main window's actions, counters, status texts and its side of the all-images browser.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <filesystem>

#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/file_services.h"
#include "kadrix/platform/modal_seam.h"
#include "kadrix/platform/timer.h"
#include "mainwindow/ActionState.h"
#include "mainwindow/DeleteRules.h"
#include "mainwindow/PrintSelection.h"
#include "pipeline/PipelinePictures.h"
#include "storage/WorkingFolders.h"
#include "ui/AddNewPath.h"
#include "ui/AllImages.h"
#include "ui/CapturePathSetting.h"
#include "ui/DlgSketchMap.h"
#include "ui/KadrixUnit.h"
#include "ui/ListEmptyArea.h"
#include "ui/ReportingFailures.h"
#include "ui/ShowZoomImageUnit.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
// The file the status label's press adds to the main list, as the grabber once wrote it.
constexpr const char* TestCaptureFile = "D:/Tavener/Pool/1.jpg";
}  // namespace

// Fills the seams with callbacks over the pipeline, the data service, the sketch map and the
// capture folder window. Each captures this and reads pipeline_, data or common only when it is
// called, not when it is connected. connectActions runs this first, so every handler and the
// SetActionState call that ends connectActions see the seams already set.
void TfrmKadrix::connectSeams() {
    seams.saveImages = [this] { return pipeline_->saveImages(); };
    // The pipeline deletes from the list the all-images mode names, as the action does.
    seams.deleteSelected = [this](TfrmImageList&) { return pipeline_->deleteSelectedImages(); };
    seams.registerPrint = [this](int32_t imageId, bool print, int32_t printNo) {
        // Returns false without a data service; otherwise it registers against the session's
        // ApplyNo as it is at the time of the call.
        return data && registerPrinting(*data, session.ApplyNo, imageId, print, printNo);
    };
    seams.storeSketchMark = [this](const TImageItemInfo& entry) {
        return pipeline_->storeSketchMark(entry.ImageID, entry);
    };
    seams.captureAdd = [this](const std::string& file) { pipeline_->addCapturedFile(file); };
    seams.showMarkSquare = [this](bool shown) { FrmSketchMap_->ShowMarkShape(shown); };
    // A fresh set of services is built for every opening of the window; the handle argument is not
    // passed on.
    seams.captureFolderWindow = [this](const std::string& folder, const std::string& root,
                                       KxHwnd) -> std::optional<std::string> {
        // The settings store lives on this lambda's stack, and services.store and the new-folder
        // question both point at it, so none of them may be kept after SelectCaptureFolder
        // returns.
        CommonSettingsAccess store(*common);
        CaptureWindowServices services;
        services.common = &*common;
        services.store = &store;
        services.sysCode = baseInfo->sysCode();
        services.setCaptureTarget = [this](const std::string& f) { setCaptureTarget(f); };
        services.notifyCaptureTarget = [this] {
            session.tellGrabber(message::CaptureTargetChanged);
        };
        services.askNewFolderName = [this, &store] {
            return AskNewFolderName(*common, data ? &*data : nullptr, store, baseInfo->sysCode(),
                                    baseInfo->userId());
        };
        // The sizes the settings dialog holds at this moment.
        services.sizing = [this] {
            // While a settings window exists its current values are used, so the thumbnail sizes
            // follow its edits; otherwise the stored settings are used.
            const ModuleSettings now = SettingsWindow ? SettingsWindow->values() : settings();
            return capture::ThumbnailSizing{now.useFixWidth, now.fixWidth, now.showScale};
        };
        services.zoom = [this](const std::string& file) {
            // View only: no image id, no navigation, no print box.
            int32_t direction = -2;
            std::string result;
            bool print = false;
            // QImageReader gives an invalid size when the file is not a readable image, and that
            // case falls back to 640 x 480.
            QSize size = QImageReader(QString::fromStdString(file)).size();
            if (!size.isValid())
                size = QSize(640, 480);  // a video: the player sizes its page
            // Left as an empty rectangle when no window is active; otherwise the active window's
            // area in screen coordinates.
            QRect caller;
            if (QWidget* window = QApplication::activeWindow())
                caller = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
            TfrmZoomImage::instance(this).ShowZoomImage({file, size, caller}, 0, direction, result,
                                                        print);
        };
        services.videoThumbnail = [](const std::string& video) {
            return makeVideoThumbnail(clinical::hostProgramFolder(), video);
        };
        // An empty result makes captureLabelPressed stop without a change.
        return SelectCaptureFolder(folder, root, std::move(services));
    };
}

// The seams come first: connectTransfers sets the export and import seams that the closing
// SetActionState(5) and updateExportActions test.
void TfrmKadrix::connectActions() {
    connectSeams();
    connectTransfers();
    // Every handler runs behind the firewall: nothing leaves a slot.
    auto on = [this](QAction* action, void (TfrmKadrix::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            reportingFailures([&] { (this->*handler)(); },
                              [this](const std::string& text) {
                                  if (common)
                                      common->alert(text);
                              });
        });
    };
    on(actions->aRefreshImageList, &TfrmKadrix::refreshAction);
    on(actions->aClearTmp, &TfrmKadrix::clearTmpAction);
    on(actions->aDelImage, &TfrmKadrix::deleteAction);
    on(actions->aSaveImage, &TfrmKadrix::saveAction);
    on(actions->aOpen, &TfrmKadrix::openAction);
    on(actions->N_ShowAllImage, &TfrmKadrix::toggleAllImages);
    connect(actions->aHideImageMangager, &QAction::triggered, this, [this] { hide(); });
    // Does nothing while no settings window exists.
    connect(actions->aSetting, &QAction::triggered, this, [this] {
        if (!SettingsWindow)
            return;
        reportingFailures(
            [this] {
                platform::ModalQuestion question;
                question.kind = platform::ModalQuestion::Kind::Window;
                question.window = SettingsWindow;
                platform::askModal(question);
            },
            [this](const std::string& text) {
                if (common)
                    common->alert(text);
            });
    });
    connect(actions->aImportAll, &QAction::triggered, this, [this] {
        // Export and import failures here are dropped without an alert. The flag reaches the
        // transfer inverted: false here means ExportImages(true).
        if (seams.exportImages)
            reportingFailures([&] { seams.exportImages(false); }, [](const std::string&) {});
    });
    connect(actions->aImportCurrent, &QAction::triggered, this, [this] {
        if (seams.exportImages)
            reportingFailures([&] { seams.exportImages(true); }, [](const std::string&) {});
    });
    connect(actions->actLeadIn, &QAction::triggered, this, [this] {
        if (seams.importImages)
            reportingFailures([&] { seams.importImages(); }, [](const std::string&) {});
    });
    // Routes left-button releases on the status and capture labels to eventFilter.
    sPnlStatus_->installEventFilter(this);
    lblTmpSavePath_->installEventFilter(this);
    // A double-click on the list's empty area opens or closes the all-images browser.
    onEmptyAreaDoubleClick(frmImageList, [this] {
        reportingFailures([this] { toggleAllImages(); }, [](const std::string&) {});
    });
    // Re-evaluates the two export actions whenever the application is idle, so their enabling
    // follows the list counts without explicit calls.
    idleHook_ = std::make_unique<platform::IdleHook>([this] {
        reportingFailures([this] { updateExportActions(); }, [](const std::string&) {});
    });
    // Until SetActionState runs, nothing that needs rights or an examination is offered.
    SetActionState(5);
}

// Consumes a left-button release on either label, failure included, since reportingFailures
// catches it; every other event goes to the base class.
bool TfrmKadrix::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == sPnlStatus_ || watched == lblTmpSavePath_)) {
        reportingFailures(
            [&] {
                if (watched == sPnlStatus_)
                    statusLabelPressed();
                else
                    captureLabelPressed();
            },
            [this](const std::string& text) {
                if (common)
                    common->alert(text);
            });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- availability

void TfrmKadrix::SetActionState(int state) {
    // Only the value 5 recomputes anything; any other argument leaves every action as it was.
    if (state != 5)
        return;
    const ActionStates s =
        actionStatesFor({session.ApplyNo, session.ImageRights, session.ReportEditable});
    actions->aGuideSketch->setEnabled(s.aGuideSketch);
    actions->aClearTmp->setEnabled(s.aClearTmp);
    actions->aDelImage->setEnabled(s.aDelImage);
    actions->aSaveImage->setEnabled(s.aSaveImage);
    actions->aSketch->setEnabled(s.aSketch);
    actions->aSetting->setEnabled(s.aSetting);
    pnlSketchMap_->setEnabled(s.pnlSketchMap);
    // Export and import are offered once their part of the module is there.
    actions->actLeadIn->setEnabled(s.actLeadIn && seams.importImages != nullptr);
    updateExportActions();
}

// Called from SetActionState and on every idle pass. Both export actions share one result, which
// exportActionsEnabled derives from the export right, the mode and the counts of both lists.
void TfrmKadrix::updateExportActions() {
    ExportIdleInputs in;
    in.exportRight = hasExportRight(session.ImageRights) && seams.exportImages != nullptr;
    in.allImagesMode = session.AllImagesMode;
    in.browserExists = allImages != nullptr;
    // Counts as 0 while the browser's list has not been made.
    in.browserCount = frmAllImageList ? frmAllImageList->Count() : 0;
    in.mainCount = frmImageList->Count();
    const bool enabled = exportActionsEnabled(in);
    // Compared first, so an idle pass with nothing changed makes no setEnabled call.
    if (actions->aImportCurrent->isEnabled() != enabled)
        actions->aImportCurrent->setEnabled(enabled);
    if (actions->aImportAll->isEnabled() != enabled)
        actions->aImportAll->setEnabled(enabled);
}

// Returns the browser's list only in all-images mode and only once that list exists; in every
// other case, all-images mode included, it returns the main list.
TfrmImageList& TfrmKadrix::workingList() {
    if (session.AllImagesMode && frmAllImageList)
        return *frmAllImageList;
    return *frmImageList;
}

// ---- the actions

void TfrmKadrix::refreshAction() {
    // The lists are refreshed only when the question is answered yes.
    if (common->confirm(RefreshQuestionText, 0))
        refreshImageLists(refreshModeFor(RefreshCause::Action));
}

void TfrmKadrix::saveAction() {
    // Seam: the image pipeline's save; nothing is stored while it is not connected.
    if (seams.saveImages)
        seams.saveImages();
    // The refresh runs even when no save seam is connected.
    refreshImageLists(refreshModeFor(RefreshCause::Action));
}

void TfrmKadrix::clearTmpAction() {
    // The question is asked only while unsaved entries exist.
    if (frmImageList->CountUnsaved() > 0 && common->confirm(ClearTempQuestionText, 0))
        frmImageList->DiscardUnsaved();
}

void TfrmKadrix::openAction() {
    const int current = frmImageList->CurrentIndex();
    // Does nothing with an empty list or when no entry is current.
    if (frmImageList->Count() == 0 || current < 0)
        return;
    const std::string file = frmImageList->strip().entry(current).FileName;
    // A file the desktop cannot open is not reported.
    if (seams.openFile)
        seams.openFile(file);
    else
        (void)platform::openWithAssociatedProgram(file);
}

// Cancel stops here. No first copies the selected files of the working list into a cache folder
// and then deletes them; any other answer deletes without a copy.
void TfrmKadrix::deleteAction() {
    TfrmImageList& list = workingList();
    const DeleteAnswer answer = deleteAnswerOf(common->confirmEx(DeleteQuestionText));
    if (answer == DeleteAnswer::Cancel)
        return;
    if (answer == DeleteAnswer::No) {
        std::vector<std::string> files;
        for (int i = 0; i < list.Count(); ++i)
            if (list.strip().entry(i).Selected)
                files.push_back(list.strip().entry(i).FileName);
        // The cache folder sits under TempRoot, named from the patient's name and the ApplyNo;
        // TempRoot is empty while no settings window exists.
        const std::string cache =
            captureFolder(TempRoot(), cacheFolderName(session.Patient.patName, session.ApplyNo));
        copyToCacheFolder(files, cache);
    }
    // Seam: the image pipeline's delete of the selected entries; failure while not connected.
    const bool deleted = seams.deleteSelected && seams.deleteSelected(list);
    if (!deleted)
        common->prompt(DeleteFailedText);
}

void TfrmKadrix::discardUnsavedImages() {
    // Picks the list by the onlyShowPrintImage setting, not by all-images mode as workingList
    // does.
    TfrmImageList& list =
        settings().onlyShowPrintImage && frmAllImageList ? *frmAllImageList : *frmImageList;
    list.DiscardUnsaved();
}

// ---- the all-images browser

void TfrmKadrix::toggleAllImages() {
    // The browser exists only when onlyShowPrintImage is set; without it this does nothing.
    if (!settings().onlyShowPrintImage)
        return;
    // Made on the first call only, so the thumbnail width and scale are copied from mainList just
    // once.
    if (!allImages) {
        ensureAllImagesList();
        allImages = new TfrmAllImages(*this, frmAllImageList);
        TfrmImageList* list = allImages->list();
        list->SetRowMode(false);
        list->SetThumbWidth(mainList.thumbnailWidth);
        list->SetScale(mainList.scale);
        list->SetUseFixWidth(true);
    }
    // Placed again on every call, so it follows the main window even when it is about to close.
    placeAllImages();
    if (allImages->isVisible()) {
        allImages->close();
        return;
    }
    // The lists are refreshed before the browser shows, so it opens with current content.
    refreshImageLists(refreshModeFor(RefreshCause::Action));
    allImages->show();
}

void TfrmKadrix::placeAllImages() {
    // The window's screen is used first, then the primary screen, then a 1024 x 768 area when
    // neither is known.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->geometry().size() : QSize(1024, 768);
    allImages->setGeometry(
        allImagesGeometry(settings().stayOnBottom, mapToGlobal(QPoint(0, 0)), width(), area));
}

// While the browser is visible, a double-click on a main-list entry calls SetPrintState with false
// and -1 for that entry's image; otherwise it opens the browser.
void TfrmKadrix::itemDoubleClicked(int index) {
    if (allImages && allImages->isVisible()) {
        auto entry = frmImageList->GetEntry(index);
        if (entry.ok())
            SetPrintState(entry->ImageID, false, -1);
    } else {
        toggleAllImages();
    }
}

bool TfrmKadrix::SetPrintState(int32_t imageId, bool print, int32_t printNo) {
    TfrmImageList* all = frmAllImageList;
    // setPrintState works on the main list and, when it exists, the browser's list, and registers
    // through the print seam.
    const bool done = setPrintState(*frmImageList, all, session.AllImagesMode, imageId, print,
                                    printNo, seams.registerPrint);
    // The sketch panel's mark square shows only while the main list has images.
    if (imageId > 0 && seams.showMarkSquare)
        seams.showMarkSquare(frmImageList->Count() > 0);
    return done;
}

// ---- counters and texts

void TfrmKadrix::setStatusPrefix(const std::string& prefix) {
    // Kept so that ShowCounters can build the status text from it; the tooltip keeps the plain
    // prefix, since ShowCounters replaces only the text.
    statusPrefix_ = prefix;
    sPnlStatus_->setText(QString::fromStdString(prefix));
    sPnlStatus_->setToolTip(QString::fromStdString(prefix));
}

void TfrmKadrix::RebuildCounters() {
    // The counters are zeroed so RelayoutCounting adds up from 0; the recounting flag is cleared
    // on both the normal and the failing path, so it never stays set after a throw.
    counters.recounting = true;
    counters.print = counters.save = 0;
    try {
        frmImageList->RelayoutCounting(counters.print, counters.save);
    } catch (...) {
        counters.recounting = false;
        throw;
    }
    counters.recounting = false;
    ShowCounters();
    // The browser's list is laid out again only when it exists.
    if (frmAllImageList)
        frmAllImageList->Relayout();
}

void TfrmKadrix::UpdateCounters(KxWParam ticked, KxLParam box) {
    // The status text is redrawn only when update reports a change.
    if (counters.update(ticked, box))
        ShowCounters();
}

void TfrmKadrix::ShowCounters() {
    sPnlStatus_->setText(QString::fromStdString(
        mainStatusText(statusPrefix_, settings().stayOnBottom, counters.print, counters.save)));
}

void TfrmKadrix::statusLabelPressed() {
    // BusyAdding stays set only for the capture add and is cleared on both the normal and the
    // failing path.
    session.BusyAdding = true;
    try {
        // Seam: the image pipeline's capture add, which ignores a file outside the temp root.
        if (seams.captureAdd)
            seams.captureAdd(TestCaptureFile);
    } catch (...) {
        session.BusyAdding = false;
        throw;
    }
    session.BusyAdding = false;
}

void TfrmKadrix::captureLabelPressed() {
    // Seam: the capture folder window; nothing happens while it is not there.
    if (!seams.captureFolderWindow)
        return;
    const auto chosen =
        seams.captureFolderWindow(session.CaptureFolder, TempRoot(), session.GrabHandle);
    if (!chosen)
        return;
    // The chosen folder becomes the capture target, and the lists are refreshed for it.
    setCaptureTarget(*chosen);
    refreshImageLists(refreshModeFor(RefreshCause::Action));
}

std::string TfrmKadrix::TempRoot() const {
    // Empty while no settings window exists; otherwise derived from the settings' temp path.
    return SettingsWindow ? tempRoot(settings().tempPath) : std::string();
}

bool TfrmKadrix::IsMovieExtension(const std::string& extension) const {
    // Checked against the session's movie types.
    return clinical::IsMovieExtension(extension, session.MovieTypes);
}

}  // namespace kadrix::clinical
