// Making the picture of a cell: a reduced copy of the image file, read at reduced scale so that
// a large photo never exists at full size, with the stored edits of the image drawn first
// when it has any. Nothing here touches a display; it runs on worker threads.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>

namespace kadrix::clinical {
struct TImageItemInfo;
}

namespace kadrix::clinical::thumbnails {

// The stored edits of one image, drawn on the full-size picture before it is reduced.
class ThumbnailEdits {
  public:
    virtual ~ThumbnailEdits() = default;
    // Equal keys draw the same; a changed record gets a new key.
    virtual std::string key() const = 0;
    // Runs on a worker thread: must touch nothing but the picture and the edits' own data.
    virtual void apply(QImage& picture) const = 0;
};

// Looks up an entry's stored edits when its cell is drawn (on the user-interface thread).
class ThumbnailEditSource {
  public:
    virtual ~ThumbnailEditSource() = default;
    // Null when the image has no stored edits to draw.
    virtual std::shared_ptr<const ThumbnailEdits> editsFor(const TImageItemInfo& entry) = 0;
};

struct ThumbnailRequest {
    std::string file;       // the file drawn for the entry (its ShowFile)
    int64_t modified = -1;  // its modification time in nanoseconds, -1 when unreadable
    int64_t bytes = -1;     // its size
    QSize box;              // the thumbnail's place in the cell
    std::shared_ptr<const ThumbnailEdits> edits;

    // File, its modification time and size, the cell's picture size and the edits' state.
    std::string key() const;
};

struct Thumbnail {
    QImage picture;  // null: the file has no picture we can read
    QSize original;  // the picture's size in the file
};

// The copy is box.height() high and proportionally wide, as the thumbnail height asks; when
// that width would not fit the box it is made at the size the cell would shrink it to.
// Pictures beyond 2^28 pixels, unreadable files and an empty box give a null picture.
Thumbnail makeThumbnail(const ThumbnailRequest& request);

// The size of the reduced copy for a picture of `original` size in `box`.
QSize thumbnailSize(QSize original, QSize box);

// Bytes a picture holds.
inline size_t pictureBytes(const QImage& picture) {
    return picture.isNull() ? 0 : static_cast<size_t>(picture.sizeInBytes());
}

}  // namespace kadrix::clinical::thumbnails
