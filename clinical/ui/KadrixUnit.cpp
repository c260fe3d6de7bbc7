/*
 * The module's main window: it builds the toolbar, status and capture labels, sketch panel and
 * main thumbnail list, then runs its creation steps in a fixed order (film pictures, services,
 * first showing, burner, services again). Host messages reach handleMessage through the message
 * window's handler, which sends them to the image pipeline, the examination session or the burn
 * and capture settings. Each refresh clears the stored edits, reloads the settings, refills the
 * lists through the pipeline and recounts. Failures inside handlers go through reportingFailures
 * to the common service's alert. The destructor detaches both lists from the edit source before
 * the services it reads are reset.
 */
#include "ui/KadrixUnit.h"

#include <unistd.h>

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>

#include <filesystem>

#include "config/SettingsStore.h"
#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/file_services.h"
#include "kadrix/platform/host_string.h"
#include "pipeline/PipelinePictures.h"
#include "services/DiscBurn.h"
#include "storage/Statements.h"
#include "storage/WorkingFolders.h"
#include "text/Texts.h"
#include "thumbnails/RecycleBin.h"
#include "transfer/ImageTransfer.h"
#include "transfer/SketchProgram.h"
#include "ui/AllImages.h"
#include "ui/CapturePathSetting.h"
#include "ui/DlgSketchMap.h"
#include "ui/ReportingFailures.h"
#include "ui/TransferProgressWindow.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;
using platform::Message;

// Cleared by the destructor only while it still points at this window.
TfrmKadrix* frmKadrix = nullptr;

namespace {

// The film picture that stands for a video until its first frame is taken.
QImage filmPicture() {
    // A 64x48 dark frame with six 5x5 sprocket holes in each of two rows (x = 4, 14, …, 54 at y 3
    // and y 40) and a blue 52x24 picture area between them.
    QImage film(64, 48, QImage::Format_RGB888);
    film.fill(QColor(40, 40, 40));
    QPainter p(&film);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 230));
    for (int x = 4; x < 64; x += 10) {
        p.drawRect(x, 3, 5, 5);
        p.drawRect(x, 40, 5, 5);
    }
    p.setBrush(QColor(90, 140, 200));
    p.drawRect(6, 12, 52, 24);
    return film;
}

// Written whole or not at all: several hosts may share the program folder.
void saveAtomically(const QImage& picture, const std::string& file) {
    // QSaveFile writes beside the target and renames on commit; a failed open or save skips
    // commit, so the old file stays as it was.
    QSaveFile out(QString::fromStdString(file));
    if (out.open(QIODevice::WriteOnly) && picture.save(&out, "BMP"))
        out.commit();
}

// Written whole, and only when no file of that name exists, even when another host writes it
// at the same moment: the picture goes under a temporary name and is linked into place.
void saveIfMissing(const QImage& picture, const std::string& file) {
    // Only a quick exit: link() below settles the race, since it fails when the name already
    // exists, so the first host to link wins and the others keep its file.
    std::error_code ec;
    if (fs::exists(file, ec))
        return;
    // The process id keeps two hosts' temporary files apart; the temporary file is removed whether
    // or not the link succeeded.
    const std::string temp = file + ".tmp-" + std::to_string(::getpid());
    if (picture.save(QString::fromStdString(temp), "BMP"))
        (void)::link(temp.c_str(), file.c_str());
    fs::remove(temp, ec);
}

// A list frame as the image pipeline reaches it.
class FrameListAccess : public ImageListAccess {
  public:
    // Forwards every call to the list it refers to. The list must outlive this object, which the
    // window owns next to the list.
    explicit FrameListAccess(TfrmImageList& list) : list_(list) {}
    int Count() const override { return list_.Count(); }
    const TImageItemInfo& entry(int index) const override { return list_.strip().entry(index); }
    platform::Status AddEntry(const TImageItemInfo& e) override { return list_.AddEntry(e); }
    platform::Status InsertEntryAt(const TImageItemInfo& e, int index) override {
        return list_.InsertEntryAt(e, index);
    }
    platform::Status UpdateEntry(int index, const TImageItemInfo& e) override {
        return list_.UpdateEntry(index, e);
    }
    platform::Status RemoveEntry(int index, bool relayout) override {
        return list_.RemoveEntry(index, relayout);
    }
    void Clear() override { list_.Clear(); }
    int FindEntry(const std::string& fileName) const override { return list_.FindEntry(fileName); }
    void MarkPresent(int index) override { list_.MarkPresent(index); }
    void ClearPresent() override { list_.ClearPresent(); }
    void RemoveNotPresent(int32_t savedKind) override { list_.RemoveNotPresent(savedKind); }
    int CurrentIndex() const override { return list_.CurrentIndex(); }
    bool MoveToRecycleBin(const std::string& file) override {
        return clinical::MoveToRecycleBin(list_.handle(), file);
    }

  private:
    TfrmImageList& list_;
};

// Runs the work; failure text goes to the common service's alert, and is dropped while no common
// service exists.
template <typename Work>
void reporting(const std::optional<CommonService>& common, Work&& work) {
    reportingFailures(std::forward<Work>(work), [&](const std::string& text) {
        if (common)
            common->alert(text);
    });
}

}  // namespace

TfrmKadrix::TfrmKadrix() : QWidget(nullptr), window_(this) {
    setObjectName("frmKadrix");
    setWindowTitle("图像");
    // A failing handler still answers 0, so the message counts as handled; a nullopt from
    // handleMessage passes through unchanged.
    window_.setHandler([this](const Message& m) {
        std::optional<KxLResult> result;
        bool handled = false;
        reporting(common, [&] {
            result = handleMessage(m);
            handled = true;
        });
        return handled ? result : std::optional<KxLResult>(0);
    });
    refreshTimer_.setOnTimer([this] { refreshTimerFired(); });

    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    TbrImg_ = new QToolBar(this);
    TbrImg_->setObjectName("TbrImg");
    sPnlStatus_ = new QLabel(this);
    sPnlStatus_->setObjectName("sPnlStatus");
    lblTmpSavePath_ = new QLabel(this);
    lblTmpSavePath_->setObjectName("lblTmpSavePath");
    pnlSketchMap_ = new QFrame(this);
    pnlSketchMap_->setObjectName("pnlSketchMap");
    FrmSketchMap_ = new TFormSM(pnlSketchMap_, "FrmSketchMap");
    auto* sketchLayout = new QVBoxLayout(pnlSketchMap_);
    sketchLayout->setContentsMargins(0, 0, 0, 0);
    sketchLayout->addWidget(FrmSketchMap_);
    FrmSketchMap_->setAlert([this](const std::string& text) {
        if (common)
            common->alert(text);
    });
    // Top to bottom: toolbar, status text, capture label and sketch panel; the list added next
    // takes all the remaining height (stretch 1).
    for (QWidget* w :
         {static_cast<QWidget*>(TbrImg_), static_cast<QWidget*>(sPnlStatus_),
          static_cast<QWidget*>(lblTmpSavePath_), static_cast<QWidget*>(pnlSketchMap_)})
        layout->addWidget(w);
    frmImageList = new TfrmImageList(this, "frmImageList");
    layout->addWidget(frmImageList, 1);
    // Set before the access object and the pipeline exist, so the first refresh already draws
    // stored edits.
    frmImageList->setEditSource(&editSource_);
    mainListAccess_ = std::make_unique<FrameListAccess>(*frmImageList);
    // The pipeline keeps a reference to the access object, which is declared before pipeline_ and
    // so is destroyed after it.
    pipeline_ = std::make_unique<ImagePipeline>(session, *mainListAccess_);
    frmImageList->SetOnSelect([this](TfrmImageList* list, int index) {
        // Selection events outside the list, such as index -1 for no selection, are ignored.
        if (index < 0 || index >= list->Count())
            return;
        reporting(common, [&] {
            if (mainList.OnSelect)
                mainList.OnSelect(list->strip().entry(index).FileName);
            showSketchForCurrent();
        });
    });
    frmImageList->SetOnItemDblClick([this](TfrmImageList*, int index) {
        if (mainList.OnItemDblClick)
            reporting(common, [&] { mainList.OnItemDblClick(index); });
    });
    // The action pointers are copied before connectActions, which uses them.
    actions = std::make_unique<KadrixActions>(this, TbrImg_);
    popmAdvance_ = actions->popmAdvance;
    NClone_ = actions->NClone;
    mnuBurnSavedImages_ = actions->mnuBurnSavedImages;
    mnuBurnSelectImages_ = actions->mnuBurnSelectImages;
    mnuAllImages_ = actions->N_ShowAllImage;
    connectActions();
    resize(768, 454);

    // Creation, in order.
    session.CaptureFolder.clear();
    // The capture folder was just cleared, so the label names the current examination as the
    // target.
    lblTmpSavePath_->setText(
        QString::fromStdString(clinical::captureTargetLabel(session.CaptureFolder)));
    // Written before the services and the first refresh, so the video placeholder file exists when
    // the list first needs it.
    writeFilmPictures();
    session.TempFileList.clear();
    session.ImageRights.clear();
    // The steps that follow dereference common, baseInfo and SettingsWindow, which this call
    // creates.
    initialiseServices();
    session.FolderChoiceAllowed = true;
    showingSteps();
    session.AllImagesMode = false;
    // Needs SettingsWindow, which initialiseServices created.
    bindBurner();
    // Again, so that the stored drive can select an entry of the list just filled.
    initialiseServices();
}

TfrmKadrix::~TfrmKadrix() {
    try {
        std::error_code ec;
        // Every file in the video thumbnail scratch folder is removed, except names that begin
        // with a dot; the error-code overloads keep a missing folder from throwing.
        const fs::path scratch = videoThumbnailFolder(clinical::hostProgramFolder());
        if (fs::is_directory(scratch, ec))
            for (const auto& entry : fs::directory_iterator(scratch, ec))
                if (entry.path().filename().string().rfind('.', 0) != 0)
                    fs::remove(entry.path(), ec);
        // The backup burn is released before the burner library is uninitialised, and the library
        // is only unbound when bindBurner got as far as burnerReady_.
        backupBurn_.reset();
        if (burnerReady_) {
            UninitDiscBurn();
            UnbindDiscBurn();
        }
        for (const std::string& file : session.TempFileList) fs::remove(file, ec);
        session.TempFileList.clear();
        refreshTimer_.setEnabled(false);
    } catch (...) {
        // What follows runs whatever failed above.
    }
    // The lists outlive the source: they ask it no more.
    frmImageList->setEditSource(nullptr);
    if (frmAllImageList)
        frmAllImageList->setEditSource(nullptr);
    // The services go only after both lists stopped asking the edit source, whose callback reads
    // data.
    data.reset();
    common.reset();
    baseInfo.reset();
    archive.reset();
    delete SettingsWindow;
    SettingsWindow = nullptr;
    // The browser holds the all-images list.
    delete allImages;
    allImages = nullptr;
    // Already freed by the browser, so the pointer is only cleared here.
    frmAllImageList = nullptr;
    idleHook_.reset();
    if (frmKadrix == this)
        frmKadrix = nullptr;
}

void TfrmKadrix::writeFilmPictures() {
    const std::string exe = clinical::hostProgramFolder();
    const QImage film = filmPicture();
    // Another host may already be showing the placeholder, so an existing one is kept; the film
    // icon is rewritten atomically every time.
    saveIfMissing(film, videoPlaceholderFile(exe));
    saveAtomically(film, filmIconFile(exe));
}

void TfrmKadrix::initialiseServices() {
    // Every call makes new services, so wirePipeline at the end points the pipeline at them again.
    data = DataService::create();
    common = CommonService::create();
    baseInfo = BaseInfoService::create();
    std::string why;
    archive = ArchiveServer::create(&why);
    if (!archive)
        common->prompt("Ferrolink错误,可能尚未安装!");
    if (!SettingsWindow)
        SettingsWindow = new TfrmManagerSetting(*this, this);
    session.RightsControlImages =
        moduleServices().settings().readBool("图像查看", "报告权限控制图像权限", 0);
    session.ReportEditable = true;

    // Placed at the bottom right of the screen while it is a window of its own (a host frame
    // may have docked it already).
    if (const QScreen* screen = isWindow() ? QGuiApplication::primaryScreen() : nullptr) {
        const QRect area = screen->geometry();
        move(area.width() - width() - 5, area.height() - height() - 60);
    }
    displayStyle_ = baseInfo->displayStyle();

    loadSettings();
    const ModuleSettings& values = settings();
    mainList.videoPlaceholder = videoPlaceholderFile(clinical::hostProgramFolder());
    // Falls back to 150 when fixWidth holds no integer.
    mainList.thumbnailWidth = integerOr(values.fixWidth, 150);
    // The scale is entered with the system's decimal separator.
    bool number = false;
    // Example: "0,8" on a comma-separator system gives 0.8; text that does not parse gives 0.75.
    const double scale =
        QLocale::system().toDouble(QString::fromStdString(values.showScale).trimmed(), &number);
    mainList.scale = number ? scale : 0.75;
    mainList.useFixedWidth = values.useFixWidth;
    mainList.sortByPrintNo = true;
    applyLayout(values);
    // Runs after the mainList fields are set, since it copies them into the list.
    configureMainList();
    wirePipeline();
}

void TfrmKadrix::wirePipeline() {
    ImagePipeline& p = *pipeline_;
    // Null pointers stand for services that were not created; the archive is null when
    // ArchiveServer::create failed.
    p.data = data ? &*data : nullptr;
    p.common = common ? &*common : nullptr;
    p.archive = archive ? &*archive : nullptr;
    p.showApplyFormSwitch = [] { return readShowApplyForm(moduleServices().settings()); };
    p.exeFolder = clinical::hostProgramFolder();
    p.ensureAllImagesList = [this] { return ensureAllImagesList(); };
    p.refresh = [this](RefreshMode mode) { refreshImageLists(mode); };
    p.statusText = [this](const std::string& text) { setStatusPrefix(text); };
    p.closeAllImagesBrowser = [this] {
        if (allImages)
            allImages->close();
    };
    p.captureIntoCurrentExamination = [this] { setCaptureTarget(""); };
    // The same selection steps as the main list's OnSelect handler, without the failure reporting
    // around them.
    p.selectionHandler = [this](int index) {
        if (index < 0 || index >= frmImageList->Count())
            return;
        if (mainList.OnSelect)
            mainList.OnSelect(frmImageList->strip().entry(index).FileName);
        showSketchForCurrent();
    };
    p.sketchPanel.loadTemplate = [this](const std::string& file) {
        // Recorded even if the file is missing; sketchPicture() checks that it exists each time it
        // is read.
        sketchPicture_ = file;
        if (baseInfo)
            FrmSketchMap_->setHostCurrentFolder(hostCurrentFolder(*baseInfo));
        FrmSketchMap_->LoadSketch(file);
    };
    p.sketchPanel.setCaptionChoices = [this](const std::vector<std::string>& captions) {
        sketchCaptions_ = captions;
        FrmSketchMap_->SetCaptionChoices(captions);
        // The browser's sketch panel gets the same choices only when the browser already exists.
        if (allImages)
            allImages->sketchPanel()->SetCaptionChoices(captions);
    };
    p.notifyCaptureFolderWindow = [] {
        if (TfrmCaptureSetting* window = TfrmCaptureSetting::openWindow())
            window->reloadThumbnails();
    };
    // The folder is copied into the lambda, so the thumbnail maker does not depend on the window.
    const std::string exe = p.exeFolder;
    p.videoThumbnail = [exe](const std::string& video) { return makeVideoThumbnail(exe, video); };
    p.convertTifToJpg = [](const std::string& tif) { return clinical::convertTifToJpg(tif); };
}

std::string TfrmKadrix::sketchPicture() const {
    // Empty when no picture was set or its file has gone.
    std::error_code ec;
    return !sketchPicture_.empty() && fs::exists(sketchPicture_, ec) ? sketchPicture_
                                                                     : std::string();
}

void TfrmKadrix::showSketchForCurrent() {
    const ModuleSettings& v = session.Settings;
    // Nothing is drawn when both the sketch map and the caption are turned off.
    if (!v.showScketchMap && !v.showImageCaption)
        return;
    FrmSketchMap_->ShowForEntry(frmImageList, sketchPicture(), v.isShape);
}

// A plain comparison against the address of each entry of both lists, so a number that matches no
// entry gives null and the caller ignores the message. A list that was never made is skipped.
const TImageItemInfo* TfrmKadrix::listedEntry(KxWParam address) const {
    for (const TfrmImageList* list : {frmImageList, frmAllImageList})
        for (int i = 0; list && i < list->Count(); ++i)
            if (reinterpret_cast<KxWParam>(&list->strip().entry(i)) == address)
                return &list->strip().entry(i);
    return nullptr;
}

ImageListAccess* TfrmKadrix::ensureAllImagesList() {
    // Made on the first call, hidden, with its access object; later calls return the same object.
    // Unlike the main list it always uses a fixed width.
    if (!frmAllImageList) {
        // Configured like the main list, at a fixed width; shown by the all-images browser.
        frmAllImageList = new TfrmImageList(this, "frmAllImageList");
        frmAllImageList->hide();
        frmAllImageList->SetThumbWidth(mainList.thumbnailWidth);
        frmAllImageList->SetScale(mainList.scale);
        frmAllImageList->SetUseFixWidth(true);
        frmAllImageList->setShowDcm(session.Settings.showDcm);
        frmAllImageList->setDefaultPrint(session.Settings.defaultPrint);
        frmAllImageList->setEditSource(&editSource_);
        allListAccess_ = std::make_unique<FrameListAccess>(*frmAllImageList);
    }
    return allListAccess_.get();
}

void TfrmKadrix::configureMainList() {
    frmImageList->SetThumbWidth(mainList.thumbnailWidth);
    frmImageList->SetScale(mainList.scale);
    frmImageList->SetUseFixWidth(mainList.useFixedWidth);
    frmImageList->SetSortByPrintNo(mainList.sortByPrintNo);
    frmImageList->SetRowMode(mainList.rowMode);
}

void TfrmKadrix::bindBurner() {
    // Without the library the burn actions are disabled and the dialog is told that no burner
    // exists.
    if (!BindDiscBurn()) {
        driveChanged(false);
        SettingsWindow->setBurnerAvailable(false);
        return;
    }
    try {
        // backupBurn_ does not exist yet, so this only sets the actions; choosing a drive waits
        // until the drive list is filled.
        driveChanged(!session.driveText().empty());
        SettingsWindow->setBurnerAvailable(true);
        // Initialised before the bus is asked for devices; the drive names are taken before the
        // devices move into BackupBurn.
        InitDiscBurn();
        std::vector<BurnDevice> devices = GetBusDevices();
        std::vector<std::string> drives;
        for (const BurnDevice& device : devices) drives.push_back(driveEntry(device));
        backupBurn_ =
            std::make_unique<BackupBurn>(boundBurnerEntries(), std::move(devices),
                                         [this](const std::string& text) { common->alert(text); });
        session.setDrives(std::move(drives));
        showSettingsInDialog();
        // Set last, so a throw leaves it false and the destructor does not uninitialise a library
        // whose initialisation failed.
        burnerReady_ = true;
    } catch (...) {
        // A burner that half works leaves the rest of the window working.
    }
}

void TfrmKadrix::showingSteps() {
    // The frame's own title bar goes and the tool window stays on top; changing the flags
    // re-creates the window, so only once.
    if (isWindow() && !windowFlags().testFlag(Qt::FramelessWindowHint))
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The refresh reloads the settings first, so the rights and download path are read against
    // current values.
    refreshImageLists(refreshModeFor(RefreshCause::Showing));
    session.readImageRights(*common, *baseInfo);
    session.DownImagePath = settings().defaultDownImagePath;
}

void TfrmKadrix::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows that the application made run the steps; spontaneous ones from the window system
    // do not.
    if (!event->spontaneous())
        reporting(common, [this] { showingSteps(); });
}

void TfrmKadrix::showKadrix() {
    show();
    // The restore command brings the window back from the minimised state.
    platform::sendMessage(handle(), platform::msg::SysCommand, platform::syscmd::Restore);
}

void TfrmKadrix::loadSettings() {
    CommonSettingsAccess access(*common);
    SettingsLoadEffects effects;
    // The session calls these effects while loading; the timer is reconfigured from the stored
    // interval and switch.
    effects.refreshTimer = [this](bool enabled, int intervalMs) {
        refreshTimer_.setInterval(intervalMs);
        refreshTimer_.setEnabled(enabled);
    };
    effects.driveChanged = [this] { driveChanged(!session.driveText().empty()); };
    effects.allImagesMenu = [this](bool visible) { mnuAllImages_->setVisible(visible); };
    const std::string failure = session.loadSettings(access, baseInfo->sysCode(), effects);
    // The lists follow these two at every entry they add and draw.
    frmImageList->setShowDcm(session.Settings.showDcm);
    frmImageList->setDefaultPrint(session.Settings.defaultPrint);
    // A load while the user works in the dialog (the refresh timer's) leaves the dialog alone.
    if (!SettingsWindow->isVisible())
        showSettingsInDialog();
    if (!failure.empty())
        common->alert(failure);
}

void TfrmKadrix::showSettingsInDialog() {
    SettingsWindow->setValues(session.Settings, session.Drives);
}

void TfrmKadrix::saveSettings(const ModuleSettings& values) {
    CommonSettingsAccess access(*common);
    session.saveSettings(access, baseInfo->sysCode(), values);
}

void TfrmKadrix::refreshImageLists(RefreshMode mode) {
    // A saved edit or a changed record shows at the next drawing of its cell.
    editSource_.clear();
    loadSettings();
    lastRefreshMode_ = mode;
    pipeline_->refreshLists(mode);
    RebuildCounters();
    // The mark-shape control is shown only while the main list has entries.
    SetActionState(5);
    FrmSketchMap_->ShowMarkShape(frmImageList->Count() > 0);
}

void TfrmKadrix::refreshTimerFired() {
    // A refresh of every list: with only printed images shown, a main-list refresh would skip the
    // temp root, and captures would never appear.
    reporting(common, [this] { refreshImageLists(refreshModeFor(RefreshCause::RefreshTimer)); });
}

void TfrmKadrix::setCaptureTarget(const std::string& name) {
    session.setCaptureTarget(name);
    std::string caption = clinical::captureTargetLabel(session.CaptureFolder);
    // The bottom strip's label, without any font style, has no room for the colon.
    const QFont font = lblTmpSavePath_->font();
    // A plain label shows the caption without colons; the tooltip keeps the full text.
    if (!font.bold() && !font.italic() && !font.underline() && !font.strikeOut())
        caption = withoutColons(caption);
    lblTmpSavePath_->setText(QString::fromStdString(caption));
    lblTmpSavePath_->setToolTip(
        QString::fromStdString(clinical::captureTargetLabel(session.CaptureFolder)));
}

// Returns 0 for a message handled here and nullopt for one left to default handling; unknown ids
// go to the session.
std::optional<KxLResult> TfrmKadrix::handleMessage(const Message& m) {
    switch (m.id) {
        case message::CaptureForExamination: {
            // A null host string answers 0 without changing anything, and so does a name for which
            // the session finds no folder.
            const auto text =
                platform::HostString::borrow(reinterpret_cast<KxHostString>(m.lParam)).toUtf8();
            if (!text)
                return 0;
            if (const auto folder = session.captureFolderFor(trimmed(*text), *data))
                setCaptureTarget(*folder);
            return 0;
        }
        case message::DiscardUnsaved:
            discardUnsavedImages();
            return 0;
        case message::OpenExamination:
            // The examination number arrives in wParam and is narrowed to 32 bits.
            pipeline_->openExamination(static_cast<int32_t>(m.wParam));
            return 0;
        case message::CaptureFinished:
            pipeline_->captureFinished();
            return 0;
        case message::PrintMarkChanged:
            // Only the address of an entry of this window's lists is followed; another sender's
            // number is never read as an entry.
            if (const TImageItemInfo* entry = listedEntry(m.wParam))
                pipeline_->printMarkChanged(*entry);
            return 0;
        case message::SketchMarkChanged:
            pipeline_->sketchMarkChanged();
            return 0;
        case message::ReportLock:
            session.handleHostMessage(m);
            SetActionState(5);
            return 0;
        case message::ThumbnailBoxChanged:
            UpdateCounters(m.wParam, m.lParam);
            return 0;
        case platform::msg::SysCommand:
            // The window stays until the host frees it: its close command is swallowed.
            if ((m.wParam & 0xFFF0) == platform::syscmd::Close)
                return 0;
            return std::nullopt;
        case platform::msg::NcLButtonDown:
            // A click on the frame of a minimised window restores it; otherwise default handling
            // runs.
            if (isMinimized()) {
                showKadrix();
                return 0;
            }
            return std::nullopt;
        default:
            return session.handleHostMessage(m);
    }
}

KxLResult TfrmKadrix::imageListMessage(const Message& m) {
    std::optional<KxLResult> result;
    reporting(common, [&] { result = handleMessage(m); });
    // A failure and a nullopt both answer 0 to the list.
    return result.value_or(0);
}

void TfrmKadrix::beforeTempFolderChoice() {
    session.tellGrabber(message::BeforeTempFolderChoice);
}
void TfrmKadrix::tempFolderChanged() {
    session.tellGrabber(message::CaptureTargetChanged);
}
void TfrmKadrix::prompt(const std::string& text) {
    common->prompt(text);
}
void TfrmKadrix::alert(const std::string& text) {
    common->alert(text);
}

void TfrmKadrix::driveChanged(bool driveChosen) {
    // The clone and both burn actions can be used only while a drive is chosen.
    for (QAction* entry : {NClone_, mnuBurnSavedImages_, mnuBurnSelectImages_})
        entry->setEnabled(driveChosen);
    // The drive selected is chosen for burning, and stays chosen for the library's life.
    if (backupBurn_ && SettingsWindow && SettingsWindow->cboDiscPath->currentIndex() >= 0)
        backupBurn_->chooseDrive(SettingsWindow->cboDiscPath->currentIndex());
}

void TfrmKadrix::settingsCancelled() {
    // loadSettings leaves a visible dialog alone, so the stored values are pushed into it again
    // here, replacing the cancelled edits.
    loadSettings();
    showSettingsInDialog();
}

void TfrmKadrix::settingsAccepted(const ModuleSettings& values) {
    reporting(common, [&] {
        // Saved before the refresh, which reloads the settings just stored.
        saveSettings(values);
        refreshImageLists(refreshModeFor(RefreshCause::SettingsClosed));
        lblTmpSavePath_->setVisible(values.useImgCache);
        // Switching off the image cache sends the next captures back into the current examination.
        if (!values.useImgCache)
            setCaptureTarget("");
        // Right of the status text, just below it.
        lblTmpSavePath_->move(sPnlStatus_->geometry().right() + 1,
                              sPnlStatus_->geometry().bottom() + 1);
    });
}

}  // namespace kadrix::clinical
