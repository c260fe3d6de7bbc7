// The thumbnail lists' source of stored edits: an image's processing record with its arrows and
// measurements, read from the clinic database once per image and kept until the lists reload or
// an edit is saved, drawn on the full-size picture before it is reduced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "editor/StoredEdits.h"
#include "thumbnails/ThumbnailMaker.h"

namespace kadrix::clinical {
class DataService;
}

namespace kadrix::clinical::thumbnails {

// Draws the edits on a picture in the pixels of the image file: the quality adjustment, the
// areas outside the crop inverted, the arrows, the notes, the standard and the measured lines.
// Holds its own copy, so it runs on any thread; a picture it cannot work on is left as it was.
std::shared_ptr<const ThumbnailEdits> drawnEdits(editor::StoredEdits edits);

class StoredEditSource : public ThumbnailEditSource {
  public:
    // `data` gives the database service of the moment, null while there is none.
    explicit StoredEditSource(std::function<const DataService*()> data) : data_(std::move(data)) {}

    // Null for an image without an id, a file that is not a JPEG or bitmap, no record, or a
    // record that could not be read.
    std::shared_ptr<const ThumbnailEdits> editsFor(const TImageItemInfo& entry) override;

    // Forgets what was read: the next drawing of each cell reads its record again.
    void clear() { read_.clear(); }

  private:
    std::function<const DataService*()> data_;
    std::unordered_map<int32_t, std::shared_ptr<const ThumbnailEdits>> read_;
};

}  // namespace kadrix::clinical::thumbnails
