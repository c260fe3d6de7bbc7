/*
 * Shows a ThumbnailStrip as a scroll area over a Canvas widget that paints the strip's cells and
 * turns mouse presses and releases into the strip's clicks. Each public operation lets the strip
 * do the work and then calls flush(), which drains the strip's queued events: box and print-mark
 * messages go to the form, and selection and double clicks go to the host callbacks. flush() then
 * follows the strip with the pictures, resizes the canvas and repaints. Resizes and wheel turns of
 * the scroll area reach the strip through the event filter. The script accessors map the strip's
 * content coordinates into this widget.
 */
#include "ui/ImageList.h"

#include <QApplication>
#include <QEvent>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/file_services.h"
#include "thumbnails/RecycleBin.h"
#include "ui/ShowZoomImageUnit.h"

namespace kadrix::clinical {

using namespace thumbnails;
using platform::Status;

namespace {

// Colours of a cell: navy when current or selected, the strip's white otherwise.
const QColor Navy(0, 0, 128);
// Pen for a cell's number label when the cell is not highlighted.
const QColor Maroon(128, 0, 0);
const QColor StripColour(Qt::white);

// The strip's ClickKeys, filled in order: Ctrl, then Shift.
ClickKeys keysOf(Qt::KeyboardModifiers modifiers) {
    return ClickKeys{modifiers.testFlag(Qt::ControlModifier),
                     modifiers.testFlag(Qt::ShiftModifier)};
}

// Runs an operator's action; nothing that goes wrong leaves the event handler.
template <typename F>
void guarded(F&& action) {
    try {
        action();
    } catch (...) {
    }
}

}  // namespace

// The cells, painted from the strip; takes the mouse and the wheel.
class TfrmImageList::Canvas : public QWidget {
  public:
    // Created without a parent; scroll_->setWidget in the list's constructor reparents it into the
    // scroll area. Click focus lets a press on a cell panel give it keyboard focus.
    explicit Canvas(TfrmImageList& list) : QWidget(nullptr), list_(list) {
        setObjectName("imageListCells");
        setFocusPolicy(Qt::ClickFocus);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, StripColour);
        setPalette(colours);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        guarded([&] {
            QPainter painter(this);
            const ThumbnailStrip& strip = list_.strip_;
            for (int i = 0; i < strip.Count(); ++i) {
                const CellState& cell = strip.cell(i);
                // Only shown cells that meet the exposed area are painted, so a partial repaint
                // touches few cells.
                if (cell.shown && cell.cell.intersects(event->rect()))
                    list_.paintCell(painter, i);
            }
        });
    }

    void mousePressEvent(QMouseEvent* event) override {
        guarded([&] {
            // Canvas coordinates are the strip's content coordinates, so the hit test needs no
            // mapping.
            const CellHit hit = list_.strip_.hitTest(event->position().toPoint());
            if (event->button() == Qt::LeftButton) {
                // A left press only remembers its target; the action happens on release, and only
                // when the press and release fall on the same part.
                pressed_ = hit;
                if (hit.part == CellPart::Panel)
                    setFocus();
            } else if (event->button() == Qt::RightButton && hit.part == CellPart::Thumbnail) {
                // A right press over a thumbnail starts the zoom loop at once, before any release.
                list_.zoomLoop(hit.index);
            }
        });
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        guarded([&] {
            if (event->button() != Qt::LeftButton)
                return;
            const CellHit hit = list_.strip_.hitTest(event->position().toPoint());
            if (hit.part == CellPart::Thumbnail) {
                // The release of this press is no click of its own.
                pressed_ = {};
                list_.strip_.doubleClickThumbnail(hit.index, keysOf(event->modifiers()));
                setFocus();
                list_.flush();
            } else {
                pressed_ = hit;  // a box takes the second press as a click
            }
        });
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        guarded([&] {
            const CellHit hit = list_.strip_.hitTest(event->position().toPoint());
            ThumbnailStrip& strip = list_.strip_;
            if (event->button() == Qt::RightButton) {
                if (hit.part != CellPart::Thumbnail)
                    return;
                // The strip handles the release and its events are flushed before the menu pops
                // up, so the host has heard of the new selection when the menu acts.
                strip.rightReleaseThumbnail(hit.index, keysOf(event->modifiers()));
                setFocus();
                list_.flush();
                if (list_.contextMenu_)
                    list_.contextMenu_->popup(event->globalPosition().toPoint());
                return;
            }
            if (event->button() != Qt::LeftButton)
                return;
            const CellHit pressed = pressed_;
            pressed_ = {};
            // For example, a press on cell 2's print box and a release on cell 3's print box is
            // not "same", so releaseOverPrintBox(2) runs instead of a click.
            const bool same = pressed.index == hit.index && pressed.part == hit.part;
            switch (pressed.part) {
                case CellPart::Thumbnail:
                    // A press and release over different thumbnails does nothing.
                    if (same) {
                        strip.clickThumbnail(hit.index, keysOf(event->modifiers()));
                        setFocus();
                    }
                    break;
                case CellPart::PrintBox:
                    if (same)
                        strip.clickPrintBox(hit.index);
                    else
                        strip.releaseOverPrintBox(pressed.index);
                    break;
                case CellPart::SaveBox:
                    if (same)
                        strip.clickSaveBox(hit.index);
                    // A save box released elsewhere does nothing, unlike the print box.
                    break;
                default:
                    break;
            }
            // Runs even when nothing was clicked; with no events it still resizes and repaints.
            list_.flush();
        });
    }

  private:
    TfrmImageList& list_;
    CellHit pressed_;
};

// window_ is declared last, so it is built after the strip and the pictures that its handler
// reaches through `this`.
TfrmImageList::TfrmImageList(QWidget* parent, const QString& name)
    : QWidget(parent),
      window_(this, [this](const platform::Message& m) { return handleMessage(m); }) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("scrollImageList");
    scroll_->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the canvas keeps the content size that flush() gives it, and the scroll
    // bars follow that size.
    scroll_->setWidgetResizable(false);
    QPalette colours = scroll_->viewport()->palette();
    colours.setColor(QPalette::Window, StripColour);
    scroll_->viewport()->setPalette(colours);
    scroll_->viewport()->setAutoFillBackground(true);
    canvas_ = new Canvas(*this);
    scroll_->setWidget(canvas_);
    layout->addWidget(scroll_);
    // The scroll area's filter catches its resizes; the viewport's filter catches the wheel.
    scroll_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    // The default film icon file until setFilmIconFile changes it.
    filmIconFile_ = platform::hostProgramFolder() + "FilmIcon.bmp";
    // A finished thumbnail only needs a repaint; the layout does not change.
    pictures_.setOnReady([this](const std::string&) { canvas_->update(); });
}

TfrmImageList::~TfrmImageList() {
    // The strip's events are taken and dropped rather than flushed, so no message or callback
    // reaches the host while the list is destroyed.
    strip_.Clear();
    strip_.takeEvents();
}

// ---- operations: the strip does them, then its events go out

Status TfrmImageList::AddEntry(const TImageItemInfo& entry) {
    // Each operation flushes before returning, so the form and host callbacks have run by the time
    // the caller sees the status.
    Status done = strip_.AddEntry(entry);
    flush();
    return done;
}

Status TfrmImageList::InsertEntryAt(const TImageItemInfo& entry, int index) {
    Status done = strip_.InsertEntryAt(entry, index);
    flush();
    return done;
}

Status TfrmImageList::RemoveEntry(int index, bool relayout) {
    Status done = strip_.RemoveEntry(index, relayout);
    flush();
    return done;
}

void TfrmImageList::Clear() {
    strip_.Clear();
    flush();
}

Status TfrmImageList::UpdateEntry(int index, const TImageItemInfo& entry) {
    Status done = strip_.UpdateEntry(index, entry);
    flush();
    return done;
}

void TfrmImageList::SelectEntry(int index) {
    strip_.SelectEntry(index);
    flush();
}

void TfrmImageList::RemoveNotPresent(int32_t savedKind) {
    strip_.RemoveNotPresent(savedKind);
    flush();
}

int TfrmImageList::DiscardUnsaved() {
    // A Trash bin on this list's handle is built on every call but is used only when no bin was
    // set.
    TrashRecycleBin trash(handle());
    const int removed = strip_.DiscardUnsaved(recycleBin_ ? *recycleBin_ : trash);
    flush();
    return removed;
}

void TfrmImageList::Relayout() {
    strip_.Relayout();
    flush();
}

void TfrmImageList::RelayoutCounting(int& printCount, int& saveCount) {
    // The counters start from the caller's values and are copied back after the strip's relayout.
    BoxCounters counters{printCount, saveCount};
    strip_.RelayoutCounting(counters);
    printCount = counters.print;
    saveCount = counters.save;
    flush();
}

void TfrmImageList::SetThumbWidth(int width) {
    // The extent is refreshed before each layout setting because the strip lays out its cells by
    // the scroll area's current size.
    strip_.setStripExtent(extent());
    strip_.SetThumbWidth(width);
    flush();
}

void TfrmImageList::SetScale(double ratio) {
    strip_.setStripExtent(extent());
    strip_.SetScale(ratio);
    flush();
}

void TfrmImageList::SetUseFixWidth(bool on) {
    strip_.setStripExtent(extent());
    strip_.SetUseFixWidth(on);
    flush();
}

void TfrmImageList::SetRowMode(bool on) {
    strip_.setStripExtent(extent());
    strip_.SetRowMode(on);
    flush();
}

void TfrmImageList::setFilmIconFile(const std::string& file) {
    filmIconFile_ = file;
    filmIconLoaded_ = false;
    canvas_->update();
}

// ---- events out

void TfrmImageList::flush() {
    // Gathered over all rounds and applied once, after the canvas is resized, so the scroll bar
    // maxima reflect the new content size.
    bool scrollToEnd = false;
    // Handlers may call back into the list; every round takes what is raised meanwhile.
    for (std::vector<StripEvent> events = strip_.takeEvents(); !events.empty();
         events = strip_.takeEvents()) {
        for (const StripEvent& e : events) {
            switch (e.kind) {
                case StripEvent::Kind::BoxChanged:
                    // WParam is 1 when the box became ticked; LParam is 1 for the save box and 0
                    // for the print box. A print box being unticked sends (0, 0).
                    send(message::ThumbnailBoxChanged, e.ticked ? 1 : 0,
                         e.box == Box::Save ? 1 : 0);
                    break;
                case StripEvent::Kind::PrintMarkChanged:
                    // The form receives the address of the strip's entry for the slot. send()
                    // calls the form synchronously, so the form reads the entry during the call.
                    send(message::PrintMarkChanged,
                         reinterpret_cast<KxWParam>(strip_.slotEntry(e.slot)), 0);
                    break;
                case StripEvent::Kind::Select:
                    if (onSelect_)
                        onSelect_(this, e.index);
                    break;
                case StripEvent::Kind::ItemDblClick:
                    if (onItemDblClick_)
                        onItemDblClick_(this, e.index);
                    break;
                case StripEvent::Kind::ScrollToEnd:
                    scrollToEnd = true;
                    break;
            }
        }
    }
    // The pictures follow the strip only after every round, so they match its final contents.
    pictures_.sync(strip_);
    // At least 1×1, so the canvas keeps a size even when the strip is empty.
    canvas_->resize(strip_.contentSize().expandedTo(QSize(1, 1)));
    if (scrollToEnd) {
        scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->maximum());
        scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
    }
    canvas_->update();
}

// An explicitly set form wins; otherwise the nearest ancestor widget that implements ImageListForm
// is used.
ImageListForm* TfrmImageList::form() const {
    if (form_)
        return form_;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* form = dynamic_cast<ImageListForm*>(w))
            return form;
    }
    return nullptr;
}

void TfrmImageList::send(uint32_t id, KxWParam wParam, KxLParam lParam) {
    // With no form, the message is dropped.
    if (ImageListForm* target = form())
        target->imageListMessage(platform::Message{id, wParam, lParam});
}

// 2024 removes the entry at the index in LParam and relays out; 2025 clears. Both answer 0.
// nullopt leaves any other message unhandled by this list.
std::optional<KxLResult> TfrmImageList::handleMessage(const platform::Message& m) {
    switch (m.id) {
        case list_message::RemoveEntry:
            RemoveEntry(static_cast<int>(m.lParam), true);
            return 0;
        case list_message::Clear:
            Clear();
            return 0;
        default:
            return std::nullopt;
    }
}

// ---- the strip's size, the wheel

StripExtent TfrmImageList::extent() const {
    // The strip gets the scroll area's outer size, the viewport's width, and whether the
    // horizontal bar shows.
    StripExtent e;
    e.width = scroll_->width();
    e.height = scroll_->height();
    e.clientWidth = scroll_->viewport()->width();
    e.horizontalBarVisible = scroll_->horizontalScrollBar()->isVisible();
    return e;
}

void TfrmImageList::stripResized() {
    strip_.Resize(extent());
    flush();
}

bool TfrmImageList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::Resize) {
        // The resize is still passed on to QWidget::eventFilter, which lets the scroll area handle
        // it too.
        guarded([&] { stripResized(); });
    } else if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        // The wheel scrolls up and down in both modes.
        guarded([&] {
            // Only the vertical delta is used, and returning true keeps the scroll area from
            // scrolling again.
            auto* wheel = static_cast<QWheelEvent*>(event);
            QScrollBar* bar = scroll_->verticalScrollBar();
            bar->setValue(wheelScrolledPosition(bar->value(), wheel->angleDelta().y()));
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- zoom

void TfrmImageList::zoomLoop(int index) {
    // The module's zoom window unless the host gave another.
    ZoomWindowSeam* zoom = zoom_ ? zoom_ : &TfrmZoomImage::instance(window());
    // The strip drives the loop, calling back with an index and its print state for each picture
    // to show, and takes the window's direction and print answer.
    strip_.zoomLoop(index, [this, zoom](int i, bool print) {
        flush();  // the form hears of earlier changes before the window shows
        const TImageItemInfo entry = strip_.entry(i);
        const QRect cell = cellRect(i);
        // The caller's place is the thumbnail's place mapped to the screen. For a cell not shown,
        // cellRect is empty and its origin maps to this widget's top-left.
        ZoomPicture picture{entry.FileName, {}, QRect(mapToGlobal(cell.topLeft()), cell.size())};
        // The original size of a made thumbnail is preferred; otherwise QImageReader reads the
        // size from ShowFile, which gives an invalid size if the file cannot be read.
        if (const Thumbnail* made = pictures_.thumbnail(strip_, i))
            picture.size = made->original;
        else
            picture.size = QImageReader(QString::fromStdString(entry.ShowFile)).size();
        // Starts at -1 for each image; the zoom window writes its answer back into it.
        int32_t direction = -1;
        std::string resultFile;
        bool printed = print;
        zoom->ShowZoomImage(picture, entry.ImageID, direction, resultFile, printed);
        // A modal zoom window swallows the right-button release; the frame's own stands in
        // for it and falls on no thumbnail, so nothing more happens here.
        return ThumbnailStrip::ZoomAnswer{direction, printed};
    });
    // Flushes what the last image of the loop changed.
    flush();
}

// ---- painting

void TfrmImageList::paintCell(QPainter& painter, int index) const {
    const CellState& cell = strip_.cell(index);
    const QRect r = cell.cell;
    const QSize size = r.size();
    // Cell-local coordinates for everything below; the restore at the end undoes the translation.
    painter.save();
    painter.translate(r.topLeft());
    painter.fillRect(QRect(QPoint(0, 0), size), cell.highlighted ? Navy : StripColour);
    painter.setPen(Qt::black);
    // Width and height minus one keep the border inside the cell.
    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));

    // The picture, proportionally stretched into its place and centred.
    const QRect place = thumbnailRect(size);
    if (const Thumbnail* made = pictures_.thumbnail(strip_, index);
        made && !made->picture.isNull() && place.isValid()) {
        // For example, a 400×300 picture in a 100×100 place becomes 100×75, centred with about 12
        // pixels above and below.
        QSize shown = made->picture.size().scaled(place.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), shown);
        target.moveCenter(place.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, made->picture);
    }

    // The box text colour: white on navy, black on the strip's white.
    const QColor text = cell.highlighted ? Qt::white : Qt::black;
    painter.setPen(cell.highlighted ? Qt::white : Maroon);
    // The label is one-based: cell 0 shows "1".
    painter.drawText(numberLabelRect(size), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(index + 1));

    auto drawBox = [&](const QRect& box, bool ticked, const QString& caption) {
        QStyleOptionButton option;
        option.initFrom(canvas_);
        option.rect = box;
        option.text = caption;
        // Only the look of a checkbox; ticking comes from the hit test in the canvas, not from the
        // style.
        option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
        option.palette.setColor(QPalette::WindowText, text);
        option.palette.setColor(QPalette::ButtonText, text);
        canvas_->style()->drawControl(QStyle::CE_CheckBox, &option, &painter, canvas_);
    };
    if (cell.saveVisible)
        drawBox(cell.saveBox, cell.saveTicked, QStringLiteral("保存"));
    if (cell.printVisible)
        drawBox(cell.printBox, cell.printTicked, QString::fromStdString(cell.printCaption));

    if (cell.video) {
        // Loaded on the first video cell painted. The flag is set even when loading fails, so no
        // retry happens until setFilmIconFile resets it; the members are mutable because painting
        // is const.
        if (!filmIconLoaded_) {
            filmIcon_ = QImage(QString::fromStdString(filmIconFile_));
            filmIconLoaded_ = true;
        }
        if (!filmIcon_.isNull()) {
            const QRect iconPlace = filmIconRect(size);
            QRect target(QPoint(0, 0),
                         filmIcon_.size().scaled(iconPlace.size(), Qt::KeepAspectRatio));
            target.moveCenter(iconPlace.center());
            painter.drawImage(target, filmIcon_);
        }
    }
    painter.restore();
}

// ---- the cells for scripts

QRect TfrmImageList::toWidget(QRect content) const {
    // Content coordinates shift by the scroll offset, so the result changes as the list scrolls.
    return QRect(canvas_->mapTo(this, content.topLeft()), content.size());
}

QRect TfrmImageList::cellFrame(int index) const {
    // Empty for an index out of range or a cell not shown.
    if (index < 0 || index >= strip_.Count() || !strip_.cell(index).shown)
        return {};
    return toWidget(strip_.cell(index).cell);
}

QRect TfrmImageList::cellRect(int index) const {
    if (index < 0 || index >= strip_.Count() || !strip_.cell(index).shown)
        return {};
    const QRect cell = strip_.cell(index).cell;
    // The thumbnail place is relative to the cell, so it is moved to the cell's top-left first.
    return toWidget(thumbnailRect(cell.size()).translated(cell.topLeft()));
}

void TfrmImageList::scrollToCell(int index) {
    if (index < 0 || index >= strip_.Count() || !strip_.cell(index).shown)
        return;
    const QRect cell = strip_.cell(index).cell;
    // Margins of half the cell plus one around its centre bring the whole cell into view when the
    // viewport is large enough; a 120×90 cell gives margins of 61 and 46.
    scroll_->ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2 + 1,
                           cell.height() / 2 + 1);
}

QRect TfrmImageList::printBoxRect(int index) const {
    if (index < 0 || index >= strip_.Count() || !strip_.cell(index).printVisible)
        return {};
    const CellState& c = strip_.cell(index);
    // The boxes are stored relative to their cell.
    return toWidget(c.printBox.translated(c.cell.topLeft()));
}

QRect TfrmImageList::saveBoxRect(int index) const {
    if (index < 0 || index >= strip_.Count() || !strip_.cell(index).saveVisible)
        return {};
    const CellState& c = strip_.cell(index);
    return toWidget(c.saveBox.translated(c.cell.topLeft()));
}

QVariant TfrmImageList::entryField(int index, const QString& field) const {
    if (index < 0 || index >= strip_.Count())
        return {};
    const TImageItemInfo& e = strip_.entry(index);
    // Field names match without regard to case; an unknown name gives an invalid QVariant.
    const QString f = field.toLower();
    auto text = [](const std::string& s) { return QVariant(QString::fromStdString(s)); };
    if (f == "filename")
        return text(e.FileName);
    if (f == "showfile")
        return text(e.ShowFile);
    if (f == "listtag")
        return e.ListTag;
    if (f == "isprint")
        return e.IsPrint;
    if (f == "issave")
        return e.IsSave;
    if (f == "saved")
        return e.Saved;
    if (f == "storedprint")
        return e.StoredPrint;
    if (f == "imageid")
        return e.ImageID;
    if (f == "imageuid")
        return text(e.ImageUID);
    if (f == "extra1")
        return e.Extra1;
    if (f == "extra2")
        return text(e.Extra2);
    if (f == "caption")
        return text(e.Caption);
    if (f == "isshape")
        return e.IsShape;
    if (f == "poscolor")
        return e.PosColor;
    if (f == "posx")
        return e.PosX;
    if (f == "posy")
        return e.PosY;
    if (f == "posxe")
        return e.PosXE;
    if (f == "posye")
        return e.PosYE;
    if (f == "markchanged")
        return e.MarkChanged;
    if (f == "selected")
        return e.Selected;
    if (f == "printno")
        return e.PrintNo;
    // Not a field of the entry: the strip's present mark for the index.
    if (f == "present")
        return strip_.present(index);
    return {};
}

}  // namespace kadrix::clinical
