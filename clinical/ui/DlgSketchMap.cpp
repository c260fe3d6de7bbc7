/*
 * TFormSM shows a sketch picture and a caption box. The state and the mouse logic live in model_;
 * the panel feeds it input and carries out what it reports. Every entry point goes through
 * guarded: it first makes the model's panel size match the widget, runs the work, then calls sync.
 * sync drains the model's events (mark changes, lines, caption text) and moves the picture and
 * mark square to where the model puts them. BoundList lets the model read and update the image
 * list's entries; Picture and Square forward mouse input to the model.
 */
#include "ui/DlgSketchMap.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <filesystem>
#include <system_error>
#include <type_traits>

#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/library.h"
#include "kadrix/platform/modal_seam.h"
#include "kadrix/platform/picture.h"
#include "leadtools/leadtools_api.h"
#include "sketch/MarkColors.h"
#include "sketch/SketchGeometry.h"
#include "storage/WorkingFolders.h"
#include "ui/ReportingFailures.h"

namespace kadrix::clinical {

using sketch::SketchEvent;

namespace {

// Colour values hold red in the low byte.
QColor colorOf(int32_t value) {
    // Example: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF; the top byte is ignored.
    const auto v = static_cast<uint32_t>(value);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

bool isFile(const std::string& path) {
    std::error_code error;
    // The error_code overload returns false for a missing or unreadable path instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

// The list whose current entry the panel edits; it may go away before the panel does.
class TFormSM::BoundList : public sketch::SketchEntryList {
  public:
    // Becomes null once the list is destroyed; count then gives 0 and currentIndex gives -1.
    QPointer<TfrmImageList> list;

    int count() const override { return list ? list->Count() : 0; }
    int currentIndex() const override { return list ? list->CurrentIndex() : -1; }
    TImageItemInfo entry(int index) const override { return list->strip().entry(index); }
    void updateEntry(int index, const TImageItemInfo& entry) override {
        list->UpdateEntry(index, entry);
    }
};

// `ImageSketchMap`: the shown picture, stretched over its place; its mouse marks the entry.
class TFormSM::Picture : public QWidget {
  public:
    explicit Picture(TFormSM& panel) : QWidget(&panel), panel_(panel) {
        setObjectName("ImageSketchMap");
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        panel_.guarded([&] {
            if (panel_.display_.isNull())
                return;
            QPainter painter(this);
            painter.drawImage(rect(), panel_.display_);
        });
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Positions are in the picture widget's own coordinates.
        panel_.guarded([&] { panel_.model_.pressPicture(event->position().toPoint()); });
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        panel_.guarded([&] { panel_.model_.movePicture(event->position().toPoint()); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        panel_.guarded([&] {
            // The model is told whether the release was of the right button.
            panel_.model_.releasePicture(event->position().toPoint(),
                                         event->button() == Qt::RightButton);
        });
    }

  private:
    TFormSM& panel_;
};

// `MarkShape`: the 8 × 8 square, white edged, in front of the picture.
class TFormSM::Square : public QWidget {
  public:
    explicit Square(TFormSM& panel) : QWidget(&panel), panel_(panel) {
        setObjectName("MarkShape");
        setToolTip(QString::fromUtf8(MarkShapeHint));
        resize(sketch::MarkShapeSize, sketch::MarkShapeSize);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        panel_.guarded([&] {
            QPainter painter(this);
            // The square takes its colour from the model's mark shape on each paint.
            painter.fillRect(rect(), colorOf(panel_.model_.markShape().color));
            painter.setPen(Qt::white);
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        panel_.guarded([&] { panel_.model_.releaseMarkShape(event->button() == Qt::RightButton); });
    }

  private:
    TFormSM& panel_;
};

TFormSM::TFormSM(QWidget* parent, const QString& name)
    : QFrame(parent), bound_(std::make_unique<BoundList>()) {
    setObjectName(name);
    setMinimumWidth(130);
    resize(130, 113);
    setFont(QFont(QString::fromUtf8("宋体"), 9));
    ImageSketchMap_ = new Picture(*this);
    Shape1_ = new QFrame(this);
    Shape1_->setObjectName("Shape1");
    Shape1_->setFrameShape(QFrame::HLine);
    Shape1_->setFrameShadow(QFrame::Plain);
    Label1_ = new QLabel(QString::fromUtf8("图注"), this);
    Label1_->setObjectName("Label1");
    CmbImageCaption_ = new QComboBox(this);
    CmbImageCaption_->setObjectName("CmbImageCaption");
    CmbImageCaption_->setEditable(true);
    // showingCaption_ is set while code changes the text, so only the operator's edits reach the
    // model.
    connect(CmbImageCaption_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!showingCaption_)
            guarded([&] { model_.captionChanged(text.toStdString()); });
    });
    // The model calls chooseColor whenever it needs a colour from the operator.
    model_.setColorChooser([this](int32_t current) { return chooseColor(current); });
    model_.setPanelSize(size());
    layoutCaptionRow();
    sync();
}

TFormSM::~TFormSM() = default;

template <typename Work>
void TFormSM::guarded(Work&& work) {
    reportingFailures(
        [&] {
            // A hidden panel hears of its new size only when shown; its picture fits it now.
            if (model_.panelSize() != size())
                model_.setPanelSize(size());
            work();
            // sync follows work inside the same lambda, so a throw from work skips it.
            sync();
        },
        [this](const std::string& why) {
            if (alert_)
                alert_(why);
        });
}

void TFormSM::LoadSketch(const std::string& path) {
    guarded([&] {
        // The old picture is dropped first, so an empty path or a failed load leaves nothing
        // shown.
        model_.unloadSketch();
        display_ = QImage();
        if (path.empty())
            return;
        auto loaded = platform::Bitmap::load(path);
        if (!loaded)
            return;
        const QImage picture = loaded.value().toImage();
        // The model learns the picture's size before pictureRect is read, so the scaling target
        // reflects this picture.
        model_.sketchLoaded(picture.size());
        display_ = scaledSketch(path, picture, model_.pictureRect().size());
    });
}

QImage TFormSM::scaledSketch(const std::string& path, const QImage& loaded, QSize shown) const {
    // An empty shown size gives a null image, and drawLine then draws nothing.
    if (shown.isEmpty())
        return {};
    QImage scaled;
    // The library is tried only when the host folder is known, because the scratch file goes
    // there.
    if (!hostCurrentFolder_.empty()) {
        if (auto library = platform::SharedLibrary::load("LeadToolsAPI.dll")) {
            auto resize =
                library.value().function<std::remove_pointer_t<LT_ChangeBitmapSizeFunction>>(
                    "LT_ChangeBitmapSize");
            const std::string scratch = sketchScratchBitmapFile(hostCurrentFolder_);
            // Success is a result equal to KX_LT_OK. The scratch file is removed afterwards either
            // way, without throwing.
            if (resize && (*resize)(path.c_str(), scratch.c_str(), shown.width(), shown.height(),
                                    1) == KX_LT_OK) {
                if (auto bitmap = platform::Bitmap::load(scratch))
                    scaled = bitmap.value().toImage();
            }
            std::error_code error;
            std::filesystem::remove(scratch, error);
        }
    }
    // Without the library or a writable scratch folder the picture is scaled here.
    if (scaled.size() != shown)
        scaled = loaded.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Lines are drawn on it with exclusive-or, which needs 32-bit pixels.
    return scaled.convertToFormat(QImage::Format_RGB32);
}

void TFormSM::ShowForEntry(TfrmImageList* list, const std::string& path, bool shapeMode) {
    guarded([&] {
        // Stored even when null. The model then gets no list but is still told whether the path is
        // a file.
        bound_->list = list;
        // LoadSketch is handed to the model as a callback, so the model decides whether the
        // picture is loaded.
        model_.ShowForEntry(list ? bound_.get() : nullptr, isFile(path), shapeMode,
                            [&] { LoadSketch(path); });
    });
}

void TFormSM::SetCaptionChoices(const std::vector<std::string>& captions) {
    // clear would change the current text and emit currentTextChanged. The flag and the saved text
    // keep the caption as it was.
    showingCaption_ = true;
    const QString text = CmbImageCaption_->currentText();
    CmbImageCaption_->clear();
    for (const std::string& caption : captions)
        CmbImageCaption_->addItem(QString::fromStdString(caption));
    CmbImageCaption_->setCurrentText(text);
    showingCaption_ = false;
}

void TFormSM::SetShowModes(bool showScketchMap, bool showImageCaption) {
    guarded([&] {
        // The sketch is hidden only when it is not asked for and the caption is, so at least one
        // of the two is always shown.
        showSketch_ = showScketchMap || !showImageCaption;
        showCaption_ = showImageCaption;
        Label1_->setVisible(showCaption_);
        CmbImageCaption_->setVisible(showCaption_);
        // The separator line shows only when both the caption and the sketch are shown.
        Shape1_->setVisible(showCaption_ && showSketch_);
        ImageSketchMap_->setVisible(showSketch_);
        model_.setCaptionRowVisible(showCaption_);
        layoutCaptionRow();
    });
}

void TFormSM::ShowMarkShape(bool shown) {
    // Not guarded: the flag is stored and sync applies it to the square.
    markShapeShown_ = shown;
    sync();
}

void TFormSM::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    guarded([&] {
        model_.setPanelSize(size());
        layoutCaptionRow();
    });
}

void TFormSM::layoutCaptionRow() {
    // With the sketch shown, the caption row is the bottom CaptionRowHeight pixels; otherwise it
    // sits at the top.
    const int row = showSketch_ ? height() - sketch::CaptionRowHeight : 0;
    const int boxHeight = CmbImageCaption_->sizeHint().height();
    Shape1_->setGeometry(0, row, width(), 1);
    // The row alone: the label 8 and the box 4 pixels below the top.
    const int labelTop =
        showSketch_ ? row + (sketch::CaptionRowHeight - Label1_->sizeHint().height()) / 2 : 8;
    const int boxTop = showSketch_ ? row + (sketch::CaptionRowHeight - boxHeight) / 2 : 4;
    Label1_->setGeometry(4, labelTop, Label1_->sizeHint().width(), Label1_->sizeHint().height());
    // Example: a label 24 wide has its right edge at 27, so the box starts at 32; on a panel 130
    // wide it is 95 wide. It is never narrower than 20.
    const int boxLeft = Label1_->geometry().right() + 5;
    CmbImageCaption_->setGeometry(boxLeft, boxTop, std::max(width() - boxLeft - 3, 20), boxHeight);
}

std::optional<int32_t> TFormSM::chooseColor(int32_t current) {
    platform::ModalQuestion question;
    question.kind = platform::ModalQuestion::Kind::ChooseColor;
    question.color = static_cast<uint32_t>(current);
    const platform::ModalAnswer answer = platform::askModal(question);
    // A cancelled colour dialog gives nullopt and no colour.
    if (!answer.accepted)
        return std::nullopt;
    return static_cast<int32_t>(answer.color);
}

void TFormSM::sync() {
    // Events are taken in the order the model queued them.
    for (const SketchEvent& event : model_.takeEvents()) {
        switch (event.kind) {
            case SketchEvent::Kind::MarkChanged:
                sendMarkChanged();
                break;
            case SketchEvent::Kind::XorLine:
            case SketchEvent::Kind::PlainLine:
                drawLine(event.from, event.to, event.kind == SketchEvent::Kind::XorLine);
                break;
            case SketchEvent::Kind::ShowCaption:
                showingCaption_ = true;
                CmbImageCaption_->setCurrentText(QString::fromStdString(event.caption));
                showingCaption_ = false;
                break;
        }
    }
    ImageSketchMap_->setGeometry(model_.pictureRect());
    const sketch::MarkShapeState& shape = model_.markShape();
    // The square is created the first time the model reports one; after that it is only moved and
    // hidden, never deleted.
    if (shape.exists && !MarkShape_)
        MarkShape_ = new Square(*this);
    if (MarkShape_) {
        MarkShape_->move(shape.topLeft);
        // Shown only when it has been asked for and the sketch is visible.
        MarkShape_->setVisible(markShapeShown_ && showSketch_);
        MarkShape_->raise();
        MarkShape_->update();
    }
    ImageSketchMap_->update();
}

void TFormSM::drawLine(QPoint from, QPoint to, bool exclusiveOr) {
    if (display_.isNull())
        return;
    // After a resize the picture is shown stretched: draw where the mouse was on it.
    const QRect shown = model_.pictureRect();
    // Example: a display 200 wide shown 100 wide maps x 30 to 60. With an empty shown rect the
    // point is used as it is.
    auto onPicture = [&](QPoint p) {
        return shown.width() > 0 && shown.height() > 0
                   ? QPoint(p.x() * display_.width() / shown.width(),
                            p.y() * display_.height() / shown.height())
                   : p;
    };
    QPainter painter(&display_);
    if (exclusiveOr)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(colorOf(sketch::LineMarkColor), 1));
    painter.drawLine(onPicture(from), onPicture(to));
}

void TFormSM::sendMarkChanged() {
    // form_ is used first; otherwise the nearest ancestor that is an ImageListForm. Nothing is
    // sent when neither exists.
    ImageListForm* target = form_;
    for (QWidget* w = parentWidget(); !target && w; w = w->parentWidget())
        target = dynamic_cast<ImageListForm*>(w);
    if (target)
        target->imageListMessage(platform::Message{message::SketchMarkChanged, 0, 0});
}

QRect TFormSM::pictureRect() const {
    return model_.pictureRect();
}

QRect TFormSM::markShapeRect() const {
    return MarkShape_ ? MarkShape_->geometry() : QRect();
}

}  // namespace kadrix::clinical
