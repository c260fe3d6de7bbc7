/*
 * Models the sketch panel with no display. `ShowForEntry` binds the list and copies the current
 * entry's mark, kept in sketch-file pixels in `MarkX`…`MarkYE`. Mouse calls run in the order
 * press, move, release; in line mode they draw a rubber line, in shape mode they move the square.
 * Each mark change is written back to the entry through `storeMark`. `FitSketch` turns the stored
 * mark into screen positions whenever the panel or picture changes. Drawing and form messages
 * queue up as events until the view calls `takeEvents`.
 */
#include "sketch/SketchPanelModel.h"

#include <algorithm>
#include <utility>

#include "sketch/MarkColors.h"
#include "sketch/SketchGeometry.h"

namespace kadrix::clinical::sketch {

// Uses the global random source until `setRandomColor` replaces it.
SketchPanelModel::SketchPanelModel() : randomColor_(randomMarkColor) {}

void SketchPanelModel::setPanelSize(QSize size) {
    panel_ = size;
    FitSketch();
}

void SketchPanelModel::setCaptionRowVisible(bool visible) {
    captionRow_ = visible;
    FitSketch();
}

void SketchPanelModel::unloadSketch() {
    Ratio = 0;
    loaded_ = QSize();
    // Only an existing square is moved; none is made here.
    if (shape_.exists)
        shape_.topLeft = QPoint(0, 0);
}

void SketchPanelModel::sketchLoaded(QSize fileSize) {
    // A non-positive size is ignored, so after `unloadSketch` the panel stays without a picture.
    if (fileSize.width() <= 0 || fileSize.height() <= 0)
        return;
    loaded_ = fileSize;
    // Example: a file of 200 × 100 gives a ratio of 2.
    Ratio = static_cast<double>(fileSize.width()) / fileSize.height();
    FitSketch();
}

QRect SketchPanelModel::pictureRect() const {
    // Without a picture, the area above the caption row stands in so that clicks still map.
    if (hasPicture())
        return picture_;
    const int below = captionRow_ ? CaptionRowHeight : NoCaptionMargin;
    return QRect(0, 0, std::max(panel_.width(), 0), std::max(panel_.height() - below, 0));
}

void SketchPanelModel::FitSketch() {
    if (!hasPicture())
        return;
    picture_ = fitSketch(panel_, Ratio, captionRow_);
    if (ShapeMode) {
        if (shape_.exists)
            placeShape();
        return;
    }
    ScreenStart = QPoint(sketchToScreen(MarkX, picture_.width(), loaded_.width()),
                         sketchToScreen(MarkY, picture_.height(), loaded_.height()));
    // An end coordinate of -1 counts as unset and leaves that part of `ScreenEnd` as it was.
    if (MarkXE != -1)
        ScreenEnd.setX(sketchToScreen(MarkXE, picture_.width(), loaded_.width()));
    if (MarkYE != -1)
        ScreenEnd.setY(sketchToScreen(MarkYE, picture_.height(), loaded_.height()));
}

void SketchPanelModel::placeShape() {
    shape_.topLeft = placeStoredShape(pictureRect(), loaded_, MarkX, MarkY);
}

int SketchPanelModel::currentEntry() const {
    if (!BoundList)
        return -1;
    const int index = BoundList->currentIndex();
    // An index past the list's count is treated as no current entry.
    return index >= 0 && index < BoundList->count() ? index : -1;
}

void SketchPanelModel::ShowForEntry(SketchEntryList* list, bool pictureExists, bool shapeMode,
                                    const std::function<void()>& loadPicture) {
    BoundList = list;
    const int index = currentEntry();
    // With no current entry the list stays bound, but the previous entry's mark state is left in
    // place.
    if (index < 0)
        return;
    const TImageItemInfo entry = BoundList->entry(index);
    EntryIndex = index;
    EntryImageId = entry.ImageID;
    ShapeMode = shapeMode;
    Editable = true;
    MarkX = entry.PosX;
    MarkY = entry.PosY;
    MarkXE = entry.PosXE;
    MarkYE = entry.PosYE;
    MarkColor = entry.PosColor;
    // The caption is queued before the picture check, so an entry without a sketch picture still
    // shows it.
    raise({SketchEvent::Kind::ShowCaption, {}, {}, entry.Caption});
    if (!pictureExists)
        return;
    FitSketch();
    // `loadPicture` runs only when fitting found no picture loaded.
    if (!hasPicture() && loadPicture)
        loadPicture();
    if (ShapeMode)
        ShowShapeMark();
}

void SketchPanelModel::ShowShapeMark() {
    shape_.exists = true;
    // A stored mark needs a position other than (0, 0) and a positive colour. A mark at the origin
    // is made anew.
    if ((MarkX > 0 || MarkY > 0) && MarkColor > 0) {
        placeShape();
        shape_.color = MarkColor;
        return;
    }
    // A new mark: the square in the picture's corner, in a colour of its own, stored at once.
    shape_.topLeft = pictureRect().topLeft();
    // Example: entry 2 gets the table's 0xFF0000 unless another entry already has it.
    shape_.color = newMarkColor(
        EntryIndex, MarkColor, [this](int32_t color) { return ColorUsed(color); }, randomColor_);
    MarkX = MarkY = 0;
    MarkXE = MarkYE = MarkShapeSize;
    MarkColor = shape_.color;
    // The new mark is written with its colour at once, but no MarkChanged is raised.
    storeMark(EntryIndex, true);
}

bool SketchPanelModel::ColorUsed(int32_t color) const {
    if (!BoundList)
        return false;
    for (int i = 0, n = BoundList->count(); i < n; ++i)
        if (BoundList->entry(i).PosColor == color)
            return true;
    return false;
}

void SketchPanelModel::storeMark(int index, bool withColor) {
    // `BoundList` must be set and `index` valid; callers pass `currentEntry()`.
    TImageItemInfo entry = BoundList->entry(index);
    entry.PosX = MarkX;
    entry.PosY = MarkY;
    entry.PosXE = MarkXE;
    entry.PosYE = MarkYE;
    if (withColor)
        entry.PosColor = MarkColor;
    BoundList->updateEntry(index, entry);
}

void SketchPanelModel::pressPicture(QPoint point) {
    // Presses only start line drags; shape mode acts on release.
    if (!Editable || ShapeMode)
        return;
    Dragging = true;
    // Start and end both begin at the press, clamped onto the picture.
    ScreenStart = ScreenEnd = keepOnPicture(point, pictureRect().size());
    rubberShown_ = false;
}

void SketchPanelModel::movePicture(QPoint point) {
    const int index = currentEntry();
    if (index < 0 || !Editable || ShapeMode || !Dragging)
        return;
    const QRect picture = pictureRect();
    // Drawing the previous rubber line again with exclusive-or erases it before the new one is
    // drawn.
    if (rubberShown_)
        raise({SketchEvent::Kind::XorLine, ScreenStart, ScreenEnd, {}});
    ScreenEnd = keepOnPicture(point, picture.size());
    raise({SketchEvent::Kind::XorLine, ScreenStart, ScreenEnd, {}});
    rubberShown_ = true;
    MarkX = screenToSketch(ScreenStart.x(), picture.width(), loaded_.width());
    MarkY = screenToSketch(ScreenStart.y(), picture.height(), loaded_.height());
    MarkXE = screenToSketch(ScreenEnd.x(), picture.width(), loaded_.width());
    MarkYE = screenToSketch(ScreenEnd.y(), picture.height(), loaded_.height());
    // Each move stores the line without its colour and raises nothing; the form hears of it on
    // release.
    storeMark(index, false);
}

void SketchPanelModel::releasePicture(QPoint point, bool rightButton) {
    // A right-button release asks for the square's colour before the square moves.
    if (rightButton && shape_.exists && chooseColor_)
        if (const auto chosen = chooseColor_(shape_.color))
            shape_.color = *chosen;
    const int index = currentEntry();
    if (index >= 0 && Editable) {
        if (ShapeMode) {
            const QRect picture = pictureRect();
            const QPoint at = keepOnPicture(point, picture.size());
            if (shape_.exists)
                shape_.topLeft = placeReleasedShape(picture, at);
            MarkX = screenToSketch(at.x(), picture.width(), loaded_.width());
            MarkY = screenToSketch(at.y(), picture.height(), loaded_.height());
            // The stored square ends 8 sketch-file pixels past its start, whatever the scale.
            MarkXE = MarkX + MarkShapeSize;
            MarkYE = MarkY + MarkShapeSize;
            // Without a picture no square is shown; the entry keeps its colour.
            if (shape_.exists)
                MarkColor = shape_.color;
            // The colour is written only when a square exists to show it.
            storeMark(index, shape_.exists);
        } else {
            Dragging = false;
            // The rubber line is erased before the finished line is drawn plainly.
            if (rubberShown_)
                raise({SketchEvent::Kind::XorLine, ScreenStart, ScreenEnd, {}});
            rubberShown_ = false;
            raise({SketchEvent::Kind::PlainLine, ScreenStart, ScreenEnd, {}});
        }
    }
    // MarkChanged is raised for any current entry, even one that is not editable.
    if (index >= 0)
        raise({SketchEvent::Kind::MarkChanged, {}, {}, {}});
}

void SketchPanelModel::releaseMarkShape(bool rightButton) {
    if (!rightButton || !shape_.exists || !chooseColor_)
        return;
    const auto chosen = chooseColor_(shape_.color);
    if (!chosen)
        return;
    shape_.color = *chosen;
    // The square shows the entry's colour, so the entry takes the colour chosen on it.
    const int index = currentEntry();
    // The square keeps the chosen colour even when the entry cannot take it.
    if (index < 0 || !Editable)
        return;
    MarkColor = *chosen;
    TImageItemInfo entry = BoundList->entry(index);
    entry.PosColor = MarkColor;
    BoundList->updateEntry(index, entry);
    raise({SketchEvent::Kind::MarkChanged, {}, {}, {}});
}

void SketchPanelModel::captionChanged(const std::string& text) {
    const int index = currentEntry();
    if (index < 0)
        return;
    TImageItemInfo entry = BoundList->entry(index);
    entry.Caption = text;
    BoundList->updateEntry(index, entry);
    raise({SketchEvent::Kind::MarkChanged, {}, {}, {}});
}

// `std::exchange` hands over the queue and leaves it empty.
std::vector<SketchEvent> SketchPanelModel::takeEvents() {
    return std::exchange(events_, {});
}

}  // namespace kadrix::clinical::sketch
