/*
 * Builds the capture folder dialog and passes every folder action to the CaptureFolderChooser. The
 * chooser calls back into this window through the CaptureFolderHost overrides for alerts,
 * questions and the capture target. Folder clicks, ticks and the four buttons all run through
 * guarded, so a thrown failure becomes an alert instead of escaping the Qt slot. After each
 * chooser change, fillFolderList rebuilds the list and reloadThumbnails rebuilds the thumbnail
 * grid, which keeps thumbs_ and marks_ the same length. The window's place and the delete-folder
 * box are read from the store in the constructor and written back in done. SelectCaptureFolder
 * runs the window modally and returns chosen_.
 */
#include "ui/CapturePathSetting.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <filesystem>

#include "capture/CaptureFolders.h"
#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/modal_seam.h"
#include "services/HostServices.h"
#include "ui/ReportingFailures.h"

namespace kadrix::clinical {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The window that openWindow reports. Each constructor sets it, and a destructor clears it only
// when it still points at that same window, so destroying an earlier window leaves a later one's
// pointer in place.
TfrmCaptureSetting* g_openWindow = nullptr;

// Maps the chooser's folder colour to a Qt colour. The return after the switch covers any value
// outside the three listed enumerators and gives black.
QColor colourOf(capture::FolderColour colour) {
    switch (colour) {
        case capture::FolderColour::Red:
            return Qt::red;
        case capture::FolderColour::Black:
            return Qt::black;
        case capture::FolderColour::Maroon:
            return QColor(0x80, 0, 0);
    }
    return Qt::black;
}

// Upper-cases before the test, so "clip.avi" becomes "CLIP.AVI" and matches. The test is
// "contains", so ".AVI" anywhere in the path counts, not only at the end.
bool isVideo(const std::string& file) {
    return q(file).toUpper().contains(".AVI");
}

}  // namespace

// chooser_ is built from root_ and chosen_ after they are moved in, and section_ from services_.
// This works only because the header declares root_, chosen_ and services_ before chooser_ and
// section_, since members are initialised in declaration order.
TfrmCaptureSetting::TfrmCaptureSetting(std::string root, std::string chosen,
                                       CaptureWindowServices services, QWidget* parent)
    : QDialog(parent),
      root_(std::move(root)),
      chosen_(std::move(chosen)),
      services_(std::move(services)),
      chooser_(root_, chosen_, *this),
      section_(capture::captureWindowSection(services_.sysCode)),
      window_(this) {
    setObjectName("frmCaptureSetting");
    setWindowTitle("采集目录设置");
    setMinimumWidth(100);

    GroupBox1 = new QGroupBox("请选择采集目录", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setMaximumWidth(220);  // the thumbnails take the rest
    gbList = new QListWidget(GroupBox1);
    gbList->setObjectName("gbList");
    scrollImageList = new QScrollArea(this);
    scrollImageList->setObjectName("scrollImageList");
    scrollImageList->setStyleSheet("QScrollArea { background: white; }");
    // Created without a parent; setWidget below reparents it into the scroll area, which then owns
    // it.
    thumbnailPanel_ = new QWidget;
    thumbnailPanel_->setAutoFillBackground(true);
    QPalette white = thumbnailPanel_->palette();
    white.setColor(QPalette::Window, Qt::white);
    thumbnailPanel_->setPalette(white);
    scrollImageList->setWidget(thumbnailPanel_);
    // The filter on the viewport lets eventFilter take the wheel events there and scroll through
    // capture::wheelScrolled instead of the default step.
    scrollImageList->viewport()->installEventFilter(this);
    btnNew = new QPushButton("新增", GroupBox1);
    btnNew->setObjectName("btnNew");
    btnDel = new QPushButton("删除", GroupBox1);
    btnDel->setObjectName("btnDel");
    btnImport = new QPushButton("导入到当前报告", this);
    btnImport->setObjectName("btnImport");
    btnOk = new QPushButton("确认", this);
    btnOk->setObjectName("btnOk");
    btnCancel = new QPushButton("取消", this);
    btnCancel->setObjectName("btnCancel");
    ckDeleteDir = new QCheckBox("导入后删除目录(文件夹为空时)", this);
    ckDeleteDir->setObjectName("ckDeleteDir");
    // This default only holds until the stored state replaces it at the end of the constructor.
    ckDeleteDir->setChecked(true);
    lbl1 = new QLabel("左键:选择一个;CTRL+左键:跳跃选择;Shift+左键:连续选择", this);
    lbl1->setObjectName("lbl1");
    lbl1->setWordWrap(true);

    auto* folderButtons = new QHBoxLayout;
    folderButtons->addWidget(btnNew);
    folderButtons->addWidget(btnDel);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(gbList, 1);
    group->addLayout(folderButtons);
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(scrollImageList, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbl1, 1);
    bottom->addWidget(ckDeleteDir);
    bottom->addWidget(btnImport);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(gbList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { guarded([&] { folderClicked(gbList->row(item)); }); });
    // fillFolderList sets check states from code, and that emits itemChanged. Without the filling_
    // test, every rebuild would echo each tick back into the chooser. The signal also fires for
    // text or colour changes; those forward the unchanged check state.
    connect(gbList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_)
            guarded([&] {
                chooser_.setTicked(static_cast<size_t>(gbList->row(item)),
                                   item->checkState() == Qt::Checked);
            });
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { guarded([&] { confirmAndClose(); }); });
    // QDialog::reject goes through done, so the window state is saved on cancel as well as on
    // confirm.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNew, &QPushButton::clicked, this, [this] { guarded([&] { addFolder(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guarded([&] { deleteFolder(); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] { guarded([&] { importFolder(); }); });

    // Only ReloadCaptureFolder is handled: the thumbnails are reloaded and the answer is 0. Any
    // other message id returns nullopt.
    window_.setHandler([this](const platform::Message& m) -> std::optional<KxLResult> {
        if (m.id != message::ReloadCaptureFolder)
            return std::nullopt;
        guarded([&] { reloadThumbnails(); });
        return 0;
    });

    // A default-constructed state supplies the geometry and the box when there is no store.
    capture::CaptureWindowState state;
    if (services_.store)
        state = capture::readCaptureWindowState(*services_.store, section_);
    setGeometry(state.left, state.top, state.width, state.height);
    ckDeleteDir->setChecked(state.deleteDir);
    // Registered only after the whole window has been built.
    g_openWindow = this;
}

TfrmCaptureSetting::~TfrmCaptureSetting() {
    if (g_openWindow == this)
        g_openWindow = nullptr;
}

TfrmCaptureSetting* TfrmCaptureSetting::openWindow() {
    return g_openWindow;
}

template <typename Work>
void TfrmCaptureSetting::guarded(Work&& work) {
    // A failure's text goes to alert, which drops it when services_.common is null.
    reportingFailures(std::forward<Work>(work), [this](const std::string& text) { alert(text); });
}

// ---- the host of the chooser

void TfrmCaptureSetting::alert(const std::string& text) {
    if (services_.common)
        services_.common->alert(text);
}

bool TfrmCaptureSetting::confirm(const std::string& text) {
    // With no common service, the answer is false, so every question the chooser asks counts as
    // "no".
    return services_.common && services_.common->confirm(text, 0);
}

void TfrmCaptureSetting::setCaptureTarget(const std::string& folderName) {
    if (services_.setCaptureTarget)
        services_.setCaptureTarget(folderName);
}

void TfrmCaptureSetting::notifyCaptureTarget() {
    if (services_.notifyCaptureTarget)
        services_.notifyCaptureTarget();
}

std::string TfrmCaptureSetting::askNewFolderName() {
    return services_.askNewFolderName ? services_.askNewFolderName() : std::string();
}

// ---- the folders

void TfrmCaptureSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring a minimised window.
    // Only a show requested by code refreshes the chooser, the list and the thumbnails.
    if (event->spontaneous())
        return;
    guarded([&] {
        // The chooser is shown first so the list and the thumbnail folder read its updated state.
        chooser_.show();
        fillFolderList();
        reloadThumbnails();
    });
}

void TfrmCaptureSetting::fillFolderList() {
    // Held for the whole rebuild, including setCurrentRow, so none of the item changes reach the
    // chooser.
    filling_ = true;
    gbList->clear();
    const auto& folders = chooser_.folders();
    for (size_t i = 0; i < folders.size(); ++i) {
        // Two blanks before the caption, as the list has always shown them.
        auto* item = new QListWidgetItem("  " + q(chooser_.caption(i)), gbList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chooser_.ticked(i) ? Qt::Checked : Qt::Unchecked);
        // The colour depends on both the folder's index and its entry.
        item->setForeground(colourOf(capture::folderColour(static_cast<int>(i), folders[i])));
    }
    if (const auto selected = chooser_.selected())
        gbList->setCurrentRow(static_cast<int>(*selected));
    filling_ = false;
}

void TfrmCaptureSetting::folderClicked(int row) {
    // A row of -1 means the item is not in the list; nothing happens then.
    if (row < 0)
        return;
    chooser_.click(static_cast<size_t>(row));
    fillFolderList();
    reloadThumbnails();
}

void TfrmCaptureSetting::confirmAndClose() {
    // chosen_ changes only here; cancelling or closing keeps the folder given at construction.
    chosen_ = chooser_.confirmChoice();
    accept();
}

void TfrmCaptureSetting::addFolder() {
    chooser_.addFolder();
    fillFolderList();
    reloadThumbnails();
}

void TfrmCaptureSetting::deleteFolder() {
    chooser_.deleteSelected();
    fillFolderList();
    reloadThumbnails();
}

void TfrmCaptureSetting::importFolder() {
    std::vector<std::string> files;
    // The files are collected in thumbnail order, so index i of files matches index i of marks_.
    for (const Thumb& thumb : thumbs_) files.push_back(thumb.file);
    const auto outcome = chooser_.importSelected(files, marks_, ckDeleteDir->isChecked());
    // An empty outcome leaves the window open; only a successful import confirms and closes.
    if (!outcome)
        return;
    confirmAndClose();
}

// ---- the thumbnails

void TfrmCaptureSetting::clearThumbnails() {
    // Only frames are deleted; each picture label is a child of its frame and goes with it.
    for (Thumb& thumb : thumbs_) delete thumb.frame;
    thumbs_.clear();
    marks_.reset(0);
}

void TfrmCaptureSetting::reloadThumbnails() {
    clearThumbnails();
    if (const auto folder = chooser_.thumbnailFolder()) {
        // n numbers the thumbnails from 1; it is the position that thumbnailFrame turns into a
        // place in the grid.
        int n = 1;
        for (const std::string& file : capture::listCaptureFiles(*folder)) addThumbnail(file, n++);
    }
    // marks_ is sized again so it has one mark for each loaded thumbnail.
    marks_.reset(thumbs_.size());
    int bottom = 0;
    // QRect::bottom is top + height - 1. The panel is made 3 pixels taller than the lowest frame,
    // and with no thumbnails it is 3 pixels high.
    for (const Thumb& thumb : thumbs_) bottom = std::max(bottom, thumb.frame->geometry().bottom());
    // The panel's width is the viewport width, the same width thumbnailFrame was given for each
    // place.
    thumbnailPanel_->resize(scrollImageList->viewport()->width(), bottom + 3);
    paintMarks();
}

void TfrmCaptureSetting::addThumbnail(const std::string& file, int n) {
    // The sizing is asked for again for each thumbnail; without a callback the default sizing is
    // used.
    const capture::ThumbnailSizing sizing =
        services_.sizing ? services_.sizing() : capture::ThumbnailSizing{};
    const capture::ThumbnailFrame place =
        capture::thumbnailFrame(n, sizing, scrollImageList->viewport()->width());
    auto* frame = new QWidget(thumbnailPanel_);
    frame->setGeometry(place.rect);
    frame->setAutoFillBackground(true);

    std::string shown = file;
    if (isVideo(file) && services_.videoThumbnail) {
        const std::string thumbnail = services_.videoThumbnail(file);
        if (!thumbnail.empty())
            shown = thumbnail;  // a failure shows the file itself
    }
    // Read at the size shown: a large photo never exists here at full size. The zoom window
    // reads the file itself when it opens.
    QImageReader reader(q(shown));
    reader.setAutoTransform(true);
    // Finds where the picture sits in the frame from the frame size, the aspect and the file's own
    // size. When that place is empty, the label gets no pixmap or geometry but still gets the
    // tooltip and the filter.
    const QRect where =
        capture::thumbnailPicturePlace(place.rect.size(), place.aspect, reader.size());
    auto* picture = new QLabel(frame);
    picture->setToolTip(q(file));
    if (!where.isEmpty()) {
        // The scaled size makes the reader decode straight to the shown size instead of full size.
        reader.setScaledSize(where.size());
        picture->setPixmap(QPixmap::fromImage(reader.read()));
        picture->setScaledContents(true);
        picture->setGeometry(where);
    }
    // eventFilter recognises thumbnail presses by this label pointer.
    picture->installEventFilter(this);
    frame->show();
    thumbs_.push_back({file, frame, picture});
}

void TfrmCaptureSetting::paintMarks() {
    for (size_t i = 0; i < thumbs_.size(); ++i) {
        QPalette palette = thumbs_[i].frame->palette();
        palette.setColor(QPalette::Window, marks_.marked(i)
                                               ? palette.color(QPalette::Highlight).lighter(150)
                                               : QColor(Qt::white));
        thumbs_[i].frame->setPalette(palette);
    }
}

void TfrmCaptureSetting::thumbnailPressed(size_t index, QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // After the press is delivered: a capture finishing while the zoom window is open
        // makes the thumbnails anew, and the pressed picture must not go while its event runs.
        if (services_.zoom)
            QTimer::singleShot(0, this, [this, file = thumbs_[index].file] {
                guarded([&] { services_.zoom(file); });
            });
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const auto mods = event->modifiers();
    // Ctrl is tested first, so Ctrl+Shift counts as a Ctrl click.
    marks_.click(index, mods & Qt::ControlModifier ? capture::ClickKind::Ctrl
                        : mods & Qt::ShiftModifier ? capture::ClickKind::Shift
                                                   : capture::ClickKind::Plain);
    paintMarks();
}

bool TfrmCaptureSetting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // Finds the pressed label by a linear search. Returning true consumes the press so the
        // label itself never handles it.
        for (size_t i = 0; i < thumbs_.size(); ++i) {
            if (thumbs_[i].picture != watched)
                continue;
            guarded([&] { thumbnailPressed(i, static_cast<QMouseEvent*>(event)); });
            return true;
        }
    }
    // Consumes the wheel event after setting the bar itself, so the scroll area does not scroll a
    // second time.
    if (watched == scrollImageList->viewport() && event->type() == QEvent::Wheel) {
        QScrollBar* bar = scrollImageList->verticalScrollBar();
        bar->setValue(capture::wheelScrolled(bar->value(),
                                             static_cast<QWheelEvent*>(event)->angleDelta().y()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reached by accept and reject alike, so the geometry and the box are stored on every close.
void TfrmCaptureSetting::done(int result) {
    guarded([&] {
        if (services_.store)
            capture::writeCaptureWindowState(
                *services_.store, section_,
                {y(), x(), width(), height(), ckDeleteDir->isChecked()});
    });
    // guarded catches any failure in the save, so the dialog still closes.
    QDialog::done(result);
}

// ---- for scripts and tests

int TfrmCaptureSetting::folderCount() const {
    return gbList->count();
}

QString TfrmCaptureSetting::folderCaption(int index) const {
    return q(chooser_.caption(static_cast<size_t>(index)));
}

bool TfrmCaptureSetting::folderTicked(int index) const {
    return chooser_.ticked(static_cast<size_t>(index));
}

void TfrmCaptureSetting::clickFolder(int index, bool tick) {
    // An index outside the list is ignored. setCheckState runs with filling_ false, so itemChanged
    // passes the tick to the chooser before the click, in the same order as a real click on the
    // box.
    if (index < 0 || index >= gbList->count())
        return;
    gbList->item(index)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    guarded([&] { folderClicked(index); });
}

int TfrmCaptureSetting::thumbnailCount() const {
    return static_cast<int>(thumbs_.size());
}

QRect TfrmCaptureSetting::thumbnailRect(int index) const {
    if (index < 0 || index >= thumbnailCount())
        return {};
    const QWidget* picture = thumbs_[static_cast<size_t>(index)].picture;
    // The label's top-left is mapped into this window's coordinates; the size is the label's own.
    return QRect(picture->mapTo(this, QPoint(0, 0)), picture->size());
}

bool TfrmCaptureSetting::thumbnailMarked(int index) const {
    return marks_.marked(static_cast<size_t>(index));
}

std::string SelectCaptureFolder(const std::string& chosen, const std::string& root,
                                CaptureWindowServices services) {
    // The window lives on the stack with no parent. askModal runs it, and chosenFolder is read
    // after askModal returns.
    TfrmCaptureSetting window(root, chosen, std::move(services));
    platform::ModalQuestion question;
    question.kind = platform::ModalQuestion::Kind::Window;
    question.window = &window;
    platform::askModal(question);
    return window.chosenFolder();
}

}  // namespace kadrix::clinical
