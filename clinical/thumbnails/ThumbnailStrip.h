// The thumbnail strip without a display: the entries of a thumbnail list over a pool of 100
// reusable cells, the current entry and the multiple selection, the cell geometry, and the
// rules of the print and save boxes. What a window must tell its form or its host (box
// changes, print marks of saved entries, selection, double clicks) is collected as events in
// order; the view sends them.
#pragma once

#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kadrix/platform/status.h"
#include "storage/ImageInfo_u.h"
#include "thumbnails/StripGeometry.h"

namespace kadrix::clinical::thumbnails {

inline constexpr int MaxEntries = 100;
inline constexpr const char* TooManyImagesText = "图像太多，超出范围，请删除部分图像！";
inline constexpr const char* RemoveIndexText = "索引超出图象列表范围！";
inline constexpr const char* IndexOutOfRangeText = "超出索引范围！";

// Which box a box message is about (the message's LParam).
enum class Box { Print = 0, Save = 1 };

struct StripEvent {
    enum class Kind {
        BoxChanged,        // message 5025: ticked (WParam 1/0), box (LParam)
        PrintMarkChanged,  // message 3025 with the slot's entry data
        Select,            // OnSelect(index)
        ItemDblClick,      // OnItemDblClick(index)
        ScrollToEnd,       // both scroll bars to their far end
    };
    Kind kind;
    int index = -1;  // the entry's index when the event was raised
    int slot = -1;   // the cell slot whose entry the event is about
    bool ticked = false;
    Box box = Box::Print;

    bool operator==(const StripEvent&) const = default;
};

// What a cell shows, as the last drawing and the clicks since left it. Rectangles of the
// parts are relative to the cell; the cell's own rectangle is in strip coordinates before
// scrolling.
struct CellState {
    bool shown = false;
    QRect cell;
    // Navy panel, white number and box texts.
    bool highlighted = false;
    bool printTicked = false;
    bool saveTicked = false;
    bool printVisible = false;
    bool saveVisible = false;
    bool video = false;
    std::string printCaption;
    QRect printBox;
    QRect saveBox;
    // Raised every time the cell is drawn or emptied: its picture is made again from the file.
    uint64_t drawSerial = 0;
};

// What a point of the strip falls on.
enum class CellPart { None, Panel, Thumbnail, PrintBox, SaveBox, FilmIcon };
struct CellHit {
    int index = -1;
    CellPart part = CellPart::None;
    bool operator==(const CellHit&) const = default;
};

struct ClickKeys {
    bool ctrl = false;
    bool shift = false;
};

struct BoxCounters {
    int print = 0;
    int save = 0;
};

// Where the recycle bin is; a fake in tests.
class RecycleBin {
  public:
    virtual ~RecycleBin() = default;
    // The file's attributes are reset to a plain writable file first. True when it moved.
    virtual bool moveToRecycleBin(const std::string& file) = 0;
    virtual void pause(int milliseconds) = 0;
};

class ThumbnailStrip {
  public:
    ThumbnailStrip();

    // ---- configuration
    int ThumbWidth() const { return thumbWidth_; }
    int ThumbHeight() const { return thumbHeight_; }
    int PerLine() const { return perLine_; }
    double ShowScale() const { return showScale_; }
    int FixWidth() const { return fixWidth_; }
    bool UseFixWidth() const { return useFixWidth_; }
    bool RowMode() const { return rowMode_; }
    bool SortByPrintNo() const { return sortByPrintNo_; }
    int ItemIndex() const { return itemIndex_; }
    const std::string& NewIds() const { return newIds_; }
    int LastExtent() const { return lastExtent_; }

    void setSortByPrintNo(bool on) { sortByPrintNo_ = on; }
    void setNewIds(std::string ids) { newIds_ = std::move(ids); }
    // The settings the list follows: DICOM files listed at all, and imported images ticked
    // for printing.
    void setShowDcm(bool on) { showDcm_ = on; }
    void setDefaultPrint(bool on) { defaultPrint_ = on; }
    // The strip's size as the view last saw it.
    void setStripExtent(const StripExtent& extent) { strip_ = extent; }
    const StripExtent& stripExtent() const { return strip_; }

    void SetThumbWidth(int width);
    void SetScale(double ratio);
    void SetUseFixWidth(bool on);
    void SetRowMode(bool on);
    // The strip changed size.
    void Resize(const StripExtent& extent);

    // ---- entries
    platform::Status AddEntry(const TImageItemInfo& entry);
    platform::Status InsertEntryAt(const TImageItemInfo& entry, int index);
    platform::Status RemoveEntry(int index, bool relayout);
    void Clear();
    platform::Result<TImageItemInfo> GetEntry(int index) const;
    platform::Status UpdateEntry(int index, const TImageItemInfo& entry);
    int Count() const { return static_cast<int>(entries_.size()); }
    int CurrentIndex() const;
    void SelectEntry(int index);
    int FindEntry(const std::string& fileName) const;
    void MarkPresent(int index);
    void ClearPresent();
    void RemoveNotPresent(int32_t savedKind);
    int DiscardUnsaved(RecycleBin& bin);
    int CountUnsaved() const;
    int MaxPrintNo() const;
    // The print order of an image ticked now: after the highest, or the highest itself when that
    // is already the largest number an order holds (a damaged stored mark).
    int NextPrintNo() const;
    void Relayout();
    void RelayoutCounting(BoxCounters& counters);

    // ---- the operator's clicks on entry `index`
    void clickThumbnail(int index, ClickKeys keys);
    void doubleClickThumbnail(int index, ClickKeys keys);
    // The selection step of a right-button release; the view then pops up the context menu.
    void rightReleaseThumbnail(int index, ClickKeys keys);
    // A click that toggles the box.
    void clickPrintBox(int index);
    void clickSaveBox(int index);
    // A release over the print box that was not a click on it.
    void releaseOverPrintBox(int index);

    // The zoom loop of a right-button press: `show` gets the entry's index and its print box
    // state, and answers the navigation code and the print state the zoom window left.
    struct ZoomAnswer {
        int direction = -1;
        bool print = false;
    };
    void zoomLoop(int index, const std::function<ZoomAnswer(int index, bool print)>& show);

    // ---- what the view reads
    const TImageItemInfo& entry(int index) const { return slots_[entries_.at(index)].item; }
    // The entry data of a slot, which message 3025 points to.
    TImageItemInfo* slotEntry(int slot) { return &slots_.at(slot).item; }
    const CellState& cell(int index) const { return slots_[entries_.at(index)].cell; }
    bool present(int index) const { return slots_[entries_.at(index)].present; }
    int slotOf(int index) const { return entries_.at(index); }
    QSize cellSize() const { return QSize(thumbWidth_, thumbHeight_); }
    // The cell and its part under a point in strip coordinates before scrolling; the parts in
    // front (film icon, boxes) win.
    CellHit hitTest(QPoint point) const;
    // The room the shown cells take, from the strip's top left.
    QSize contentSize() const;

    // The events raised since the last call, in order.
    std::vector<StripEvent> takeEvents();

  private:
    struct Slot {
        TImageItemInfo item;
        bool present = false;
        CellState cell;
    };

    void applyCellSize(int width);
    platform::Status insertEntry(const TImageItemInfo& entry, int index);
    void drawCell(int index, BoxCounters* counters);
    void selectionStep(int index, ClickKeys keys);
    // Box states changed by the program run the box's click handling, as a click does.
    void setPrintBox(int slot, bool ticked);
    void setSaveBox(int slot, bool ticked);
    void printBoxClicked(int slot);
    void saveBoxClicked(int slot);
    int indexOfSlot(int slot) const;
    void raise(StripEvent::Kind kind, int slot, bool ticked = false, Box box = Box::Print);
    void relayout(BoxCounters* counters);

    std::array<Slot, MaxEntries> slots_;
    std::vector<int> entries_;  // slots in list order
    std::deque<int> free_;      // unused slots; the first is taken next
    std::vector<StripEvent> events_;

    int thumbWidth_ = 125;
    int thumbHeight_ = 110;
    int perLine_ = 1;
    double showScale_ = 0;
    int fixWidth_ = 0;
    bool useFixWidth_ = false;
    bool rowMode_ = true;
    bool sortByPrintNo_ = false;
    int itemIndex_ = -1;
    std::string newIds_;
    int lastExtent_ = 0;
    bool showDcm_ = false;
    bool defaultPrint_ = false;
    StripExtent strip_;
};

// Trimmed of blanks and control characters, ASCII letters upper-cased: how file names compare.
std::string fileNameKey(const std::string& fileName);

}  // namespace kadrix::clinical::thumbnails
