// `TfrmZoomImage`, the zoom window: one image at full size (or one video) over the image manager,
// with the magnifier, navigation to the neighbouring thumbnails, the crop frame and the quality
// sliders. Created once and reused for every showing. The rules live in editor/ (size and place,
// magnifier, crop frame, tools); this window wires its controls to them and paints.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "editor/Measurement.h"
#include "editor/SavePlan.h"
#include "kadrix/platform/picture_api.h"
#include "storage/ClinicRecords.h"
#include "ui/ImageList.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;

namespace kadrix::clinical {

class CropFramePanel;
class ZoomCanvas;

// The video page's player, which the video playback fills in: it opens a file on the surface
// given and stops when the window closes.
class ZoomVideoPage {
  public:
    virtual ~ZoomVideoPage() = default;
    virtual void open(const QString& file, QWidget* surface) = 0;
    virtual void close() = 0;
};

class TfrmZoomImage : public QDialog, public ZoomWindowSeam {
    Q_OBJECT
    // What a workstation script reads with `expect TfrmZoomImage PROPERTY VALUE`.
    Q_PROPERTY(int enlargeFactor READ enlargeFactor)
    Q_PROPERTY(int imageID READ imageId)
    Q_PROPERTY(int direction READ direction)
    Q_PROPERTY(QString imageFile READ imageFile)
    Q_PROPERTY(int cropLeft READ cropLeft)
    Q_PROPERTY(int cropTop READ cropTop)
    Q_PROPERTY(int cropWidth READ cropWidth)
    Q_PROPERTY(int cropHeight READ cropHeight)

  public:
    // The creation steps: the host's skin style and the modal switch are read here, once.
    explicit TfrmZoomImage(QWidget* owner = nullptr);
    ~TfrmZoomImage() override;

    // The module's one zoom window, made on first use; it goes with the main window when there is
    // one, else with `owner`.
    static TfrmZoomImage& instance(QWidget* owner);
    static TfrmZoomImage* existing();

    void ShowZoomImage(const ZoomPicture& picture, int32_t imageId, int32_t& direction,
                       std::string& resultFile, bool& print) override;

    void setVideoPage(ZoomVideoPage* page) { videoPage_ = page; }

    bool showsModally() const { return showModally_; }
    int titleExtra() const { return titleExtra_; }
    int enlargeFactor() const { return enlargeFactor_; }
    int imageId() const { return imageId_; }
    int direction() const { return direction_; }
    QString imageFile() const { return imageFile_; }
    // `CropRect`: the inner frame in picture pixels.
    QRect CropRect() const;
    int cropLeft() const { return CropRect().left(); }
    int cropTop() const { return CropRect().top(); }
    int cropWidth() const { return CropRect().width(); }
    int cropHeight() const { return CropRect().height(); }
    // A stored crop rectangle reaching outside the picture was clamped to it at this showing.
    bool cropClamped() const { return cropClamped_; }
    // The boxes and values of the tool panel, as a save reads them.
    editor::ToolBoxes toolBoxes() const;
    const std::vector<ArrowRecord>& arrows() const { return arrows_; }
    const std::vector<MeasurementRecord>& measures() const { return measures_; }
    const platform::Bitmap& baseImage() const { return base_.bitmap; }
    // The picture shown: `BaseImage` itself until something is drawn on it or adjusted.
    const platform::Bitmap& shownPicture() const {
        return shownClean_ ? base_.bitmap : shown_.bitmap;
    }

    // ---- the picture as a script reaches it, in this window's coordinates
    Q_INVOKABLE QRect pictureRect() const;
    // The window point over a picture pixel at the current magnification and scrolling.
    Q_INVOKABLE QPoint pointOfPixel(int x, int y) const;
    Q_INVOKABLE QPoint scrollPosition() const;

  protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    QWidget* buildToolPanel();
    // Loads `BaseImage` for the path; a refusal's text when the window cannot show it.
    std::optional<QString> loadPicture(const QString& path, QSize callerSize);
    void showStill(const QString& path, QSize area);
    void showVideo(const QString& path, QSize area);
    void showingSteps();
    ProcessingRecord readRecord();
    void placeStoredFrame(const ProcessingRecord& record);
    void layoutPages();
    void showPicture();
    // The shown picture to draw on, copied from `BaseImage` first when it is still that.
    platform::Bitmap& drawable();
    void updateScrollBars();

    // Control handlers.
    void lineClicked();
    void clearArrows();
    void colourChosen(int index);
    void widthChosen(const QString& text);
    void save();
    void cropClicked();
    void keepAspectClicked();
    void newImageClicked();
    void qualityClicked();
    void qualitySliderChanged();
    void magnifierClicked();
    void magnify(int step);
    void resetMagnifier();
    void navigate(int direction);
    void closeStep();

    void picturePressed(QMouseEvent* event);
    void pictureMoved(QMouseEvent* event);
    void pictureReleased(QMouseEvent* event);

    // The shown picture again from `BaseImage`: the quality when ticked, then the arrows and the
    // measurements when asked for and ticked; without measurements the scale panel goes.
    void rebuild(bool withArrows, bool withMeasures);
    void applyQuality() { rebuild(true, true); }
    // Measurement: the list drawn (notes, the first standard, the lines), a finished line, the
    // scale bar under the picture.
    void measureClicked();
    void clearMeasures();
    void drawMeasures();
    void finishMeasure(QPoint end);
    void showScaleBar();
    // Text notes: the popup at a right press, the editor placed at the anchor, the note written.
    void offerNote(QMouseEvent* event);
    void openNoteEditor();
    void noteAccepted();
    // Every listed arrow on the shown picture; the pen goes on with the last one's.
    void drawArrows();
    void finishArrow(QPoint end);
    QPoint picturePoint(QPoint onCanvas) const;
    std::array<int, 4> sliders() const;
    void enableSave() const;
    void alert(const QString& text) const;
    template <typename Work>
    void guarded(Work&& work) const;

    // State
    bool showModally_ = true;
    int titleExtra_ = 0;
    int displayStyle_ = 0;
    QString imageFile_, videoFile_, tempFolder_, resultFile_;
    int32_t imageId_ = 0;
    int32_t direction_ = -1;
    int enlargeFactor_ = 1;
    int playState_ = 0;
    bool panning_ = false;
    QPoint panStart_;
    int32_t lineFlag_ = 0, measureFlag_ = 0;
    int penWidth_ = 3;
    uint32_t penColour_ = 0;
    bool drawing_ = false;
    int drawTool_ = 0;  // editor::DrawTool of the drawing under way
    QPoint startPoint_, lastPoint_;
    QPoint flagAnchor_;
    std::vector<ArrowRecord> arrows_;
    std::vector<MeasurementRecord> measures_;
    editor::Calibration calibration_;
    bool cropClamped_ = false;
    KxBitmap base_;
    KxBitmap shown_;
    // The shown picture is `BaseImage` unchanged: no copy is made until something is drawn.
    bool shownClean_ = true;
    QSize callerSize_;
    ZoomVideoPage* videoPage_ = nullptr;

    // Controls
    QStackedWidget* pcShow_ = nullptr;
    QWidget* tsImage_ = nullptr;
    QWidget* tsAvi_ = nullptr;
    QScrollArea* sbImage_ = nullptr;
    QWidget* content_ = nullptr;
    ZoomCanvas* imgZoom_ = nullptr;
    CropFramePanel* pnlSelRectangle_ = nullptr;
    QFrame* PanFlag_ = nullptr;
    QLineEdit* flagtext_ = nullptr;
    QMenu* PMFlag_ = nullptr;
    QFrame* panMeasure_ = nullptr;
    QWidget* AviWindow_ = nullptr;
    QFrame* PanelBtns_ = nullptr;
    QFrame* pnlPaint_ = nullptr;
    QCheckBox* ckbLine_ = nullptr;
    QGroupBox* gbLine_ = nullptr;
    QComboBox* cbbLineWidth_ = nullptr;
    QWidget* cgLine_ = nullptr;
    QPushButton* btnClear_ = nullptr;
    QCheckBox* ckbCut_ = nullptr;
    QGroupBox* gbCut_ = nullptr;
    QCheckBox* ckbStrtch_ = nullptr;
    QCheckBox* ckbNewImage_ = nullptr;
    QCheckBox* ckQuality_ = nullptr;
    QGroupBox* gbQuality_ = nullptr;
    QSlider* tbMLD_ = nullptr;
    QSlider* tbDBD_ = nullptr;
    QSlider* tbBHD_ = nullptr;
    QSlider* tbSCD_ = nullptr;
    QCheckBox* cbEnlarge_ = nullptr;
    QGroupBox* gbEnlarge_ = nullptr;
    QSlider* tbEnlarge_ = nullptr;
    QCheckBox* cbMeasure_ = nullptr;
    QPushButton* btnClearMeasure_ = nullptr;
    QLabel* imgMeasure_ = nullptr;
    QLabel* lbLenStandend_ = nullptr;
    QCheckBox* cbPrint_ = nullptr;
    QPushButton* btnUp_ = nullptr;
    QPushButton* btnDown_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnDefault_ = nullptr;
};

}  // namespace kadrix::clinical
