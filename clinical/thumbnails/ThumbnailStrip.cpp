/*
 * Holds the strip's entries and their cell states, and turns settings, edits and clicks into
 * layout and a queue of events. Entries live in a fixed array of slots: entries_ lists slot
 * numbers in display order and free_ the unused ones, so a cell's state and picture key stay with
 * their image as others move. drawCell recomputes one cell and bumps its drawSerial, which
 * StripPictures watches; Relayout redraws all. The print and save boxes call into each other's
 * click handlers, and events collected by raise are read and emptied by takeEvents.
 */
#include "thumbnails/ThumbnailStrip.h"

#include <algorithm>
#include <limits>

namespace kadrix::clinical::thumbnails {

using platform::Result;
using platform::Status;

namespace {

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

std::string fileNameKey(const std::string& fileName) {
    // Example: " a.jpg\n" gives "A.JPG": bytes up to the space are trimmed from both ends and only
    // ASCII letters are raised.
    size_t begin = 0, end = fileName.size();
    while (begin < end && static_cast<unsigned char>(fileName[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(fileName[end - 1]) <= ' ') --end;
    return upperAscii(fileName.substr(begin, end - begin));
}

ThumbnailStrip::ThumbnailStrip() {
    entries_.reserve(MaxEntries);
    for (int s = 0; s < MaxEntries; ++s) free_.push_back(s);
}

std::vector<StripEvent> ThumbnailStrip::takeEvents() {
    std::vector<StripEvent> taken;
    taken.swap(events_);
    return taken;
}

void ThumbnailStrip::raise(StripEvent::Kind kind, int slot, bool ticked, Box box) {
    // The index is looked up when the event is raised, so it is the slot's position at that
    // moment; slot -1 gives index -1.
    events_.push_back(StripEvent{kind, slot >= 0 ? indexOfSlot(slot) : -1, slot, ticked, box});
}

int ThumbnailStrip::indexOfSlot(int slot) const {
    const auto found = std::find(entries_.begin(), entries_.end(), slot);
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

// ---- cell size

void ThumbnailStrip::applyCellSize(int width) {
    CellSizeInput in;
    in.rowMode = rowMode_;
    in.useFixWidth = useFixWidth_;
    in.requestedWidth = width;
    in.showScale = showScale_;
    in.strip = strip_;
    in.count = Count();
    in.thumbWidth = thumbWidth_;
    in.thumbHeight = thumbHeight_;
    in.perLine = perLine_;
    const CellSize out = cellSizeFor(in);
    thumbWidth_ = out.thumbWidth;
    thumbHeight_ = out.thumbHeight;
    perLine_ = out.perLine;
    // Only a change stores the width and relays out; the values are copied either way, an
    // unchanged result carrying the current ones.
    if (out.changed) {
        fixWidth_ = width;
        Relayout();
    }
}

void ThumbnailStrip::SetThumbWidth(int width) {
    applyCellSize(width);
}

void ThumbnailStrip::SetScale(double ratio) {
    showScale_ = ratio;
    // The new ratio is applied to the last width that changed the size, not to a new one.
    SetThumbWidth(fixWidth_);
}

void ThumbnailStrip::SetUseFixWidth(bool on) {
    useFixWidth_ = on;
    SetThumbWidth(fixWidth_);
}

void ThumbnailStrip::SetRowMode(bool on) {
    rowMode_ = on;
    SetThumbWidth(fixWidth_);
}

void ThumbnailStrip::Resize(const StripExtent& extent) {
    strip_ = extent;
    const int e = rowMode_ ? extent.height : extent.width;
    // The last extent is stored whatever the test gives, so the next resize compares with this
    // one.
    if (resizeRecomputesCells(e, lastExtent_))
        SetThumbWidth(fixWidth_);
    lastExtent_ = e;
}

// ---- entries

Status ThumbnailStrip::insertEntry(const TImageItemInfo& entry, int index) {
    // Scroll-to-end is raised before the capacity check, so even a refused insert queues it.
    raise(StripEvent::Kind::ScrollToEnd, -1);
    if (Count() >= MaxEntries)
        return Status::failure(TooManyImagesText);
    const int s = free_.front();
    free_.pop_front();
    Slot& slot = slots_[s];
    slot.item = entry;
    slot.item.MarkChanged = false;
    slot.item.Selected = false;
    slot.present = true;
    if (index < 0 || index >= Count() || entries_.empty())
        entries_.push_back(s);
    else
        entries_.insert(entries_.begin() + index, s);
    return {};
}

Status ThumbnailStrip::AddEntry(const TImageItemInfo& entry) {
    // A name containing .dcm in any case is skipped with success while those files are hidden.
    if (!showDcm_ && upperAscii(entry.FileName).find(".DCM") != std::string::npos)
        return {};
    // Sorted by print number, the entry goes before the first with a higher number, after any
    // equal. Example: 1, 3, 5 and a new 3 gives index 2. A negative number, or none higher,
    // appends.
    if (sortByPrintNo_ && entry.PrintNo >= 0) {
        for (int j = 0; j < Count(); ++j) {
            if (this->entry(j).PrintNo > entry.PrintNo) {
                if (Status inserted = insertEntry(entry, j); !inserted)
                    return inserted;
                drawCell(j, nullptr);
                SelectEntry(j);
                // Entries after the insert point moved, so all are redrawn; an append draws only
                // its own cell.
                Relayout();
                return {};
            }
        }
    }
    if (Status inserted = insertEntry(entry, Count()); !inserted)
        return inserted;
    drawCell(Count() - 1, nullptr);
    SelectEntry(Count() - 1);
    return {};
}

Status ThumbnailStrip::InsertEntryAt(const TImageItemInfo& entry, int index) {
    if (Status inserted = insertEntry(entry, index); !inserted)
        return inserted;
    Relayout();
    SelectEntry(index);
    return {};
}

Status ThumbnailStrip::RemoveEntry(int index, bool relayout) {
    if (index >= Count())
        return Status::failure(RemoveIndexText);
    if (index < 0)
        return {};
    const int s = entries_[index];
    Slot& slot = slots_[s];
    slot.cell.shown = false;
    ++slot.cell.drawSerial;  // its pictures are released
    entries_.erase(entries_.begin() + index);
    free_.push_back(s);

    const int count = Count();
    // Removing an earlier entry shifts the current index down to keep the same image (current 4,
    // remove 2: 3); removing the current last entry moves to the new last; otherwise the index
    // stays, now on the next entry.
    if (index < itemIndex_ && itemIndex_ <= count)
        SelectEntry(itemIndex_ - 1);  // the same image stays current
    else if (index == itemIndex_ && itemIndex_ >= count)
        SelectEntry(count - 1);
    else
        SelectEntry(itemIndex_);
    if (relayout)
        Relayout();
    return {};
}

// Removes from the front without relayout, leaving every slot free and no current entry.
void ThumbnailStrip::Clear() {
    while (Count() > 0) RemoveEntry(0, false);
}

Result<TImageItemInfo> ThumbnailStrip::GetEntry(int index) const {
    if (index < 0 || index >= Count())
        return Status::failure(IndexOutOfRangeText);
    return entry(index);
}

Status ThumbnailStrip::UpdateEntry(int index, const TImageItemInfo& entry) {
    if (index < 0 || index >= Count())
        return Status::failure(IndexOutOfRangeText);
    TImageItemInfo& item = slots_[entries_[index]].item;
    // Only a changed print or save tick or caption redraws the cell; the Selected flag is kept and
    // MarkChanged set.
    const bool redraw = item.IsPrint != entry.IsPrint || item.IsSave != entry.IsSave ||
                        item.Caption != entry.Caption;
    const bool selected = item.Selected;
    item = entry;
    item.Selected = selected;
    item.MarkChanged = true;
    if (redraw)
        drawCell(index, nullptr);
    return {};
}

int ThumbnailStrip::CurrentIndex() const {
    return itemIndex_ >= 0 && itemIndex_ < Count() ? itemIndex_ : -1;
}

void ThumbnailStrip::SelectEntry(int index) {
    // An index out of range only clears the current entry, leaving highlights as they were.
    if (index < 0 || index >= Count()) {
        itemIndex_ = -1;
        return;
    }
    // Highlights follow each item's Selected flag; the current cell gets its own highlight only in
    // drawCell.
    for (int s : entries_) slots_[s].cell.highlighted = slots_[s].item.Selected;
    itemIndex_ = index;
}

int ThumbnailStrip::FindEntry(const std::string& fileName) const {
    const std::string key = fileNameKey(fileName);
    for (int i = 0; i < Count(); ++i) {
        if (fileNameKey(entry(i).FileName) == key)
            return i;
    }
    return -1;
}

void ThumbnailStrip::MarkPresent(int index) {
    if (index >= 0 && index < Count())
        slots_[entries_[index]].present = true;
}

void ThumbnailStrip::ClearPresent() {
    for (int s : entries_) slots_[s].present = false;
}

// With ClearPresent and MarkPresent this forms a sweep: entries not marked since the clear and of
// the given Saved kind go, and inserted entries start marked. i stays put after a removal, since
// the next entry shifts into it.
void ThumbnailStrip::RemoveNotPresent(int32_t savedKind) {
    int i = 0;
    while (i < Count()) {
        if (!present(i) && entry(i).Saved == savedKind)
            RemoveEntry(i, false);
        else
            ++i;
    }
}

int ThumbnailStrip::DiscardUnsaved(RecycleBin& bin) {
    // Steps are bounded by the starting count because a file that will not move keeps index in
    // place. Example: three unsaved entries whose first won't move: all three steps retry it and 0
    // is returned.
    const int steps = Count();
    int index = 0, removed = 0;
    for (int step = 0; step < steps && index < Count(); ++step) {
        if (entry(index).Saved != 0) {
            ++index;
            continue;
        }
        const std::string file = entry(index).FileName;
        bool moved = bin.moveToRecycleBin(file);
        if (!moved) {
            bin.pause(200);
            moved = bin.moveToRecycleBin(file);
        }
        // A file that stays keeps its entry; the next step tries it again.
        if (moved) {
            RemoveEntry(index, false);
            ++removed;
        }
    }
    Relayout();
    return removed;
}

int ThumbnailStrip::CountUnsaved() const {
    int count = 0;
    for (int s : entries_) count += slots_[s].item.Saved == 0 ? 1 : 0;
    return count;
}

int ThumbnailStrip::MaxPrintNo() const {
    int highest = 0;
    for (int s : entries_) highest = std::max(highest, static_cast<int>(slots_[s].item.PrintNo));
    return highest;
}

int ThumbnailStrip::NextPrintNo() const {
    const int highest = MaxPrintNo();
    // Saturates at the int32 maximum instead of overflowing.
    return highest < std::numeric_limits<int32_t>::max() ? highest + 1 : highest;
}

void ThumbnailStrip::relayout(BoxCounters* counters) {
    raise(StripEvent::Kind::ScrollToEnd, -1);
    for (int i = 0; i < Count(); ++i) drawCell(i, counters);
    // Newly imported ids get their default print tick only in this layout; the list is emptied
    // after it.
    newIds_.clear();
    // Reselecting the current index refreshes highlights, or clears it when out of range.
    SelectEntry(CurrentIndex());
}

void ThumbnailStrip::Relayout() {
    relayout(nullptr);
}

void ThumbnailStrip::RelayoutCounting(BoxCounters& counters) {
    relayout(&counters);
}

// ---- drawing

void ThumbnailStrip::drawCell(int index, BoxCounters* counters) {
    if (index < 0 || index >= Count())
        return;
    const int s = entries_[index];
    Slot& slot = slots_[s];
    CellState& c = slot.cell;
    const QSize size = cellSize();
    c.cell = cellRect(index, size, perLine_, rowMode_);
    c.highlighted = index == itemIndex_ || slot.item.Selected;
    c.shown = true;
    // Every draw gets a new serial, so its picture is looked up again on the next sync.
    ++c.drawSerial;
    c.video = isVideoFileName(slot.item.FileName);

    c.saveBox = saveBoxRect(size, c.video);
    // The save box is set first, and its handler may untick print and clear IsPrint; IsPrint is
    // read for the print box only after that.
    setSaveBox(s, slot.item.IsSave);
    if (slot.item.Saved == 1) {
        if (counters)
            ++counters->save;
        c.saveVisible = false;
    } else {
        c.saveVisible = true;
    }

    const bool saved = slot.item.Saved == 1;
    c.printCaption = printBoxCaption(slot.item.Caption);
    c.printBox = printBoxRect(size, c.printCaption, saved);
    // Images just imported are ticked for printing when the site prints by default.
    const bool imported =
        newIds_.find(";" + std::to_string(slot.item.ImageID) + ";") != std::string::npos;
    setPrintBox(s, slot.item.IsPrint || (defaultPrint_ && !c.video && imported));
    if (c.printTicked && counters)
        ++counters->print;
    c.printVisible = !c.video;
}

void ThumbnailStrip::setPrintBox(int slot, bool ticked) {
    // Returning when nothing changes is what stops the two boxes' handlers from calling each other
    // again.
    if (slots_[slot].cell.printTicked == ticked)
        return;
    slots_[slot].cell.printTicked = ticked;
    printBoxClicked(slot);
}

void ThumbnailStrip::setSaveBox(int slot, bool ticked) {
    if (slots_[slot].cell.saveTicked == ticked)
        return;
    slots_[slot].cell.saveTicked = ticked;
    saveBoxClicked(slot);
}

void ThumbnailStrip::printBoxClicked(int slot) {
    TImageItemInfo& item = slots_[slot].item;
    const bool ticked = slots_[slot].cell.printTicked;
    item.IsPrint = ticked;
    raise(StripEvent::Kind::BoxChanged, slot, ticked, Box::Print);
    // Ticking print also ticks save: an image can't be printed unless it's stored.
    if (ticked)
        setSaveBox(slot, true);
    SelectEntry(indexOfSlot(slot));
    raise(StripEvent::Kind::Select, slot);
    // Only stored images report a print-mark change here.
    if (item.Saved == 1)
        raise(StripEvent::Kind::PrintMarkChanged, slot);
}

void ThumbnailStrip::saveBoxClicked(int slot) {
    TImageItemInfo& item = slots_[slot].item;
    // Unticking save on a stored image re-ticks it through a nested call, so two BoxChanged events
    // are raised, both ticked.
    if (item.Saved == 1)
        setSaveBox(slot, true);  // a stored image stays stored
    else
        item.IsSave = slots_[slot].cell.saveTicked;
    // An image that won't be stored can't be printed.
    if (!slots_[slot].cell.saveTicked)
        setPrintBox(slot, false);
    raise(StripEvent::Kind::BoxChanged, slot, slots_[slot].cell.saveTicked, Box::Save);
    SelectEntry(indexOfSlot(slot));
    raise(StripEvent::Kind::Select, slot);
}

CellHit ThumbnailStrip::hitTest(QPoint point) const {
    for (int i = 0; i < Count(); ++i) {
        const CellState& c = cell(i);
        // Cells are tested in unscrolled coordinates, those of cellRect; the first shown cell
        // containing the point wins.
        if (!c.shown || !c.cell.contains(point))
            continue;
        const QPoint inside = point - c.cell.topLeft();
        const QSize size = c.cell.size();
        // Parts are tried from the film icon down to the picture; anything else inside the cell is
        // its panel.
        if (c.video && filmIconRect(size).contains(inside))
            return {i, CellPart::FilmIcon};
        if (c.printVisible && c.printBox.contains(inside))
            return {i, CellPart::PrintBox};
        if (c.saveVisible && c.saveBox.contains(inside))
            return {i, CellPart::SaveBox};
        if (thumbnailRect(size).contains(inside))
            return {i, CellPart::Thumbnail};
        return {i, CellPart::Panel};
    }
    return {};
}

QSize ThumbnailStrip::contentSize() const {
    int right = 0, bottom = 0;
    for (int i = 0; i < Count(); ++i) {
        const CellState& c = cell(i);
        if (!c.shown)
            continue;
        // The one-pixel gap after the last cell is included: one cell at (1, 1) of 150 by 132
        // gives 152 by 134.
        right = std::max(right, c.cell.left() + c.cell.width() + 1);
        bottom = std::max(bottom, c.cell.top() + c.cell.height() + 1);
    }
    return QSize(right, bottom);
}

// ---- clicks

void ThumbnailStrip::selectionStep(int index, ClickKeys keys) {
    if (index < 0 || index >= Count())
        return;
    if (keys.ctrl) {
        TImageItemInfo& item = slots_[entries_[index]].item;
        item.Selected = !item.Selected;
    } else if (keys.shift) {
        // Shift extends from the first selected entry in list order, not from the current one;
        // with none selected, or the anchor itself clicked, nothing stays selected.
        int anchor = -1;
        for (int i = 0; i < Count(); ++i) {
            if (entry(i).Selected) {
                anchor = i;
                break;
            }
        }
        for (int s : entries_) slots_[s].item.Selected = false;
        if (anchor >= 0 && anchor != index) {
            for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
                slots_[entries_[i]].item.Selected = true;
        }
    } else {
        for (int s : entries_) slots_[s].item.Selected = false;
        slots_[entries_[index]].item.Selected = true;
    }
    SelectEntry(index);
    raise(StripEvent::Kind::Select, entries_[index]);
}

void ThumbnailStrip::clickThumbnail(int index, ClickKeys keys) {
    selectionStep(index, keys);
}

void ThumbnailStrip::doubleClickThumbnail(int index, ClickKeys keys) {
    if (index < 0 || index >= Count())
        return;
    selectionStep(index, keys);
    events_.push_back(StripEvent{StripEvent::Kind::ItemDblClick, CurrentIndex(), -1});
}

void ThumbnailStrip::rightReleaseThumbnail(int index, ClickKeys keys) {
    selectionStep(index, keys);
}

void ThumbnailStrip::clickPrintBox(int index) {
    if (index < 0 || index >= Count())
        return;
    const int s = entries_[index];
    const bool ticked = !slots_[s].cell.printTicked;
    // The print order is taken before the box's handling runs, so that a stored image is
    // registered with the number it ends up with.
    if (ticked)
        slots_[s].item.PrintNo = NextPrintNo();
    setPrintBox(s, ticked);
}

void ThumbnailStrip::clickSaveBox(int index) {
    if (index < 0 || index >= Count())
        return;
    const int s = entries_[index];
    setSaveBox(s, !slots_[s].cell.saveTicked);
}

void ThumbnailStrip::releaseOverPrintBox(int index) {
    if (index < 0 || index >= Count())
        return;
    const int s = entries_[index];
    // Renumbering a ticked entry gives it the highest number plus one, even when it already held
    // the highest.
    if (slots_[s].cell.printTicked)
        slots_[s].item.PrintNo = NextPrintNo();
}

void ThumbnailStrip::zoomLoop(int index,
                              const std::function<ZoomAnswer(int index, bool print)>& show) {
    while (index >= 0 && index < Count()) {
        const int s = entries_[index];
        const std::string file = entry(index).FileName;
        const bool print = cell(index).printTicked;
        const ZoomAnswer answer = show(index, print);
        // The list may have changed while the window was open (a capture arrived at the top, an
        // entry went): the answer belongs to the entry shown, wherever it is now.
        const auto at = std::find(entries_.begin(), entries_.end(), s);
        // Both the slot and its file name must match, since a freed slot can hold another image.
        if (at == entries_.end() || slots_[s].item.FileName != file)
            break;
        index = static_cast<int>(at - entries_.begin());
        // A changed print tick is reported here for any image, stored or not.
        if (answer.print != print) {
            setPrintBox(s, answer.print);
            raise(StripEvent::Kind::PrintMarkChanged, s);
        }
        // Direction 0 steps back, 1 forward, anything else closes; stepping off either end ends
        // the loop.
        if (answer.direction == 0)
            --index;
        else if (answer.direction == 1)
            ++index;
        else
            break;
    }
}

}  // namespace kadrix::clinical::thumbnails
