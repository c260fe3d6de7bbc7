/*
 * Runs the all-images browser around the main window's all-images list, which it reparents into
 * itself. A bottom bar of buttons calls the main window's actions or its optional seams, and a
 * sketch panel floats beside the selected image when that image's save mark is hidden. Window
 * messages arrive through `window_` and go to `handleMessage`. Thumbnail box changes there update
 * the print and save counters shown in the red status text. Handlers run inside `guarded`, which
 * turns failures into alerts. Several actions hold the main window's `AllImagesMode` on for their
 * duration through `AllImagesModeScope`.
 */
#include "ui/AllImages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/file_services.h"
#include "mainwindow/PrintSelection.h"
#include "ui/KadrixUnit.h"
#include "ui/ListEmptyArea.h"
#include "ui/ReportingFailures.h"

namespace kadrix::clinical {

namespace {
// Bar height, status width, button size and sketch panel size, in pixels.
constexpr int BarHeight = 32;
constexpr int StatusWidth = 269;
constexpr QSize ButtonSize(72, 23);
constexpr QSize SketchPanelSize(160, 144);
// The caption choice box of the sketch panel: the panel keeps only its row when it shows no
// picture.
constexpr int CaptionBoxHeight = 23;

// Sets the main window's all-images mode for the life of the object, whatever happens inside.
class AllImagesModeScope {
  public:
    // Set on construction and cleared in the destructor, so an exception in the scope's body still
    // leaves the flag false.
    explicit AllImagesModeScope(TfrmKadrix& main) : main_(main) {
        main_.session.AllImagesMode = true;
    }
    ~AllImagesModeScope() { main_.session.AllImagesMode = false; }

  private:
    TfrmKadrix& main_;
};
}  // namespace

// A failure's text goes to the main window's common service; with no common service the failure is
// dropped silently.
template <typename Work>
void TfrmAllImages::guarded(Work&& work) {
    reportingFailures(std::forward<Work>(work), [this](const std::string& text) {
        if (main_.common)
            main_.common->alert(text);
    });
}

// A floating tool window that stays above other windows and has a title bar, built without a
// parent.
TfrmAllImages::TfrmAllImages(TfrmKadrix& main, TfrmImageList* list)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      main_(main),
      window_(this, [this](const platform::Message& m) {
          std::optional<KxLResult> result;
          bool handled = false;
          guarded([&] {
              result = handleMessage(m);
              handled = true;
          });
          // A throwing handler still counts as handled with result 0. A handler that returns
          // `nullopt` reports the message as not handled.
          return handled ? result : std::optional<KxLResult>(0);
      }) {
    setObjectName("TfrmAllImages");
    setWindowTitle("病人本次所有相关图象");
    resize(771, 570);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The list moves from the main window into this layout and gets this browser as its form.
    frmAllImageList_ = list;
    frmAllImageList_->setParent(this);
    frmAllImageList_->setForm(this);
    frmAllImageList_->show();
    layout->addWidget(frmAllImageList_, 1);

    // The bottom bar: the status panel, then the buttons against the right edge.
    auto* bar = new QWidget(this);
    bar->setObjectName("pnlButtons");
    bar->setFixedHeight(BarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    pnlStatus_ = new QLabel(bar);
    pnlStatus_->setObjectName("pnlStatus");
    pnlStatus_->setFixedWidth(StatusWidth);
    pnlStatus_->setStyleSheet("color: red;");
    row->addWidget(pnlStatus_);
    row->addStretch(1);
    // Each button calls its member function through `guarded`, so a failing action shows an alert
    // and the browser keeps running.
    auto button = [&](const char* name, const char* caption, void (TfrmAllImages::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(name);
        b->setFixedSize(ButtonSize);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
        return b;
    };
    suiButton7_ = button("suiButton7", "打开图像", &TfrmAllImages::openImage);
    suiButton6_ = button("suiButton6", "删除图像", &TfrmAllImages::deleteImages);
    suiButton5_ = button("suiButton5", "导出图像", &TfrmAllImages::exportImages);
    suiButton4_ = button("suiButton4", "导入图像", &TfrmAllImages::importImages);
    suiButton1_ = button("suiButton1", "保存图像", &TfrmAllImages::saveImages);
    suiButton2_ = button("suiButton2", "退 出", &TfrmAllImages::exitBrowser);
    layout->addWidget(bar);

    // The sketch panel floats over the list beside the cell of a stored image; the sketch map
    // frame fills it.
    FrameSketchMap_ = new TFormSM(frmAllImageList_, "FrameSketchMap");
    FrameSketchMap_->setFrameShape(QFrame::Box);
    FrameSketchMap_->setForm(this);
    FrameSketchMap_->setAlert([this](const std::string& text) {
        if (main_.common)
            main_.common->alert(text);
    });
    FrameSketchMap_->resize(SketchPanelSize);
    FrameSketchMap_->hide();

    const ModuleSettings& s = main_.settings();
    // The panel is used when either the sketch map or the caption is shown. For caption only, it
    // shrinks to the caption box plus 10 pixels, 33 in all.
    SketchEnabled_ = s.showScketchMap || s.showImageCaption;
    sketchRow_ = sketchRowFor(s.showScketchMap, s.showImageCaption);
    FrameSketchMap_->SetShowModes(s.showScketchMap, s.showImageCaption);
    FrameSketchMap_->SetCaptionChoices(main_.sketchCaptions());
    if (sketchRow_ == SketchRow::CaptionOnly)
        FrameSketchMap_->resize(SketchPanelSize.width(), CaptionBoxHeight + 10);

    frmAllImageList_->SetOnSelect([this](TfrmImageList*, int index) { selected(index); });
    frmAllImageList_->SetOnItemDblClick([this](TfrmImageList*, int index) { printToggle(index); });
    // A double click on the list's empty area closes the browser.
    onEmptyAreaDoubleClick(frmAllImageList_, [this] { guarded([this] { close(); }); });
}

TfrmAllImages::~TfrmAllImages() = default;

// Runs on every show. It reloads the sketch once after the main window flags a change, then clears
// the flag.
void TfrmAllImages::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guarded([this] {
        if (main_.SketchMapChanged) {
            FrameSketchMap_->LoadSketch(main_.sketchPicture());
            main_.SketchMapChanged = false;
        }
        const bool editable = main_.session.ReportEditable;
        // Open, delete, save and the sketch panel follow `ReportEditable`; exit stays enabled so
        // the browser can always be left.
        for (QPushButton* b : {suiButton1_, suiButton6_, suiButton7_}) b->setEnabled(editable);
        // Export and import are offered once their part of the module is there.
        suiButton5_->setEnabled(editable && main_.seams.exportImages != nullptr);
        suiButton4_->setEnabled(editable && main_.seams.importImages != nullptr);
        suiButton2_->setEnabled(true);
        FrameSketchMap_->setEnabled(editable);
        // Counts restart from zero on each show and are rebuilt from the list's current layout.
        counters.print = counters.save = 0;
        countAnew();
    });
}

void TfrmAllImages::countAnew() {
    // `recounting` is true only while the list lays itself out and counts its print and save marks
    // into the two counters.
    counters.recounting = true;
    frmAllImageList_->RelayoutCounting(counters.print, counters.save);
    counters.recounting = false;
    showStatus();
}

void TfrmAllImages::showStatus() {
    pnlStatus_->setText(QString::fromStdString(browserStatusText(counters.print, counters.save)));
}

// ---- the list's events

void TfrmAllImages::selected(int index) {
    // Out-of-range indices are ignored before any work, including -1 when nothing is selected.
    if (index < 0 || index >= frmAllImageList_->Count())
        return;
    guarded([&] {
        // The main session learns of the selection even when the sketch panel is off.
        main_.session.imageSelected(frmAllImageList_->strip().entry(index).FileName);
        if (!SketchEnabled_)
            return;
        // The panel shows only for a cell whose save mark is hidden. It is placed beside the cell
        // and kept inside the list's bounds, then raised above the thumbnails.
        if (!frmAllImageList_->strip().cell(index).saveVisible) {
            const QPoint at =
                sketchPanelBesideCell(frmAllImageList_->cellFrame(index), FrameSketchMap_->size(),
                                      frmAllImageList_->size());
            FrameSketchMap_->move(at);
            FrameSketchMap_->show();
            FrameSketchMap_->raise();
            // The panel is filled only when the list has a current entry; otherwise it shows with
            // its previous content.
            if (frmAllImageList_->CurrentIndex() >= 0)
                FrameSketchMap_->ShowForEntry(frmAllImageList_, main_.sketchPicture(),
                                              main_.settings().isShape);
        } else {
            FrameSketchMap_->hide();
        }
    });
}

// Toggles print on this list and the main list. Each `SetPrintState` call runs with
// `AllImagesMode` on.
void TfrmAllImages::printToggle(int index) {
    guarded([&] {
        browserPrintToggle(*frmAllImageList_, *main_.frmImageList, index,
                           [this](int32_t id, bool print, int32_t order) {
                               AllImagesModeScope mode(main_);
                               return main_.SetPrintState(id, print, order);
                           });
    });
}

// The three handled ids return 0. Any other id returns `nullopt`, so `window_` reports it as not
// handled.
std::optional<KxLResult> TfrmAllImages::handleMessage(const platform::Message& m) {
    switch (m.id) {
        case message::ThumbnailBoxChanged:
            main_.imageListMessage(m);
            // The status text is redrawn only when `update` reports that a counter changed.
            if (counters.update(m.wParam, m.lParam))
                showStatus();
            return 0;
        case message::PrintMarkChanged:
            // While the report is locked, no print registration reaches the database.
            if (main_.session.ReportEditable)
                main_.imageListMessage(m);
            return 0;
        // The sketch mark is stored only for the current entry, only when it is saved (`Saved` is
        // 1) and only when the seam is present.
        case message::SketchMarkChanged: {
            const int current = frmAllImageList_->CurrentIndex();
            if (current >= 0 && frmAllImageList_->strip().entry(current).Saved == 1 &&
                main_.seams.storeSketchMark)
                main_.seams.storeSketchMark(frmAllImageList_->strip().entry(current));
            return 0;
        }
        default:
            return std::nullopt;
    }
}

// Failures and unhandled ids both give 0 to the list.
KxLResult TfrmAllImages::imageListMessage(const platform::Message& m) {
    std::optional<KxLResult> result;
    guarded([&] { result = handleMessage(m); });
    return result.value_or(0);
}

// ---- the buttons

void TfrmAllImages::openImage() {
    // The main window's `openFile` seam wins when it is set. Otherwise the system's associated
    // program opens the file, and its result is ignored.
    const int current = frmAllImageList_->CurrentIndex();
    if (frmAllImageList_->Count() == 0 || current < 0)
        return;
    const std::string file = frmAllImageList_->strip().entry(current).FileName;
    if (main_.seams.openFile)
        main_.seams.openFile(file);
    else
        (void)platform::openWithAssociatedProgram(file);
}

void TfrmAllImages::deleteImages() {
    // The scope is inside the try, so the flag is cleared before the catch swallows anything.
    // Counters are recounted only after a delete that did not throw.
    AllImagesModeScope mode(main_);
    try {
        main_.deleteAction();
        counters.print = counters.save = 0;
        countAnew();
    } catch (...) {
        // The browser stays usable whatever the delete met.
    }
}

// Failures are swallowed here, so `guarded` never alerts for an export.
void TfrmAllImages::exportImages() {
    AllImagesModeScope mode(main_);
    try {
        if (main_.seams.exportImages)
            main_.seams.exportImages(true);
    } catch (...) {
    }
}

// Recounts even without the import seam, and is skipped when the import throws.
void TfrmAllImages::importImages() {
    if (main_.seams.importImages)
        main_.seams.importImages();
    countAnew();
}

// The inner block ends the mode scope before the lists refresh, so `refreshImageLists` runs with
// `AllImagesMode` off. The refresh cause depends on whether the save stored at least one image.
void TfrmAllImages::saveImages() {
    int stored = 0;
    {
        AllImagesModeScope mode(main_);
        // Seam: the image pipeline's save.
        if (main_.seams.saveImages)
            stored = main_.seams.saveImages();
    }
    main_.refreshImageLists(refreshModeFor(stored > 0 ? RefreshCause::BrowserStored
                                                      : RefreshCause::BrowserLeftWithoutStoring));
    FrameSketchMap_->hide();
    close();
}

// Leaving refreshes the lists as if nothing was stored, then closes.
void TfrmAllImages::exitBrowser() {
    main_.refreshImageLists(refreshModeFor(RefreshCause::BrowserLeftWithoutStoring));
    close();
}

}  // namespace kadrix::clinical
