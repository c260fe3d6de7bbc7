// The sketch map panel without a display: which entry of a thumbnail list it edits, the sketch
// picture's place, the square or line mark of that entry in pixels of the sketch file, and what
// each mouse action, colour choice and caption change does to the entry. What the panel must
// draw and tell its form is collected as events in order; the view paints and sends them.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/ImageInfo_u.h"

namespace kadrix::clinical::sketch {

// The thumbnail list whose current entry the panel edits.
class SketchEntryList {
  public:
    virtual ~SketchEntryList() = default;
    virtual int count() const = 0;
    // -1 when no entry is current.
    virtual int currentIndex() const = 0;
    virtual TImageItemInfo entry(int index) const = 0;
    virtual void updateEntry(int index, const TImageItemInfo& entry) = 0;
};

struct SketchEvent {
    enum class Kind {
        MarkChanged,  // message 3024 to the panel's form
        XorLine,      // the rubber line, drawn (or erased) with exclusive-or in the line colour
        PlainLine,    // the finished line, drawn for good in the line colour
        ShowCaption,  // the caption box shows `caption`
    };
    Kind kind;
    QPoint from, to;  // lines, in pixels of the shown picture
    std::string caption;
    bool operator==(const SketchEvent&) const = default;
};

// The square mark (`MarkShape`): made the first time a square is shown.
struct MarkShapeState {
    bool exists = false;
    QPoint topLeft;  // in panel coordinates
    int32_t color = 0;
};

class SketchPanelModel {
  public:
    // Asks for a colour, starting from `current`; nothing when the operator cancels.
    using ColorChooser = std::function<std::optional<int32_t>(int32_t current)>;

    SketchPanelModel();

    void setColorChooser(ColorChooser chooser) { chooseColor_ = std::move(chooser); }
    void setRandomColor(std::function<int32_t()> random) { randomColor_ = std::move(random); }

    // ---- the panel and its picture
    // Both refit the picture and the mark.
    void setPanelSize(QSize size);
    void setCaptionRowVisible(bool visible);
    QSize panelSize() const { return panel_; }
    bool captionRowVisible() const { return captionRow_; }

    // Loading a sketch picture: first everything of the old one goes (the square to the
    // panel's origin), then, when the file could be read, its size fits it to the panel.
    void unloadSketch();
    void sketchLoaded(QSize fileSize);
    bool hasPicture() const { return Ratio != 0 && loaded_.width() > 0 && loaded_.height() > 0; }
    QSize loadedSize() const { return loaded_; }
    // Where the picture is shown, in panel coordinates. Without a picture it is the panel
    // above the caption row, where the mouse still marks the entry.
    QRect pictureRect() const;

    // Sizes and centres the picture and places the mark on it.
    void FitSketch();

    // Binds the panel to the list's current entry. With a sketch picture on disk it is fitted,
    // loaded through `loadPicture` when none is loaded yet, and in shape mode the square shown.
    void ShowForEntry(SketchEntryList* list, bool pictureExists, bool shapeMode,
                      const std::function<void()>& loadPicture);
    // Any entry of the bound list has this colour.
    bool ColorUsed(int32_t color) const;

    // ---- the operator, points in pixels of the shown picture
    void pressPicture(QPoint point);
    void movePicture(QPoint point);
    void releasePicture(QPoint point, bool rightButton);
    // A mouse release on the square itself.
    void releaseMarkShape(bool rightButton);
    // The caption box's text changed by the operator.
    void captionChanged(const std::string& text);

    // ---- what the view reads
    const MarkShapeState& markShape() const { return shape_; }
    SketchEntryList* boundList() const { return BoundList; }
    std::vector<SketchEvent> takeEvents();

    int EntryIndex = -1;
    int32_t EntryImageId = 0;
    bool ShapeMode = false;
    bool Editable = false;
    bool Dragging = false;
    int32_t MarkX = -1, MarkY = -1, MarkXE = -1, MarkYE = -1;
    int32_t MarkColor = -1;
    QPoint ScreenStart, ScreenEnd;
    double Ratio = 0;

  private:
    // The index of the list's current entry, or -1 when there is none.
    int currentEntry() const;
    void ShowShapeMark();
    void placeShape();
    void storeMark(int index, bool withColor);
    void raise(SketchEvent event) { events_.push_back(std::move(event)); }

    SketchEntryList* BoundList = nullptr;
    QSize panel_{130, 113};
    bool captionRow_ = true;
    QSize loaded_;
    QRect picture_;
    MarkShapeState shape_;
    bool rubberShown_ = false;
    ColorChooser chooseColor_;
    std::function<int32_t()> randomColor_;
    std::vector<SketchEvent> events_;
};

}  // namespace kadrix::clinical::sketch
