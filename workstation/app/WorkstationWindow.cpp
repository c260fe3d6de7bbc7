/*
 * Builds the workstation's main window: a list of today's registrations on the left, a capture
 * desk with a bottom docking strip in the middle, and a side docking column on the right. Plug-in
 * windows are moved into the strip or the column through the Frame the site holds. Two message
 * windows receive the plug-in's messages. The grabber window, whose handle CreateKadrix gets in
 * startModule, logs selections and answers the folder-choice notice; the queue window shows the
 * capture target's text. Row selection, capture, report lock and discard each end in a message
 * sent to the handle GetKadrixHandle returns, and started_ makes start and stop idempotent.
 */
#include "WorkstationWindow.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <QBuffer>

#include <filesystem>

#include "ModuleSettingKeys.h"
#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/date_time.h"
#include "kadrix/platform/file_services.h"
#include "kadrix/platform/host_string.h"
#include "kadrix/platform/modal_seam.h"

namespace kadrix::workstation {

namespace {
// Messages of the plug-in's protocol the workstation takes part in.
using namespace clinical::message;

// Returns an empty array when JPEG encoding fails, and capture treats an empty result as a
// failure.
QByteArray generatedPicture(int number, const QString& caption) {
    QImage picture(640, 480, QImage::Format_RGB888);
    QPainter p(&picture);
    QRadialGradient glow(320, 240, 300);
    glow.setColorAt(0, QColor(220, 120, 100));
    glow.setColorAt(1, QColor(60, 20, 20));
    p.fillRect(picture.rect(), glow);
    p.setPen(Qt::white);
    p.drawText(QRect(10, 10, 620, 40), Qt::AlignLeft, caption);
    p.drawText(QRect(10, 430, 620, 40), Qt::AlignLeft,
               QString("#%1  %2").arg(number).arg(
                   QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")));
    // The painter has to finish with the image before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes at quality 90; a failed save clears whatever bytes the buffer already holds.
    if (!picture.save(&buffer, "JPG", 90))
        bytes.clear();
    return bytes;
}
}  // namespace

// Given to the site as its frame; docking requests go to dock, and user parameters show as a
// three-second status bar message.
class WorkstationWindow::Frame : public HostFrame {
  public:
    explicit Frame(WorkstationWindow& window) : window_(window) {}
    // The name and the third integer are ignored; only position decides where the window goes.
    void dockWindow(KxHwnd w, const std::string&, int, int position) override {
        window_.dock(w, position);
    }
    void setUserParam(const std::string& name, const std::string& value) override {
        window_.statusBar()->showMessage(QString::fromStdString(name + " = " + value), 3000);
    }

  private:
    WorkstationWindow& window_;
};

// The switches are read from and written to workstation.ini in the site folder.
WorkstationWindow::WorkstationWindow(WorkstationSite& site, ClinicalModule& module)
    : site_(site), module_(module), switches_(site.config(), site.folder() / "workstation.ini") {
    setObjectName("frmWorkstation");
    setWindowTitle("Kadrix 工作站");
    resize(1100, 720);

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    worklist_ = new QListWidget(central);
    worklist_->setObjectName("lstWorklist");
    worklist_->setMaximumWidth(260);
    columns->addWidget(worklist_);
    auto* middle = new QVBoxLayout;
    auto* desk = new QLabel("采集台", central);
    desk->setObjectName("lblCaptureDesk");
    desk->setAlignment(Qt::AlignCenter);
    desk->setMinimumHeight(200);
    desk->setStyleSheet("background: #202830; color: #c0d0e0;");
    middle->addWidget(desk, 1);
    bottomDock_ = new QWidget(central);
    bottomDock_->setObjectName("pnlBottomDock");
    bottomDock_->setLayout(new QVBoxLayout);
    bottomDock_->layout()->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(bottomDock_);
    columns->addLayout(middle, 1);
    sideDock_ = new QWidget(central);
    sideDock_->setObjectName("pnlSideDock");
    sideDock_->setLayout(new QVBoxLayout);
    sideDock_->layout()->setContentsMargins(0, 0, 0, 0);
    sideDock_->setMinimumWidth(320);
    columns->addWidget(sideDock_);
    setCentralWidget(central);

    QToolBar* tools = addToolBar("工作站");
    tools->setObjectName("tbWorkstation");
    // The capture result is dropped here; a failure shows only through the grabber log and label.
    tools->addAction("采集", this, [this] { (void)capture(); })->setObjectName("actCapture");
    QAction* lock = tools->addAction("锁定报告");
    lock->setObjectName("actLockReport");
    lock->setCheckable(true);
    // Checking the action locks the report and unchecking it unlocks it.
    connect(lock, &QAction::toggled, this, [this](bool on) { setReportLocked(on); });
    // Throwing away pictures nobody saved is asked first.
    tools
        ->addAction("放弃未保存图像", this,
                    [this] {
                        platform::ModalQuestion question;
                        question.kind = platform::ModalQuestion::Kind::Confirm;
                        question.text = "放弃当前检查所有未保存的图像吗？";
                        // Only answer code 1 discards the pictures; any other code keeps them.
                        if (platform::askModal(question).code == 1)
                            discardUnsaved();
                    })
        ->setObjectName("actDiscardUnsaved");

    queueLabel_ = new QLabel(this);
    queueLabel_->setObjectName("lblQueue");
    grabberLabel_ = new QLabel(this);
    grabberLabel_->setObjectName("lblGrabber");
    // The grabber label stretches on the left, and the queue caption and label stay at the right.
    statusBar()->addWidget(grabberLabel_, 1);
    statusBar()->addPermanentWidget(new QLabel("队列:", this));
    statusBar()->addPermanentWidget(queueLabel_);

    // The video grabber: the plug-in tells it about selections and the capture target.
    grabber_ = std::make_unique<platform::MessageWindow>(
        nullptr, [this](const platform::Message& m) -> std::optional<KxLResult> {
            // Handled ids return 0. Any other id returns nullopt, so this callback does not answer
            // it.
            switch (m.id) {
                case StillImageSelected:
                    logGrabber("1095 still image selected");
                    break;
                case BeforeTempFolderChoice:
                    logGrabber("1096 temp folder choice");
                    // The folder-choice notice is answered by sending FolderChoice back to the
                    // plug-in with parameter 0.
                    platform::sendMessage(module_.GetKadrixHandle(), FolderChoice, 0);
                    break;
                case CaptureTargetChanged:
                    logGrabber("1102 capture target");
                    break;
                default:
                    return std::nullopt;
            }
            return 0;
        });
    // The queue window shows the capture target's text the plug-in sends.
    queue_ = std::make_unique<platform::MessageWindow>(
        queueLabel_, [this](const platform::Message& m) -> std::optional<KxLResult> {
            // CaptureTargetChanged is the only message this window handles.
            if (m.id != CaptureTargetChanged)
                return std::nullopt;
            // lParam carries a host string that is borrowed, not taken over; if it cannot be
            // converted to UTF-8, the label shows "?".
            auto text =
                platform::HostString::borrow(reinterpret_cast<KxHostString>(m.lParam)).toUtf8();
            queueLabel_->setText(QString::fromStdString(text ? *text : std::string("?")));
            return 0;
        });
    // A missing library or a missing SetQueueHandle leaves the queue window's handle unpublished,
    // without an error.
    if (auto picker = platform::SharedLibrary::load("ris_QueuePicker.dll")) {
        queuePicker_ = std::move(picker).value();
        if (auto publish = queuePicker_.function<void(intptr_t)>("SetQueueHandle"))
            (*publish)(static_cast<intptr_t>(queue_->handle()));
    }

    // The site holds the frame as a shared pointer, and the destructor detaches it again.
    frame_ = std::make_shared<Frame>(*this);
    site_.setFrame(frame_);
    // Connected after the list is filled. Row changes are ignored until startModule sets started_,
    // and row -1 (no selection) is skipped.
    fillWorklist();
    connect(worklist_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (started_ && row >= 0)
            selectPatient(row);
    });
}

// The plug-in is freed while the frame is still attached; the site then drops the frame, and the
// published queue handle is withdrawn by passing 0.
WorkstationWindow::~WorkstationWindow() {
    stopModule();
    site_.setFrame(nullptr);
    if (auto publish = queuePicker_.function<void(intptr_t)>("SetQueueHandle"))
        (*publish)(0);
}

void WorkstationWindow::fillWorklist() {
    // The same value is passed as start and end, so the query covers one day. A failed query
    // leaves the worklist empty.
    const double today = platform::currentDateTime();
    auto patients = site_.database()->registrations(site_.config().sysCode, today, today);
    if (!patients)
        return;
    for (const PatientRegistration& p : *patients) {
        // applyNos_ runs parallel to the list, so row i opens applyNos_[i]; patientCount and every
        // row lookup rely on this.
        applyNos_.push_back(p.applyNo);
        // Age and ageUnit are joined without a blank, while the other fields are separated by two
        // blanks.
        worklist_->addItem(QString::fromStdString(p.patName + "  " + p.techNo + "  " + p.modality +
                                                  "  " + std::to_string(p.age) + p.ageUnit));
    }
}

void WorkstationWindow::startModule() {
    if (started_)
        return;
    // The plug-in gets the grabber window's handle, so its notices reach the grabber callback.
    module_.CreateKadrix(grabber_->handle());
    started_ = true;
}

void WorkstationWindow::stopModule() {
    if (!started_)
        return;
    // The flag is cleared before FreeKadrix, so a second stop does nothing.
    started_ = false;
    module_.FreeKadrix();
}

int WorkstationWindow::patientCount() const {
    return static_cast<int>(applyNos_.size());
}

void WorkstationWindow::selectPatient(int row) {
    if (row < 0 || row >= patientCount())
        return;
    // Signals are blocked while the row moves, so the row-changed handler does not send
    // OpenExamination a second time.
    if (worklist_->currentRow() != row) {
        const QSignalBlocker quiet(worklist_);
        worklist_->setCurrentRow(row);
    }
    // The examination is identified to the plug-in by its applyNo, carried in the WParam.
    platform::sendMessage(module_.GetKadrixHandle(), OpenExamination,
                          static_cast<KxWParam>(applyNos_[static_cast<size_t>(row)]));
}

platform::Result<std::string> WorkstationWindow::capture(const QByteArray& source,
                                                         const std::string& extension) {
    using platform::Status;
    // The comparison ignores case, so ".AVI" also counts as video.
    const bool video = QString::fromStdString(extension).compare(".avi", Qt::CaseInsensitive) == 0;
    // An empty name ends the capture before anything is written or counted.
    const std::string file = module_.nextCaptureFile(extension);
    if (file.empty())
        return Status::failure("the plug-in hands out no file name");
    // A video recorder names its file itself and tells the plug-in.
    if (video) {
        // The name is converted to a wide string for SetAviFileName; a failed conversion ends the
        // capture.
        auto name = platform::WideString::fromUtf8(file);
        if (!name)
            return name.status();
        module_.SetAviFileName(name->handle());
    }
    QByteArray picture = source;
    if (picture.isEmpty()) {
        const QString caption =
            worklist_->currentItem() ? worklist_->currentItem()->text() : QString("Kadrix");
        // The number is captures_ + 1, so the first capture reads "#1". The caption is the
        // selected row's text, or "Kadrix" when nothing is selected.
        picture = generatedPicture(captures_ + 1, caption);
        if (picture.isEmpty())
            return Status::failure("cannot make the picture for " + file);
    }
    // Counted once a picture exists, even if the write below fails.
    ++captures_;
    // Written under a hidden name while locked, then renamed: the capture's own name never
    // shows half a picture, and it stays in use until the lock goes.
    const std::filesystem::path target(file);
    // For example, /x/img.jpg is written first as /x/.img.jpg.part.
    const std::filesystem::path partial =
        target.parent_path() / ("." + target.filename().string() + ".part");
    // When the lock cannot be taken, nothing is written, and the lock's message is logged and
    // returned.
    auto lock = platform::ExclusiveFileLock::acquire(partial);
    if (!lock) {
        logGrabber(lock.message());
        return lock.status();
    }
    std::error_code ec;
    Status written = lock->write(picture.constData(), static_cast<size_t>(picture.size()));
    if (written) {
        // The rename happens only after a complete write; a rename error turns the result into a
        // failure naming the file.
        std::filesystem::rename(partial, target, ec);
        if (ec)
            written = Status::failure("cannot write " + file + ": " + ec.message());
    }
    lock->unlock();
    if (!written) {
        // On any failure the hidden file is removed; an error from the removal is not reported.
        std::filesystem::remove(partial, ec);
        logGrabber(written.message());
        return written;
    }
    // The plug-in is told only once the file is in place under its own name.
    platform::sendMessage(module_.GetKadrixHandle(), CaptureFinished);
    logGrabber("captured " + file);
    return file;
}

void WorkstationWindow::setReportLocked(bool locked) {
    // The parameter is inverted: 0 locks the report and 1 unlocks it.
    platform::sendMessage(module_.GetKadrixHandle(), ReportLock, locked ? 0 : 1);
}

void WorkstationWindow::discardUnsaved() {
    platform::sendMessage(module_.GetKadrixHandle(), DiscardUnsaved);
}

std::string WorkstationWindow::queueText() const {
    return queueLabel_->text().toStdString();
}

void WorkstationWindow::dock(KxHwnd window, int position) {
    // A handle that has no widget is ignored.
    QWidget* plugin = platform::widgetOfWindow(window);
    if (!plugin)
        return;
    // Position 3 selects the bottom strip; every other value selects the side column.
    QWidget* area = position == 3 ? bottomDock_ : sideDock_;
    // Docking again into the same area does not add the widget to the layout a second time.
    if (plugin->parentWidget() != area) {
        plugin->setParent(area, Qt::Widget);
        area->layout()->addWidget(plugin);
    }
    area->layout()->invalidate();  // the layout, not the plug-in, decides where it sits
    plugin->show();
}

std::filesystem::path WorkstationWindow::databaseFile() const {
    return site_.config().databaseFile;
}

platform::Status WorkstationWindow::openExamination(int applyNo) {
    // A linear search in which the first matching row wins when an applyNo appears twice.
    for (size_t row = 0; row < applyNos_.size(); ++row)
        if (applyNos_[row] == applyNo) {
            selectPatient(static_cast<int>(row));
            return {};
        }
    return platform::Status::failure("examination " + std::to_string(applyNo) +
                                     " is not on today's worklist");
}

platform::Status WorkstationWindow::selectRow(int row) {
    // Checks the range itself, because selectPatient returns silently on a bad row and could not
    // report it.
    if (row < 0 || row >= patientCount())
        return platform::Status::failure("no patient " + std::to_string(row));
    selectPatient(row);
    return {};
}

platform::Status WorkstationWindow::changeSetting(const std::string& key,
                                                  const std::string& value) {
    // The setting is stored in the site's database under the configured sysCode.
    return changeModuleSetting(*site_.database(), site_.config().sysCode, key, value);
}

platform::Status WorkstationWindow::changeSwitch(const std::string& section, const std::string& key,
                                                 const std::string& value) {
    return switches_.set(section, key, value);
}

// If the plug-in was not running, the stop does nothing and the start creates it.
void WorkstationWindow::reloadModule() {
    stopModule();
    startModule();
}

void WorkstationWindow::logGrabber(const std::string& line) {
    // Every line is kept in grabberLog_, while the label shows only the latest one.
    grabberLog_.push_back(line);
    grabberLabel_->setText(QString::fromStdString(line));
}

}  // namespace kadrix::workstation
