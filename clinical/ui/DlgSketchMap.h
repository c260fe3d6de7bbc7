// `TFormSM`, the sketch map panel: the instrument's sketch picture (`ImageSketchMap`) with the
// square (`MarkShape`) or line mark of the current entry of a thumbnail list, and the caption
// row (`Shape1`, `Label1`, `CmbImageCaption`). SketchPanelModel keeps every rule; this panel
// reads the pictures, turns the mouse into the model's actions, paints, asks for colours
// through the modal seam and sends message 3024 to its form.
#pragma once

#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sketch/SketchPanelModel.h"
#include "ui/ImageList.h"

class QComboBox;
class QLabel;

namespace kadrix::clinical {

inline constexpr const char* MarkShapeHint = "点击鼠标右键进行颜色选择!";

class TFormSM : public QFrame {
    Q_OBJECT

  public:
    // `name`: FrmSketchMap in the main window, FrameSketchMap in the all-images browser.
    explicit TFormSM(QWidget* parent = nullptr, const QString& name = "FrmSketchMap");
    ~TFormSM() override;

    // ---- what the host calls
    // Loads the sketch picture at the picture's shown size; an empty path or a file that
    // cannot be read leaves the picture empty.
    void LoadSketch(const std::string& path);
    // Binds the panel to the list's current entry; `path` is the sketch picture (empty: none).
    void ShowForEntry(TfrmImageList* list, const std::string& path, bool shapeMode);
    bool ColorUsed(int32_t color) const { return model_.ColorUsed(color); }
    // The examination's caption dictionary.
    void SetCaptionChoices(const std::vector<std::string>& captions);
    // Which parts show: without captions the picture takes the whole panel; captions without
    // the sketch map show the caption row alone.
    void SetShowModes(bool showScketchMap, bool showImageCaption);
    // The square is hidden while the main list is empty.
    void ShowMarkShape(bool shown);
    // The host's current folder (ending with "/"), whose Temp folder takes the scaled picture.
    void setHostCurrentFolder(const std::string& folder) { hostCurrentFolder_ = folder; }
    // A form other than the nearest parent form, for message 3024.
    void setForm(ImageListForm* form) { form_ = form; }
    // Where failures inside the panel's event handlers are told (nowhere by default).
    void setAlert(std::function<void(const std::string&)> alert) { alert_ = std::move(alert); }

    const sketch::SketchPanelModel& model() const { return model_; }
    // The picture as shown, with the lines drawn on it.
    const QImage& displayPicture() const { return display_; }

    // ---- for scripts, in this panel's coordinates
    Q_INVOKABLE QRect pictureRect() const;
    // Empty while there is no square.
    Q_INVOKABLE QRect markShapeRect() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Picture;
    class Square;
    class BoundList;

    template <typename Work>
    void guarded(Work&& work);
    // Follows the model: the picture's and the square's place, the lines, the caption, 3024.
    void sync();
    void drawLine(QPoint from, QPoint to, bool exclusiveOr);
    void layoutCaptionRow();
    // The sketch at `shown` size, through the picture library's resizing where it can.
    QImage scaledSketch(const std::string& path, const QImage& loaded, QSize shown) const;
    std::optional<int32_t> chooseColor(int32_t current);
    void sendMarkChanged();

    sketch::SketchPanelModel model_;
    std::unique_ptr<BoundList> bound_;
    Picture* ImageSketchMap_ = nullptr;
    QFrame* Shape1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QComboBox* CmbImageCaption_ = nullptr;
    Square* MarkShape_ = nullptr;
    QImage display_;
    bool showSketch_ = true;
    bool showCaption_ = true;
    bool markShapeShown_ = true;
    bool showingCaption_ = false;
    std::string hostCurrentFolder_;
    ImageListForm* form_ = nullptr;
    std::function<void(const std::string&)> alert_;
};

}  // namespace kadrix::clinical
