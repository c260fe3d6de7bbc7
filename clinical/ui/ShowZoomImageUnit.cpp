/*
 * Shows one picture or video in a single shared window and lets the operator crop, adjust quality,
 * draw arrows, measure, add notes and save. ShowZoomImage loads the file into base_, lays out the
 * still or video page and restores the stored edits through showingSteps. It then either runs the
 * window modally and hands back print, direction and result file, or shows it and returns. Drawing
 * goes into shown_, copied from base_ on first need by drawable(). rebuild restarts from base_
 * when a tool is switched off, save writes a new JPEG or the edit rows, and done frees the
 * pictures.
 */
#include "ui/ShowZoomImageUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <variant>

#include "editor/ArrowGeometry.h"
#include "editor/CropFrame.h"
#include "editor/EditDrawing.h"
#include "editor/Magnifier.h"
#include "editor/PenChoice.h"
#include "editor/PictureTransform.h"
#include "editor/StoredEdits.h"
#include "editor/TextFlag.h"
#include "editor/ZoomGeometry.h"
#include "editor/ZoomSource.h"
#include "editor/ZoomTools.h"
#include "kadrix/platform/modal_seam.h"
#include "pipeline/RefreshMode.h"
#include "services/HostServices.h"
#include "storage/QueryRows.h"
#include "storage/Statements.h"
#include "ui/CropFramePanel.h"
#include "ui/KadrixUnit.h"
#include "ui/LeadToolsQuality.h"
#include "ui/ZoomCanvas.h"
#include "ui/ZoomPainter.h"
#include "ui/ZoomVideoPageControls.h"
#include "ui/uSetMeasure.h"

namespace kadrix::clinical {

namespace {

// The one window. QPointer becomes null when the window is destroyed, so instance() then builds a
// new one.
QPointer<TfrmZoomImage> theZoomWindow;

// Used as the window's background through its palette.
constexpr QColor SkyBlue{0xA6, 0xCA, 0xF0};
// The JPEG image class's own default quality, used for a new image cut from the picture.
constexpr int NewImageQuality = 90;

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // Not auto-default, so a QDialog does not make the button its default and press it on Enter.
    b->setAutoDefault(false);
    return b;
}

QGroupBox* group(QWidget* parent, const char* name) {
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    return g;
}

QSlider* qualitySlider(QWidget* parent, const char* name) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    // Every quality slider starts at 0 inside the editor's shared range; sliders() reads all four
    // in the same order.
    slider->setRange(editor::QualitySliderMin, editor::QualitySliderMax);
    slider->setPageStep(editor::QualitySliderPage);
    slider->setValue(0);
    return slider;
}

// Sets a box or slider as a stored state brings it up, without running its handler.
template <typename Control, typename Value>
void setQuietly(Control* control, void (Control::*set)(Value), Value value) {
    // blockSignals returns the earlier state, which is put back, so a call made while signals were
    // already blocked leaves them blocked.
    const bool was = control->blockSignals(true);
    (control->*set)(value);
    control->blockSignals(was);
}

}  // namespace

// Catches any exception from a slot. A std::exception reaches the host through alert; anything
// else is dropped without a message.
template <typename Work>
void TfrmZoomImage::guarded(Work&& work) const {
    try {
        work();
    } catch (const std::exception& failure) {
        alert(QString::fromStdString(failure.what()));
    } catch (...) {
    }
}

// ---- creation

TfrmZoomImage::TfrmZoomImage(QWidget* owner) : QDialog(owner) {
    setObjectName("TfrmZoomImage");
    setWindowTitle(QString::fromUtf8("图像"));
    // A window of its own even with an owner, which only decides how long it lives.
    setWindowFlag(Qt::Window, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QPalette sky = palette();
    sky.setColor(QPalette::Window, SkyBlue);
    setPalette(sky);
    setAutoFillBackground(true);
    // Only a starting size; each showing resizes the window to its layout.
    resize(713, 531);
    buildControls();

    // The host's skin style and whether the window is modal are read once, at creation.
    guarded([&] {
        // If the services throw, displayStyle_ and showModally_ keep their initial values and the
        // window is still built.
        displayStyle_ = moduleServices().baseInfo().displayStyle();
        showModally_ = moduleServices().settings().readBool("图像查看", "图像列表ShowModal显示", 1);
    });
    // A non-modal window keeps its frame and reserves 55 for it when sizes are worked out; a modal
    // one is frameless and reserves 0.
    titleExtra_ = showModally_ ? 0 : 55;
    setWindowFlag(Qt::FramelessWindowHint, showModally_);
    // Previous, next and print appear only in the modal case, where ShowZoomImage waits and hands
    // these choices back to its caller.
    btnUp_->setVisible(showModally_);
    btnDown_->setVisible(showModally_);
    cbPrint_->setVisible(showModally_);

    resultFile_.clear();
    // The crop frame starts at the editor's first place each time the window is created; stored
    // crops move it later.
    pnlSelRectangle_->setFrame(QRect(editor::FirstFramePlace, pnlSelRectangle_->size()));
    panMeasure_->hide();
    cbMeasure_->setChecked(false);
}

TfrmZoomImage::~TfrmZoomImage() = default;

TfrmZoomImage& TfrmZoomImage::instance(QWidget* owner) {
    // The owner is chosen only when the window is first created: frmKadrix if it exists, else the
    // argument. Later arguments are ignored.
    if (!theZoomWindow)
        theZoomWindow = new TfrmZoomImage(frmKadrix ? frmKadrix : owner);
    return *theZoomWindow;
}

TfrmZoomImage* TfrmZoomImage::existing() {
    return theZoomWindow.data();
}

void TfrmZoomImage::buildControls() {
    pcShow_ = new QStackedWidget(this);  // a page control whose tabs are never shown
    pcShow_->setObjectName("pcShow");

    tsImage_ = new QWidget;
    tsImage_->setObjectName("tsImage");
    pcShow_->addWidget(tsImage_);
    sbImage_ = new QScrollArea(tsImage_);
    sbImage_->setObjectName("sbImage");
    sbImage_->setFrameShape(QFrame::NoFrame);
    // Not resizable: the canvas keeps the geometry the code gives it inside content_, and
    // updateScrollBars sizes content_ around it.
    sbImage_->setWidgetResizable(false);
    sbImage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content_ = new QWidget;
    content_->setObjectName("sbImageContent");
    sbImage_->setWidget(content_);
    imgZoom_ = new ZoomCanvas(content_, "imgZoom");
    // Canvas mouse handling goes through guarded, so a failure while drawing becomes an alert and
    // never leaves the event handler.
    imgZoom_->onPress = [this](QMouseEvent* e) { guarded([&] { picturePressed(e); }); };
    imgZoom_->onMove = [this](QMouseEvent* e) { guarded([&] { pictureMoved(e); }); };
    imgZoom_->onRelease = [this](QMouseEvent* e) { guarded([&] { pictureReleased(e); }); };
    pnlSelRectangle_ = new CropFramePanel(content_);
    pnlSelRectangle_->hide();
    // Any move or resize of the crop frame enables saving and repaints the canvas.
    pnlSelRectangle_->onChanged = [this] {
        enableSave();
        imgZoom_->update();
    };
    // The note editor and its popup.
    PanFlag_ = new QFrame(content_);
    PanFlag_->setObjectName("PanFlag");
    PanFlag_->setAutoFillBackground(true);
    PanFlag_->resize(178, 24);
    flagtext_ = new QLineEdit(PanFlag_);
    flagtext_->setObjectName("flagtext");
    flagtext_->setGeometry(0, 0, 131, 24);
    // The editor's own limit on how many characters a note may have.
    flagtext_->setMaxLength(editor::FlagTextMaxLength);
    auto* btnFlagOk = button(PanFlag_, "btnFlagOk", "√");
    btnFlagOk->setGeometry(131, 0, 23, 24);
    auto* btnFlagCancel = button(PanFlag_, "btnFlagCancel", "×");
    btnFlagCancel->setGeometry(154, 0, 23, 24);
    PanFlag_->hide();
    connect(flagtext_, &QLineEdit::returnPressed, this,
            [this] { guarded([&] { noteAccepted(); }); });
    connect(btnFlagOk, &QPushButton::clicked, this, [this] { guarded([&] { noteAccepted(); }); });
    // Cancel only hides the editor; nothing is drawn and no row is added.
    connect(btnFlagCancel, &QPushButton::clicked, PanFlag_, &QWidget::hide);
    PMFlag_ = new QMenu(this);
    PMFlag_->setObjectName("PMFlag");
    QAction* NFlagText = PMFlag_->addAction(QString::fromUtf8("此处添加标注"));
    NFlagText->setObjectName("NFlagText");
    connect(NFlagText, &QAction::triggered, this, [this] { guarded([&] { openNoteEditor(); }); });
    panMeasure_ = new QFrame(tsImage_);
    panMeasure_->setObjectName("panMeasure");
    panMeasure_->setAutoFillBackground(true);
    lbLenStandend_ = new QLabel(panMeasure_);
    lbLenStandend_->setObjectName("lbLenStandend");
    lbLenStandend_->setAlignment(Qt::AlignCenter);
    QFont bold = lbLenStandend_->font();
    bold.setBold(true);
    lbLenStandend_->setFont(bold);
    imgMeasure_ = new QLabel(panMeasure_);
    imgMeasure_->setObjectName("imgMeasure");
    panMeasure_->resize(160, 44);

    tsAvi_ = new QWidget;
    tsAvi_->setObjectName("tsAvi");
    pcShow_->addWidget(tsAvi_);
    AviWindow_ = new QWidget(tsAvi_);
    AviWindow_->setObjectName("AviWindow");
    PanelBtns_ = new QFrame(tsAvi_);
    PanelBtns_->setObjectName("PanelBtns");
    auto* btnClose = button(PanelBtns_, "btnClose", "关闭");
    btnClose->move(8, 16);
    connect(btnClose, &QPushButton::clicked, this, [this] { guarded([&] { reject(); }); });
    // The video page's controls and player; they go with the button bar.
    setVideoPage(new ZoomVideoPageControls(
        PanelBtns_, {[this] { return tempFolder_; },
                     [] {
                         if (frmKadrix)
                             frmKadrix->refreshImageLists(refreshModeFor(RefreshCause::ZoomWindow));
                     },
                     [this](const QString& text) { alert(text); }}));

    // buildToolPanel always returns the QFrame it creates.
    pnlPaint_ = static_cast<QFrame*>(buildToolPanel());

    // The window sees the navigation keys before its controls.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter; children created later are not
    // filtered.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QWidget* TfrmZoomImage::buildToolPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName("pnlPaint");
    panel->setFixedHeight(editor::ToolPanelHeight);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);

    // Arrows: the colour grid, the width box and the clear button.
    auto* lineColumn = new QVBoxLayout;
    ckbLine_ = checkBox(panel, "ckbLine", "箭头");
    gbLine_ = group(panel, "gbLine");
    auto* lineLayout = new QGridLayout(gbLine_);
    lineLayout->setContentsMargins(2, 2, 2, 2);
    lineLayout->setSpacing(1);
    cgLine_ = new QWidget(gbLine_);
    cgLine_->setObjectName("cgLine");
    auto* grid = new QGridLayout(cgLine_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    // Colours are stored with red in the low byte, so 0x0000FF is pure red. Swatch i sits at row
    // i/8 and column i%8; index 10 is at row 1, column 2.
    for (int i = 0; i < int(editor::StandardColours.size()); ++i) {
        const uint32_t c = editor::StandardColours[i];
        auto* swatch = new QPushButton(cgLine_);
        swatch->setObjectName(QString("cgLine%1").arg(i));
        swatch->setFixedSize(12, 12);
        swatch->setCheckable(true);
        // Auto-exclusive, so checking one swatch unchecks the one before, both by click and by
        // setChecked in colourChosen and drawArrows.
        swatch->setAutoExclusive(true);
        swatch->setStyleSheet(QString("QPushButton{background:%1;border:1px solid gray}"
                                      "QPushButton:checked{border:2px solid black}")
                                  .arg(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).name()));
        connect(swatch, &QPushButton::clicked, this,
                [this, i] { guarded([&] { colourChosen(i); }); });
        grid->addWidget(swatch, i / 8, i % 8);
    }
    lineLayout->addWidget(cgLine_, 0, 0, 1, 2);
    lineLayout->addWidget(new QLabel(QString::fromUtf8("线宽"), gbLine_), 1, 0);
    cbbLineWidth_ = new QComboBox(gbLine_);
    cbbLineWidth_->setObjectName("cbbLineWidth");
    for (const char* width : editor::WidthChoices) cbbLineWidth_->addItem(width);
    lineLayout->addWidget(cbbLineWidth_, 1, 1);
    lineColumn->addWidget(ckbLine_);
    lineColumn->addWidget(gbLine_);
    btnClear_ = button(panel, "btnClear", "清除箭头");
    lineColumn->addWidget(btnClear_);
    row->addLayout(lineColumn);

    // Crop.
    auto* cutColumn = new QVBoxLayout;
    ckbCut_ = checkBox(panel, "ckbCut", "裁剪");
    gbCut_ = group(panel, "gbCut");
    auto* cutLayout = new QVBoxLayout(gbCut_);
    cutLayout->setContentsMargins(4, 2, 4, 2);
    ckbStrtch_ = checkBox(gbCut_, "ckbStrtch", "保持图像纵横比例");
    ckbNewImage_ = checkBox(gbCut_, "ckbNewImage", "裁剪后生成新图像");
    cutLayout->addWidget(ckbStrtch_);
    cutLayout->addWidget(ckbNewImage_);
    cutColumn->addWidget(ckbCut_);
    cutColumn->addWidget(gbCut_);
    cutColumn->addStretch();
    row->addLayout(cutColumn);

    // Quality: four sliders with one handler.
    auto* qualityColumn = new QVBoxLayout;
    ckQuality_ = checkBox(panel, "ckQuality", "质量");
    gbQuality_ = group(panel, "gbQuality");
    auto* qualityLayout = new QGridLayout(gbQuality_);
    qualityLayout->setContentsMargins(4, 2, 4, 2);
    qualityLayout->setVerticalSpacing(0);
    tbMLD_ = qualitySlider(gbQuality_, "tbMLD");
    tbDBD_ = qualitySlider(gbQuality_, "tbDBD");
    tbBHD_ = qualitySlider(gbQuality_, "tbBHD");
    tbSCD_ = qualitySlider(gbQuality_, "tbSCD");
    const std::pair<const char*, QSlider*> sliders[] = {
        {"明亮", tbMLD_}, {"对比", tbDBD_}, {"饱和", tbBHD_}, {"色调", tbSCD_}};
    int r = 0;
    for (const auto& [label, slider] : sliders) {
        qualityLayout->addWidget(new QLabel(QString::fromUtf8(label), gbQuality_), r, 0);
        qualityLayout->addWidget(slider, r++, 1);
        connect(slider, &QSlider::valueChanged, this,
                [this] { guarded([&] { qualitySliderChanged(); }); });
    }
    qualityColumn->addWidget(ckQuality_);
    qualityColumn->addWidget(gbQuality_);
    row->addLayout(qualityColumn, 1);

    // Magnifier.
    auto* enlargeColumn = new QVBoxLayout;
    cbEnlarge_ = checkBox(panel, "cbEnlarge", "放大");
    gbEnlarge_ = group(panel, "gbEnlarge");
    auto* enlargeLayout = new QVBoxLayout(gbEnlarge_);
    enlargeLayout->setContentsMargins(2, 0, 2, 0);
    enlargeLayout->setSpacing(0);
    tbEnlarge_ = new QSlider(Qt::Vertical, gbEnlarge_);
    tbEnlarge_->setObjectName("tbEnlarge");
    tbEnlarge_->setRange(editor::SmallestStep, editor::LargestStep);
    tbEnlarge_->setInvertedAppearance(true);  // 1 at the top, as labelled
    tbEnlarge_->setPageStep(1);
    enlargeLayout->addWidget(new QLabel("1", gbEnlarge_));
    enlargeLayout->addWidget(tbEnlarge_, 1);
    enlargeLayout->addWidget(new QLabel("5", gbEnlarge_));
    enlargeColumn->addWidget(cbEnlarge_);
    enlargeColumn->addWidget(gbEnlarge_, 1);
    row->addLayout(enlargeColumn);

    // Measurement, print, navigation, save and close.
    auto* lastColumn = new QGridLayout;
    cbMeasure_ = checkBox(panel, "cbMeasure", "测量标注");
    btnClearMeasure_ = button(panel, "btnClearMeasure", "清除测量");
    btnClearMeasure_->setToolTip(QString::fromUtf8("清除测量与标注信息"));
    cbPrint_ = checkBox(panel, "cbPrint", "打印");
    btnUp_ = button(panel, "btnUp", "上一幅");
    btnDown_ = button(panel, "btnDown", "下一幅");
    btnSave_ = button(panel, "btnSave", "保存");
    btnDefault_ = button(panel, "btnDefault", "关闭");
    lastColumn->addWidget(cbMeasure_, 0, 0);
    lastColumn->addWidget(btnClearMeasure_, 0, 1);
    lastColumn->addWidget(cbPrint_, 1, 0);
    lastColumn->addWidget(btnUp_, 2, 0);
    lastColumn->addWidget(btnDown_, 2, 1);
    lastColumn->addWidget(btnSave_, 3, 0);
    lastColumn->addWidget(btnDefault_, 3, 1);
    row->addLayout(lastColumn);

    // Wraps a no-argument member function into a slot that runs it under guarded.
    const auto handler = [this](auto method) {
        return [this, method] { guarded([&] { (this->*method)(); }); };
    };
    connect(ckbCut_, &QCheckBox::clicked, this, handler(&TfrmZoomImage::cropClicked));
    connect(ckbStrtch_, &QCheckBox::clicked, this, handler(&TfrmZoomImage::keepAspectClicked));
    connect(ckbNewImage_, &QCheckBox::clicked, this, handler(&TfrmZoomImage::newImageClicked));
    connect(ckQuality_, &QCheckBox::clicked, this, handler(&TfrmZoomImage::qualityClicked));
    connect(cbEnlarge_, &QCheckBox::clicked, this, handler(&TfrmZoomImage::magnifierClicked));
    // valueChanged fires on programmatic setValue as well, so resetMagnifier and magnifierClicked
    // also reach magnify through this connection.
    connect(tbEnlarge_, &QSlider::valueChanged, this,
            [this](int step) { guarded([&] { magnify(step); }); });
    connect(ckbLine_, &QCheckBox::clicked, this, handler(&TfrmZoomImage::lineClicked));
    connect(btnClear_, &QPushButton::clicked, this, handler(&TfrmZoomImage::clearArrows));
    connect(cbbLineWidth_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { guarded([&] { widthChosen(text); }); });
    connect(btnSave_, &QPushButton::clicked, this, handler(&TfrmZoomImage::save));
    connect(cbMeasure_, &QCheckBox::clicked, this, handler(&TfrmZoomImage::measureClicked));
    connect(btnClearMeasure_, &QPushButton::clicked, this, handler(&TfrmZoomImage::clearMeasures));
    // 0 means previous and 1 means next. reject closes the window, and in the modal case
    // ShowZoomImage hands direction_ back.
    connect(btnUp_, &QPushButton::clicked, this, [this] { guarded([&] { navigate(0); }); });
    connect(btnDown_, &QPushButton::clicked, this, [this] { guarded([&] { navigate(1); }); });
    connect(btnDefault_, &QPushButton::clicked, this, [this] { guarded([&] { reject(); }); });
    return panel;
}

// ---- ShowZoomImage

void TfrmZoomImage::ShowZoomImage(const ZoomPicture& picture, int32_t imageId, int32_t& direction,
                                  std::string& resultFile, bool& print) {
    // Cleared at every showing, so a showing that is not saved as a new image returns an empty
    // file.
    resultFile_.clear();
    tempFolder_.clear();
    guarded([&] {
        // When the lookup throws, the temp folder stays empty and the failure is alerted.
        const std::string section = "Images\\" + moduleServices().baseInfo().sysCode();
        tempFolder_ = utf8(moduleServices().common().iniInfo(section, "TempPath"));
    });
    // A window still open for another image is closed first: the picture, the lists and the id
    // always belong to one image.
    if (isVisible())
        done(QDialog::Rejected);
    // Kept in a member so the buttons and keys can change it before the modal path hands it back.
    direction_ = direction;
    imageId_ = imageId;
    cbPrint_->setChecked(print);
    callerSize_ = picture.size;

    const QString path = utf8(picture.file);
    // The window size follows from the caller's picture size and the frame allowance set at
    // creation.
    const QSize area = editor::zoomWindowSize(picture.size, titleExtra_);
    if (editor::shownKindOf(path) == editor::ShownKind::Video) {
        showVideo(path, area);
    } else {
        // A refusal is alerted and the window is not shown. The caller's direction, result file
        // and print flag stay untouched.
        if (const std::optional<QString> refusal = loadPicture(path, picture.size)) {
            alert(*refusal);
            return;
        }
        showStill(path, area);
    }

    // The screen under the centre of the caller's rectangle, else the primary screen, else an
    // assumed 1024x768.
    QScreen* screen = QGuiApplication::screenAt(picture.callerOnScreen.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    move(editor::zoomWindowPlace(picture.callerOnScreen, size(), screenSize));

    // The outputs are read back only after askModal returns with the window closed.
    if (showModally_) {
        platform::ModalQuestion question;
        question.kind = platform::ModalQuestion::Kind::Window;
        question.window = this;
        platform::askModal(question);
        print = cbPrint_->isChecked();
        direction = direction_;
        resultFile = resultFile_.toStdString();
    } else {
        // Non-modal: ShowZoomImage returns at once and leaves the caller's outputs as they were.
        show();
        raise();
        activateWindow();
    }
}

std::optional<QString> TfrmZoomImage::loadPicture(const QString& path, QSize callerSize) {
    // Both pictures are cleared first, so every early return leaves an empty picture rather than
    // the previous image.
    base_.bitmap = {};
    shown_.bitmap = {};
    shownClean_ = true;
    const editor::ZoomSource source = editor::zoomSource(path);
    // Video and any other kind return with empty bitmaps, so the canvas shows nothing.
    if (source.kind != editor::ShownKind::Jpeg && source.kind != editor::ShownKind::Bitmap)
        return std::nullopt;  // anything else shows an empty picture
    // The size from the file's header first: a huge picture is refused before it is decoded.
    if (const QSize size = QImageReader(source.file).size(); size.isValid())
        if (auto refusal = editor::zoomRefusal(size))
            return refusal;
    // A DICOM source that cannot be loaded is not an error; it goes on to the blank marked picture
    // below.
    auto loaded = platform::Bitmap::load(source.file.toStdString());
    if (loaded) {
        // Checked again on the decoded size, which also covers files whose header gave no valid
        // size.
        if (auto refusal = editor::zoomRefusal({loaded->width(), loaded->height()}))
            return refusal;
        base_.bitmap = std::move(loaded).value();
    } else if (!source.dicom) {
        return editor::unreadablePictureText(path);
    }
    if (!source.dicom)
        return std::nullopt;
    // A DICOM image is marked as such on its display bitmap, or on a blank picture when there
    // is none to show.
    const char* mark = editor::DicomImageText;
    if (base_.bitmap.isEmpty()) {
        const QSize blank = editor::blankDicomPictureSize(callerSize);
        base_.bitmap = platform::Bitmap::create(blank.width(), blank.height()).value();
        // Writes 0xFF into width times 3 bytes of each row, a white BGR888 picture; any stride
        // padding beyond that is left untouched.
        for (int y = 0; y < base_.bitmap.height(); ++y)
            std::memset(base_.bitmap.row(y), 0xFF, size_t(base_.bitmap.width()) * 3);
        mark = editor::DicomUnreadableText;
    }
    // A view on the bitmap's own memory, so the text is painted straight into base_.
    QImage view(base_.bitmap.row(0), base_.bitmap.width(), base_.bitmap.height(),
                qsizetype(base_.bitmap.stride()), QImage::Format_BGR888);
    QPainter painter(&view);
    painter.setPen(Qt::red);
    const QFontMetrics metrics(painter.font());
    // The baseline is placed one ascent below DicomTextTop, so the top of the text lands at
    // DicomTextTop.
    painter.drawText(editor::DicomTextLeft, editor::DicomTextTop + metrics.ascent(),
                     QString::fromUtf8(mark));
    return std::nullopt;
}

void TfrmZoomImage::showStill(const QString& path, QSize area) {
    const editor::StillLayout layout = editor::stillLayout(area, imageId_);
    pnlPaint_->setVisible(layout.toolPanel);
    resize(layout.window);
    pcShow_->setCurrentWidget(tsImage_);
    // playState_ 0 marks a still picture; closeStep closes the video page only when this is
    // non-zero.
    playState_ = 0;
    videoFile_.clear();
    imageFile_ = path;
    // The pages are sized before the canvas is placed, because the scroll bars depend on the
    // area's size.
    layoutPages();
    // The picture at its own size, left-aligned, or centred in a window widened to 720.
    const QSize picture(base_.bitmap.width(), base_.bitmap.height());
    imgZoom_->setGeometry(QRect(QPoint(layout.pictureLeft, 0), picture));
    showingSteps();
}

void TfrmZoomImage::showVideo(const QString& path, QSize area) {
    const editor::VideoLayout layout = editor::videoLayout(area, titleExtra_);
    videoFile_ = path;
    pnlPaint_->hide();
    resize(layout.window);
    pcShow_->setCurrentWidget(tsAvi_);
    layoutPages();
    AviWindow_->setGeometry(layout.surface);
    playState_ = 1;
    if (videoPage_)
        videoPage_->open(path, AviWindow_);
}

void TfrmZoomImage::showingSteps() {
    // Tool state is reset before the record is read, so an image with no record starts with the
    // default pen and step 1.
    lineFlag_ = measureFlag_ = 0;
    penWidth_ = editor::DefaultPenWidth;
    enlargeFactor_ = 1;
    // Set quietly so magnify does not run against the old canvas size; the factor is reset
    // directly above.
    setQuietly<QAbstractSlider, int>(tbEnlarge_, &QAbstractSlider::setValue, 1);
    panMeasure_->resize(160, panMeasure_->height());
    panMeasure_->hide();
    cropClamped_ = false;

    // Marked clean, so the next drawable() call starts from a fresh copy of base_.
    shown_.bitmap = {};
    shownClean_ = true;
    showPicture();
    // Each new picture starts scrolled to its top-left corner.
    sbImage_->horizontalScrollBar()->setValue(0);
    sbImage_->verticalScrollBar()->setValue(0);
    updateScrollBars();

    drawing_ = false;
    arrows_.clear();
    measures_.clear();
    // readRecord also fills arrows_ and measures_ for this image.
    const ProcessingRecord record = readRecord();
    lineFlag_ = record.LineFlag;
    measureFlag_ = record.MeasureFlag;
    const editor::ToolBoxes boxes = editor::boxesFromRecord(record);
    setQuietly<QAbstractButton, bool>(ckbCut_, &QAbstractButton::setChecked, boxes.crop);
    setQuietly<QAbstractButton, bool>(ckbStrtch_, &QAbstractButton::setChecked, boxes.keepAspect);
    setQuietly<QAbstractButton, bool>(ckQuality_, &QAbstractButton::setChecked, boxes.quality);
    setQuietly<QAbstractButton, bool>(ckbLine_, &QAbstractButton::setChecked, boxes.arrows);
    setQuietly<QAbstractButton, bool>(cbMeasure_, &QAbstractButton::setChecked, boxes.measure);
    setQuietly<QAbstractButton, bool>(ckbNewImage_, &QAbstractButton::setChecked, false);
    QSlider* const qualitySliders[] = {tbMLD_, tbDBD_, tbBHD_, tbSCD_};
    for (int i = 0; i < 4; ++i)
        setQuietly<QAbstractSlider, int>(qualitySliders[i], &QAbstractSlider::setValue,
                                         boxes.sliders[i]);
    pnlSelRectangle_->setKeepAspect(boxes.keepAspect, imgZoom_->size());
    if (record.ClipFlag == 1)
        placeStoredFrame(record);
    setQuietly<QComboBox, const QString&>(cbbLineWidth_, &QComboBox::setCurrentText,
                                          QString::number(penWidth_));

    // The handlers once, in this order, so that the panel and the picture agree with the boxes.
    colourChosen(std::max(0, editor::standardColourIndex(penColour_)));
    cropClicked();
    qualityClicked();
    newImageClicked();
    lineClicked();
    magnifierClicked();
    measureClicked();
    // The save button's starting state comes from the stored record alone; the handlers above
    // enabled it, and this line overrides them.
    btnSave_->setEnabled(editor::saveEnabledAtShowing(record));
}

ProcessingRecord TfrmZoomImage::readRecord() {
    ProcessingRecord record;
    // Ids of 0 or below have no rows, so the record stays default and arrows_ and measures_ stay
    // empty as showingSteps left them.
    if (imageId_ <= 0)
        return record;
    // A record that cannot be read is told, and the image comes up without its edits.
    guarded([&] {
        platform::ClientDataset rows;
        moduleServices().data().openSql(sql::processingRecord(imageId_), rows);
        record = readProcessingRecord(rows);
        // The arrow and measurement rows once a showing, before the operator draws: what is
        // drawn and not yet saved is never replaced by a reload.
        platform::ClientDataset arrowRows, measureRows;
        moduleServices().data().openSql(sql::arrowsOfImage(imageId_), arrowRows);
        arrows_ = editor::drawableArrows(readArrows(arrowRows));
        moduleServices().data().openSql(sql::measurementsOfImage(imageId_), measureRows);
        measures_ = editor::drawableMeasurements(readMeasurements(measureRows));
    });
    return record;
}

void TfrmZoomImage::placeStoredFrame(const ProcessingRecord& record) {
    const QRect stored = editor::storedCropRect(record);
    const QSize picture(base_.bitmap.width(), base_.bitmap.height());
    // The stored crop is fitted to this picture and to the frame's current size, taking the aspect
    // box into account.
    const editor::PlacedFrame placed = editor::placeStoredFrame(
        stored, picture, ckbStrtch_->isChecked(), pnlSelRectangle_->size());
    // Remembered for the showing; only the warning below reports it.
    cropClamped_ = placed.clamped;
    if (placed.clamped)
        qWarning(
            "zoom window: the stored crop of image %d reaches outside its %dx%d picture and "
            "was clamped to it",
            imageId_, picture.width(), picture.height());
    // The placed frame is in picture coordinates and is shifted by the canvas's position into
    // content_'s coordinates.
    pnlSelRectangle_->setFrame(placed.panel.translated(imgZoom_->pos()));
}

void TfrmZoomImage::showPicture() {
    const platform::Bitmap& shown = shownPicture();
    // With no picture, the canvas is given an empty image rather than a view on missing memory.
    if (shown.isEmpty()) {
        imgZoom_->setPicture({});
        return;
    }
    // A view on the shown bitmap, no copy: it is painted straight from there.
    imgZoom_->setPicture(QImage(shown.row(0), shown.width(), shown.height(),
                                qsizetype(shown.stride()), QImage::Format_BGR888));
}

platform::Bitmap& TfrmZoomImage::drawable() {
    // The first draw after a clean state copies base_ into shown_. Later draws reuse that copy
    // until rebuild or a new showing marks it clean again.
    if (shownClean_) {
        shown_.bitmap = base_.bitmap;
        shownClean_ = false;
    }
    return shown_.bitmap;
}

void TfrmZoomImage::layoutPages() {
    // The pages take the full height when the tool panel is hidden.
    const int panel = pnlPaint_->isVisible() ? editor::ToolPanelHeight : 0;
    pcShow_->setGeometry(0, 0, width(), height() - panel);
    // The panel is always placed along the bottom, even while hidden, so showing it needs no new
    // geometry.
    pnlPaint_->setGeometry(0, height() - editor::ToolPanelHeight, width(), editor::ToolPanelHeight);
    // The pages now, not when the page control's layout next runs: the picture area's size
    // decides the scroll bars and the magnifier's place.
    const QSize page = pcShow_->size();
    tsImage_->resize(page);
    tsAvi_->resize(page);
    sbImage_->setGeometry(0, 0, page.width(), page.height());
    // The scale panel sits in the bottom-left corner of the picture page.
    panMeasure_->move(0, page.height() - panMeasure_->height());
    PanelBtns_->setGeometry(0, page.height() - editor::VideoButtonBarHeight, page.width(),
                            editor::VideoButtonBarHeight);
    updateScrollBars();
}

void TfrmZoomImage::updateScrollBars() {
    // Each bar only when the picture is larger than the area that way; the content reaches at
    // least as far as the picture and the crop frame.
    const QSize area = sbImage_->size();
    const QRect picture = imgZoom_->geometry();
    // right() + 1 is the canvas's far edge: an 800-wide canvas at x 0 in a 700-wide area turns the
    // horizontal bar on.
    const bool across = picture.right() + 1 > area.width();
    const bool down = picture.bottom() + 1 > area.height();
    sbImage_->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    sbImage_->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const QSize viewport = sbImage_->viewport()->size();
    // content_ never shrinks below the viewport, so a small picture keeps the full area for clicks
    // and for the crop frame.
    content_->resize(std::max(viewport.width(), picture.right() + 1),
                     std::max(viewport.height(), picture.bottom() + 1));
}

void TfrmZoomImage::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutPages();
}

// ---- crop and quality

void TfrmZoomImage::cropClicked() {
    // Turning crop on while magnified first returns to step 1, since the crop rectangle is read at
    // step 1.
    if (ckbCut_->isChecked() && cbEnlarge_->isChecked() &&
        editor::isMagnified(tbEnlarge_->value(), enlargeFactor_))
        resetMagnifier();
    pnlSelRectangle_->setVisible(ckbCut_->isChecked());
    // Raised so the frame stays above the canvas and the note editor.
    pnlSelRectangle_->raise();
    gbCut_->setEnabled(ckbCut_->isChecked());
    enableSave();
}

void TfrmZoomImage::keepAspectClicked() {
    // The frame's aspect follows the canvas's current size.
    pnlSelRectangle_->setKeepAspect(ckbStrtch_->isChecked(), imgZoom_->size());
}

void TfrmZoomImage::newImageClicked() {
    // The save button's caption shows which kind of save it will do.
    btnSave_->setText(QString::fromUtf8(ckbNewImage_->isChecked() ? "生成新图像" : "保存"));
    enableSave();
}

void TfrmZoomImage::qualityClicked() {
    gbQuality_->setEnabled(ckQuality_->isChecked());
    applyQuality();
    enableSave();
}

void TfrmZoomImage::qualitySliderChanged() {
    // Slider moves with no loaded picture do nothing.
    if (base_.bitmap.isEmpty())
        return;
    applyQuality();
    enableSave();
}

void TfrmZoomImage::rebuild(bool withArrows, bool withMeasures) {
    if (base_.bitmap.isEmpty())
        return;
    if (ckQuality_->isChecked()) {
        // Each change starts again from the picture as loaded, so a drag never accumulates. A
        // failure leaves whatever the call left, unreported.
        if (shown_.bitmap.width() != base_.bitmap.width() ||
            shown_.bitmap.height() != base_.bitmap.height())
            shown_.bitmap = base_.bitmap;
        shownClean_ = false;
        (void)changeBitmapQuality(shown_, base_, editor::qualityAmounts(sliders()));
    } else {
        // The loaded picture itself is shown until something is drawn on it.
        shownClean_ = true;
    }
    // Arrows and measurements are painted on top of the rebuilt picture, only for the parts the
    // caller keeps.
    if (withArrows)
        drawArrows();
    if (withMeasures)
        drawMeasures();
    else
        panMeasure_->hide();
    showPicture();
    // The crop frame is repainted over the new picture.
    pnlSelRectangle_->update();
}

void TfrmZoomImage::drawArrows() {
    // Nothing is drawn while the arrow tool is off or there are no arrows.
    if (!ckbLine_->isChecked() || arrows_.empty())
        return;
    std::vector<editor::DrawStep> steps;
    for (const ArrowRecord& arrow : arrows_) {
        const auto more = editor::arrowSteps(arrow, editor::PenMode::Copy);
        steps.insert(steps.end(), more.begin(), more.end());
    }
    // All arrows are painted in one call, in the order they were drawn.
    paintSteps(drawable(), steps);
    showPicture();
    // The pen takes the last arrow's width and colour. The width box and swatch follow quietly, so
    // widthChosen does not run.
    penWidth_ = arrows_.back().LineSize;
    penColour_ = uint32_t(arrows_.back().LineColor);
    setQuietly<QComboBox, const QString&>(cbbLineWidth_, &QComboBox::setCurrentText,
                                          QString::number(penWidth_));
    // A non-standard colour leaves the checked swatch as it was.
    if (const int index = editor::standardColourIndex(penColour_); index >= 0)
        if (auto* swatch = cgLine_->findChild<QPushButton*>(QString("cgLine%1").arg(index)))
            swatch->setChecked(true);
}

// ---- arrows

void TfrmZoomImage::lineClicked() {
    gbLine_->setEnabled(ckbLine_->isChecked());
    btnClear_->setEnabled(ckbLine_->isChecked());
    if (ckbLine_->isChecked()) {
        drawArrows();
        pnlSelRectangle_->update();
    } else {
        // Turning arrows off rebuilds from base_ with measurements only, which removes the arrows
        // from the picture. arrows_ is kept, so turning the tool on again draws them back.
        rebuild(false, true);
    }
    enableSave();
}

void TfrmZoomImage::clearArrows() {
    if (base_.bitmap.isEmpty())
        return;
    // Unlike switching the tool off, this drops the arrows from the list, so a later save stores
    // none.
    arrows_.clear();
    rebuild(false, true);
}

void TfrmZoomImage::colourChosen(int index) {
    // An index outside the palette leaves the pen colour unchanged.
    if (index < 0 || index >= int(editor::StandardColours.size()))
        return;
    penColour_ = editor::StandardColours[index];
    if (auto* swatch = cgLine_->findChild<QPushButton*>(QString("cgLine%1").arg(index)))
        swatch->setChecked(true);
}

void TfrmZoomImage::widthChosen(const QString& text) {
    penWidth_ = editor::penWidthFromText(text);
}

// ---- measurement

void TfrmZoomImage::measureClicked() {
    btnClearMeasure_->setEnabled(cbMeasure_->isChecked());
    if (cbMeasure_->isChecked()) {
        drawMeasures();
        showPicture();
    } else {
        // Turning measurement off rebuilds without measurements; measures_ is kept for the next
        // time it is turned on.
        rebuild(true, false);
    }
    enableSave();
}

void TfrmZoomImage::clearMeasures() {
    if (base_.bitmap.isEmpty())
        return;
    // After this reset, the next measured line asks for a standard length again.
    calibration_ = {};
    // The scale panel stays up, cleared, while measurement is on.
    panMeasure_->setVisible(cbMeasure_->isChecked());
    imgMeasure_->clear();
    lbLenStandend_->clear();
    measures_.clear();
    rebuild(true, false);
}

void TfrmZoomImage::drawMeasures() {
    if (!cbMeasure_->isChecked())
        return;
    const editor::MeasureDrawing drawing = editor::measureDrawing(measures_, penWidth_, penColour_);
    if (!drawing.steps.empty())
        paintSteps(drawable(), drawing.steps);
    panMeasure_->hide();
    // With no scale bar in the stored measurements, the first line drawn is taken as the standard
    // and asks for its length.
    if (!drawing.scaleBar) {
        calibration_.needed = true;
        return;
    }
    calibration_ = drawing.calibration;
    showScaleBar();
}

void TfrmZoomImage::showScaleBar() {
    lbLenStandend_->setText(editor::unitLengthText(calibration_.standardLength));
    // The bar's widths are worked out from the calibrated pixel count and the current widths of
    // the label, the panel and the tool panel.
    const editor::ScaleBar bar = editor::scaleBar(calibration_.standardPixels, imgMeasure_->width(),
                                                  panMeasure_->width(), pnlPaint_->width());
    QPixmap scale(bar.pictureWidth, 24);
    scale.fill(Qt::white);
    {
        QPainter painter(&scale);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPolyline(bar.bracket.data(), int(bar.bracket.size()));
    }
    panMeasure_->resize(bar.panelWidth, panMeasure_->height());
    lbLenStandend_->setGeometry(0, 0, bar.panelWidth, 18);
    imgMeasure_->setGeometry(0, 18, bar.pictureWidth, 24);
    imgMeasure_->setPixmap(scale);
    // Moved to the bottom of the image page with its new height.
    panMeasure_->move(0, tsImage_->height() - panMeasure_->height());
    panMeasure_->show();
    panMeasure_->raise();
}

void TfrmZoomImage::finishMeasure(QPoint end) {
    const QPoint begin = startPoint_;
    // The release is one of three outcomes: ignore the line, ask for a standard length, or report
    // a measured length.
    const editor::MeasureRelease release = editor::measureRelease(calibration_, begin, end);
    if (std::holds_alternative<editor::IgnoreLine>(release))
        return;
    // The line stays on the picture as it was drawn, whatever follows.
    const editor::DrawStep line{editor::DrawStep::Line,
                                begin,
                                end,
                                {},
                                {},
                                penWidth_,
                                penColour_,
                                editor::rubberBandMode(penColour_)};
    paintSteps(drawable(), {line});
    showPicture();
    if (const auto* ask = std::get_if<editor::AskStandard>(&release)) {
        // A local dialog, run modally through askModal and destroyed when this branch ends.
        TfrmSetMeasure dialog(this);
        platform::ModalQuestion question;
        question.kind = platform::ModalQuestion::Kind::Window;
        question.window = &dialog;
        if (platform::askModal(question).code != QDialog::Accepted)
            return;  // the next line tries to calibrate again
        const double mm = dialog.GetMeasureLength();
        // The calibration comes from the line's pixel length and the millimetres entered.
        calibration_ = editor::calibrated(ask->pixels, mm);
        paintSteps(drawable(), {{editor::DrawStep::Text,
                                 editor::labelPoint(begin, end),
                                 {},
                                 {},
                                 editor::standardText(mm),
                                 0,
                                 0,
                                 editor::PenMode::Copy}});
        showPicture();
        showScaleBar();
        // Rows are listed for saving only when the image has a database id; the drawing stays
        // either way.
        if (imageId_ > 0)
            measures_.push_back(editor::standardRow(begin, end, mm));
    } else if (const auto* measured = std::get_if<editor::MeasuredLine>(&release)) {
        paintSteps(drawable(), {{editor::DrawStep::Text,
                                 measured->label,
                                 {},
                                 {},
                                 editor::lengthText(measured->length),
                                 0,
                                 0,
                                 editor::PenMode::Copy}});
        showPicture();
        if (imageId_ > 0)
            measures_.push_back(editor::measuredRow(begin, end, calibration_.standardLength));
    }
}

// ---- text notes

void TfrmZoomImage::offerNote(QMouseEvent* event) {
    // The note menu is offered only when offersNoteMenu allows it for the measure box and the
    // editor's visibility.
    if (!editor::offersNoteMenu(cbMeasure_->isChecked(), PanFlag_->isVisible()))
        return;
    // The anchor is kept in picture coordinates, so it stays on the same pixel at any magnifier
    // step.
    flagAnchor_ = picturePoint(event->position().toPoint());
    PMFlag_->popup(event->globalPosition().toPoint());
}

void TfrmZoomImage::openNoteEditor() {
    // At the anchor as the picture lies in the scroll area now.
    PanFlag_->move(imgZoom_->pos() + flagAnchor_ * enlargeFactor_);
    PanFlag_->show();
    PanFlag_->raise();
    flagtext_->clear();
    flagtext_->setFocus();
}

void TfrmZoomImage::noteAccepted() {
    // When flagTextToWrite gives nothing, nothing is drawn, and the editor is still hidden below.
    if (const std::optional<QString> text = editor::flagTextToWrite(flagtext_->text())) {
        editor::DrawStep note{editor::DrawStep::Text, flagAnchor_,          {}, {}, *text, 0,
                              editor::FlagTextColour, editor::PenMode::Copy};
        QFont font(QString::fromUtf8(editor::FlagTextFace));
        font.setPointSize(editor::FlagTextPoints);
        // Notes use their own face and point size instead of the painter's default font.
        paintSteps(drawable(), {note}, font);
        showPicture();
        if (imageId_ > 0)
            measures_.push_back(editor::noteRow(flagAnchor_, *text));
    }
    // Hidden whether or not a note was written.
    PanFlag_->hide();
}

QPoint TfrmZoomImage::picturePoint(QPoint onCanvas) const {
    // Canvas events are already local to the canvas, so both offsets are 0 and only the magnifier
    // step is undone.
    return editor::PictureTransform({0, 0}, {0, 0}, enlargeFactor_).toPicture(onCanvas);
}

void TfrmZoomImage::finishArrow(QPoint end) {
    // The arrow runs from the press point to the release point, both in picture coordinates, with
    // the current pen.
    const ArrowRecord arrow{startPoint_.x(), startPoint_.y(), end.x(),
                            end.y(),         penWidth_,       int32_t(penColour_)};
    paintSteps(drawable(), editor::arrowSteps(arrow, editor::PenMode::Copy));
    showPicture();
    pnlSelRectangle_->update();
    // Without a database id the arrow stays on the picture but is not listed.
    if (imageId_ > 0)
        arrows_.push_back(arrow);
}

// ---- saving

void TfrmZoomImage::save() {
    const editor::ToolBoxes boxes = toolBoxes();
    if (boxes.newImage) {
        // A failure here is told and the window stays open.
        if (imageId_ > 0)
            moduleServices().data().execSql(sql::clearEdits(imageId_));
        platform::Bitmap picture = shownPicture();
        if (boxes.crop) {
            // Only what lies inside the picture is cut out.
            const QRect cut =
                boxes.cropRect.intersected(QRect(0, 0, picture.width(), picture.height()));
            // A crop lying wholly outside the picture leaves the whole picture to be saved.
            if (!cut.isEmpty())
                picture = platform::Bitmap::fromImage(picture.toImage().copy(cut)).value();
        }
        auto jpeg = platform::JpegImage::compress(picture, NewImageQuality);
        if (!jpeg)
            throw std::runtime_error(jpeg.message());
        const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        // newImagePath checks candidate names against existing files with the given predicate and
        // returns an empty path when none is free.
        const QString path = editor::newImagePath(
            tempFolder_, date, [](const QString& file) { return QFileInfo::exists(file); });
        if (path.isEmpty())
            throw std::runtime_error("no free name for a new image in " +
                                     tempFolder_.toStdString());
        if (const platform::Status written = jpeg->save(path.toStdString()); !written)
            throw std::runtime_error(written.message());
        resultFile_ = path;
    } else {
        // The pen width is read again from the box, because the box's text may have changed
        // without widthChosen running.
        penWidth_ = editor::penWidthFromText(cbbLineWidth_->currentText());
        const ProcessingRecord record = editor::recordToSave(boxes);
        // With no statements, nothing is sent and no transaction is opened.
        const std::vector<std::string> statements =
            editor::saveStatements(imageId_, record, arrows_, measures_);
        if (!statements.empty()) {
            // One transaction; a failure anywhere undoes all of it, silently.
            const DataService data = moduleServices().data();
            try {
                data.beginTran();
                for (const std::string& statement : statements) data.execSql(statement);
                data.commitTran();
            } catch (const std::exception&) {
                try {
                    data.rollBackTran();
                } catch (const std::exception&) {
                }
            }
        }
        // Cleared so the caller learns that no new file was made.
        resultFile_.clear();
    }
    // The lists show the saved state or the new file; a failed refresh is told, and the window
    // closes all the same.
    guarded([&] {
        if (frmKadrix)
            frmKadrix->refreshImageLists(refreshModeFor(RefreshCause::ZoomWindow));
    });
    // accept goes through done, which runs closeStep and frees the pictures.
    accept();
}

std::array<int, 4> TfrmZoomImage::sliders() const {
    // Always in the panel's row order, the order qualityAmounts and the stored record use.
    return {tbMLD_->value(), tbDBD_->value(), tbBHD_->value(), tbSCD_->value()};
}

void TfrmZoomImage::enableSave() const {
    // Enables the button unconditionally; each tool change calls it.
    btnSave_->setEnabled(true);
}

QRect TfrmZoomImage::CropRect() const {
    // The inner frame's corner mapped from the frame's parent into the picture; its size as it
    // stands (cropping runs at step 1).
    const QRect inner = pnlSelRectangle_->innerInParent();
    const editor::PictureTransform transform(imgZoom_->pos(), {0, 0}, enlargeFactor_);
    return {transform.toPicture(inner.topLeft()), inner.size()};
}

editor::ToolBoxes TfrmZoomImage::toolBoxes() const {
    editor::ToolBoxes boxes;
    boxes.crop = ckbCut_->isChecked();
    boxes.keepAspect = ckbStrtch_->isChecked();
    // The new-image box counts only while it is also enabled.
    boxes.newImage = ckbNewImage_->isChecked() && ckbNewImage_->isEnabled();
    boxes.quality = ckQuality_->isChecked();
    boxes.sliders = sliders();
    boxes.arrows = ckbLine_->isChecked();
    boxes.measure = cbMeasure_->isChecked();
    boxes.cropRect = CropRect();
    return boxes;
}

// ---- magnifier

void TfrmZoomImage::magnifierClicked() {
    if (cbEnlarge_->isChecked()) {
        // The magnifier is refused while crop is on; the box is then unchecked quietly so this
        // handler does not run again.
        if (const auto refusal = editor::magnifierRefusal(ckbCut_->isChecked())) {
            alert(*refusal);
            setQuietly<QAbstractButton, bool>(cbEnlarge_, &QAbstractButton::setChecked, false);
        }
    } else if (editor::isMagnified(tbEnlarge_->value(), enlargeFactor_)) {
        tbEnlarge_->setValue(1);  // applied by its change handler
    }
    gbEnlarge_->setEnabled(cbEnlarge_->isChecked());
    // Focus moves to the slider only when the window is visible, so the call from showingSteps
    // does not take focus.
    if (cbEnlarge_->isChecked() && isVisible())
        tbEnlarge_->setFocus();
}

void TfrmZoomImage::magnify(int step) {
    // magnify works from the canvas size and the old factor and returns the canvas geometry, the
    // scroll position and the new step.
    const editor::MagnifiedView view =
        editor::magnify(imgZoom_->size(), enlargeFactor_, step, sbImage_->size());
    imgZoom_->setGeometry(view.picture);
    updateScrollBars();
    sbImage_->horizontalScrollBar()->setValue(view.scroll.x());
    sbImage_->verticalScrollBar()->setValue(view.scroll.y());
    // Updated last, because the call above needed the previous factor.
    enlargeFactor_ = view.step;
}

void TfrmZoomImage::resetMagnifier() {
    // setValue(1) reaches magnify through the slider's signal when the value changes. The explicit
    // magnify(1) covers a slider already at 1 while the factor is not.
    setQuietly<QAbstractButton, bool>(cbEnlarge_, &QAbstractButton::setChecked, false);
    gbEnlarge_->setEnabled(false);
    tbEnlarge_->setValue(1);
    if (enlargeFactor_ != 1)
        magnify(1);
}

void TfrmZoomImage::picturePressed(QMouseEvent* event) {
    // A right press may open the note menu and then stops at the left-button check.
    if (event->button() == Qt::RightButton)
        offerNote(event);
    if (event->button() != Qt::LeftButton)
        return;
    editor::ToolSwitches tools;
    tools.imagePage = pcShow_->currentWidget() == tsImage_;
    tools.magnifier = cbEnlarge_->isChecked();
    tools.magnifierStep = enlargeFactor_;
    tools.arrows = ckbLine_->isChecked();
    tools.measure = cbMeasure_->isChecked();
    // leftPress decides from the tool switches whether to pan, to start a drawing, or both.
    const editor::PressAction action = editor::leftPress(tools);
    if (action.pan) {
        panStart_ = event->position().toPoint();
        panning_ = true;
    }
    if (action.draw != editor::DrawTool::None) {
        drawing_ = true;
        drawTool_ = int(action.draw);
        // Start and last point are both the press point in picture coordinates, so a click without
        // a move gives a zero-length line.
        startPoint_ = lastPoint_ = picturePoint(event->position().toPoint());
    }
}

void TfrmZoomImage::pictureMoved(QMouseEvent* event) {
    if (drawing_) {
        lastPoint_ = picturePoint(event->position().toPoint());
        // The stored colour has red in the low byte, hence the byte order given to QColor.
        const uint32_t c = penColour_;
        imgZoom_->setRubberBand(QLine(startPoint_, lastPoint_),
                                QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), penWidth_,
                                editor::rubberBandMode(c) == editor::PenMode::Xor);
    }
    // Panning and the hand cursor exist only while the magnifier is on.
    if (!cbEnlarge_->isChecked())
        return;
    if (editor::canPan(imgZoom_->size(), sbImage_->viewport()->size())) {
        imgZoom_->setCursor(Qt::OpenHandCursor);
    } else {
        imgZoom_->unsetCursor();
        // When the canvas fits in the viewport, any pan in progress ends.
        panning_ = false;
    }
    if (!panning_)
        return;
    QScrollBar* across = sbImage_->horizontalScrollBar();
    QScrollBar* down = sbImage_->verticalScrollBar();
    // The new scroll position is worked out from the drag and kept within each bar's maximum.
    const QPoint scrolled =
        editor::pannedScroll({across->value(), down->value()}, panStart_,
                             event->position().toPoint(), {across->maximum(), down->maximum()});
    across->setValue(scrolled.x());
    down->setValue(scrolled.y());
}

void TfrmZoomImage::pictureReleased(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    panning_ = false;
    editor::ToolSwitches tools;
    tools.imagePage = pcShow_->currentWidget() == tsImage_;
    tools.arrows = ckbLine_->isChecked();
    tools.measure = cbMeasure_->isChecked();
    tools.magnifier = cbEnlarge_->isChecked();
    tools.magnifierStep = enlargeFactor_;
    tools.saveEnabled = btnSave_->isEnabled();
    // A drawing tool counts only if a press started one.
    const auto drawn = drawing_ ? editor::DrawTool(drawTool_) : editor::DrawTool::None;
    drawing_ = false;
    imgZoom_->clearRubberBand();
    switch (editor::leftRelease(tools, drawn)) {
        case editor::ReleaseAction::Close:
            // The release rules may close the window on a plain click.
            reject();
            break;
        case editor::ReleaseAction::FinishArrow:
            finishArrow(picturePoint(event->position().toPoint()));
            break;
        case editor::ReleaseAction::FinishMeasure:
            finishMeasure(picturePoint(event->position().toPoint()));
            break;
        case editor::ReleaseAction::Nothing:
            break;
    }
}

// ---- navigation and closing

void TfrmZoomImage::navigate(int direction) {
    direction_ = direction;
    reject();
}

bool TfrmZoomImage::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the note editor only hides the editor and is consumed, so it does not reach the
    // dialog and close the window.
    if (watched == flagtext_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        PanFlag_->hide();
        return true;
    }
    // Navigation reacts to key release, and only while the window is visible.
    if (event->type() == QEvent::KeyRelease && isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        std::optional<editor::NavigationKey> which;
        if (key == Qt::Key_Up || key == Qt::Key_PageUp)
            which = editor::NavigationKey::Previous;
        else if (key == Qt::Key_Down || key == Qt::Key_PageDown)
            which = editor::NavigationKey::Next;
        if (which) {
            guarded([&] {
                if (const auto nav = editor::navigationKey(*which, direction_, showModally_)) {
                    direction_ = nav->direction;
                    if (nav->close)
                        reject();
                }
            });
            // Consumed even when navigationKey gives nothing, so these keys never scroll or move
            // focus.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmZoomImage::done(int result) {
    // closeStep runs before the base done, so the video and pictures are released even if the
    // close path fails later.
    guarded([&] { closeStep(); });
    QDialog::done(result);
}

void TfrmZoomImage::closeStep() {
    // The video page is closed only when a video was showing.
    if (playState_ != 0 && videoPage_)
        videoPage_->close();
    playState_ = 0;
    panning_ = false;
    // The picture at its own size again, and the pictures freed until the next showing.
    imgZoom_->setPicture({});
    // The canvas goes back to 0x0, so the next picture is placed at its own size.
    imgZoom_->resize(0, 0);
    enlargeFactor_ = 1;
    imageFile_.clear();
    base_.bitmap = {};
    shown_.bitmap = {};
    shownClean_ = true;
    // setChecked does not emit clicked, so measureClicked does not run here.
    cbMeasure_->setChecked(false);
    panMeasure_->hide();
}

// ---- script contract

QRect TfrmZoomImage::pictureRect() const {
    // The canvas's rectangle in window coordinates, at its current magnified size.
    return {imgZoom_->mapTo(this, QPoint(0, 0)), imgZoom_->size()};
}

QPoint TfrmZoomImage::pointOfPixel(int x, int y) const {
    // Pixel (10,20) at step 3 is (30,60) on the canvas, then mapped into the window.
    const QPoint inPicture = QPoint(x, y) * enlargeFactor_;
    return imgZoom_->mapTo(this, inPicture);
}

QPoint TfrmZoomImage::scrollPosition() const {
    return {sbImage_->horizontalScrollBar()->value(), sbImage_->verticalScrollBar()->value()};
}

// ---- messages

void TfrmZoomImage::alert(const QString& text) const {
    // Failures of the host's alert are swallowed, so alert can be called from catch handlers and
    // from guarded.
    try {
        moduleServices().common().alert(text.toStdString());
    } catch (const std::exception&) {
        // The host cannot be told; the refusal stands without its message.
    }
}

}  // namespace kadrix::clinical
