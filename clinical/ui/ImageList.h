// `TfrmImageList`, the thumbnail list frame: a scroll box of cells that shows what its
// ThumbnailStrip holds and turns the operator's mouse into the strip's clicks. The strip
// keeps every rule; this frame sends what the strip raises (box messages to its form,
// OnSelect and OnItemDblClick to its host) and paints.
#pragma once

#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kadrix/platform/message_window.h"
#include "thumbnails/StripPictures.h"
#include "thumbnails/ThumbnailStrip.h"

class QMenu;
class QScrollArea;

namespace kadrix::clinical {

// The form a list belongs to: it receives messages 5025 and 3025 synchronously. The nearest
// parent widget that is one gets them; with none, nothing is sent.
class ImageListForm {
  public:
    virtual ~ImageListForm() = default;
    virtual KxLResult imageListMessage(const platform::Message& message) = 0;
};

// What the zoom window is given for one image: the file (the picture's hint), the
// picture's size and where the caller's picture is on the screen (the window is centred on it).
// The zoom window reads the file itself.
struct ZoomPicture {
    std::string file;
    QSize size;
    QRect callerOnScreen;
};

// The zoom window as the list calls it (ShowZoomImage); `direction` and `print` in and out.
class ZoomWindowSeam {
  public:
    virtual ~ZoomWindowSeam() = default;
    virtual void ShowZoomImage(const ZoomPicture& picture, int32_t imageId, int32_t& direction,
                               std::string& resultFile, bool& print) = 0;
};

// What a list's window handle takes (5025 and 3025, which it sends, are in host_messages.h).
namespace list_message {
inline constexpr uint32_t RemoveEntry = 2024;  // LParam: the index
inline constexpr uint32_t Clear = 2025;
}  // namespace list_message

class TfrmImageList : public QWidget {
    Q_OBJECT

  public:
    using ListEvent = std::function<void(TfrmImageList* sender, int index)>;

    // `name`: frmImageList for the main window's list, frmAllImageList for the browser's.
    explicit TfrmImageList(QWidget* parent = nullptr, const QString& name = "frmImageList");
    ~TfrmImageList() override;

    KxHwnd handle() const { return window_.handle(); }
    const thumbnails::ThumbnailStrip& strip() const { return strip_; }
    thumbnails::StripPictures& pictures() { return pictures_; }
    QScrollArea* scrollImageList() const { return scroll_; }

    // ---- the list's operations
    platform::Status AddEntry(const TImageItemInfo& entry);
    platform::Status InsertEntryAt(const TImageItemInfo& entry, int index);
    platform::Status RemoveEntry(int index, bool relayout);
    void Clear();
    platform::Result<TImageItemInfo> GetEntry(int index) const { return strip_.GetEntry(index); }
    platform::Status UpdateEntry(int index, const TImageItemInfo& entry);
    int Count() const { return strip_.Count(); }
    int CurrentIndex() const { return strip_.CurrentIndex(); }
    void SelectEntry(int index);
    int FindEntry(const std::string& fileName) const { return strip_.FindEntry(fileName); }
    void MarkPresent(int index) { strip_.MarkPresent(index); }
    void ClearPresent() { strip_.ClearPresent(); }
    void RemoveNotPresent(int32_t savedKind);
    int DiscardUnsaved();
    int CountUnsaved() const { return strip_.CountUnsaved(); }
    int MaxPrintNo() const { return strip_.MaxPrintNo(); }
    int NextPrintNo() const { return strip_.NextPrintNo(); }
    void Relayout();
    void RelayoutCounting(int& printCount, int& saveCount);
    void SetThumbWidth(int width);
    void SetScale(double ratio);
    void SetUseFixWidth(bool on);
    void SetRowMode(bool on);
    void SetSortByPrintNo(bool on) { strip_.setSortByPrintNo(on); }
    void SetNewIds(const std::string& ids) { strip_.setNewIds(ids); }
    void SetOnSelect(ListEvent event) { onSelect_ = std::move(event); }
    void SetOnItemDblClick(ListEvent event) { onItemDblClick_ = std::move(event); }
    // Shown on a right-button release over a thumbnail; none by default.
    void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }

    // ---- what the host provides
    void setShowDcm(bool on) { strip_.setShowDcm(on); }
    void setDefaultPrint(bool on) { strip_.setDefaultPrint(on); }
    void setZoomWindow(ZoomWindowSeam* zoom) { zoom_ = zoom; }
    void setEditSource(thumbnails::ThumbnailEditSource* source) { pictures_.setEditSource(source); }
    void setFilmIconFile(const std::string& file);
    // A form other than the nearest parent form (for a list in a window of its own).
    void setForm(ImageListForm* form) { form_ = form; }
    // Where the recycle bin is (the desktop's Trash by default).
    void setRecycleBin(thumbnails::RecycleBin* bin) { recycleBin_ = bin; }

    // ---- the cells as a script sees them, in this widget's coordinates
    Q_INVOKABLE int entryCount() const { return strip_.Count(); }
    // The cell's thumbnail (its picture's place); empty for a cell not shown.
    Q_INVOKABLE QRect cellRect(int index) const;
    // The whole cell.
    QRect cellFrame(int index) const;
    Q_INVOKABLE void scrollToCell(int index);
    Q_INVOKABLE QRect printBoxRect(int index) const;
    Q_INVOKABLE QRect saveBoxRect(int index) const;
    // A field of the entry by its name (FileName, IsPrint, IsSave, Saved, ImageID, PrintNo,
    // Caption, PosX, ..., and Present); invalid for a bad index or name.
    Q_INVOKABLE QVariant entryField(int index, const QString& field) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Canvas;

    // Paints one cell as the strip says.
    void paintCell(class QPainter& painter, int index) const;
    // Sends what the strip raised, follows it with the pictures, and repaints.
    void flush();
    void send(uint32_t id, KxWParam wParam, KxLParam lParam);
    ImageListForm* form() const;
    thumbnails::StripExtent extent() const;
    void stripResized();
    void zoomLoop(int index);
    std::optional<KxLResult> handleMessage(const platform::Message& message);
    QRect toWidget(QRect content) const;

    thumbnails::ThumbnailStrip strip_;
    thumbnails::StripPictures pictures_;
    QScrollArea* scroll_ = nullptr;
    Canvas* canvas_ = nullptr;
    ListEvent onSelect_;
    ListEvent onItemDblClick_;
    QMenu* contextMenu_ = nullptr;
    ZoomWindowSeam* zoom_ = nullptr;
    ImageListForm* form_ = nullptr;
    thumbnails::RecycleBin* recycleBin_ = nullptr;
    std::string filmIconFile_;
    mutable QImage filmIcon_;
    mutable bool filmIconLoaded_ = false;
    platform::MessageWindow window_;
};

}  // namespace kadrix::clinical
